#pragma once
// Keyed archives: a Value turned into bytes for the user defaults or the
// credential store, and back. The bytes are a binary plist; anything that is
// not an archive of ours (garbage, a truncated file, another plist) reads as null.

#include <string>
#include <string_view>

#include "base/Value.h"

namespace base {

class KeyedArchive {
public:
    static std::string archive(const Value& root);
    static Value unarchive(std::string_view bytes);
};

}  // namespace base
