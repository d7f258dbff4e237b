#pragma once
// Warnings of the view layer (a refused presentation, an unbalanced update):
// written to the standard error stream and kept for tests (the newest 500 at least, 1,000 at most).

#include <string>
#include <vector>

namespace uikit {

void logWarning(const std::string& message);
const std::vector<std::string>& warnings();
void clearWarnings();

}  // namespace uikit
