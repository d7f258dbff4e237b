#pragma once
// The one-time uploads of what an earlier version kept in the local store:
// the favourite MVs ("FAVMV"), the favourite 澜单 ("FAVPLAYLIST") and the
// user's own 澜单 ("USERPLAYLIST"), each under its flag of "SYNCHRO_DICT"
// (SynchroFlags). Every screen or action that needs one (the favourite
// screens, the own 澜单 list, the add-to-澜单 action on any tab) goes through
// here, and only this piece clears the flags.
//
//  - One upload of a kind is on the wire in the whole process: whoever asks
//    while it runs waits for that same answer. The request belongs to this
//    piece, not to a screen, so a screen that leaves does not drop an upload
//    the server may already have taken; its answer still clears the flag.
//  - The local rows are read anew for each send.
//  - Nothing in an upload lets the service tell a repeat. Favourites are sets
//    and go up again as they are; an own 澜单 sent twice is made twice. So
//    before a batch of own 澜单 goes out, a mark that it may be on the
//    service, naming the account it is sent for, is stored beside the flag
//    (SynchroFlags::markSent); if it cannot be stored the batch does not go.
//    The mark outlives the process, and goes with the flag. A send that made
//    nothing (the service refused it, or it never left the device) takes back
//    a mark it stored itself; a mark from an earlier send stays.
//  - The old 澜单 go to one account: while the mark names another account
//    than the login's (or the login names none), nothing is asked or sent and
//    the flag and the mark stay until that account is logged in. A mark
//    stored before marks named an account is taken as the mark of the first
//    login that checks it, and stored so before the check.
//  - While the mark names the login's account the user's own 澜单 are listed
//    ("playlist/me.json", size 0) before the next send, and only the local
//    澜单 not among them (same title, same MVs but those the service no
//    longer has and leaves out) go up. With all of them there the flag
//    clears without a send.
//  - That look is bounded by the device's own 澜单, not by the list: each
//    local 澜单 is matched at most once, and a list that would take more than
//    a few looks at listed 澜单 ("playlist/show.json"), that says it holds
//    more than it shows ("totalCount"), or whose "playLists" is missing or
//    no array, decides nothing: nothing goes up and the flag stays.
//  - Resending after a failure is the caller's choice: each has its own rule.
//    A batch of own 澜单 whose send failed after it may have reached the
//    service ends as Unknown: it is not sent again by the try that sent it.

#include <functional>
#include <memory>
#include <string>

#include "base/Value.h"

namespace net {
class Request;
}

class SynchroUpload {
public:
    struct Result {
        enum class Outcome {
            Nothing,         // no local rows: the flag cleared without a request
            Done,            // the server holds them all: the flag is cleared
            ServerError,     // `reply` holds the server's error; the flag stays
            TransferFailed,  // `failed` is the failed transfer; the flag stays
            Unknown,         // `failed` is a batch of own 澜单 that may have been made; the flag stays
            Kept,            // the service's list (`reply`) cannot tell what it holds: nothing sent, the flag stays
            Waiting,         // a batch may be on another account than the login's, or the login names
                             // none: nothing asked or sent, the flag and its mark stay
            NotStored,       // the mark could not be stored: nothing sent; `reply` is the client's own error saying so
        };
        Outcome outcome = Outcome::Nothing;
        base::Value reply;
        std::shared_ptr<net::Request> failed;
    };
    using Callback = std::function<void(const Result&)>;

    // A batch of all a device kept may keep the service busy a while, and an
    // answer given up on cannot tell made from not made: the upload waits
    // longer than other calls for its next byte.
    static constexpr double kTimeout = 30;

    static constexpr const char* kFavMvPath = "video/favorites/create_batch.json";
    static constexpr const char* kFavPlaylistPath = "playlist/favorites/create_batch.json";
    static constexpr const char* kUserPlaylistPath = "playlist/create_batch.json";
    static constexpr const char* kOwnListPath = "playlist/me.json";
    static constexpr const char* kShowPath = "playlist/show.json";
    static constexpr const char* kMvShowPath = "video/show.json";
    // "video/show.json" of an MV the service no longer has.
    static constexpr long long kMvGoneCode = 20404;
    // Looks at listed 澜单 a check may take beyond one for each local 澜单.
    static constexpr size_t kSpareLookups = 8;
    // Told while the old 澜单 stay on the device for a list that could not tell (Kept), and when
    // the mark that must go before a batch could not be stored (NotStored).
    static constexpr const char* kNotUploadedText = "本机澜单尚未同步";
    static constexpr const char* kNotStoredText = "本机数据保存失败";

    // Uploads the local rows of the flag's kind (SynchroFlags::kFavMv,
    // kFavPlaylist or kUserPlaylist), or waits for its upload on the wire.
    // `done` is called once when it ends, before this returns when there is
    // nothing to upload (the flag is NO, or no local rows). It is kept until
    // then: bind the caller weakly.
    static void start(const std::string& flag, Callback done);
    // The same, answered as an upload of the host's own would be: `nothing`
    // without local rows, `answered` with the reply (an error, the flag
    // cleared, or the client's own error when the mark could not be stored),
    // `failed` with the failed transfer, or `unknown` (when given) where the
    // batch may have been made; none once the host is gone. Where the old
    // 澜单 stay on the device for now the host goes on as with nothing to
    // upload: after a list that could not tell (Kept) the user is told so
    // (kNotUploadedText); while they wait for another account (Waiting)
    // nothing is told, since they are that account's.
    template <class Host>
    static void start(const std::string& flag, std::weak_ptr<Host> host, void (Host::*nothing)(),
                      void (Host::*answered)(const base::Value&),
                      void (Host::*failed)(const std::shared_ptr<net::Request>&),
                      void (Host::*unknown)(const std::shared_ptr<net::Request>&) = nullptr) {
        start(flag, [host, nothing, answered, failed, unknown](const Result& result) {
            auto self = host.lock();
            if (!self) return;
            switch (result.outcome) {
                case Result::Outcome::Nothing: ((*self).*nothing)(); break;
                case Result::Outcome::Kept:
                    tellNotUploaded();
                    ((*self).*nothing)();
                    break;
                case Result::Outcome::Waiting: ((*self).*nothing)(); break;
                case Result::Outcome::Done:
                case Result::Outcome::NotStored:
                case Result::Outcome::ServerError: ((*self).*answered)(result.reply); break;
                case Result::Outcome::Unknown:
                    if (unknown) {
                        ((*self).*unknown)(result.failed);
                        break;
                    }
                    [[fallthrough]];
                case Result::Outcome::TransferFailed: ((*self).*failed)(result.failed); break;
            }
        });
    }
    // The user is told that the device's old 澜单 are not on the service yet.
    static void tellNotUploaded();
    // Whether the flag's upload is on the wire.
    static bool running(const std::string& flag);

    static void resetForTests();
};
