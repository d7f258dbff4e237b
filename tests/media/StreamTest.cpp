// The movie player over real HTTP from the stand-in's media host, on the manual clock.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "MediaFixture.h"
#include "base/Reachability.h"
#include "net/NetSettings.h"
#include "net/Request.h"

using namespace mediatest;
using namespace media;
using service::Fault;

namespace {

// Catalogue movie 100001's file on the media host, whose duration and layout mv100001 supplies.
constexpr const char* kPath = "/mv/100001.mp4";

// The catalogue's duration in seconds and the layout parsed from the served bytes, used to map
// times to bytes.
struct Fixture {
    double duration;
    Layout layout;
};

// Takes duration and videoSize from the catalogue entry, then reads the file's head to find where
// its media data start.
Fixture mv100001(krmtest::Harness& harness) {
    base::Value mv = harness.service().catalogue().mv(100001);
    return {mv.doubleValue("duration"), layoutOf(kPath, mv.longLongValue("videoSize"))};
}

}  // namespace

// A stream of kPath whose host holds after `holdAt` bytes, prepared and
// buffered up to there; `seen` has heard it from the start.
class HeldStreamTest : public MediaTest {
protected:
    // The fault is set before the controller exists so its first fetch stops at holdAt, and the
    // Recorder is made before prepareToPlay so it hears everything; a failing ASSERT returns only
    // from this helper.
    void holdAndBuffer(std::int64_t holdAt, bool autoplay = true) {
        harness.service().setFault(kPath, Fault::stall(holdAt).once());
        player = stream(kPath);
        player->shouldAutoplay = autoplay;
        seen = std::make_unique<Recorder>(player);
        player->prepareToPlay();
        ASSERT_TRUE(runUntil([&] { return player->bufferedBytes() >= holdAt; }));
    }
    std::shared_ptr<MoviePlayerController> player;
    std::unique_ptr<Recorder> seen;
};

