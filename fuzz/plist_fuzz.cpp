// The plist reader (XML and binary) on outside bytes: whatever it reads is
// written as binary and as XML, and each reads back to the same value.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "base/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const base::Value parsed = base::plist::parse(bytes);
    if (parsed.isNull()) return 0;

    const base::Value fromBinary = base::plist::parse(base::plist::toBinary(parsed));
    FUZZ_CHECK(fromBinary.isEqual(parsed));
    const base::Value fromXML = base::plist::parse(base::plist::toXML(parsed));
    FUZZ_CHECK(fromXML.isEqual(parsed));
    return 0;
}
