// The player's views as the player uses them: the layouts by screen, the
// pickers' rows, the seek bar's fractions, and the usage events of the player.

#include "PlayerFixture.h"

#include "base/Analytics.h"
#include "playback/DefinitionModeView.h"
#include "playback/KRMPlayVideoListView.h"
#include "playback/KRMProgressView.h"
#include "playback/PlayModeView.h"
#include "uikit/Screen.h"

using namespace playertest;

namespace {

TEST_F(PlayerTest, TheTallScreenLoadsTheNewLayouts) {
    for (bool tall : {false, true}) {
        // The trace names the screen size of each pass.
        SCOPED_TRACE(tall ? "640 x 1136" : "640 x 960");
        uikit::Screen::mainScreen().setTall(tall);
        openPlaylist(playlistReply({kMv, kOtherMv}));
        auto& overlay = *player->playVideoListView;
        // Both lie over the player's own view, which leaves out the status bar.
        EXPECT_EQ(overlay.frame().size.width, tall ? 548 : 460);
        EXPECT_EQ(player->playLoadingView->frame().size.width, tall ? 548 : 460);
        EXPECT_EQ(overlay.timerProgress->frame().origin.x, tall ? 47 : 37);
        EXPECT_EQ(overlay.timerProgress->frame().size.width, tall ? 300 : 220);
        EXPECT_EQ(overlay.listBackImageView->image()->name(), tall ? "NewMvListBackGround" : "MvListBackGround");
        // A 澜单 starts with its strip folded under the lower bar.
        ASSERT_TRUE(waitPicture());
        EXPECT_EQ(overlay.videoListBtn->btnState(), 1);
        EXPECT_EQ(overlay.columTableView->alpha(), 0);
        EXPECT_EQ(overlay.videoListBtn->frame().size.height, 40);
        // Every button of the layout shows an image, by which a finger finds it.
        for (const auto& b : {overlay.returnBtn, overlay.playBackBtn, overlay.playFavBtn, overlay.playDownBtn,
                              overlay.playShareBtn, overlay.screenBtn, overlay.repeatBtn, overlay.definitionBtn,
                              overlay.playLastBtn, overlay.playNextBtn})
            EXPECT_TRUE(b->imageForState(uikit::ControlState::Normal));
        // Each pass leaves by the return button, so the next pass opens its own playlist on the
        // other screen size.
        player->clickBackButton(*overlay.returnBtn);
        harness.advance(1);
    }
    // The normal screen is restored so that later tests do not inherit the tall one.
    uikit::Screen::mainScreen().setTall(false);
}

TEST_F(PlayerTest, PickersHighlightOneEnabledRowAndShowByTheirAlpha) {
    auto picker = ModeView::create<DefinitionModeView>();
    EXPECT_EQ(picker->frame().size, (uikit::Size{95, 81}));
    // Starting from alpha 0 shows that showViewSelectIndex itself makes the picker visible, even
    // when the row asked for is disabled.
    picker->setAlpha(0);
    picker->setInvalidImage(1);
    picker->showViewSelectIndex(1);  // disabled: nothing lights
    EXPECT_TRUE(picker->modeViewIsShow());
    EXPECT_EQ(picker->imageViewAry[1]->image()->name(), "HD_Invalid");
    // The highlight of a disabled row stays out of the picker, so no row is lit.
    EXPECT_FALSE(picker->selectImageViewAry[1]->superview());
    picker->showViewSelectIndex(0);
    EXPECT_EQ(picker->imageViewAry[0]->image()->name(), "SD_Switch_Sel");
    EXPECT_EQ(picker->selectImageViewAry[0]->superview(), picker);
    // setImageViewImage puts back the normal images and enables row 1 again. Choosing row 1 then
    // unlights row 0 and records backIndex 1.
    picker->setImageViewImage();
    picker->showViewSelectIndex(1);
    EXPECT_EQ(picker->imageViewAry[0]->image()->name(), "SD");
    EXPECT_FALSE(picker->selectImageViewAry[0]->superview());
    EXPECT_EQ(picker->backIndex, 1);
    // Hiding drops modeViewIsShow to false, as showing raised it.
    picker->hideTheView();
    EXPECT_FALSE(picker->modeViewIsShow());

    auto modes = ModeView::create<PlayModeView>();
    EXPECT_EQ(modes->frame().size, (uikit::Size{162, 147}));
    // Row 3 is the highest row that is lit here, and its highlighted image is checked on the next
    // line.
    modes->showViewSelectIndex(3);
    EXPECT_EQ(modes->imageViewAry[3]->image()->name(), "RepeatoneModeHight");
    modes->showViewSelectIndex(7);  // no such row: the last one stays lit
    // An index past the rows is ignored, so backIndex keeps the last valid row, 3.
    EXPECT_EQ(modes->backIndex, 3);
}

TEST_F(PlayerTest, TheSeekBarKeepsItsFractionsWithinOne) {
    auto bar = KRMProgressView::initWithFrame({37, 17, 220, 30});
    // Both fractions are clamped: -0.5 becomes 0 and 1.7 becomes 1.
    bar->setProgress(-0.5, 1.7);
    EXPECT_EQ(bar->progress(), 0);
    EXPECT_EQ(bar->bufferProgress(), 1);
    bar->setProgress(0.5);
    // Half of the 220-point width is 110, and the thumb's centre sits 2 points further on, at 112,
    // as it sits at 2 when the progress is 0.
    EXPECT_EQ(bar->trackImage->center(), (uikit::Point{112, 15}));
}

TEST_F(PlayerTest, ThePlayerReportsItsPageAndItsButtons) {
    auto& analytics = base::Analytics::shared();
    // Three MVs give the next and last buttons each a neighbour to move to.
    openPlaylist(playlistReply({kMv, kOtherMv, 100003}));
    ASSERT_TRUE(waitPicture());
    auto& overlay = *player->playVideoListView;
    player->clickRepeateBtn(*overlay.repeatBtn);
    player->clickPlayNextBtn(*overlay.playNextBtn);
    player->clickPlayLastBtn(*overlay.playLastBtn);
    player->clickBackButton(*overlay.returnBtn);
    harness.advance(1);
    std::vector<std::string> events;
    // Joining the name and label lets one comparison check the order, the names and the labels
    // together.
    for (const auto& r : analytics.recordsOfKind("event")) events.push_back(r.name + "/" + r.label);
    // Only the repeat button carries a label; next and last report empty labels, and the back
    // button adds no event of this kind.
    EXPECT_EQ(events, (std::vector<std::string>{"PlayStatus_Button/澜单播放", "PlayNextButton_CLick/",
                                                 "PlayLastButton_CLick/"}));
    ASSERT_FALSE(analytics.recordsOfKind("beginPage").empty());
    // back() takes the most recent page record, the player's own.
    EXPECT_EQ(analytics.recordsOfKind("beginPage").back().name, "KRMMoviePlayerViewController");
    EXPECT_EQ(analytics.recordsOfKind("endPage").back().name, "KRMMoviePlayerViewController");
}

}  // namespace
