#pragma once
// The one-time upload flags: the user default "SYNCHRO_DICT", a keyed archive
// of {"FAVMV", "FAVPLAYLIST", "USERPLAYLIST"} booleans written at launch with
// every flag YES. YES means the rows an earlier version kept in the local
// store for that kind have not been uploaded yet. A flag only ever goes from
// YES to NO; the local rows are never deleted.
//
// Beside a flag, "<FLAG>_SENT" marks that its batch went out at least once
// and may be on the service whatever became of its answer (the process may
// have ended before it came). It holds the user id of the account the batch
// was sent for. It is stored before the batch goes out; a send that made
// nothing takes back a mark it stored, and the mark goes with the flag. A
// dictionary without it reads as before: no mark. A mark stored as a plain
// YES (before marks named an account) names none: account 0.
//
// Every write is synchronised and answers whether it reached the file; one
// that did not is taken back in memory too, so what is read is what is stored.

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
        long long account = 0;    // the user id the mark names; 0: none named
    };
    static Stored read(const std::string& flag);

    // Whether the flag is YES.
    static bool needsUpload(const std::string& flag) { return read(flag).needsUpload; }
    // Stores the mark for the account (a user id above 0) beside a YES flag.
    // Answers whether the file now holds that mark (also when it did before);
    // with the flag NO, or no readable "SYNCHRO_DICT", nothing is written and
    // the answer is false.
    static bool markSent(const std::string& flag, long long account);
    // Takes the mark away and leaves the flag. Answers whether the file holds no mark.
    static bool unmark(const std::string& flag);
    // Sets the flag NO and takes its mark away. With an absent or unreadable
    // "SYNCHRO_DICT" nothing is written. Answers whether it was stored.
    static bool clear(const std::string& flag);
};
