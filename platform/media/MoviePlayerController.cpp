/*
 * Plays a movie without decoding it. The controller models position, load state and playback state
 * on the main run loop's clock and posts the movie player's notifications as they change. A file
 * URL is read at once by openFile. An http or https URL is streamed into a temporary buffer file
 * by startFetch, whose callbacks (onHeaders, onBytes, onFetchFinished, onFetchFailed) grow the one
 * contiguous buffered range, parse the header once enough bytes are in, and update the load state.
 * While advancing, the position is position_ plus the time since anchor_, capped at the playable
 * duration, so each state change first calls settle. A "limit" timer set by reschedule fires
 * reachedLimit at the buffer's end, and every error ends through fail and finish, which act only
 * once.
 */
#include "media/MoviePlayerController.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>

#include "base/Device.h"
#include "base/Files.h"
#include "base/Sandbox.h"
#include "media/AirPlayRoute.h"
#include "net/FormEncoding.h"

namespace media {

namespace {

// Seconds buffered ahead of the position that a movie needs before it becomes playable or leaves a
// stall; see updateLoadState.
constexpr double kDefaultMinimumBuffer = 2.0;
// A stream waits this long for its next byte before it counts as failed.
constexpr double kFetchTimeout = 30.0;
// Tolerance used when comparing times computed from doubles.
constexpr double kEpsilon = 1e-9;
// Cap of 512 MiB on a stream whose size was never listed.
constexpr std::int64_t kDefaultMaximumBuffer = 512LL << 20;
// Free disk space, 300 MiB, that a fetch leaves untouched.
constexpr std::int64_t kDefaultFreeSpaceReserve = 300LL << 20;
// A listed size may be a little off: 1 %, and this at least.
constexpr std::int64_t kMinimumListedMargin = 64 * 1024;
// noteListedSize drops the oldest entry past this count.
constexpr size_t kListedSizesKept = 64;

// Shared by all controllers; the setters clamp these values and resetForTests restores them.
double gMinimumBuffer = kDefaultMinimumBuffer;
std::int64_t gMaximumBuffer = kDefaultMaximumBuffer;
std::int64_t gFreeSpaceReserve = kDefaultFreeSpaceReserve;

// Listed sizes by address, oldest first.
std::deque<std::pair<std::string, std::int64_t>>& listedSizes() {
    static std::deque<std::pair<std::string, std::int64_t>> all;
    return all;
}

// Searches newest first and gives -1 when the address has no entry.
std::int64_t listedSizeOf(const std::string& url) {
    const auto& all = listedSizes();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->first == url) return it->second;
    return -1;
}

// Never destroyed: a player that lives until the process ends (one a
// process-wide object holds) leaves it after static destruction.
std::vector<MoviePlayerController*>& registry() {
    // Holds plain pointers. The constructor adds each controller and the destructor removes it,
    // and liveControllers turns them into owners.
    static auto* all = new std::vector<MoviePlayerController*>;
    return *all;
}

// The path of a file URL ("file:///a/b", "file://localhost/a/b"), its
// percent escapes decoded; false for anything else.
bool filePathOfURL(const std::string& url, std::string& path) {
    // The caller has already matched the lowercased scheme "file", so seven characters are skipped
    // whatever their case.
    std::string rest = url.substr(7);  // after "file://"
    // Erasing nine characters keeps the slash: "localhost/a/b" becomes "/a/b".
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    if (rest.empty() || rest.front() != '/') return false;
    // Query and fragment are cut before decoding, so an escaped '?' stays part of the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // A '+' in a path is itself, not a space as in a form.
    std::string escaped;
    for (char c : rest) escaped += c == '+' ? std::string("%2B") : std::string(1, c);
    path = net::percentDecode(escaped);
    // A path with a decoded NUL is refused, since a file name cannot hold one.
    return path.find('\0') == std::string::npos;
}

std::string lastPathPart(const std::string& url) {
    std::string u = url.substr(0, url.find_first_of("?#"));
    auto slash = u.rfind('/');
    return slash == std::string::npos ? u : u.substr(slash + 1);
}

// One decimal for dumps: 12.345 gives "12.3".
std::string seconds(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The movie's view: shows the controller's line in dumps.
class MovieView : public uikit::View {
public:
    // Black where no picture is: the picture covers what lies under it.
    explicit MovieView(const MoviePlayerController* owner) : owner_(owner) {
        setBackgroundColor(uikit::Color::blackColor());
    }
    std::string className() const override { return "MPMovieView"; }
    std::string contentDescription() const override { return owner_ ? owner_->describe() : std::string(); }
    // The only subview added is the background view, which is kept filling the bounds.
    void layoutSubviews() override {
        if (!subviews().empty()) subviews().front()->setFrame(bounds());
    }
    // The view is shared and may outlive the controller, so the destructor clears the pointer and
    // later dumps show no line.
    void detach() { owner_ = nullptr; }

private:
    const MoviePlayerController* owner_;
};

}  // namespace

// A URL without "://" keeps an empty scheme and stays Unsupported, which prepareToPlay reports as
// an error.
MoviePlayerController::MoviePlayerController(std::string contentURL) : url_(std::move(contentURL)) {
    auto colon = url_.find("://");
    if (colon != std::string::npos) {
        scheme_ = url_.substr(0, colon);
        for (auto& c : scheme_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (scheme_ == "http" || scheme_ == "https") {
        source_ = Source::Stream;
        // The process id and a running counter keep buffer file names apart between controllers
        // and processes.
        static std::uint64_t counter = 0;
        bufferPath_ = base::Sandbox::tmp() + "/movie-" + std::to_string(::getpid()) + "-" +
                      std::to_string(++counter) + ".buffer";
        // The listed size is read once here, so a later noteListedSize does not change a
        // controller that already exists.
        listedSize_ = listedSizeOf(url_);
    } else if (scheme_ == "file" && filePathOfURL(url_, filePath_)) {
        source_ = Source::File;
    }
    view_ = std::make_shared<MovieView>(this);
    backgroundView_ = std::make_shared<uikit::View>();
    backgroundView_->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    view_->addSubview(backgroundView_);
    registry().push_back(this);
}

MoviePlayerController::~MoviePlayerController() {
    std::erase(registry(), this);
    // Nothing is written into the buffer once the cancel has returned.
    if (fetch_) fetch_->clearDelegatesAndCancel();
    static_cast<MovieView*>(view_.get())->detach();
    // Only a stream has a buffer path, so only streams remove a file.
    if (!bufferPath_.empty()) base::files::remove(bufferPath_);
}

// ---- settings and state ----

void MoviePlayerController::setAllowsAirPlay(bool allows) {
    // Holding an owner for the call keeps an observer that drops the controller during a
    // notification from destroying it mid-method. It is null when no shared_ptr owns the
    // controller.
    auto keep = weak_from_this().lock();
    if (allows == allowsAirPlay_) return;
    bool before = airPlayVideoActive();
    allowsAirPlay_ = allows;
    // The answer changes only while the route is on, so no notification is posted otherwise.
    if (airPlayVideoActive() != before) post(kMoviePlayerIsAirPlayVideoActiveDidChangeNotification);
}

bool MoviePlayerController::airPlayVideoActive() const { return allowsAirPlay_ && AirPlayRoute::isActive(); }

void MoviePlayerController::airPlayRouteChanged() {
    // Controllers that do not allow AirPlay keep answering false, so they stay silent.
    if (allowsAirPlay_) post(kMoviePlayerIsAirPlayVideoActiveDidChangeNotification);
}

double MoviePlayerController::playableDuration() const {
    // Without a header nothing is playable. After a complete download it is the whole duration;
    // otherwise it is the time of the byte just past the buffered range.
    if (!hasHeader_) return 0;
    if (complete_) return header_.duration;
    return header_.timeOfByte(rangeStart_ + received_);
}

double MoviePlayerController::currentPlaybackTime() const {
    // Before the header this reports the requested seek, with -1 for none shown as 0.
    if (!hasHeader_) return std::max(0.0, pendingSeek_);
    if (!advancing()) return position_;
    // Never back: a seek may have put the position beyond the buffer for a moment.
    return std::max(position_, std::min(position_ + (base::RunLoop::main().now() - anchor_), limitTime()));
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    auto keep = weak_from_this().lock();
    // seconds != seconds holds only for NaN.
    if (finished_ || seconds != seconds) return;  // NaN
    if (!hasHeader_) {
        // acceptHeader seeks here once the header is known.
        pendingSeek_ = std::max(0.0, seconds);
        return;
    }
    seek(seconds);
}

double MoviePlayerController::minimumBuffer() { return gMinimumBuffer; }
// A negative minimum becomes 0.
void MoviePlayerController::setMinimumBuffer(double seconds) { gMinimumBuffer = std::max(0.0, seconds); }

std::int64_t MoviePlayerController::maximumBufferBytes() { return gMaximumBuffer; }
// At least one byte, so a stream always has some room.
void MoviePlayerController::setMaximumBufferBytes(std::int64_t bytes) { gMaximumBuffer = std::max<std::int64_t>(1, bytes); }
std::int64_t MoviePlayerController::freeSpaceReserve() { return gFreeSpaceReserve; }
void MoviePlayerController::setFreeSpaceReserve(std::int64_t bytes) { gFreeSpaceReserve = std::max<std::int64_t>(0, bytes); }

void MoviePlayerController::noteListedSize(const std::string& url, std::int64_t bytes) {
    auto& all = listedSizes();
    // The old entry goes first, so noting an address again moves it to the newest place. A size of
    // 0 or less only forgets it.
    std::erase_if(all, [&](const auto& entry) { return entry.first == url; });
    if (bytes <= 0) return;
    all.emplace_back(url, bytes);
    if (all.size() > kListedSizesKept) all.pop_front();
}

std::int64_t MoviePlayerController::bufferLimit() const {
    if (listedSize_ <= 0) return gMaximumBuffer;
    // A listed size of 10000000 gives max(65536, 100000), so the limit is 10100000. A listed size
    // of 1000000 gets the 65536 minimum instead.
    return listedSize_ + std::max(kMinimumListedMargin, listedSize_ / 100);
}

std::int64_t MoviePlayerController::byteLimit() const {
    std::int64_t limit = bufferLimit();
    // What the reply declares bounds it further; without a declared length,
    // the end of the media data the header gives.
    if (total_ > 0) limit = std::min(limit, total_);
    else if (hasHeader_) limit = std::min(limit, header_.dataStart + header_.dataSize);
    return limit;
}

std::int64_t MoviePlayerController::fetchBound(std::int64_t fileStart, bool& bySpace) const {
    // The bytes the buffer file may still take from fileStart on.
    const std::int64_t bySize = byteLimit() - fileStart;
    const long long free = base::Device::current().freeDiskSpaceInBytes();
    // A negative free-space reading counts as no room. Room can fall below zero, which gives a
    // bound of 0 or less that startFetch turns into a failure.
    const std::int64_t room = free < 0 ? 0 : free - gFreeSpaceReserve;
    // Tells which limit is the tighter one, so a refused fetch reports NoSpace instead of TooLong.
    bySpace = room < bySize;
    return std::min(bySize, room);
}

void MoviePlayerController::resetForTests() {
    gMinimumBuffer = kDefaultMinimumBuffer;
    gMaximumBuffer = kDefaultMaximumBuffer;
    gFreeSpaceReserve = kDefaultFreeSpaceReserve;
    listedSizes().clear();
    AirPlayRoute::reset();
}

std::vector<std::shared_ptr<MoviePlayerController>> MoviePlayerController::liveControllers() {
    std::vector<std::shared_ptr<MoviePlayerController>> out;
    for (auto* c : registry()) {
        // Only controllers owned by a shared_ptr are returned, and the owners keep each one alive
        // while the caller calls into them.
        if (auto s = c->weak_from_this().lock()) out.push_back(std::move(s));
    }
    return out;
}

std::string MoviePlayerController::describe() const {
    std::string load;
    if (loadState_ & MovieLoadState::Playable) load += ",playable";
    if (loadState_ & MovieLoadState::PlaythroughOK) load += ",playthrough";
    if (loadState_ & MovieLoadState::Stalled) load += ",stalled";
    // Drops the leading comma; no bit set reads "unknown".
    load = load.empty() ? "unknown" : load.substr(1);
    static const char* const playback[] = {"stopped", "playing", "paused", "interrupted"};
    static const char* const scaling[] = {"none", "aspect-fit", "aspect-fill", "fill"};
    // An out-of-range playback state prints "?" and an out-of-range scaling mode prints its
    // number, e.g. "clip.mp4 load=playable playback=playing time=3.0/150.0 playable=20.0
    // scaling=aspect-fit".
    std::string line = lastPathPart(url_) + " load=" + load + " playback=" +
                       (playbackState_ >= 0 && playbackState_ <= 3 ? playback[playbackState_] : "?") +
                       " time=" + seconds(currentPlaybackTime()) + "/" + seconds(duration()) +
                       " playable=" + seconds(playableDuration()) + " scaling=" +
                       (scalingMode >= 0 && scalingMode <= 3 ? scaling[scalingMode] : std::to_string(scalingMode));
    if (airPlayVideoActive()) line += " airplay";
    // finishReason_ is -1 until a finish notification, and a restart sets it back.
    if (finishReason_ >= 0) line += " finished=" + std::to_string(finishReason_);
    return line;
}

// ---- operations ----

void MoviePlayerController::prepareToPlay() {
    auto keep = weak_from_this().lock();
    // Only the first call acts, and none after the movie has finished.
    if (prepared_ || finished_) return;
    prepared_ = true;
    switch (source_) {
        case Source::Unsupported:
            // An unsupported URL or a file is handled on a later run-loop turn, so the caller
            // returns before any notification.
            later(&MoviePlayerController::failUnsupported);
            break;
        case Source::File:
            later(&MoviePlayerController::openFile);
            break;
        case Source::Stream:
            // A position asked for already: what lies before it is not fetched.
            startFetch(0, false, pendingSeek_ > 0);
            break;
    }
}

void MoviePlayerController::play() {
    auto keep = weak_from_this().lock();
    if (finished_) return;
    // After stop or the end of the movie, play starts again from 0.
    if (restartOnPlay_) restartFromBeginning();
    if (!prepared_) prepareToPlay();
    // Checked again because preparing may already have ended the movie.
    if (finished_) return;
    if (hasHeader_ && (loadState_ & MovieLoadState::Playable)) {
        if (playbackState_ != MoviePlaybackState::Playing) startPlaying();
    } else {
        // Remembered until updateLoadState first finds the movie playable.
        wantsPlay_ = true;
    }
}

// Also before the movie is playable: it then waits paused instead of
// starting by itself.
void MoviePlayerController::pause() {
    auto keep = weak_from_this().lock();
    wantsPlay_ = false;
    if (finished_) return;
    // Settling first freezes the position at the current time.
    settle();
    setPlaybackState(MoviePlaybackState::Paused);
    // Paused does not advance, so this only cancels the limit timer.
    reschedule();
}

void MoviePlayerController::stop() {
    auto keep = weak_from_this().lock();
    settle();
    // Fetch and timers are dropped even when the movie has already finished.
    cancelFetch();
    scheduled_.cancelAll();
    wantsPlay_ = false;
    if (finished_) return;
    // The next play starts over from the beginning.
    restartOnPlay_ = true;
    // The stall clears while the playable bits stay.
    setLoadState(loadState_ & ~MovieLoadState::Stalled);
    setPlaybackState(MoviePlaybackState::Stopped);
}

void MoviePlayerController::finishForTesting(int reason, const base::Value& error) {
    auto keep = weak_from_this().lock();
    finish(reason, error);
}

// ---- the position on the clock ----

bool MoviePlayerController::advancing() const {
    return !finished_ && hasHeader_ && playbackState_ == MoviePlaybackState::Playing &&
           (loadState_ & MovieLoadState::Playable) && !(loadState_ & MovieLoadState::Stalled);
}

double MoviePlayerController::limitTime() const { return playableDuration(); }

void MoviePlayerController::settle() {
    // Folds the elapsed time into position_ and restarts the clock. This must run before any
    // change to advancing() or limitTime(), or the elapsed time would be counted against the wrong
    // state.
    position_ = currentPlaybackTime();
    anchor_ = base::RunLoop::main().now();
}

void MoviePlayerController::reschedule() {
    scheduled_.cancel("limit");
    if (!advancing()) return;
    // The time until the position reaches the buffer's end: position 3 with 20 seconds playable
    // gives 17.
    double delay = limitTime() - currentPlaybackTime();
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    scheduled_.after(
        std::max(0.0, delay),
        [weak] {
            if (auto self = weak.lock()) self->reachedLimit();
        },
        "limit");
}

// The position has come to the end of what is buffered: the end of the
// movie, a stall, or, when no more bytes can come, a failure.
void MoviePlayerController::reachedLimit() {
    settle();
    // Lands exactly on the limit even when the timer fired late.
    position_ = limitTime();
    if (complete_) {
        scheduled_.cancelAll();
        // The end of the movie posts PlaybackEnded but leaves finished_ unset, so play can start
        // it again from 0.
        restartOnPlay_ = true;
        setPlaybackState(MoviePlaybackState::Stopped);
        if (!finished_) postFinish(MovieFinishReason::PlaybackEnded, {});
        return;
    }
    if (fetchFailed_) {
        networkFailure();
        return;
    }
    // A stalled movie does not advance, so reschedule only cancels the timer; updateLoadState
    // lifts the stall as bytes come in.
    setLoadState(loadState_ | MovieLoadState::Stalled);
    reschedule();
}

void MoviePlayerController::updateLoadState() {
    if (!hasHeader_ || finished_) return;
    settle();
    unsigned state = loadState_;
    double ahead = playableDuration() - position_;
    // Enough means a complete download, or at least minimumBuffer seconds ahead and more than
    // nothing. With a minimum of 2, position 5 and 7 seconds playable give 2 ahead, which is
    // enough.
    bool enough = complete_ || (ahead > kEpsilon && ahead >= gMinimumBuffer - kEpsilon);
    // Playable is set once and never cleared here.
    bool firstPlayable = !(state & MovieLoadState::Playable) && enough;
    if (firstPlayable) state |= MovieLoadState::Playable;
    if (complete_) state |= MovieLoadState::PlaythroughOK;
    else state &= ~MovieLoadState::PlaythroughOK;
    if ((state & MovieLoadState::Stalled) && enough) {
        state &= ~MovieLoadState::Stalled;
    } else if (!(state & MovieLoadState::Stalled) && (state & MovieLoadState::Playable) && !complete_ &&
               playbackState_ == MoviePlaybackState::Playing && ahead <= kEpsilon) {
        // When no more bytes can come, a stall becomes a network failure.
        if (fetchFailed_) {
            networkFailure();
            return;
        }
        state |= MovieLoadState::Stalled;
    }
    // Compared after the notification to see whether an observer changed the playback state.
    int playbackBefore = playbackState_;
    setLoadState(state);
    if (finished_) return;
    // An observer of the load state may have started or paused it itself;
    // a movie paused while it loaded waits for play().
    bool autoplay = shouldAutoplay && playbackState_ == MoviePlaybackState::Stopped;
    if (firstPlayable && (wantsPlay_ || autoplay) && playbackState_ == playbackBefore &&
        playbackState_ != MoviePlaybackState::Playing) {
        startPlaying();
        return;
    }
    reschedule();
}

void MoviePlayerController::setLoadState(unsigned state) {
    // An unchanged state posts nothing.
    if (state == loadState_) return;
    settle();
    loadState_ = state;
    post(kMoviePlayerLoadStateDidChangeNotification);
}

void MoviePlayerController::setPlaybackState(int state) {
    if (state == playbackState_) return;
    settle();
    playbackState_ = state;
    post(kMoviePlayerPlaybackStateDidChangeNotification);
}

void MoviePlayerController::startPlaying() {
    wantsPlay_ = false;
    setPlaybackState(MoviePlaybackState::Playing);
    // An observer of the playback notification may have paused or ended the movie.
    if (finished_ || playbackState_ != MoviePlaybackState::Playing) return;
    updateLoadState();
}

void MoviePlayerController::restartFromBeginning() {
    restartOnPlay_ = false;
    finishReason_ = -1;
    settle();
    position_ = 0;
    pendingSeek_ = -1;
    // Nothing is fetched for a non-stream, an unprepared movie, or a stream already complete from
    // byte 0.
    if (source_ != Source::Stream || !prepared_ || (rangeStart_ == 0 && complete_)) return;
    // Bytes from the start are kept and the fetch goes on after them.
    if (rangeStart_ == 0) startFetch(received_, true);
    else startFetch(0, false);
}

void MoviePlayerController::seek(double seconds) {
    settle();
    restartOnPlay_ = false;
    double t = std::clamp(seconds, 0.0, header_.duration);
    double start = header_.timeOfByte(rangeStart_);
    bool inside = complete_ && rangeStart_ == 0;
    // A time is inside when it lies within the buffered range. If the range starts at 10 seconds
    // and plays to 30, a seek to 20 stays and a seek to 5 fetches again.
    inside = inside || (t >= start - kEpsilon && t <= playableDuration() + kEpsilon);
    if (!inside) {
        // One contiguous range is kept: it now starts at the byte of that time.
        std::int64_t from = header_.byteOfTime(t);
        // Keeps the first byte inside the declared length.
        if (total_ > 0) from = std::min(from, total_ - 1);
        startFetch(from, false);
    }
    position_ = t;
    updateLoadState();
}

// ---- fetching ----

void MoviePlayerController::startFetch(std::int64_t from, bool append, bool headerOnly) {
    // The old fetch is cancelled first so its callbacks cannot add to the new counters. settle
    // runs before complete_ changes limitTime.
    cancelFetch();
    settle();
    fetchFailed_ = false;
    complete_ = false;
    appending_ = append;
    headerOnly_ = headerOnly;
    // An appended fetch keeps rangeStart_ and received_ and extends them.
    if (!append) {
        rangeStart_ = from;
        received_ = 0;
    }
    // A ranged fetch that is not appended starts the file over (also when
    // the host answers with the whole resource).
    fetchFileStart_ = append ? from : 0;
    fetchBound_ = fetchBound(fetchFileStart_, boundBySpace_);
    // A bound of 0 or less fails on a later turn, as NoSpace or TooLong depending on which limit
    // was tighter.
    if (fetchBound_ <= 0) {
        later(boundBySpace_ ? &MoviePlayerController::failNoSpace : &MoviePlayerController::failTooLong);
        return;
    }
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    auto r = net::Request::create(url_);
    r->setStreamFile(bufferPath_, from, append);
    if (headerOnly) r->addHeader("Range", "bytes=0-" + std::to_string(kHeaderProbe - 1));
    r->setTimeout(kFetchTimeout);
    r->setMaxReplyBytes(fetchBound_);
    // The callbacks hold only a weak pointer, so a destroyed controller ignores them.
    r->onResponseHeaders = [weak](const net::Request::Ptr& req) {
        if (auto self = weak.lock()) self->onHeaders(req);
    };
    r->onBytesReceived = [weak](const net::Request::Ptr&, std::int64_t n) {
        if (auto self = weak.lock()) self->onBytes(n);
    };
    r->onFinished = [weak](const net::Request::Ptr&) {
        if (auto self = weak.lock()) self->onFetchFinished();
    };
    r->onFailed = [weak](const net::Request::Ptr& req) {
        if (auto self = weak.lock()) self->onFetchFailed(req);
    };
    fetch_ = r;
    // Without a network, or losing it, the fetch fails as a lost connection (net follows the device).
    r->startStreaming();
}

void MoviePlayerController::cancelFetch() {
    if (fetch_) fetch_->cancel();
    fetch_.reset();
}

void MoviePlayerController::onHeaders(const net::Request::Ptr& r) {
    int status = r->responseStatusCode();
    // Only 200 and 206 carry the media.
    if (status != 200 && status != 206) {
        cancelFetch();
        fail(MovieError::HttpStatus, "视频服务器返回错误(HTTP " + std::to_string(status) + ")");
        return;
    }
    std::int64_t offset = r->streamOffset();
    // The fetch continues the range only when appending and the host resumed exactly at its end.
    bool continues = appending_ && offset == rangeStart_ + received_;
    // For example, asking from byte 201000 and getting a 200 reply from 0 restarts the range at 0.
    if (!continues && (offset != rangeStart_ || received_ != 0)) {
        // Another range than asked (the whole file to a ranged request): the buffer holds that.
        settle();
        rangeStart_ = offset;
        received_ = 0;
    }
    // Only the first headers of a fetch decide whether it appends.
    appending_ = false;
    if (r->contentLength() >= 0) total_ = r->contentLength();
    // A resource declared larger than the stream may be ends here, before its bytes.
    if (total_ > bufferLimit()) failTooLong();
}

void MoviePlayerController::onBytes(std::int64_t n) {
    if (finished_) return;
    settle();
    received_ += n;
    // Bytes past the limit end the movie as TooLong.
    if (rangeStart_ + received_ > byteLimit()) {
        failTooLong();
        return;
    }
    // Reaching the declared length completes the download.
    if (total_ >= 0 && rangeStart_ + received_ >= total_) complete_ = true;
    if (!hasHeader_) {
        // The header is tried again each time bytes arrive, until parse stops answering NeedMore.
        readHeader(false);
        if (finished_ || !hasHeader_) return;
    }
    updateLoadState();
}

void MoviePlayerController::onFetchFinished() {
    const bool headerOnly = headerOnly_;
    cancelFetch();
    if (finished_) return;
    settle();
    // The first bytes end the resource only when it is that short.
    if (!headerOnly || total_ < 0 || rangeStart_ + received_ >= total_) {
        complete_ = true;
        // Without a declared length, the end of the reply sets the size.
        if (total_ < 0) total_ = rangeStart_ + received_;
    }
    if (!hasHeader_ && !complete_) {
        // The header runs on past the first bytes: the rest follows them.
        startFetch(received_, true);
        return;
    }
    if (!hasHeader_) {
        readHeader(true);
        if (finished_ || !hasHeader_) return;
    }
    // The position lies within the first bytes: the rest follows them.
    if (!complete_ && !fetch_ && rangeStart_ == 0) {
        startFetch(received_, true);
        return;
    }
    updateLoadState();
}

void MoviePlayerController::onFetchFailed(const net::Request::Ptr& r) {
    cancelFetch();
    // A cancelled request is ignored.
    if (finished_ || r->errorCode() == net::Cancelled) return;
    if (r->errorCode() == net::ReplyTooLarge) {
        // Whichever limit bounded the fetch names the error.
        if (boundBySpace_) failNoSpace();
        else failTooLong();
        return;
    }
    if (r->errorCode() == net::HttpStatusError) {
        fail(MovieError::HttpStatus, "视频服务器返回错误(HTTP " + std::to_string(r->responseStatusCode()) + ")");
        return;
    }
    transportFailed();
}

// No more bytes will come: what is buffered still plays, then the movie fails.
void MoviePlayerController::transportFailed() {
    if (finished_) return;
    cancelFetch();
    settle();
    fetchFailed_ = true;
    // A movie that is playable and not stalled keeps playing what is buffered, and reachedLimit
    // reports the failure at its end.
    bool playable = hasHeader_ && (loadState_ & MovieLoadState::Playable);
    if (!playable || (loadState_ & MovieLoadState::Stalled)) {
        networkFailure();
        return;
    }
    reschedule();
}

void MoviePlayerController::networkFailure() {
    fail(MovieError::NetworkFailure, "网络连接失败,无法继续播放");
}

void MoviePlayerController::failTooLong() { fail(MovieError::TooLong, "视频数据超出应有的大小,已停止播放"); }

void MoviePlayerController::failNoSpace() { fail(MovieError::NoSpace, "存储空间不足,无法继续播放"); }

void MoviePlayerController::failUnsupported() {
    fail(MovieError::UnsupportedURL, "不支持的视频地址(" + (scheme_.empty() ? std::string("无协议") : scheme_) + ")");
}

void MoviePlayerController::readHeader(bool final) {
    // The header is read only from a range that starts at byte 0.
    if (rangeStart_ != 0) return;
    // At most the search window is read back from the buffer file.
    std::int64_t want = std::min(received_, MediaHeader::kSearchLimit);
    std::string bytes(static_cast<size_t>(want), '\0');
    std::ifstream in(bufferPath_, std::ios::binary);
    // A short read counts as an unreadable buffer.
    if (!in.read(bytes.data(), want)) {
        fail(MovieError::FileUnreadable, "无法读取视频缓存");
        return;
    }
    // Once the window is full, more bytes cannot change the answer.
    final = final || received_ >= MediaHeader::kSearchLimit;
    acceptHeader(bytes, final);
}

void MoviePlayerController::openFile() {
    std::error_code ec;
    // The error-code form reports a missing file through ec instead of throwing.
    auto size = std::filesystem::file_size(filePath_, ec);
    std::ifstream in(filePath_, std::ios::binary);
    std::int64_t want = ec ? 0 : std::min<std::int64_t>(static_cast<std::int64_t>(size), MediaHeader::kSearchLimit);
    std::string bytes(static_cast<size_t>(want), '\0');
    if (ec || !in || !in.read(bytes.data(), want)) {
        fail(MovieError::FileUnreadable, "无法读取视频文件");
        return;
    }
    // A local file is treated as fully buffered from the start.
    total_ = static_cast<std::int64_t>(size);
    rangeStart_ = 0;
    received_ = total_;
    complete_ = true;
    acceptHeader(bytes, true);
}

void MoviePlayerController::acceptHeader(const std::string& bytes, bool final) {
    std::string why;
    MediaHeader h;
    switch (MediaHeader::parse(bytes, total_, final, h, &why)) {
        // NeedMore waits for more bytes; hasHeader_ stays false.
        case MediaHeader::Result::NeedMore: return;
        case MediaHeader::Result::NoHeader: fail(MovieError::NoMediaHeader, "无法识别的视频格式(" + why + ")"); return;
        case MediaHeader::Result::Malformed: fail(MovieError::MalformedHeader, "视频文件已损坏(" + why + ")"); return;
        case MediaHeader::Result::Ok: break;
    }
    settle();
    header_ = h;
    hasHeader_ = true;
    position_ = 0;
    if (source_ == Source::Stream) {
        // A header that promises more than the stream may hold ends it; one
        // that promises less bounds the fetch that runs.
        if (header_.dataStart + header_.dataSize > bufferLimit()) {
            failTooLong();
            return;
        }
        // (At least a byte: a bound of 0 would be none; a byte more fails below.)
        if (const std::int64_t bySize = std::max<std::int64_t>(1, byteLimit() - fetchFileStart_);
            fetch_ && bySize < fetchBound_) {
            fetchBound_ = bySize;
            boundBySpace_ = false;
            fetch_->setMaxReplyBytes(bySize);
        }
        // Bytes already received past the new limit end the movie.
        if (rangeStart_ + received_ > byteLimit()) {
            failTooLong();
            return;
        }
    }
    // The requested seek is applied now; seek updates the load state itself.
    if (pendingSeek_ >= 0) {
        double t = pendingSeek_;
        pendingSeek_ = -1;
        seek(t);
        return;
    }
    updateLoadState();
}

// ---- ending and telling ----

void MoviePlayerController::fail(int code, const std::string& description) {
    finish(MovieFinishReason::PlaybackError,
           base::Value::dict({{kMoviePlayerErrorCodeKey, code}, {kMoviePlayerErrorDescriptionKey, description}}));
}

void MoviePlayerController::finish(int reason, const base::Value& error) {
    // Only the first finish acts.
    if (finished_) return;
    settle();
    cancelFetch();
    scheduled_.cancelAll();
    wantsPlay_ = false;
    // Set before the notifications, so observers already see the movie as finished.
    finished_ = true;
    setPlaybackState(MoviePlaybackState::Stopped);
    postFinish(reason, error);
}

void MoviePlayerController::postFinish(int reason, const base::Value& error) {
    finishReason_ = reason;
    // The reason is always included; the error only when it is a dictionary.
    base::Value info = base::Value::dict({{kMoviePlayerPlaybackDidFinishReasonUserInfoKey, reason}});
    if (error.isDict()) info.set(kMoviePlayerErrorKey, error);
    post(kMoviePlayerPlaybackDidFinishNotification, info);
}

void MoviePlayerController::post(const char* name, base::Value userInfo) {
    base::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

void MoviePlayerController::later(void (MoviePlayerController::*fn)()) {
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    scheduled_.after(0, [weak, fn] {
        // The member runs on a later turn, and only if the controller still lives.
        if (auto self = weak.lock()) ((*self).*fn)();
    });
}

}  // namespace media