TEST_F(MediaTest, StreamBuffersPlaysOnTheClockStallsAtTheBufferedEndAndEnds) {
    const Fixture fixture = mv100001(harness);
    const double duration = fixture.duration;
    const Layout layout = fixture.layout;
    ASSERT_GT(layout.dataStart, 0);
    // The host holds after the header and 40 % of the media data.
    const std::int64_t holdAt = layout.dataStart + layout.dataSize() * 4 / 10;
    // once() makes only the first request of kPath stop at holdAt; later requests run freely.
    harness.service().setFault(kPath, Fault::stall(holdAt).once());

    auto player = stream(kPath);
    // A second controller, with default autoplay and no fault, shows that notifications stay with
    // their sender.
    auto other = stream("/mv/100002.mp4");
    player->shouldAutoplay = false;
    Recorder seen(player), seenOther(other);
    player->prepareToPlay();
    other->prepareToPlay();
    // The duration is expected to read 0 until the header has been fetched.
    EXPECT_EQ(player->duration(), 0);
    ASSERT_TRUE(runUntil([&] { return player->bufferedBytes() >= holdAt; }));

    EXPECT_DOUBLE_EQ(player->duration(), duration);
    // The playing time of one media-data byte, e.g. 200 s over 10,000,000 bytes gives 0.00002 s;
    // playable time may miss 40 % by at most that.
    const double byteTime = duration / static_cast<double>(layout.dataSize());
    EXPECT_NEAR(player->playableDuration(), duration * 0.4, byteTime);
    EXPECT_EQ(player->loadState(), MovieLoadState::Playable);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);  // no autoplay
    // The buffer file must equal the first holdAt bytes of the served file, header included.
    EXPECT_EQ(readFile(player->bufferFilePath()), service::Service::mediaBytes(kPath, 0, holdAt));

    player->play();
    const double start = now();
    // Playback began at start from position 0, so ten seconds later it is at 10.
    harness.advance(10);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 10);
    const double playable = player->playableDuration();
    // Advancing by the whole playable time would reach 10 + playable, but the position must stop
    // at the buffered end.
    harness.advance(playable);  // past the buffered end
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), playable);
    EXPECT_EQ(player->loadState(), MovieLoadState::Playable | MovieLoadState::Stalled);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    // The stall fell when the position reached the buffered end, not at a later tick.
    ASSERT_FALSE(seen.events().empty());
    EXPECT_EQ(seen.events().back().text(), "load 5");
    // Position 0 was at start, so reaching playable happens at start + playable, and the stall's
    // load event must carry exactly that time.
    EXPECT_DOUBLE_EQ(seen.events().back().at, start + playable);

    // Releasing the held transfer lets the rest arrive: first the stall clears, then the whole
    // file is in.
    harness.service().releaseHeld();
    ASSERT_TRUE(runUntil([&] { return !(player->loadState() & MovieLoadState::Stalled); }));
    ASSERT_TRUE(runUntil([&] { return player->loadState() & MovieLoadState::PlaythroughOK; }));
    // runUntil does not move playback time here, so the position is still where it stalled.
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), playable);
    EXPECT_DOUBLE_EQ(player->playableDuration(), duration);
    EXPECT_EQ(readFile(player->bufferFilePath()), service::Service::mediaBytes(kPath, 0, layout.size));

    const double resumed = now();
    harness.advance(duration);
    ASSERT_NE(seen.finish(), nullptr);
    // Resuming from playable at resumed, the remaining duration - playable seconds bring the
    // finish; the extra advance leaves the position clamped at duration.
    EXPECT_DOUBLE_EQ(seen.finish()->at, resumed + duration - playable);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), duration);

    // In order; the stall may clear before the whole file is in or with it.
    auto texts = seen.texts();
    std::vector<std::string> expected = {"load 1", "playback 1", "load 5", "load 1", "load 3", "playback 0", "finish 0"};
    // Six events instead of seven mean the stall cleared together with the whole file, so the lone
    // load 1 after load 5 is removed from the expectation.
    if (texts.size() == expected.size() - 1) expected.erase(expected.begin() + 3);
    EXPECT_EQ(texts, expected);
    // Only this controller's observers heard it, and the other's only the other.
    for (const auto& e : seen.events()) EXPECT_EQ(e.object, player.get());
    // Keeps the loop below from passing with no events.
    ASSERT_FALSE(seenOther.events().empty());
    for (const auto& e : seenOther.events()) EXPECT_EQ(e.object, other.get());
    // The other one plays by itself (autoplay).
    auto otherTexts = seenOther.texts();
    // other kept the default shouldAutoplay and is expected to reach playing on its own.
    EXPECT_NE(std::find(otherTexts.begin(), otherTexts.end(), "playback 1"), otherTexts.end());
}

TEST_F(HeldStreamTest, SeekInsideTheBufferFetchesNothingBeyondItAsksForTheByteOfThatTime) {
    const Fixture fixture = mv100001(harness);
    const double duration = fixture.duration;
    const Layout layout = fixture.layout;
    // Held at 40 % of the media data, with autoplay on by default.
    holdAndBuffer(layout.dataStart + layout.dataSize() * 4 / 10);
    ASSERT_EQ(player->playbackState(), MoviePlaybackState::Playing);  // autoplay

    // 30 % lies inside the buffered 40 %, so the seek must not open a second request.
    player->setCurrentPlaybackTime(duration * 0.3);
    harness.drain();
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), duration * 0.3);
    EXPECT_EQ(harness.service().requestCount(kPath), 1u);

    // Beyond the buffer: a ranged GET from the byte of that time, and a stall until enough is in.
    player->setCurrentPlaybackTime(duration * 0.77);
    // Checked right after the seek without running the loop, so the stall has to be raised
    // synchronously.
    EXPECT_TRUE(player->loadState() & MovieLoadState::Stalled);
    EXPECT_EQ(seen->texts().back(), "load 5");
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 2));
    // The target byte is linear in the media data and floored, e.g. dataStart 40 and dataSize 1000
    // give 40 + 770 = 810.
    const auto from = layout.dataStart + static_cast<std::int64_t>(std::floor(0.77 * layout.dataSize()));
    EXPECT_EQ(harness.service().lastRequest(kPath).header("Range"), "bytes=" + std::to_string(from) + "-");
    ASSERT_TRUE(runUntil([&] { return player->loadState() & MovieLoadState::PlaythroughOK; }));
    EXPECT_EQ(player->loadState(), MovieLoadState::Playable | MovieLoadState::PlaythroughOK);
    // One contiguous range is kept: it starts there now.
    EXPECT_EQ(player->bufferedRangeStart(), from);
    EXPECT_EQ(readFile(player->bufferFilePath()), service::Service::mediaBytes(kPath, from, layout.size - from));
    // The ranged request must deliver everything from from to the end of the file.
    EXPECT_TRUE(runUntil([&] { return harness.service().lastRequest(kPath).bytesSent == layout.size - from; }));

    // Seeks are clamped; a seek back before the range fetches again.
    player->setCurrentPlaybackTime(duration + 50);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), duration);
    player->setCurrentPlaybackTime(-3);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0);
    // Time 0 lies before the kept range, so a third request opens at dataStart, the byte of time
    // 0, not at byte 0.
    ASSERT_TRUE(harness.waitForServiceRequests(kPath, 3));
    EXPECT_EQ(harness.service().lastRequest(kPath).header("Range"), "bytes=" + std::to_string(layout.dataStart) + "-");
}

