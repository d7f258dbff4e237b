// Downloaded files, and everything that must end a movie with a playback error
// at once: addresses, files, headers and statuses the player cannot use.

#include "MediaFixture.h"
#include "uikit/ScreenReader.h"

using namespace mediatest;
using namespace media;
using service::Fault;

// A file whose bytes match the served media plays from disk. With autoplay off, prepareToPlay
// reports a single load notice, and both the duration and the playable duration equal the
// catalogue duration. A seek to 90% followed by three seconds of play advances the time exactly,
// and the whole movie finishes without any request reaching the service.
TEST_F(MediaTest, ADownloadedFileIsWhollyPlayableAtOnceAndFetchesNothing) {
    const std::string path = "/mv/100001.mp4";
    base::Value mv = harness.service().catalogue().mv(100001);
    const double duration = mv.doubleValue("duration");
    // A folder with a space: the file URL escapes it.
    const std::string file = harness.homePath("Documents/Down Load/KRM_100001.mp4");
    writeFile(file, service::Service::mediaBytes(path, 0, mv.longLongValue("videoSize")));
    std::string url = "file://";
    // Only spaces are escaped, so .../Down Load/KRM_100001.mp4 becomes
    // .../Down%20Load/KRM_100001.mp4, and every other character is copied as it is.
    for (char c : file) url += c == ' ' ? std::string("%20") : std::string(1, c);

    auto player = std::make_shared<MoviePlayerController>(url);
    player->shouldAutoplay = false;
    Recorder seen(player);
    player->prepareToPlay();
    harness.drain();
    EXPECT_EQ(seen.texts(), std::vector<std::string>{"load 3"});
    EXPECT_DOUBLE_EQ(player->duration(), duration);
    EXPECT_DOUBLE_EQ(player->playableDuration(), duration);

    player->setCurrentPlaybackTime(duration * 0.9);
    player->play();
    harness.advance(3);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), duration * 0.9 + 3);
    player->scalingMode = MovieScalingMode::AspectFill;
    // The screen-reader dump of the player's view must carry the file name, the load and playback
    // states, the duration and the scaling mode.
    std::string line = uikit::ScreenReader::dumpTree(player->view());
    EXPECT_NE(line.find("MPMovieView"), std::string::npos) << line;
    EXPECT_NE(line.find("KRM_100001.mp4 load=playable,playthrough playback=playing time="), std::string::npos) << line;
    EXPECT_NE(line.find("/" + std::to_string(static_cast<int>(duration)) + ".0 playable="), std::string::npos) << line;
    EXPECT_NE(line.find("scaling=aspect-fill"), std::string::npos) << line;

    harness.advance(duration);
    EXPECT_EQ(seen.texts().back(), "finish 0");
    EXPECT_EQ(harness.service().requestCount(), 0u);
}

namespace {

// One header case: a nonzero code is the error the player must finish with, and zero means the
// file must load and report `duration`.
struct BadHeader {
    const char* name;
    std::string bytes;
    int code;  // 0: plays, with `duration`
    double duration = 0;
};

// Builds ftyp, the given moov, then an mdat box whose 32-bit size counts its 8 header bytes plus
// the data, so the default 1000 bytes of x give a size of 1008.
std::string header(const std::string& moov, std::int64_t dataSize = 1000) {
    return ftyp() + moov + be32(static_cast<std::uint32_t>(8 + dataSize)) + "mdat" +
           std::string(static_cast<size_t>(dataSize), 'x');
}

}  // namespace

