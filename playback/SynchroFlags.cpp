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

void store(const base::Value& flags) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setObject(SynchroFlags::kDefaultsKey, base::Value::data(base::KeyedArchive::archive(flags)));
    defaults.synchronize();
}

std::string sentKey(const std::string& flag) { return flag + SynchroFlags::kSentSuffix; }

}  // namespace

SynchroFlags::Stored SynchroFlags::read(const std::string& flag) {
    const base::Value flags = storedFlags();
    Stored stored;
    stored.needsUpload = flags.boolValue(flag);
    stored.mayBeThere = stored.needsUpload && flags.boolValue(sentKey(flag));
    return stored;
}

void SynchroFlags::markSent(const std::string& flag) {
    base::Value flags = storedFlags();
    if (!flags.boolValue(flag) || flags.boolValue(sentKey(flag))) return;
    flags.set(sentKey(flag), true);
    store(flags);
}

void SynchroFlags::clear(const std::string& flag) {
    base::Value flags = storedFlags();
    if (flags.isNull()) return;
    flags.set(flag, false);
    flags.remove(sentKey(flag));
    store(flags);
}
