#pragma once
// Digests and encodings the client needs for request signing, cache file names
// and binary data in JSON: MD5 as hex text and Base64 (OpenSSL underneath).

#include <optional>
#include <string>
#include <string_view>

namespace base::crypto {

// MD5 of the bytes as 32 hex digits, lower-case unless upper is set.
std::string md5Hex(std::string_view bytes, bool upper = false);
// Bytes as hex digits, two per byte.
std::string hex(std::string_view bytes, bool upper = false);
// Raw 16-byte MD5 digest.
std::string md5(std::string_view bytes);

// Standard Base64 with padding, no line breaks.
std::string base64Encode(std::string_view bytes);
// Decodes standard Base64 (blanks and line breaks ignored); nullopt when the
// text is not Base64.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace base::crypto
