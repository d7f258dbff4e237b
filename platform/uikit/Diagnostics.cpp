/*
 * Each warning goes to standard error with a prefix and into one process-wide list, trimmed by
 * keepNewest after each addition; clearWarnings empties it between tests.
 */
#include "uikit/Diagnostics.h"

#include <iostream>

#include "base/Bounded.h"

namespace uikit {

namespace {
constexpr size_t kWarningsKept = 500;

std::vector<std::string>& store() {
    static std::vector<std::string> w;
    return w;
}
}  // namespace

void logWarning(const std::string& message) {
    std::cerr << "uikit: " << message << "\n";
    store().push_back(message);
    base::keepNewest(store(), kWarningsKept);
}

const std::vector<std::string>& warnings() { return store(); }

void clearWarnings() { store().clear(); }

}  // namespace uikit
