#include "playback/SynchroFlags.h"

#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"

namespace {

base::Value storedFlags() {
    const auto& defaults = base::UserDefaults::standard();
    if (!defaults.exists(SynchroFlags::kDefaultsKey)) return {};
    base::Value flags = base::KeyedArchive::unarchive(defaults.dataForKey(SynchroFlags::kDefaultsKey));
    return flags.isDict() ? flags : base::Value();
}

}  // namespace

bool SynchroFlags::needsUpload(const std::string& flag) { return storedFlags().boolValue(flag); }

void SynchroFlags::clear(const std::string& flag) {
    base::Value flags = storedFlags();
    if (flags.isNull()) return;
    flags.set(flag, false);
    auto& defaults = base::UserDefaults::standard();
    defaults.setObject(kDefaultsKey, base::Value::data(base::KeyedArchive::archive(flags)));
    defaults.synchronize();
}
