/*
 * Wraps a Value under $top.root, beside an archiver name and version, as a binary plist. unarchive
 * checks that name and answers the root, or null otherwise.
 */
#include "base/KeyedArchive.h"

#include "base/Plist.h"

namespace base {

namespace {
constexpr const char* kArchiver = "KRMKeyedArchive";
}

std::string KeyedArchive::archive(const Value& root) {
    Value top = Value::dict({{"root", root}});
    return plist::toBinary(Value::dict({{"$archiver", kArchiver}, {"$version", 100000}, {"$top", top}}));
}

Value KeyedArchive::unarchive(std::string_view bytes) {
    Value wrapper = plist::parse(bytes);
    if (wrapper.stringValue("$archiver") != kArchiver) return Value();
    return wrapper["$top"]["root"];
}

}  // namespace base
