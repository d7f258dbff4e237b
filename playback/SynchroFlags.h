#pragma once
// The one-time upload flags: the user default "SYNCHRO_DICT", a keyed archive
// of {"FAVMV", "FAVPLAYLIST", "USERPLAYLIST"} booleans written at launch with
// every flag YES. YES means the rows an earlier version kept in the local
// store for that kind have not been uploaded yet. A flag only ever goes from
// YES to NO; the local rows are never deleted.
//
// Beside a flag, "<FLAG>_SENT" YES marks that its batch went out at least
// once and may be on the service whatever became of its answer (the process
// may have ended before it came). It is stored before the batch goes out and
// goes only with the flag. A dictionary without it reads as before: no mark.

#include <string>

class SynchroFlags {
public:
    static constexpr const char* kDefaultsKey = "SYNCHRO_DICT";
    static constexpr const char* kFavMv = "FAVMV";
    static constexpr const char* kFavPlaylist = "FAVPLAYLIST";
    static constexpr const char* kUserPlaylist = "USERPLAYLIST";
    static constexpr const char* kSentSuffix = "_SENT";

    // One flag as stored. An absent or unreadable "SYNCHRO_DICT", or a
    // missing key, counts as NO: nothing left to upload, nothing sent.
    struct Stored {
        bool needsUpload = false;
        bool mayBeThere = false;  // the mark: only while the flag is YES
    };
    static Stored read(const std::string& flag);

    // Whether the flag is YES.
    static bool needsUpload(const std::string& flag) { return read(flag).needsUpload; }
    // Stores the mark beside a YES flag (unarchive, set, archive, store,
    // synchronise). With the flag NO, or no readable "SYNCHRO_DICT", nothing is written.
    static void markSent(const std::string& flag);
    // Sets the flag NO and takes its mark away: unarchive, set, archive,
    // store, synchronise. With an absent or unreadable "SYNCHRO_DICT" nothing is written.
    static void clear(const std::string& flag);
};
