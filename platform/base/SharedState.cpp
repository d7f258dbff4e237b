/*
 * Keeps the registered reset callbacks in a function-local static vector, so that registrations
 * made during other files' static initialisation find it already constructed.
 */
#include "base/SharedState.h"

#include <vector>

namespace base {

namespace {
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> all;
    return all;
}
}  // namespace

bool registerSharedStateReset(std::function<void()> reset) {
    if (reset) resets().push_back(std::move(reset));
    return true;
}

void resetSharedState() {
    for (const auto& reset : resets()) reset();
}

}  // namespace base
