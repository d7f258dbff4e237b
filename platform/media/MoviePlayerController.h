#pragma once
// The movie player: plays one movie from a stream address (http, https) or a
// downloaded file (a file URL). Nothing is decoded or drawn, but everything
// else is real: a stream is fetched over HTTP into a buffer file under tmp/,
// from byte 0 or, after a seek beyond what is buffered, with a Range from the
// byte of that time; the header of the file gives the duration and where the
// media data lie, and the playable duration is the time the bytes really
// received reach. The position moves with the run loop's clock while playing,
// holds when it reaches the end of the buffered bytes (the load state then
// has the stalled bit) and goes on when enough has come again.
//
// Main run loop only. Create it with std::make_shared. Notifications (names
// in MediaPlayerConstants.h) go through the default notification centre with
// the controller as object, synchronously; a destroyed controller posts
// nothing more, cancels its transfer and removes its buffer file.
//
// A seek made before prepareToPlay is kept until the header is read: the
// stream then asks for the file's first kHeaderProbe bytes alone (more when
// the header runs on past them) and fetches from the byte of that time, so
// that nothing else before it is fetched.
//
// Failures end in the finish notification with reason 1 and an "error":
// at once for an address it cannot play, a file it cannot read, a header that
// is missing or broken, and an HTTP status other than 200 or 206 (codes other
// than -1); a transport failure or no network ends the fetch, what is
// buffered still plays, and the finish (code -1) comes when the position
// reaches the end of it (at once when nothing is playable).
//
// A stream's buffer is bounded: never past the size listed for its address
// (noteListedSize) and a small margin, or, with no listed size, past
// maximumBufferBytes(); nor past the size the reply declares (Content-Length
// or the total of Content-Range, else the end of the media data its header
// gives); nor so far that the free space of the device falls below
// freeSpaceReserve(). A stream that declares more, or sends more, stops
// there and fails at once (TooLong, or NoSpace when the room ran out).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "base/Value.h"
#include "media/MediaHeader.h"
#include "media/MediaPlayerConstants.h"
#include "net/Request.h"
#include "uikit/View.h"

namespace media {

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    // What a stream that starts at a position asks for first, for the header.
    static constexpr std::int64_t kHeaderProbe = 16 * 1024;

    explicit MoviePlayerController(std::string contentURL);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& contentURL() const { return url_; }

    // ---- Settings ----
    // Recorded: the address alone decides how the movie is read.
    int movieSourceType = MovieSourceType::Unknown;
    // Starts playing when the movie first becomes playable.
    bool shouldAutoplay = true;
    // No controls are ever drawn, whatever the style.
    int controlStyle = MovieControlStyle::Embedded;
    // Recorded and shown in the movie view's line; nothing is drawn.
    int scalingMode = MovieScalingMode::AspectFit;
    // While the AirPlay route is on, a controller that allows it answers airPlayVideoActive.
    bool allowsAirPlay() const { return allowsAirPlay_; }
    void setAllowsAirPlay(bool allows);

    // The movie's view, which the player frames and adds to its own; its
    // dumpTree() line tells the movie's state. The background view lies at
    // the back of it, for its colour.
    const std::shared_ptr<uikit::View>& view() const { return view_; }
    const std::shared_ptr<uikit::View>& backgroundView() const { return backgroundView_; }

    // ---- State ----
    unsigned loadState() const { return loadState_; }  // MovieLoadState bits
    int playbackState() const { return playbackState_; }
    // Seconds; 0 until the header is read.
    double duration() const { return hasHeader_ ? header_.duration : 0; }
    // The time at the end of the buffered range.
    double playableDuration() const;
    // The position. Setting it seeks: clamped to 0...duration, kept until the
    // duration is known; inside the buffered range nothing is fetched, beyond
    // it the fetch starts again at the byte of that time.
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);
    bool airPlayVideoActive() const;

    // ---- Operations ----
    void prepareToPlay();
    // Prepares first when needed; the movie plays once it is playable.
    void play();
    // Also while loading: the movie then waits, paused, for play().
    void pause();
    // Cancels the fetch; the state is stopped and currentPlaybackTime still
    // answers where it stopped. A later play starts from the beginning.
    void stop();

    // ---- The platform around it ----
    // Seconds that must be buffered ahead of the position before the movie is
    // playable, and again before a stall ends (unless the rest of the file is
    // in). Process-wide; 2 by default.
    static double minimumBuffer();
    static void setMinimumBuffer(double seconds);
    // The most a stream whose size is listed nowhere may buffer. Process-wide; 512 MB by default.
    static std::int64_t maximumBufferBytes();
    static void setMaximumBufferBytes(std::int64_t bytes);
    // The free space a stream's buffer leaves on the device, as the download
    // engine does (unreadable free space counts as none). Process-wide; 300 MB by default.
    static std::int64_t freeSpaceReserve();
    static void setFreeSpaceReserve(std::int64_t bytes);
    // The size the service lists for a stream address (an MV's size for the
    // definition): a controller made afterwards for that address buffers no
    // more than that and a margin of 1 % (64 KB at least). The newest
    // addresses are kept, a few dozen; a size of 0 or less forgets the address.
    static void noteListedSize(const std::string& url, std::int64_t bytes);
    // The bound of this stream's buffer from its listed size, or the cap.
    std::int64_t bufferLimit() const;
    // Controllers alive now, oldest first.
    static std::vector<std::shared_ptr<MoviePlayerController>> liveControllers();
    // One line: the address's last path part, the states, position/duration,
    // the playable duration and the scaling mode (the movie view shows it).
    std::string describe() const;
    // The file a stream is buffered in ("" for a file URL).
    const std::string& bufferFilePath() const { return bufferPath_; }
    // Bytes of the resource in the buffer: [bufferedRangeStart, + bufferedBytes).
    std::int64_t bufferedRangeStart() const { return rangeStart_; }
    std::int64_t bufferedBytes() const { return received_; }
    // True while a transfer of the stream runs.
    bool isFetching() const { return fetch_ != nullptr; }

    // Tests only: ends playback with a finish of any reason, and an "error"
    // dictionary when one is given, as the system's controls or a failure would.
    void finishForTesting(int reason, const base::Value& error = {});
    // Tests: the minimum buffer back to 2 s, the buffer bounds to their
    // defaults, no listed sizes and the AirPlay route off.
    static void resetForTests();

