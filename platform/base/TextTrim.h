#pragma once
// Trimming text as the platform's string class does with the white-space and
// line-break set: every Unicode blank (the ideographic space among them) and
// line break at either end goes; what lies between stays as it is.

#include <string>

namespace base {

std::string trimmingWhitespaceAndNewlines(const std::string& text);

}  // namespace base