TEST_F(MediaTest, ASeekOrAPlayBeforeTheHeaderIsKeptUntilTheMovieIsPlayable) {
    auto player = stream(kPath);
    player->shouldAutoplay = false;
    // A position set before prepareToPlay must survive the whole load.
    player->setCurrentPlaybackTime(0.1);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.1);
    player->prepareToPlay();
    ASSERT_TRUE(runUntil([&] { return player->loadState() & MovieLoadState::PlaythroughOK; }));
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.1);
    // The time lies within the first bytes asked for: the rest follows them.
    const std::string probe = "bytes=0-" + std::to_string(MoviePlayerController::kHeaderProbe - 1);
    std::vector<std::string> ranges;
    for (const auto& r : harness.service().requests(kPath)) ranges.push_back(r.header("Range"));
    EXPECT_EQ(ranges, (std::vector<std::string>{probe, "bytes=" + std::to_string(MoviePlayerController::kHeaderProbe) + "-"}));
    // Together the two requests fill the buffer file with the whole movie.
    EXPECT_EQ(readFile(player->bufferFilePath()), service::Service::mediaBytes(kPath, 0, mv100001(harness).layout.size));
    // play() before anything is playable plays once it is.
    auto later = stream("/mv/100002.mp4");
    later->shouldAutoplay = false;
    // No prepareToPlay is called: play() alone is expected to load the movie, stay Stopped until
    // it is playable, then play.
    later->play();
    EXPECT_EQ(later->playbackState(), MoviePlaybackState::Stopped);
    ASSERT_TRUE(runUntil([&] { return later->playbackState() == MoviePlaybackState::Playing; }));
    // Paused while it loads (the player's screen went away): no autoplay, play() starts it.
    auto paused = stream("/mv/100003.mp4");
    paused->prepareToPlay();
    // A pause during the load must still hold after the movie is fully in.
    paused->pause();
    EXPECT_EQ(paused->playbackState(), MoviePlaybackState::Paused);
    ASSERT_TRUE(runUntil([&] { return paused->loadState() & MovieLoadState::PlaythroughOK; }));
    EXPECT_EQ(paused->playbackState(), MoviePlaybackState::Paused);
    // A paused position does not move with the clock; after play(), five seconds move it to 5.
    harness.advance(5);
    EXPECT_DOUBLE_EQ(paused->currentPlaybackTime(), 0);
    paused->play();
    harness.advance(5);
    EXPECT_DOUBLE_EQ(paused->currentPlaybackTime(), 5);
}

TEST_F(MediaTest, AStreamThatStartsAtAPositionFetchesItsHeaderThenOnlyFromThere) {
    const Fixture fixture = mv100001(harness);
    const double duration = fixture.duration;
    const Layout layout = fixture.layout;
    auto player = stream(kPath);
    // 90 % of the duration is set before prepareToPlay, with autoplay on by default.
    player->setCurrentPlaybackTime(duration * 0.9);
    player->prepareToPlay();
    ASSERT_TRUE(runUntil([&] { return player->loadState() & MovieLoadState::PlaythroughOK; }));
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), duration * 0.9);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);

    // The same floored mapping as a seek, e.g. dataStart 40 and dataSize 1000 give 40 + 900 = 940.
    const auto from = layout.dataStart + static_cast<std::int64_t>(std::floor(0.9 * layout.dataSize()));
    const auto sent = harness.service().requests(kPath);
    // Exactly two requests: the header probe, which may send fewer bytes than it asked for, and
    // the open range from the target byte.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("Range"), "bytes=0-" + std::to_string(MoviePlayerController::kHeaderProbe - 1));
    EXPECT_LE(sent[0].bytesSent, MoviePlayerController::kHeaderProbe);
    EXPECT_EQ(sent[1].header("Range"), "bytes=" + std::to_string(from) + "-");
    EXPECT_TRUE(runUntil([&] { return harness.service().lastRequest(kPath).bytesSent == layout.size - from; }));
    EXPECT_EQ(player->bufferedRangeStart(), from);
    EXPECT_EQ(readFile(player->bufferFilePath()), service::Service::mediaBytes(kPath, from, layout.size - from));
}

