#include "uikit/Diagnostics.h"

#include <iostream>

namespace uikit {

namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> w;
    return w;
}
}  // namespace

void logWarning(const std::string& message) {
    std::cerr << "uikit: " << message << "\n";
    store().push_back(message);
}

const std::vector<std::string>& warnings() { return store(); }

void clearWarnings() { store().clear(); }

}  // namespace uikit
