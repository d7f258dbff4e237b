#pragma once
// Property lists as Values, through libplist: reading XML or binary plists
// (bundle files, the defaults file, archives) and writing binary or XML ones.
// A null inside a container is written as the keyed-archive null reference.

#include <string>
#include <string_view>

#include "base/Value.h"

namespace base::plist {

// Any plist (XML or binary) into a Value; null when the bytes are not a plist.
// Types a Value cannot hold (references other than null) read as null.
Value parse(std::string_view bytes);
std::string toBinary(const Value& v);
std::string toXML(const Value& v);

}  // namespace base::plist
