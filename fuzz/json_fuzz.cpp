// The JSON reader on outside bytes: whatever it accepts is written back and
// read again to the same value, and writing that again gives the same text.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "base/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const base::Value parsed = base::Value::parseJSON(text);
    if (parsed.isNull()) return 0;
    FUZZ_CHECK(parsed.isDict() || parsed.isArray());

    const std::string written = parsed.toJSON();
    const base::Value again = base::Value::parseJSON(written);
    FUZZ_CHECK(!again.isNull());
    FUZZ_CHECK_SAME(again, parsed);
    FUZZ_CHECK(again.toJSON() == written);

    const base::Value pretty = base::Value::parseJSON(parsed.toJSON(true));
    FUZZ_CHECK_SAME(pretty, parsed);
    (void)parsed.description();
    return 0;
}
