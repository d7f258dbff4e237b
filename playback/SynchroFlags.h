#pragma once
// The one-time upload flags: the user default "SYNCHRO_DICT", a keyed archive
// of {"FAVMV", "FAVPLAYLIST", "USERPLAYLIST"} booleans written at launch with
// every flag YES. YES means the rows an earlier version kept in the local
// store for that kind have not been uploaded yet. A flag only ever goes from
// YES to NO; the local rows are never deleted.

#include <string>

class SynchroFlags {
public:
    static constexpr const char* kDefaultsKey = "SYNCHRO_DICT";
    static constexpr const char* kFavMv = "FAVMV";
    static constexpr const char* kFavPlaylist = "FAVPLAYLIST";
    static constexpr const char* kUserPlaylist = "USERPLAYLIST";

    // Whether the flag is YES. An absent or unreadable "SYNCHRO_DICT", or a
    // missing key, counts as NO: nothing left to upload.
    static bool needsUpload(const std::string& flag);
    // Sets the flag NO: unarchive, set, archive, store, synchronise. With an
    // absent or unreadable "SYNCHRO_DICT" nothing is written.
    static void clear(const std::string& flag);
};
