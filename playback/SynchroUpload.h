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
//    after a failure that may have reached the service (a failed transfer, or
//    a reply that cannot be read) the user's own 澜单 are listed
//    ("playlist/me.json", size 0) before the next send, and only the local
//    澜单 not among them (same title, same MVs but those the service no longer
//    has and leaves out) go up. With all of them there the flag clears
//    without a send.
//  - Resending after a failure is the caller's choice: each has its own rule.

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

    // Uploads the local rows of the flag's kind (SynchroFlags::kFavMv,
    // kFavPlaylist or kUserPlaylist), or waits for its upload on the wire.
    // `done` is called once when it ends, before this returns when there is
    // nothing to upload (the flag is NO, or no local rows). It is kept until
    // then: bind the caller weakly.
    static void start(const std::string& flag, Callback done);
    // The same, answered as an upload of the host's own would be: `nothing`
    // without local rows, `answered` with the server's reply (an error, or
    // the flag cleared), `failed` with the failed transfer; none once the host
    // is gone.
    template <class Host>
    static void start(const std::string& flag, std::weak_ptr<Host> host, void (Host::*nothing)(),
                      void (Host::*answered)(const base::Value&),
                      void (Host::*failed)(const std::shared_ptr<net::Request>&)) {
        start(flag, [host, nothing, answered, failed](const Result& result) {
            auto self = host.lock();
            if (!self) return;
            switch (result.outcome) {
                case Result::Outcome::Nothing: ((*self).*nothing)(); break;
                case Result::Outcome::Done:
                case Result::Outcome::ServerError: ((*self).*answered)(result.reply); break;
                case Result::Outcome::TransferFailed: ((*self).*failed)(result.failed); break;
            }
        });
    }
    // Whether the flag's upload is on the wire.
    static bool running(const std::string& flag);

    static void resetForTests();
};
