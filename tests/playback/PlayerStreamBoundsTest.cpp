// The player against a media host that sends more than the MV lists: the
// stream stops at the listed size of the definition played and the player
// shows the failure.

#include "PlayerFixture.h"

#include <filesystem>

#include "uikit/ScreenReader.h"

using namespace playertest;

namespace {

using service::Fault;

// The failure text the test waits for; each case passes once it appears in the joined screen text.
constexpr const char* kTooLongText = "视频数据超出应有的大小,已停止播放";

TEST_F(PlayerTest, AStreamBeyondTheListedSizeOfItsDefinitionStopsThereAndThePlayerSaysSo) {
    struct Case {
        const char* what;
        int definition;
        const char* path;
        const char* sizeKey;
        Fault fault;
    };
    const Case cases[] = {
        {"standard definition, bytes for ever", 0, "/mv/100001.mp4", "videoSize", Fault::endless()},
        {"high definition, bytes for ever", 1, "/mv/100001_hd.mp4", "hdVideoSize", Fault::endless()},
        {"a file a megabyte longer than listed", 0, "/mv/100001.mp4", "videoSize", Fault::longer(1 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults are cleared on each pass so that one case's fault never carries into the next
        // case.
        harness.service().clearFaults();
        harness.service().setFault(c.path, c.fault);
        // The definition chooses both the file and the size key: 0 plays the plain path against
        // videoSize, and 1 plays the _hd path against hdVideoSize.
        ShareConfig::getInstance().movieDefinition = c.definition;
        const base::Value item = mv(kMv);
        // The listed size and its margin: 1 %, 64 KB at least.
        const std::int64_t listed = item.longLongValue(c.sizeKey);
        // For example, a listed size of 10,000,000 gives a 1 % margin of 100,000, which beats
        // 65,536, so the bound is 10,100,000. A listed size of 1,000,000 gives only 10,000, so the
        // bound is 1,065,536.
        const std::int64_t bound = listed + std::max<std::int64_t>(64 * 1024, listed / 100);
        open(item, 0);
        ASSERT_TRUE(harness.runUntil([&] {
            return uikit::ScreenReader::screenTextJoined().find(kTooLongText) != std::string::npos;
        })) << uikit::ScreenReader::screenTextJoined();
        auto mp = player->mpController;
        ASSERT_TRUE(mp);
        EXPECT_TRUE(std::string(mp->contentURL()).ends_with(c.path));
        EXPECT_FALSE(mp->isFetching());
        EXPECT_LE(mp->bufferedBytes(), bound);
        std::error_code ec;
        const auto onDisk = std::filesystem::file_size(mp->bufferFilePath(), ec);
        // If the buffer file cannot be sized, it counts as zero bytes, so a missing file passes.
        EXPECT_LE(ec ? 0 : static_cast<std::int64_t>(onDisk), bound);
        EXPECT_TRUE(isOpen()) << "the player stays, with its failure, until the user leaves";
        // Leaving by the back button, then draining, lets the next case open a fresh player.
        player->clickBackButton(*player->videoView->returnBtn);
        harness.advance(1);
        player.reset();
        harness.drain();
    }
}

}  // namespace
