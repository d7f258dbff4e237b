/*
 * Supports the movie player tests in three ways. Recorder turns the notifications a controller
 * posts into Event records stamped with the main run loop's clock. layoutOf finds where the media
 * data begin in a served file. be32 through mvhd1 build big-endian ISO media boxes for hand-made
 * headers. A Recorder registers its four observers once, in the constructor; each callback appends
 * to events_, which texts(), finish() and clear() then read or reset, while the box helpers share
 * no state.
 */
#include "MediaFixture.h"

#include "base/RunLoop.h"
#include "service/Service.h"

namespace mediatest {

using namespace media;

// Any name other than load, playback or airplay is printed in the finish form, and the error code
// is appended only for a playback-error reason.
std::string Event::text() const {
    if (name == "load") return "load " + std::to_string(loadState);
    if (name == "playback") return "playback " + std::to_string(playbackState);
    if (name == "airplay") return "airplay";
    std::string t = "finish " + std::to_string(reason);
    if (reason == MovieFinishReason::PlaybackError) t += " " + std::to_string(errorCode);
    return t;
}

// Keeps only a raw pointer, which selects the observed sender and whose load and playback state
// each Event copies.
Recorder::Recorder(const std::shared_ptr<MoviePlayerController>& controller) : target_(controller.get()) {
    observe(controller.get());
}

// A null sender observes every controller; with target_ left null, no Event carries load or
// playback state, so those stay 0.
Recorder::Recorder() { observe(nullptr); }

void Recorder::observe(const void* object) {
    auto& center = base::NotificationCenter::defaultCenter();
    const std::pair<const char*, const char*> names[] = {
        {kMoviePlayerLoadStateDidChangeNotification, "load"},
        {kMoviePlayerPlaybackStateDidChangeNotification, "playback"},
        {kMoviePlayerIsAirPlayVideoActiveDidChangeNotification, "airplay"},
        {kMoviePlayerPlaybackDidFinishNotification, "finish"},
    };
    for (const auto& [name, kind] : names) {
        // One registration per notification name, each token kept in tokens_; kind is copied into
        // the lambda as a std::string so it outlives the names array.
        tokens_.push_back(center.addObserver(
            name,
            [this, kind = std::string(kind)](const base::Notification& n) {
                Event e;
                e.name = kind;
                e.object = n.object;
                e.at = base::RunLoop::main().now();
                // The sender's state as the notification arrives.
                if (target_ && n.object == target_) {
                    e.loadState = target_->loadState();
                    e.playbackState = target_->playbackState();
                }
                e.reason = n.userInfo.intValue(kMoviePlayerPlaybackDidFinishReasonUserInfoKey);
                // The reason is read from every notification but kept only for finish events; the
                // others keep -1.
                if (kind != "finish") e.reason = -1;
                base::Value error = n.userInfo.dictValue(kMoviePlayerErrorKey);
                e.errorCode = error.intValue(kMoviePlayerErrorCodeKey);
                e.errorDescription = error.stringValue(kMoviePlayerErrorDescriptionKey);
                events_.push_back(e);
            },
            object));
    }
}

std::vector<std::string> Recorder::texts() const {
    std::vector<std::string> out;
    for (const auto& e : events_) out.push_back(e.text());
    return out;
}

// Walks from the back, so the latest finish is returned; the pointer into events_ is invalidated
// by clear() or by a push_back that reallocates.
const Event* Recorder::finish() const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
        if (it->name == "finish") return &*it;
    }
    return nullptr;
}

Layout layoutOf(const std::string& path, std::int64_t size) {
    // Reads at most the first 4096 bytes, fewer when the file is smaller, and takes the first mdat
    // found there.
    std::string head = service::Service::mediaBytes(path, 0, std::min<std::int64_t>(size, 4096));
    Layout l;
    l.size = size;
    auto at = head.find("mdat");
    // The offset just past the four type letters, e.g. mdat at 32 gives 36; -1 marks a head
    // without it.
    l.dataStart = at == std::string::npos ? -1 : static_cast<std::int64_t>(at) + 4;
    return l;
}

// High byte first, so be32(0x01020304) yields the bytes 01 02 03 04.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string be64(std::uint64_t v) {
    return be32(static_cast<std::uint32_t>(v >> 32)) + be32(static_cast<std::uint32_t>(v));
}

std::string box(const std::string& type, const std::string& payload) {
    // The size field counts its own 8 header bytes, e.g. ftyp's 16-byte payload makes a 24-byte
    // box.
    return be32(static_cast<std::uint32_t>(8 + payload.size())) + type + payload;
}

std::string ftyp() { return box("ftyp", "isom" + be32(0x200) + "isommp41"); }

std::string mvhd0(std::uint32_t timeScale, std::uint32_t duration) {
    // Version 0 form: 20 bytes of 32-bit fields plus 80 zero bytes make a 100-byte payload and a
    // 108-byte box.
    return box("mvhd", be32(0) + be32(0) + be32(0) + be32(timeScale) + be32(duration) + std::string(80, '\0'));
}

std::string mvhd1(std::uint32_t timeScale, std::uint64_t duration) {
    // Version 1 sits in the top byte of the first word; times and duration widen to 64 bits,
    // giving a 112-byte payload and a 120-byte box.
    return box("mvhd", be32(0x01000000) + be64(0) + be64(0) + be32(timeScale) + be64(duration) + std::string(80, '\0'));
}

}  // namespace mediatest
