// The plist reader (XML and binary) on outside bytes: whatever it reads is
// written as binary and as XML, and each reads back to the same value; a
// value the writer cannot keep exactly (text with a NUL, dates) reads back
// from its first writing unchanged by a second.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "base/Plist.h"

namespace {

void checkRoundTrip(const base::Value& parsed, std::string (*write)(const base::Value&)) {
    const base::Value back = base::plist::parse(write(parsed));
    if (!fuzzing::holdsLossyPlistValue(parsed)) {
        FUZZ_CHECK_SAME(back, parsed);
        return;
    }
    FUZZ_CHECK(!back.isNull());
    const base::Value again = base::plist::parse(write(back));
    FUZZ_CHECK_SAME(again, back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const base::Value parsed = base::plist::parse(bytes);
    if (parsed.isNull()) return 0;
    (void)parsed.description();
    checkRoundTrip(parsed, base::plist::toBinary);
    checkRoundTrip(parsed, base::plist::toXML);
    return 0;
}
