#pragma once
// application/x-www-form-urlencoded as this client writes it: every byte
// outside A-Z a-z 0-9 - . _ ~ is written as %XX (so a blank is %20 and "+" is
// %2B); pairs are joined by "&".

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string percentEncode(std::string_view text);
// Decodes %XX and, as forms allow, "+" as a blank. Broken escapes stay as they are.
std::string percentDecode(std::string_view text);
std::string formEncode(const FormFields& fields);

// The platform's escaping of a text for a URL: every byte is written as %XX
// except ASCII letters, digits and the characters RFC 2396 lets a URL carry,
// -_.!~*'();/?:@&=+$, (so "#", "%", "[", "]", blanks and every non-ASCII byte
// are escaped, and "&", "=" and "+" are not). Texts the service decodes once
// more after the form (feedback, the names of own 澜单) go out through it,
// before the form encoding.
std::string addPercentEscapes(std::string_view text);
// The inverse: decodes %XX only ("+" stays "+"). Broken escapes stay as they are.
std::string removePercentEscapes(std::string_view text);
FormFields formDecode(std::string_view body);

}  // namespace net
