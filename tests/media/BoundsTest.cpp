// A stream's buffer against hosts that send too much: the listed size, the
// cap for a stream listed nowhere, the size the reply declares and the free
// space of the device bound it, and a stream past its bound fails at once.

#include <filesystem>
#include <optional>

#include "MediaFixture.h"
#include "base/Device.h"

using namespace mediatest;
using namespace media;
using service::Fault;

namespace {

constexpr std::int64_t kMB = 1 << 20;

std::int64_t fileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace

TEST_F(MediaTest, AStreamStopsAtItsBoundAndFailsAtOnce) {
    const std::string listedPath = "/mv/100001.mp4";
    const std::int64_t listed = harness.service().catalogue().mv(100001).longLongValue("videoSize");
    const std::int64_t margin = std::max<std::int64_t>(64 * 1024, listed / 100);
    ASSERT_GT(listed, kMB / 2);
    harness.service().addMediaFile("/mv/unlisted.mp4", 8 * kMB, 100);
    struct Case {
        const char* what;
        std::string path;
        std::optional<Fault> fault;
        bool noteListed;
        std::int64_t cap;        // 0: the default
        long long freeBytes;     // -2: as the machine has it, -1: unreadable
        int code;
        std::int64_t atLeast, atMost;  // bytes buffered when it failed
        bool asks = true;              // a request reaches the host
    };
    const std::int64_t reserve = MoviePlayerController::freeSpaceReserve();
    const std::vector<Case> cases = {
        {"an endless stream of a listed address: up to the listed size (its header says as much)", listedPath,
         Fault::endless(), true, 0, -2, MovieError::TooLong, listed, listed + margin},
        {"an endless stream listed nowhere, whose header says more than the cap: never past the cap",
         "/mv/unlisted.mp4", Fault::endless(), false, kMB, -2, MovieError::TooLong, 0, kMB},
        {"a file declared longer than listed: no byte is kept", listedPath, Fault::longer(2 * margin), true, 0, -2,
         MovieError::TooLong, 0, 0},
        {"a file declared longer than the cap: no byte is kept", "/mv/unlisted.mp4", std::nullopt, false, 4 * kMB,
         -2, MovieError::TooLong, 0, 0},
        {"an endless stream with room for a quarter megabyte above the reserve", listedPath, Fault::endless(), true,
         0, reserve + kMB / 4, MovieError::NoSpace, kMB / 4, kMB / 4},
        {"a file declared longer than the room: no byte is kept", listedPath, std::nullopt, true, 0,
         reserve + kMB / 4, MovieError::NoSpace, 0, 0},
        {"no room above the reserve", listedPath, std::nullopt, true, 0, reserve, MovieError::NoSpace, 0, 0, false},
        {"free space that cannot be read", listedPath, std::nullopt, true, 0, -1, MovieError::NoSpace, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness.service().clearFaults();
        harness.service().clearRequests();
        if (c.fault) harness.service().setFault(c.path, *c.fault);
        MoviePlayerController::resetForTests();
        if (c.cap > 0) MoviePlayerController::setMaximumBufferBytes(c.cap);
        auto& device = base::Device::current();
        device.freeDiskUnreadable = c.freeBytes == -1;
        device.freeDiskBytes = c.freeBytes < 0 ? -1 : c.freeBytes;
        const std::string url = krmtest::Harness::url(krmtest::kMediaHost, c.path);
        if (c.noteListed) MoviePlayerController::noteListedSize(url, listed);

        auto player = std::make_shared<MoviePlayerController>(url);
        Recorder seen(player);
        player->play();
        ASSERT_TRUE(runUntil([&] { return seen.finish() != nullptr; }));
        EXPECT_EQ(seen.finish()->text(), "finish 1 " + std::to_string(c.code));
        EXPECT_FALSE(seen.finish()->errorDescription.empty());
        EXPECT_FALSE(player->isFetching());
        EXPECT_GE(player->bufferedBytes(), c.atLeast);
        EXPECT_LE(player->bufferedBytes(), c.atMost);
        // Never more on the disk either.
        EXPECT_LE(fileSize(player->bufferFilePath()), c.atMost);
        EXPECT_EQ(harness.service().requestCount(c.path) > 0, c.asks);
        // Nothing more happens afterwards.
        player->play();
        harness.advance(5);
        EXPECT_EQ(seen.texts().back(), "finish 1 " + std::to_string(c.code));
        player.reset();
    }
    base::Device::current().freeDiskUnreadable = false;
    base::Device::current().freeDiskBytes = -1;
}

TEST_F(MediaTest, AListedSizeWithItsMarginStillPlaysTheWholeFile) {
    // The host serves a little more than the MV lists: within the margin the
    // whole file plays, a seek beyond the buffer included.
    const std::string path = "/mv/100002.mp4";
    const std::int64_t listed = harness.service().catalogue().mv(100002).longLongValue("videoSize");
    const std::string url = krmtest::Harness::url(krmtest::kMediaHost, path);
    harness.service().setFault(path, Fault::longer(60 * 1024));
    MoviePlayerController::noteListedSize(url, listed);
    auto player = std::make_shared<MoviePlayerController>(url);
    Recorder seen(player);
    player->play();
    ASSERT_TRUE(runUntil([&] { return player->duration() > 0; }));
    player->setCurrentPlaybackTime(player->duration() / 2);
    ASSERT_TRUE(runUntil([&] { return !player->isFetching(); }));
    EXPECT_EQ(seen.finish(), nullptr);
    EXPECT_EQ(player->bufferedRangeStart() + player->bufferedBytes(), listed + 60 * 1024);

    // An address noted again without a size is bound by the cap alone.
    MoviePlayerController::noteListedSize(url, 0);
    EXPECT_EQ(std::make_shared<MoviePlayerController>(url)->bufferLimit(), MoviePlayerController::maximumBufferBytes());
}
