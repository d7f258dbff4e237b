#pragma once
// What a token, code or id handed over by a peer (a login reply, a redirect's
// address) must look like before the client keeps it and sends it back: not
// empty, printable ASCII only (no line break reaches a header, a log line or
// a stored file) and of a sane length.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace base {

// The longest one taken when the settings name no other ("MaxTokenBytes").
inline constexpr std::size_t kDefaultMaxTokenBytes = 4096;

inline bool isSaneToken(std::string_view token, std::size_t maxBytes = kDefaultMaxTokenBytes) {
    return !token.empty() && token.size() <= maxBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

}  // namespace base