TEST_F(MediaTest, HeadersAreReadOnlyAsFarAsTheyAreTrueAndBrokenOnesEndThePlayback) {
    const std::string data(1000, 'x');
    // mvhd0(600, 90000) is 90000 ticks at 600 per second, or 150 s. mvhd1(1000, 3600000000) gives
    // 3,600,000 s, behind an mdat whose 32-bit size of 1 hands over to a 64-bit size. Each failing
    // case breaks one bound: a size past the file or its parent box, a zero time scale or
    // duration, an unknown version, a missing mvhd or mdat, or media data before the header.
    const std::vector<BadHeader> cases = {
        {"version 0", header(box("moov", mvhd0(600, 90000))), 0, 150},
        {"version 1, a 64-bit media data size, boxes on the way",
         ftyp() + box("free", std::string(100, '\0')) + box("moov", box("udta", "") + mvhd1(1000, 3'600'000'000ULL)) +
             be32(1) + "mdat" + be64(16 + data.size()) + data,
         0, 3'600'000},
        {"garbage", std::string(5000, '\x7f'), MovieError::NoMediaHeader},
        {"empty file", "", MovieError::MalformedHeader},
        {"only the ftyp box", ftyp(), MovieError::MalformedHeader},
        {"cut inside moov", header(box("moov", mvhd0(600, 90000))).substr(0, 60), MovieError::MalformedHeader},
        {"moov claims more than the file", ftyp() + be32(0x7fffffff) + "moov" + mvhd0(600, 9000),
         MovieError::MalformedHeader},
        {"a 64-bit mdat size beyond the file",
         ftyp() + box("moov", mvhd0(600, 9000)) + be32(1) + "mdat" + be64(0xffffffffffffULL) + data,
         MovieError::MalformedHeader},
        {"a box smaller than its header", ftyp() + be32(4) + "moov" + data, MovieError::MalformedHeader},
        {"mvhd runs past moov", header(be32(8 + 20) + "moov" + mvhd0(600, 9000)), MovieError::MalformedHeader},
        {"zero time scale", header(box("moov", mvhd0(0, 9000))), MovieError::MalformedHeader},
        {"zero duration", header(box("moov", mvhd1(600, 0))), MovieError::MalformedHeader},
        {"unknown mvhd version", header(box("moov", box("mvhd", be32(0x07000000) + std::string(96, '\0')))),
         MovieError::MalformedHeader},
        {"moov without mvhd", header(box("moov", box("trak", ""))), MovieError::MalformedHeader},
        {"no media data", ftyp() + box("moov", mvhd0(600, 9000)) + box("mdat", ""), MovieError::MalformedHeader},
        {"media data before the header", ftyp() + box("mdat", data) + box("moov", mvhd0(600, 9000)),
         MovieError::NoMediaHeader},
        {"no header in the first 64 KB", ftyp() + box("free", std::string(70'000, '\0')) + header("").substr(24),
         MovieError::NoMediaHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same file and gets a fresh player, so nothing carries over from
        // the previous case.
        const std::string file = harness.homePath("Documents/DownLoad/case.mp4");
        writeFile(file, c.bytes);
        auto player = std::make_shared<MoviePlayerController>("file://" + file);
        Recorder seen(player);
        player->prepareToPlay();
        harness.drain();
        if (c.code == 0) {
            EXPECT_EQ(seen.finish(), nullptr);
            EXPECT_DOUBLE_EQ(player->duration(), c.duration);
            // A header that parses is enough to mark the whole local file both playable and ready
            // to play through.
            EXPECT_EQ(player->loadState(), MovieLoadState::Playable | MovieLoadState::PlaythroughOK);
            continue;
        }
        ASSERT_NE(seen.finish(), nullptr);
        EXPECT_EQ(seen.finish()->text(), "finish 1 " + std::to_string(c.code));
        EXPECT_FALSE(seen.finish()->errorDescription.empty());
        EXPECT_EQ(player->loadState(), MovieLoadState::Unknown);
        EXPECT_EQ(player->duration(), 0);
        // Nothing more happens afterwards, whatever is asked.
        player->play();
        harness.advance(10);
        EXPECT_EQ(seen.texts(), std::vector<std::string>{"finish 1 " + std::to_string(c.code)});
    }
}

// Each address must end with its own error code and a description containing the given fragment,
// leaving the player stopped with no fetch running. An empty fragment matches any description.
TEST_F(MediaTest, AddressesAndRepliesThePlayerCannotUseEndAtOnceWithTheirCause) {
    harness.service().setFault("/mv/garbage.mp4", Fault::withBody(std::string(100'000, 'g'), "video/mp4"));
    // A header that grows past 64 KB over the wire: the player stops reading there.
    std::string farHeader = ftyp() + box("free", std::string(200'000, '\0'));
    harness.service().setFault("/mv/far.mp4", Fault::withBody(farHeader, "video/mp4"));
    // The MV address answers with a 503 HTML page, so that case checks that the status shows up in
    // the description.
    harness.service().setFault("/mv/100001.mp4", Fault::html(503));
    struct Case {
        std::string url;
        int code;
        std::string inDescription;
    };
    // An ftp scheme and an address with no scheme are unsupported, and a missing file and a
    // directory are both unreadable. A reply without a usable header, whether garbage or a header
    // past 64 KB, ends with NoMediaHeader.
    const std::vector<Case> cases = {
        {"ftp://media.krm.test/mv/100001.mp4", MovieError::UnsupportedURL, "ftp"},
        {"media.krm.test/mv/100001.mp4", MovieError::UnsupportedURL, ""},
        {"file://" + harness.homePath("Documents/DownLoad/KRM_1.mp4"), MovieError::FileUnreadable, ""},
        {"file://" + harness.homePath("Documents"), MovieError::FileUnreadable, ""},
        {krmtest::Harness::url(krmtest::kMediaHost, "/mv/nosuch.mp4"), MovieError::HttpStatus, "404"},
        {krmtest::Harness::url(krmtest::kMediaHost, "/mv/100001.mp4"), MovieError::HttpStatus, "503"},
        {krmtest::Harness::url(krmtest::kMediaHost, "/mv/garbage.mp4"), MovieError::NoMediaHeader, ""},
        {krmtest::Harness::url(krmtest::kMediaHost, "/mv/far.mp4"), MovieError::NoMediaHeader, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto player = std::make_shared<MoviePlayerController>(c.url);
        Recorder seen(player);
        player->play();
        ASSERT_TRUE(runUntil([&] { return seen.finish() != nullptr; }));
        EXPECT_EQ(seen.finish()->text(), "finish 1 " + std::to_string(c.code));
        EXPECT_NE(seen.finish()->errorDescription.find(c.inDescription), std::string::npos)
            << seen.finish()->errorDescription;
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_FALSE(player->isFetching());
    }
}

// finishForTesting ends playback with any reason. UserExited records finish 2 and stops the
// player, while PlaybackError with an info dictionary passes its code and description through
// unchanged, even on a player that was never prepared.
TEST_F(MediaTest, TheTestHookFinishesWithAnyReasonAndError) {
    auto player = stream("/mv/100001.mp4");
    Recorder seen(player);
    player->prepareToPlay();
    ASSERT_TRUE(runUntil([&] { return player->playbackState() == MoviePlaybackState::Playing; }));
    player->finishForTesting(MovieFinishReason::UserExited);
    EXPECT_EQ(seen.texts().back(), "finish 2");
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);

    auto other = stream("/mv/100002.mp4");
    Recorder seenOther(other);
    other->finishForTesting(MovieFinishReason::PlaybackError,
                            base::Value::dict({{kMoviePlayerErrorCodeKey, -1},
                                               {kMoviePlayerErrorDescriptionKey, "offline"}}));
    ASSERT_NE(seenOther.finish(), nullptr);
    EXPECT_EQ(seenOther.finish()->text(), "finish 1 -1");
    EXPECT_EQ(seenOther.finish()->errorDescription, "offline");
}