TEST_F(HeldStreamTest, StopWritesNothingMoreAndALaterPlayStartsFromTheBeginning) {
    auto layout = mv100001(harness).layout;
    // Held at half the media data, with autoplay on.
    holdAndBuffer(layout.dataStart + layout.dataSize() / 2);
    harness.advance(4.5);
    player->stop();
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 4.5);  // where it stopped
    EXPECT_EQ(seen->texts().back(), "playback 0");
    // The buffer file's size at the stop is the baseline for the checks below.
    const auto written = readFile(player->bufferFilePath()).size();

    // The host goes on sending; the cancelled fetch writes none of it.
    harness.service().releaseHeld();
    // A second stream loaded to completion gives the released bytes time to reach the stopped
    // controller if its fetch were still open.
    auto probe = stream("/mv/100002.mp4");
    probe->prepareToPlay();
    ASSERT_TRUE(runUntil([&] { return probe->loadState() & MovieLoadState::PlaythroughOK; }));
    EXPECT_EQ(readFile(player->bufferFilePath()).size(), written);
    EXPECT_EQ(player->bufferedBytes(), static_cast<std::int64_t>(written));

    // Play again: from 0, the fetch goes on after the bytes it kept.
    player->play();
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Playing);
    ASSERT_TRUE(runUntil([&] { return player->loadState() & MovieLoadState::PlaythroughOK; }));
    // The new request resumes after the kept bytes, so written is both the Range start and the
    // count already on disk.
    EXPECT_EQ(harness.service().lastRequest(kPath).header("Range"), "bytes=" + std::to_string(written) + "-");
    EXPECT_EQ(readFile(player->bufferFilePath()), service::Service::mediaBytes(kPath, 0, layout.size));
    harness.advance(2);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 2);
}

