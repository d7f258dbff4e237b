// The keyed-archive reader (the user defaults' and the credential store's
// values) on outside bytes: whatever it reads archives again and reads back
// to the same value; a value the writer cannot keep exactly (text with a NUL,
// dates) reads back from its first archive unchanged by a second.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "base/KeyedArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const base::Value root = base::KeyedArchive::unarchive(bytes);
    if (root.isNull()) return 0;
    (void)root.description();

    const base::Value back = base::KeyedArchive::unarchive(base::KeyedArchive::archive(root));
    if (!fuzzing::holdsLossyPlistValue(root)) {
        FUZZ_CHECK_SAME(back, root);
        return 0;
    }
    const base::Value again = base::KeyedArchive::unarchive(base::KeyedArchive::archive(back));
    FUZZ_CHECK_SAME(again, back);
    return 0;
}
