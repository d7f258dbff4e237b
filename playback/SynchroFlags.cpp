/*
 * Keeps the flags and their sent marks in one dictionary archived under a single defaults key.
 * Each operation loads the whole dictionary through storedFlags, changes its copy and writes it
 * all back through store. A mark sits under the flag's name plus the suffix, as "FAVMV_SENT".
 */
#include "playback/SynchroFlags.h"

#include <algorithm>

#include "base/KeyedArchive.h"
#include "base/UserDefaults.h"

namespace {

base::Value storedFlags() {
    const auto& defaults = base::UserDefaults::standard();
    // An absent key, like an archive that is no dictionary, yields an empty Value, which reads as
    // NO and makes clear write nothing.
    if (!defaults.exists(SynchroFlags::kDefaultsKey)) return {};
    base::Value flags = base::KeyedArchive::unarchive(defaults.dataForKey(SynchroFlags::kDefaultsKey));
    return flags.isDict() ? flags : base::Value();
}

bool store(const base::Value& flags) {
    auto& defaults = base::UserDefaults::standard();
    const base::Value before = defaults.objectForKey(SynchroFlags::kDefaultsKey);
    defaults.setObject(SynchroFlags::kDefaultsKey, base::Value::data(base::KeyedArchive::archive(flags)));
    if (defaults.synchronize()) return true;
    // Not on file: the next reader must not take it for stored.
    defaults.setObject(SynchroFlags::kDefaultsKey, before);
    return false;
}

std::string sentKey(const std::string& flag) { return flag + SynchroFlags::kSentSuffix; }

}  // namespace

SynchroFlags::Stored SynchroFlags::read(const std::string& flag) {
    const base::Value flags = storedFlags();
    const base::Value mark = flags[sentKey(flag)];
    Stored stored;
    stored.needsUpload = flags.boolValue(flag);
    // A mark beside a NO flag is ignored, so it reads as nothing sent.
    stored.mayBeThere = stored.needsUpload && mark.boolValue();
    // A plain YES mark keeps account 0; a number names its account, a negative one clamped to 0.
    if (stored.mayBeThere && !mark.isBool()) stored.account = std::max(0LL, mark.longLongValue());
    return stored;
}

bool SynchroFlags::markSent(const std::string& flag, long long account) {
    base::Value flags = storedFlags();
    if (!flags.boolValue(flag) || account < 1) return false;
    const base::Value mark = flags[sentKey(flag)];
    // This account already stored answers true without a write; a plain YES is replaced by the
    // number.
    if (!mark.isBool() && mark.isNumber() && mark.longLongValue() == account) return true;
    flags.set(sentKey(flag), account);
    return store(flags);
}

bool SynchroFlags::unmark(const std::string& flag) {
    base::Value flags = storedFlags();
    // Having no mark is already the wanted state, so nothing is written.
    if (!flags.has(sentKey(flag))) return true;
    flags.remove(sentKey(flag));
    return store(flags);
}

bool SynchroFlags::clear(const std::string& flag) {
    base::Value flags = storedFlags();
    if (flags.isNull()) return false;
    flags.set(flag, false);
    flags.remove(sentKey(flag));
    return store(flags);
}