TEST_F(MediaTest, ADestroyedControllerPostsNothingAndLeavesNoBuffer) {
    const std::string path = "/mv/destroyed.mp4";
    harness.service().addMediaFile(path, 600'000, 120);
    harness.service().setFault(path, Fault::stall(200'000).once());
    // Observes every controller, so any notification posted after destruction would be caught.
    Recorder everyone;
    auto player = stream(path);
    player->prepareToPlay();
    ASSERT_TRUE(runUntil([&] { return player->bufferedBytes() >= 200'000; }));
    const std::string buffer = player->bufferFilePath();
    ASSERT_TRUE(std::filesystem::exists(buffer));
    // Loading events are dropped so that only what follows the destruction counts.
    everyone.clear();
    // Drops the test's reference to the controller; its buffer file is expected to be removed at
    // once.
    player.reset();
    EXPECT_FALSE(std::filesystem::exists(buffer));

    harness.service().releaseHeld();
    // Let the network run: another transfer of the same path to its end.
    auto r = net::Request::create(krmtest::Harness::url(krmtest::kMediaHost, path));
    r->startAsynchronous();
    ASSERT_TRUE(harness.waitFor(r));
    // The clock runs on 200 s, so anything the controller had scheduled would have come due.
    harness.advance(200);
    EXPECT_TRUE(everyone.events().empty());
    EXPECT_FALSE(std::filesystem::exists(buffer));
}

TEST_F(MediaTest, ADroppedConnectionPlaysWhatWasBufferedThenFailsAsTheNetwork) {
    const Fixture fixture = mv100001(harness);
    const double duration = fixture.duration;
    const Layout layout = fixture.layout;
    const std::int64_t dropAt = layout.dataStart + layout.dataSize() / 4;
    // The connection is cut after dropAt bytes, and the controller is expected not to reconnect.
    harness.service().setFault(kPath, Fault::drop(dropAt));
    auto player = stream(kPath);
    Recorder seen(player);
    player->prepareToPlay();
    // Waits for both the bytes up to the drop and the end of the fetch, so playable is final.
    ASSERT_TRUE(runUntil([&] { return player->bufferedBytes() >= dropAt && !player->isFetching(); }));
    const double start = now();
    const double playable = player->playableDuration();
    EXPECT_NEAR(playable, duration / 4, duration / static_cast<double>(layout.dataSize()));
    // One second short of the buffered end there is no finish yet; the next five seconds pass it.
    harness.advance(playable - 1);
    EXPECT_EQ(seen.finish(), nullptr);
    harness.advance(5);
    ASSERT_TRUE(runUntil([&] { return seen.finish() != nullptr; }));
    EXPECT_EQ(seen.finish()->text(), "finish 1 -1");
    EXPECT_FALSE(seen.finish()->errorDescription.empty());
    // The error finish falls exactly when the position reaches the buffered end, not when the
    // connection dropped.
    EXPECT_DOUBLE_EQ(seen.finish()->at, start + playable);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), playable);
    EXPECT_EQ(harness.service().requestCount(kPath), 1u);  // no retry
}

TEST_F(HeldStreamTest, WithoutANetworkNothingIsFetchedAndLosingItEndsTheFetch) {
    // With the device offline, prepareToPlay must end in an error finish at once, without any
    // request reaching the host.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    auto offline = stream(kPath);
    Recorder seenOffline(offline);
    offline->prepareToPlay();
    harness.drain();
    ASSERT_NE(seenOffline.finish(), nullptr);
    EXPECT_EQ(seenOffline.finish()->text(), "finish 1 -1");
    EXPECT_EQ(harness.service().requestCount(kPath), 0u);

    base::Reachability::setNetwork(base::NetworkStatus::ReachableViaWWAN);
    auto layout = mv100001(harness).layout;
    const std::int64_t holdAt = layout.dataStart + layout.dataSize() / 2;
    // Back online, a second controller buffers half the media data from a held transfer.
    holdAndBuffer(holdAt);
    // Losing the network ends that fetch, so bytes released afterwards are never written.
    base::Reachability::setNetwork(base::NetworkStatus::NotReachable);
    harness.drain();
    EXPECT_FALSE(player->isFetching());
    harness.service().releaseHeld();
    const double playable = player->playableDuration();
    // With the position at 0, this stops half a second short of the buffered end; the next second
    // passes it and brings the error finish.
    harness.advance(playable - 0.5);
    EXPECT_EQ(seen->finish(), nullptr);
    EXPECT_EQ(player->bufferedBytes(), holdAt);
    harness.advance(1);
    ASSERT_NE(seen->finish(), nullptr);
    EXPECT_EQ(seen->finish()->text(), "finish 1 -1");
}

TEST_F(MediaTest, AStreamIsAsLongAsItsFileNotCappedLikeAReply) {
    const Fixture fixture = mv100001(harness);
    const double duration = fixture.duration;
    const Layout layout = fixture.layout;
    // API replies capped far below the movie's size, with a deadline it outlasts.
    net::Limits limits = net::defaultLimits();
    // A reply cap of a quarter of the file and a 1 ms deadline would each end a capped transfer
    // long before the movie is in.
    limits.maxReplyBytes = layout.size / 4;
    limits.deadline = 0.001;
    net::setDefaultLimits(limits);
    // The host sends twice the file's size per second, so the whole file takes about half a
    // second.
    harness.service().setMediaRate(kPath, layout.size * 2);  // about half a second of real time

    auto player = stream(kPath);
    player->shouldAutoplay = false;
    Recorder seen(player);
    player->prepareToPlay();
    ASSERT_TRUE(runUntil([&] { return player->loadState() & media::MovieLoadState::PlaythroughOK; }));
    // No finish means neither limit cut the stream short.
    EXPECT_EQ(seen.finish(), nullptr);
    EXPECT_DOUBLE_EQ(player->playableDuration(), duration);
    EXPECT_EQ(readFile(player->bufferFilePath()), service::Service::mediaBytes(kPath, 0, layout.size));
}
