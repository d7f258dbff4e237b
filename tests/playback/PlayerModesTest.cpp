// Moving through a 澜单: the play modes, the previous and next buttons, the
// end of an item, shuffling, and an item that fails while it plays.

#include "PlayerFixture.h"

#include <set>

#include "playback/KRMPlayVideoListView.h"
#include "playback/PlayModeView.h"

using namespace playertest;

namespace {

using service::Fault;

// Opens cached 澜单 of consecutive catalogue MVs and drives the mode, next, previous and end
// handlers.
class PlayerModesTest : public PlayerTest {
protected:
    // The list is cached under 7001 and opened at index at. The helper waits for the first
    // picture, so callers start with the item already showing.
    void openList(int items, int at = 0) {
        // The fixture's MVs 100001...
        std::vector<base::Value> list;
        for (int i = 0; i < items; ++i) list.push_back(mv(100001 + i));
        openPlaylist(playlistReply(list), at);
        ASSERT_TRUE(waitPicture());
    }
    KRMPlayVideoListView& overlay() { return *player->playVideoListView; }
    long long playing() const { return player->currentDict.longLongValue("id"); }
    // The mode through the repeat button, as a user presses it.
    void pressRepeatUntil(int mode) {
        // At most four presses. If the wanted mode has not come by then, the ASSERT fails.
        for (int i = 0; i < 4 && player->playVideoState != mode; ++i) player->clickRepeateBtn(*overlay().repeatBtn);
        ASSERT_EQ(player->playVideoState, mode);
    }
    void next() { player->clickPlayNextBtn(*overlay().playNextBtn); }
    void previous() { player->clickPlayLastBtn(*overlay().playLastBtn); }
    // The current item ends (reason 0) and the next load, if any, comes.
    void ended() {
        // Finishing with PlaybackEnded goes down the player's end-of-item path. The wait runs only
        // if the player stayed open, because some ends close it.
        player->mpController->finishForTesting(media::MovieFinishReason::PlaybackEnded);
        if (isOpen()) waitPicture();
    }
    // Two characters, the previous button then the next one: '<' or '>' when enabled, '-' when
    // not. For example "->" means only next is enabled.
    std::string buttons() {
        return std::string(overlay().playLastBtn->isEnabled() ? "<" : "-") + (overlay().playNextBtn->isEnabled() ? ">" : "-");
    }
};

// In order (0), previous is off at index 0 but next stays on at the last item. Repeat list (2)
// enables both at either end. Shuffle (1) at its last position disables next.
TEST_F(PlayerModesTest, PreviousAndNextFollowTheIndexAndTheMode) {
    struct Case {
        int items, at, mode;
        const char* buttons;
    };
    for (const Case c : {Case{1, 0, 0, "->"}, Case{3, 0, 0, "->"}, Case{3, 1, 3, "<>"}, Case{3, 2, 1, "<-"},
                         Case{3, 0, 2, "<>"}, Case{3, 2, 2, "<>"}}) {
        SCOPED_TRACE(std::to_string(c.items) + " items at " + std::to_string(c.at) + " mode " + std::to_string(c.mode));
        openList(c.items, c.at);
        // Shuffling puts the current item first; the check is at the same place in the order.
        if (c.mode == 1) {
            pressRepeatUntil(1);
            // Choosing mode 0 and then 1 on the mode view deals a new shuffle with the current
            // item at index 0.
            player->touchView(*player->modeView, 0);
            player->touchView(*player->modeView, 1);
            while (player->currentPlay() < c.at) next();
            ASSERT_TRUE(waitPicture());
        } else {
            pressRepeatUntil(c.mode);
        }
        EXPECT_EQ(buttons(), c.buttons);
        // The overlay's table selects the row at currentPlay in every mode.
        EXPECT_EQ(overlay().columTableView->selectedIndexPath().row, player->currentPlay());
        player->clickBackButton(*overlay().returnBtn);
        harness.advance(1);
        // The cache is cleared so the next row's openList stores a new list under 7001.
        ShareMemCache::resetForTests();
    }
}

TEST_F(PlayerModesTest, InOrderTheLastItemEndsThePlayerAndAOneItem澜单EndsAtNext) {
    openList(1);
    EXPECT_EQ(buttons(), "->");
    // In a one-item 澜单 in order, next at the only item closes the player.
    next();
    harness.advance(1);
    EXPECT_FALSE(isOpen());

    openList(2);
    // Ending item 1 of 2 moves to 100002, and the panel shows the MV label while it loads.
    ended();
    EXPECT_EQ(playing(), 100002);
    EXPECT_EQ(player->playLoadingView->playTypeLabel->text(), "即将播放MV:");
    // Ending the last item in order closes the player and re-enables the idle timer.
    ended();
    harness.advance(1);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(uikit::Application::sharedApplication().idleTimerDisabled());
}

TEST_F(PlayerModesTest, RepeatListWrapsBothWaysAndRepeatOneReplaysAtTheEnd) {
    // Starting at index 2 in repeat list, next wraps to 100001, previous wraps back to 100003, and
    // ending 100003 wraps to 100001.
    openList(3, 2);
    pressRepeatUntil(2);
    EXPECT_EQ(overlay().repeatBtn->imageForState(uikit::ControlState::Normal)->name(), "ListRepeat");
    next();
    ASSERT_TRUE(waitPicture());
    EXPECT_EQ(playing(), 100001);
    previous();
    ASSERT_TRUE(waitPicture());
    EXPECT_EQ(playing(), 100003);
    ended();
    EXPECT_EQ(playing(), 100001);

    // Repeat one: the end plays the same item again, the next button moves on.
    player->touchView(*player->modeView, 3);
    EXPECT_EQ(player->playVideoState, 3);
    EXPECT_EQ(overlay().repeatBtn->imageForState(uikit::ControlState::Normal)->name(), "repeatPlayList");
    // Repeat one builds a new controller for the same item, which starts at 0.1 s rather than 0.
    auto before = player->mpController;
    ended();
    EXPECT_EQ(playing(), 100001);
    EXPECT_NE(player->mpController, before);
    EXPECT_DOUBLE_EQ(player->mpController->currentPlaybackTime(), 0.1);
    next();
    ASSERT_TRUE(waitPicture());
    EXPECT_EQ(playing(), 100002);
    // Picking the mode in use changes nothing.
    player->touchView(*player->modeView, 3);
    EXPECT_EQ(player->playVideoState, 3);
}

// Shuffle puts the current item, 100003, first and sets currentPlay to 0. The six ids in the order
// are distinct.
TEST_F(PlayerModesTest, ShuffleKeepsTheCurrentItemAndPlaysTheShuffledOrder) {
    openList(6, 2);
    pressRepeatUntil(1);
    EXPECT_EQ(overlay().repeatBtn->imageForState(uikit::ControlState::Normal)->name(), "RandomPlay");
    EXPECT_EQ(player->currentPlay(), 0);
    EXPECT_EQ(playing(), 100003);
    ASSERT_EQ(player->randomPlayListAry.size(), 6u);
    EXPECT_EQ(player->randomPlayListAry[0].longLongValue("id"), 100003);
    std::set<long long> seen;
    for (const auto& item : player->randomPlayListAry.items()) seen.insert(item.longLongValue("id"));
    EXPECT_EQ(seen.size(), 6u);
    // Seeded: the same order every run.
    const base::Value order = player->randomPlayListAry.deepCopy();
    next();
    ASSERT_TRUE(waitPicture());
    EXPECT_EQ(playing(), order[1].longLongValue("id"));
    // Back to in order: the index maps back into the play list.
    pressRepeatUntil(2);
    // Leaving shuffle maps currentPlay back to the current item's position in playListUrlAry.
    EXPECT_EQ(player->playListUrlAry[static_cast<size_t>(player->currentPlay())].longLongValue("id"), playing());
    // Shuffling again starts the new order with the current item.
    player->touchView(*player->modeView, 1);
    EXPECT_EQ(player->randomPlayListAry[0].longLongValue("id"), playing());
    EXPECT_EQ(player->currentPlay(), 0);
    // Past its last shuffled item the 澜单 ends.
    player->touchView(*player->modeView, 1);
    // Five ends walk shuffled positions 1 to 5. The sixth end finds no next item and closes.
    for (int i = 0; i < 5; ++i) ended();
    EXPECT_EQ(playing(), player->randomPlayListAry[5].longLongValue("id"));
    ended();
    harness.advance(1);
    EXPECT_FALSE(isOpen());
}

// For a single MV the repeat button toggles between mode 3 and mode 0. Mode 3 replays the same URL
// from 0.1 s, and mode 0 closes at the end.
TEST_F(PlayerModesTest, AnMvRepeatsOneOrClosesAtItsEnd) {
    open(mv(kMv), 0);
    ASSERT_TRUE(waitPicture());
    auto& repeat = *player->videoView->repeatBtn;
    player->clickRepeateBtn(repeat);
    EXPECT_EQ(player->playVideoState, 3);
    EXPECT_EQ(repeat.imageForState(uikit::ControlState::Normal)->name(), "repeatPlayHight");
    auto first = player->mpController;
    player->mpController->finishForTesting(media::MovieFinishReason::PlaybackEnded);
    ASSERT_TRUE(waitPicture());
    EXPECT_NE(player->mpController, first);
    EXPECT_EQ(player->mpController->contentURL(), first->contentURL());
    EXPECT_DOUBLE_EQ(player->mpController->currentPlaybackTime(), 0.1);
    EXPECT_EQ(repeat.imageForState(uikit::ControlState::Normal)->name(), "repeatPlayHight");

    player->clickRepeateBtn(repeat);
    EXPECT_EQ(player->playVideoState, 0);
    EXPECT_EQ(repeat.imageForState(uikit::ControlState::Normal)->name(), "repeatPlay");
    player->mpController->finishForTesting(media::MovieFinishReason::PlaybackEnded);
    harness.advance(1);
    EXPECT_FALSE(isOpen());
}

TEST_F(PlayerModesTest, AnIndexOutsideTheListStartsAtTheFirstItem) {
    for (int at : {9, 3, -2}) {
        // Indexes 9, 3 (the list's size) and -2 all fall outside three items, and each starts at
        // index 0 with 100001.
        openList(3, at);
        EXPECT_EQ(player->currentPlay(), 0) << at;
        EXPECT_EQ(playing(), 100001) << at;
        player->clickBackButton(*overlay().returnBtn);
        harness.advance(1);
    }
}

TEST_F(PlayerModesTest, APlaybackFailureStopsTheItemAndSaysWhy) {
    // A dropped connection while the item plays.
    std::vector<base::Value> list = {mv(100001), mv(100002), mv(100003)};
    // A drop fault on item 100003's media path makes the stream fail after it has started.
    harness.service().setFault("/mv/100003.mp4", Fault::drop(60000));
    openPlaylist(playlistReply(list), 2);
    ASSERT_TRUE(waitPicture());
    // Once fetching stops, sixty seconds pass so the failure has been handled before the checks.
    ASSERT_TRUE(harness.runUntil([&] { return !player->mpController->isFetching(); }));
    harness.advance(60);
    EXPECT_EQ(player->alertLabel->text(), "网络无连接,请返回重试!");
    EXPECT_FALSE(player->alertLabel->isHidden());
    EXPECT_EQ(panelAlert(), "网络无连接,请返回重试!");
    // The test expects currentPlay to read 0 after the failure, though the item was opened at
    // index 2.
    EXPECT_EQ(player->currentPlay(), 0);
    EXPECT_TRUE(isOpen());
    player->clickBackButton(*player->videoView->returnBtn);
    harness.advance(1);

    // The media host answers 404: the error's own description.
    harness.service().setFault("/mv/100001.mp4", Fault::html(404));
    open(mv(kMv), 0);
    // Waits until the alert has left both empty and the loading text. The 404 from the media host
    // must appear in the text, and the player stays open.
    ASSERT_TRUE(harness.runUntil([&] { return !panelAlert().empty() && panelAlert() != "加载中..."; }));
    EXPECT_NE(panelAlert().find("404"), std::string::npos) << panelAlert();
    EXPECT_TRUE(isOpen());
}

}  // namespace