private:
    friend class AirPlayRoute;
    enum class Source { Stream, File, Unsupported };

    // The position, the clock and what the buffer allows.
    bool advancing() const;
    double limitTime() const;
    void settle();
    void reschedule();
    void reachedLimit();
    // Load state after the buffer or the position changed; may start playing.
    void updateLoadState();
    void setLoadState(unsigned state);
    void setPlaybackState(int state);
    void startPlaying();
    void restartFromBeginning();
    void seek(double seconds);

    // Fetching.
    // headerOnly: the first kHeaderProbe bytes, for the header, and no more.
    void startFetch(std::int64_t from, bool append, bool headerOnly = false);
    void cancelFetch();
    void onHeaders(const net::Request::Ptr& r);
    void onBytes(std::int64_t n);
    void onFetchFinished();
    void onFetchFailed(const net::Request::Ptr& r);
    void transportFailed();
    void networkFailure();
    void failUnsupported();
    // The stream may hold no more: more than its size allows, or than the device has room for.
    void failTooLong();
    void failNoSpace();
    // Bytes a fetch may write into the buffer file, which holds `fileStart`
    // bytes before it (by size and by room), and whether the room is the nearer bound.
    std::int64_t fetchBound(std::int64_t fileStart, bool& bySpace) const;
    // The bound of the resource's bytes now: the listed size or the cap, and what the reply declared.
    std::int64_t byteLimit() const;
    void readHeader(bool final);
    void openFile();
    void acceptHeader(const std::string& bytes, bool final);

    void fail(int code, const std::string& description);
    void finish(int reason, const base::Value& error);
    void postFinish(int reason, const base::Value& error);
    void post(const char* name, base::Value userInfo = {});
    void airPlayRouteChanged();
    // Runs fn on the next turn, if this controller is still alive then.
    void later(void (MoviePlayerController::*fn)());

    std::string url_;
    Source source_ = Source::Unsupported;
    std::string scheme_;
    std::string filePath_;
    std::string bufferPath_;
    std::shared_ptr<uikit::View> view_, backgroundView_;
    bool allowsAirPlay_ = false;

    bool prepared_ = false;
    bool finished_ = false;  // ended with an error or by the test hook: nothing more happens
    int finishReason_ = -1;  // of the last finish notification
    bool wantsPlay_ = false;
    bool restartOnPlay_ = false;
    unsigned loadState_ = MovieLoadState::Unknown;
    int playbackState_ = MoviePlaybackState::Stopped;

    bool hasHeader_ = false;
    MediaHeader header_;
    double pendingSeek_ = -1;  // below 0: none

    // The buffer holds bytes [rangeStart_, rangeStart_ + received_) of the resource.
    std::int64_t rangeStart_ = 0, received_ = 0;
    std::int64_t total_ = -1;  // size of the resource, -1 while unknown
    bool complete_ = false;    // the buffered range reaches the end of the resource
    bool fetchFailed_ = false; // a transport failure: no more bytes will come
    bool appending_ = false;
    bool headerOnly_ = false;  // the fetch asks for the first kHeaderProbe bytes alone
    std::int64_t listedSize_ = -1;  // as noted for the address, -1 when none
    std::int64_t fetchFileStart_ = 0;  // bytes in the buffer file before the running fetch wrote
    std::int64_t fetchBound_ = 0;      // bytes the running fetch may write
    bool boundBySpace_ = false;     // the running fetch's bound is the device's room
    net::Request::Ptr fetch_;

    double position_ = 0;  // at run loop time anchor_
    double anchor_ = 0;
    base::Scheduled scheduled_;
};

}  // namespace media
