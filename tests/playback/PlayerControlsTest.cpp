// The player's controls over a playing item: when the overlay hides and shows,
// the buttons, seeking, scaling, AirPlay, the long press on the repeat button
// and the strip of a 澜单's items.

#include <cmath>

#include "PlayerFixture.h"

#include "base/Analytics.h"
#include "core/DownVideo.h"
#include "media/AirPlayRoute.h"
#include "playback/DefinitionModeView.h"
#include "playback/DownLoadMvObj.h"
#include "playback/FavObj.h"
#include "playback/KRMPlayVideoListView.h"
#include "playback/PlayModeView.h"
#include "playback/PlayMvListCell.h"
#include "sharing/SharePanel.h"
#include "uikit/Finger.h"
#include "uikit/Screen.h"
#include "uikit/ScreenReader.h"

using namespace playertest;
using uikit::Finger;

namespace {

class PlayerControlsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        base::Analytics::reset();
        media::AirPlayRoute::setActive(false);
    }
    void TearDown() override {
        media::AirPlayRoute::setActive(false);
        PlayerTest::TearDown();
    }
    void play(const base::Value& dict) {
        open(dict, 0);
        ASSERT_TRUE(waitPicture());
        ASSERT_TRUE(waitWholeStream());
    }
    void playList(std::initializer_list<long long> ids, int at = 0) {
        openPlaylist(playlistReply(ids), at);
        ASSERT_TRUE(waitPicture());
        ASSERT_TRUE(waitWholeStream());
    }
    bool shown() const { return player->videoView->isShow(); }
    // A point of the picture clear of the bars, under the upper one.
    uikit::Point picture() const {
        auto& overlay = *player->videoView;
        const auto head = overlay.headView->frame();
        auto p = overlay.convertPointTo({overlay.bounds().width() / 2, head.maxY() + 20}, nullptr);
        const auto w = overlay.window()->frame();
        return {p.x + w.x(), p.y + w.y()};
    }
    // A single tap on the picture, and the moment the overlay takes to tell it from a double one.
    void tapPicture() {
        ASSERT_EQ(Finger::viewAt(picture()), player->videoView);
        Finger::tap(picture());
        harness.advance(0.3);
    }
    // The overlay up, as a person brings it: a tap on the picture when it is hidden.
    // The bars take touches once their fade-in has ended.
    void bringOverlay() {
        if (shown()) return;
        tapPicture();
        harness.advance(KRMPlayMvView::kShowDuration);
    }
    void doubleTapPicture() {
        Finger::tap(picture(), 1);
        harness.advance(0.1);
        Finger::tap(picture(), 2);
        harness.advance(0.3);
    }
    static size_t events(const std::string& id) {
        size_t n = 0;
        for (const auto& r : base::Analytics::shared().recordsOfKind("event")) n += r.name == id;
        return n;
    }
    static std::string imageOf(uikit::Button& b, uikit::ControlStates state = uikit::ControlState::Normal) {
        auto image = b.imageForState(state);
        return image ? image->name() : "";
    }
    // The strip cell of a row, when it is visible.
    std::shared_ptr<PlayMvListCell> stripCell(int row) {
        return std::dynamic_pointer_cast<PlayMvListCell>(
            player->playVideoListView->columTableView->viewAtIndexPath(uikit::IndexPath::make(row, 0)));
    }
    void tapStripRow(int row) {
        harness.advance(0.4);  // the strip's unfolding ends
        uikit::View::runLayoutPass();
        auto cell = stripCell(row);
        ASSERT_TRUE(cell) << row;
        Finger::tap(Finger::screenCenterOf(cell));
    }
};

TEST_F(PlayerControlsTest, TheOverlayHidesOnItsTimersAndShowsOnATap) {
    play(mv(kMv));
    harness.advance(2.1);
    EXPECT_FALSE(shown());

    // Hidden: a single tap shows it for five seconds.
    tapPicture();
    EXPECT_TRUE(shown());
    harness.advance(4.9);
    EXPECT_TRUE(shown());
    harness.advance(0.2);
    EXPECT_FALSE(shown());
    // Shown: a single tap hides it at once.
    tapPicture();
    ASSERT_TRUE(shown());
    tapPicture();
    EXPECT_FALSE(shown());

    // Each control starts the five seconds afresh.
    struct Case {
        const char* name;
        std::shared_ptr<uikit::Button> button;
    };
    auto& o = *player->videoView;
    for (const Case& c : {Case{"play/pause", o.playBackBtn}, Case{"repeat", o.repeatBtn},
                          Case{"scaling", o.screenBtn}, Case{"share", o.playShareBtn}}) {
        SCOPED_TRACE(c.name);
        tapPicture();
        harness.advance(3);
        ASSERT_TRUE(Finger::tap(c.button));
        harness.advance(4.9);
        EXPECT_TRUE(shown());
        harness.advance(0.2);
        EXPECT_FALSE(shown());
    }
    // A double tap scales and starts them afresh too.
    tapPicture();
    harness.advance(3);
    doubleTapPicture();
    harness.advance(4.8);
    EXPECT_TRUE(shown());
    harness.advance(0.3);
    EXPECT_FALSE(shown());

    // Another screen over the player: no timer hides the overlay under it.
    player->presentViewController(std::make_shared<uikit::ViewController>(), false);
    EXPECT_FALSE(player->isCurrentView);
    EXPECT_TRUE(shown());
    player->hideOverlayAfter(4.0);  // as the application does at an activation change
    harness.advance(5);
    EXPECT_TRUE(shown());
}

TEST_F(PlayerControlsTest, HidingClosesThePickersAndThePanelAndFoldsTheStripButNotThePlayModePicker) {
    playList({kMv, kOtherMv, kMv + 2});
    auto& o = *player->playVideoListView;
    bringOverlay();
    EXPECT_EQ(o.videoListBtn->btnState(), 1);  // a 澜单 starts with its strip folded
    ASSERT_TRUE(Finger::tap(o.videoListBtn));
    EXPECT_EQ(o.videoListBtn->btnState(), 0);
    EXPECT_EQ(events("PlayListButton_Click"), 1u);
    player->clickDefinitionSwtichBtn(*o.definitionBtn);
    ASSERT_TRUE(Finger::tap(o.playShareBtn));
    ASSERT_TRUE(player->sharePanel);
    player->modeView->showViewSelectIndex(0);
    ASSERT_TRUE(player->definitionView->modeViewIsShow());
    ASSERT_TRUE(player->sharePanel->visiable());

    harness.advance(5.1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(player->definitionView->modeViewIsShow());
    EXPECT_FALSE(player->sharePanel->visiable());
    EXPECT_EQ(o.videoListBtn->btnState(), 1);
    EXPECT_TRUE(player->modeView->modeViewIsShow());
}

TEST_F(PlayerControlsTest, TheSharePanelOfA澜单SharesThe澜单AndTogglesUnderItsButton) {
    playList({kMv, kOtherMv});
    auto& o = *player->playVideoListView;
    bringOverlay();
    ASSERT_TRUE(Finger::tap(o.playShareBtn));
    auto panel = player->sharePanel;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->videoType(), "LIST");
    EXPECT_EQ(panel->dictionary().longLongValue("id"), 7001);  // the 澜单, not the MV playing
    EXPECT_EQ(panel->superview(), player->view());
    EXPECT_EQ(player->view()->subviews().back(), panel);
    EXPECT_DOUBLE_EQ(panel->frame().height(), SharePanel::kShownHeight);
    ASSERT_TRUE(Finger::tap(o.playShareBtn));
    EXPECT_FALSE(panel->visiable());
    EXPECT_DOUBLE_EQ(panel->frame().height(), 0);

    // The panel's share pauses the movie; its prompt closing plays it again.
    panel->show();
    panel->delegate()->shareBeginHandler();
    EXPECT_EQ(player->mpController->playbackState(), media::MoviePlaybackState::Paused);
    panel->delegate()->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(player->mpController->playbackState(), media::MoviePlaybackState::Playing);
    // Play/pause, favourite, download, scaling and the AirPlay button each close it.
    ASSERT_TRUE(player->videoView->airPlayBtn);
    player->videoView->airPlayBtn->sendActionsForControlEvents(uikit::ControlEvent::TouchUpInside);
    EXPECT_FALSE(panel->visiable());
}

// Where a person finds the controls: on the screen, in window coordinates.
// The player is turned a quarter onto the portrait screen with its top at the
// screen's right edge, so its left is the screen's top and its down the
// screen's left.
TEST_F(PlayerControlsTest, EveryControlLiesOnScreenAndEachPickerOpensByItsButton) {
    const uikit::Rect screen = uikit::Screen::mainScreen().bounds();
    auto inWindow = [](const std::shared_ptr<uikit::View>& v) {
        const auto r = v->frameInWindow();
        const auto w = v->window()->frame();
        return r.offsetBy(w.x(), w.y());
    };
    auto expectOnScreen = [&](const std::shared_ptr<uikit::View>& v, const std::string& what) {
        ASSERT_TRUE(v && v->window()) << what;
        const auto r = inWindow(v);
        EXPECT_TRUE(r.minX() >= screen.minX() - 1e-9 && r.maxX() <= screen.maxX() + 1e-9 &&
                    r.minY() >= screen.minY() - 1e-9 && r.maxY() <= screen.maxY() + 1e-9)
            << what << " at (" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
    };
    auto expectRowsOnScreen = [&](ModeView& picker, const std::string& what) {
        for (size_t i = 0; i < picker.imageViewAry.size(); ++i) {
            expectOnScreen(picker.imageViewAry[i], what + " row " + std::to_string(i));
            // The row's touch area, whether lit or not.
            const auto area = picker.convertRectTo(picker.selectImageViewAry[i]->frame(), nullptr);
            EXPECT_TRUE(area.minX() >= screen.minX() && area.maxX() <= screen.maxX() && area.minY() >= screen.minY() &&
                        area.maxY() <= screen.maxY())
                << what << " row " << i << " area";
        }
    };
    const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };

    for (int playType : {0, 1}) {
        SCOPED_TRACE(playType == 0 ? "an MV" : "a 澜单");
        if (playType == 0)
            play(mv(kMv));
        else
            playList({kMv, kOtherMv, kMv + 2});
        auto& o = *player->videoView;
        bringOverlay();
        std::vector<std::pair<std::string, std::shared_ptr<uikit::View>>> controls = {
            {"back", o.returnBtn},       {"play", o.playBackBtn},   {"favourite", o.playFavBtn},
            {"download", o.playDownBtn}, {"share", o.playShareBtn}, {"definition", o.definitionBtn},
            {"repeat", o.repeatBtn},     {"scaling", o.screenBtn},  {"AirPlay", o.airPlayBtn}};
        if (playType == 1) {
            auto& list = *player->playVideoListView;
            controls.insert(controls.end(),
                            {{"previous", list.playLastBtn}, {"next", list.playNextBtn}, {"list", list.videoListBtn}});
        }
        for (const auto& [what, v] : controls) expectOnScreen(v, what);

        // The definition picker: 20 points left of its button, 225 from the top.
        ASSERT_TRUE(Finger::tap(o.definitionBtn));
        auto& definitions = *player->definitionView;
        ASSERT_TRUE(definitions.modeViewIsShow());
        const auto definitionButton = Finger::screenCenterOf(o.definitionBtn);
        const auto definitionPicker = Finger::screenCenterOf(player->definitionView);
        EXPECT_DOUBLE_EQ(definitionPicker.y, definitionButton.y - 20);
        EXPECT_DOUBLE_EQ(definitionPicker.x, screen.maxX() - 225);
        expectRowsOnScreen(definitions, "definition");

        // The share panel drops under its button, as near as the screen allows.
        ASSERT_TRUE(Finger::tap(o.playShareBtn));
        harness.advance(SharePanel::kShowDuration + 0.1);
        ASSERT_TRUE(player->sharePanel->visiable());
        const auto share = Finger::screenCenterOf(o.playShareBtn);
        const auto panel = inWindow(player->sharePanel);
        EXPECT_DOUBLE_EQ(panel.maxX(), share.x - 14) << "its top 14 points below the button's centre";
        EXPECT_TRUE(near(panel.midY(), share.y + 3) || near(panel.maxY(), screen.maxY()))
            << "3 points right of the button's centre, or at the screen's edge";
        for (const auto& b : player->sharePanel->buttons) expectOnScreen(b, "share panel button " + std::to_string(b->tag()));

        if (playType == 1) {
            // The play-mode picker: 192 points from the top, and 48 points left
            // of its button as far as the screen's edge allows.
            auto& modes = *player->modeView;
            ASSERT_TRUE(Finger::press(Finger::screenCenterOf(o.repeatBtn)));
            harness.advance(0.6);
            ASSERT_TRUE(modes.modeViewIsShow());
            const auto modeButton = Finger::screenCenterOf(o.repeatBtn);
            const auto modePicker = inWindow(player->modeView);
            EXPECT_DOUBLE_EQ(modePicker.midX(), screen.maxX() - 192);
            EXPECT_TRUE(near(modePicker.midY(), modeButton.y - 48) ||
                        near(modePicker.minY(), inWindow(player->view()).minY()));
            expectRowsOnScreen(modes, "play mode");
            Finger::cancel();

            // The pickers stay by their buttons after a definition switch and at the next item.
            ASSERT_TRUE(definitions.modeViewIsShow());
            Finger::tap(Finger::screenCenterOf(definitions.imageViewAry[1]));
            ASSERT_EQ(ShareConfig::getInstance().movieDefinition, 1);
            ASSERT_TRUE(waitPicture());
            EXPECT_EQ(Finger::screenCenterOf(player->definitionView), definitionPicker);
            ASSERT_TRUE(Finger::tap(player->playVideoListView->playNextBtn));
            ASSERT_TRUE(waitPicture());
            EXPECT_EQ(Finger::screenCenterOf(player->definitionView), definitionPicker);
            EXPECT_EQ(inWindow(player->modeView), modePicker);
        }
        player->clickBackButton(*o.returnBtn);
        harness.advance(1);
    }
}

TEST_F(PlayerControlsTest, InShuffleFavouriteAndDownloadTakeTheMarkedMvAndASwitchStopsFavouriteAndShare) {
    UserAccountInfo::getInstance()->access_token = harness.service().accounts().issueToken(1001);
    playList({kMv, kOtherMv, kMv + 2, kMv + 3});
    player->touchView(*player->modeView, 1);
    ASSERT_EQ(player->playVideoState, 1);
    // A strip row whose MV is not the play list's first: it becomes the shuffle's first.
    int row = 1;
    while (player->randomPlayListAry[static_cast<size_t>(row)].longLongValue("id") == kMv) ++row;
    const base::Value marked = player->randomPlayListAry[static_cast<size_t>(row)];
    bringOverlay();
    ASSERT_TRUE(Finger::tap(player->playVideoListView->videoListBtn));
    tapStripRow(row);
    ASSERT_TRUE(waitPicture());
    ASSERT_EQ(player->currentPlay(), 0);
    EXPECT_EQ(player->currentDict.longLongValue("id"), marked.longLongValue("id"));
    uikit::View::runLayoutPass();
    auto cell = stripCell(0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->currentPlayImageView->isHidden());
    EXPECT_EQ(cell->nameLabel->text(), marked.stringValue("title"));

    auto& o = *player->playVideoListView;
    bringOverlay();
    // Each action asks the server; the tips show its answers.
    const auto shows = [&](const char* text) {
        return harness.runUntil([&] {
            harness.advance(0.05);
            return uikit::ScreenReader::screenTextJoined().find(text) != std::string::npos;
        });
    };
    ASSERT_TRUE(Finger::tap(o.playFavBtn));
    EXPECT_EQ(player->favMv->favDict().longLongValue("id"), marked.longLongValue("id"));
    EXPECT_TRUE(shows(FavObj::kDoneText));
    harness.advance(3);  // the tip goes
    ASSERT_TRUE(Finger::tap(o.playDownBtn));
    EXPECT_TRUE(shows(DownLoadMvObj::kQueuedText));
    EXPECT_EQ(player->downLoadMv->downVideoDict().longLongValue("id"), marked.longLongValue("id"));
    auto* store = CoreDataObject::getInstance();
    auto downloads = store->queryResultsByEntityName(DownVideo::kEntityName, std::nullopt, "downDate", false);
    ASSERT_TRUE(downloads && downloads->size() == 1);
    auto record = std::dynamic_pointer_cast<DownVideo>(downloads->front());
    EXPECT_EQ(record->downVideo()->videoId(), marked.longLongValue("id"));
    harness.advance(3);  // the tip goes

    // Between a definition pick and the new stream's first load.
    harness.service().setFault("/mv/" + std::to_string(marked.longLongValue("id")) + "_hd.mp4",
                               service::Fault::stall(0));
    player->touchView(*player->definitionView, 1);
    ASSERT_TRUE(player->isDefinitionSwitch);
    const size_t favs = events("Fav_Moive"), downs = events("Cache_Video");
    player->clickFavMvButton(*o.playFavBtn);
    player->clickShareMvButton(*o.playShareBtn);
    player->clickDownMvButton(*o.playDownBtn);
    EXPECT_EQ(events("Fav_Moive"), favs);
    EXPECT_FALSE(player->sharePanel && player->sharePanel->visiable());
    EXPECT_EQ(events("Cache_Video"), downs + 1);
    harness.service().releaseHeld();
}

TEST_F(PlayerControlsTest, AnIndexOutsideThePlayListMakesTheItemButtonsDoNothing) {
    UserAccountInfo::getInstance()->access_token = "token";
    playList({kMv, kOtherMv});
    auto& o = *player->playVideoListView;
    player->setCurrentPlay(5);
    player->clickFavMvButton(*o.playFavBtn);
    player->clickDownMvButton(*o.playDownBtn);
    player->clickShareMvButton(*o.playShareBtn);
    EXPECT_TRUE(player->favMv->favDict().isNull());
    EXPECT_TRUE(player->downLoadMv->downVideoDict().isNull());
    EXPECT_FALSE(player->sharePanel->visiable());
    EXPECT_EQ(events("Fav_Moive") + events("Cache_Video"), 0u);
    // A strip row the list does not have plays nothing.
    player->setCurrentPlay(0);
    auto playing = player->mpController;
    player->swivelTableViewSelectedView(*o.columTableView, nullptr, uikit::IndexPath::make(7, 0), nullptr);
    EXPECT_EQ(player->mpController, playing);
    EXPECT_EQ(player->currentPlay(), 0);
}

TEST_F(PlayerControlsTest, AStripTapPlaysAnotherItemAndTheCurrentOneNothing) {
    playList({kMv, kOtherMv, kMv + 2});
    auto& o = *player->playVideoListView;
    auto table = o.columTableView->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    bringOverlay();
    ASSERT_TRUE(Finger::tap(o.videoListBtn));
    uikit::View::runLayoutPass();
    auto first = stripCell(0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->currentPlayImageView->isHidden());
    EXPECT_TRUE(stripCell(1)->currentPlayImageView->isHidden());
    EXPECT_EQ(stripCell(1)->videoImage->url(), mv(kOtherMv).stringValue("thumbnailPic"));

    auto playing = player->mpController;
    tapStripRow(0);
    EXPECT_EQ(player->mpController, playing);
    EXPECT_EQ(playing->playbackState(), media::MoviePlaybackState::Playing);

    tapStripRow(2);
    ASSERT_TRUE(waitPicture());
    // Its bytes all in: the clock below runs no faster than they come.
    ASSERT_TRUE(waitWholeStream());
    EXPECT_NE(player->mpController, playing);
    EXPECT_EQ(player->currentPlay(), 2);
    EXPECT_EQ(player->currentDict.longLongValue("id"), kMv + 2);
    // The strip of the new item starts at its cell, folded.
    EXPECT_DOUBLE_EQ(o.columTableView->contentOffset().x, 2 * 120);
    EXPECT_EQ(o.videoListBtn->btnState(), 1);

    // Scrolling the strip keeps the overlay up for five seconds after.
    bringOverlay();
    ASSERT_TRUE(Finger::tap(o.videoListBtn));
    harness.advance(4);
    player->swivelTableViewBeginScrolledToOffset(*o.columTableView, {});
    harness.advance(4.9);
    EXPECT_TRUE(shown());
    harness.advance(0.2);
    EXPECT_FALSE(shown());
}

TEST_F(PlayerControlsTest, AChangeOfPlayModeShowsItsOrderInTheStripWithTheMarkOnTheMvPlaying) {
    for (const char* road : {"the picker", "the repeat button"}) {
        SCOPED_TRACE(road);
        // Started at the third item: the shuffle puts it first, away from its place in the play list.
        playList({kMv, kOtherMv, kMv + 2, kMv + 3, kMv + 4}, 2);
        auto& o = *player->playVideoListView;
        const long long playing = player->currentDict.longLongValue("id");
        auto movie = player->mpController;
        bringOverlay();
        if (std::string(road) == "the picker") {
            ASSERT_TRUE(Finger::press(Finger::screenCenterOf(o.repeatBtn)));
            harness.advance(0.6);
            Finger::moveTo(Finger::screenCenterOf(player->modeView->imageViewAry[1]));
            Finger::release();
        } else {
            ASSERT_TRUE(Finger::tap(o.repeatBtn));
        }
        ASSERT_EQ(player->playVideoState, 1);
        ASSERT_TRUE(Finger::tap(o.videoListBtn));
        harness.advance(0.4);  // the strip's unfolding ends
        uikit::View::runLayoutPass();

        // Each visible cell shows the shuffled order; the mark is on the MV playing, and only there.
        std::shared_ptr<PlayMvListCell> marked;
        int cells = 0;
        for (int row = 0; row < 5; ++row) {
            auto cell = stripCell(row);
            if (!cell) continue;
            ++cells;
            const base::Value item = player->randomPlayListAry[static_cast<size_t>(row)];
            EXPECT_EQ(cell->nameLabel->text(), item.stringValue("title")) << row;
            EXPECT_EQ(!cell->currentPlayImageView->isHidden(), item.longLongValue("id") == playing) << row;
            if (!cell->currentPlayImageView->isHidden()) marked = cell;
        }
        EXPECT_GE(cells, 3);
        ASSERT_TRUE(marked);
        // A tap on the marked cell changes nothing.
        Finger::tap(Finger::screenCenterOf(marked));
        harness.drain();
        EXPECT_EQ(player->mpController, movie);
        EXPECT_EQ(player->currentDict.longLongValue("id"), playing);
        EXPECT_EQ(movie->playbackState(), media::MoviePlaybackState::Playing);
        player->clickBackButton(*o.returnBtn);
        harness.advance(1);
        ShareMemCache::resetForTests();
    }
}

TEST_F(PlayerControlsTest, ScalingTogglesFitAndFillAndAirPlayLightsItsButton) {
    play(mv(kMv));
    auto& o = *player->videoView;
    auto& mp = *player->mpController;
    const auto start = mp.scalingMode;
    bringOverlay();
    ASSERT_TRUE(Finger::tap(o.screenBtn));
    EXPECT_NE(mp.scalingMode, start);
    const bool fill = mp.scalingMode == media::MovieScalingMode::AspectFill;
    EXPECT_EQ(imageOf(*o.screenBtn), fill ? "Screen" : "FullScreen");
    doubleTapPicture();
    EXPECT_EQ(mp.scalingMode, fill ? media::MovieScalingMode::AspectFit : media::MovieScalingMode::AspectFill);
    EXPECT_EQ(imageOf(*o.screenBtn), fill ? "FullScreen" : "Screen");
    EXPECT_EQ(imageOf(*o.screenBtn, uikit::ControlState::Highlighted), fill ? "FullScreenHight" : "ScreenHight");
    EXPECT_EQ(events("Show_Button"), 1u);  // the button's, not the double tap's

    ASSERT_TRUE(o.airPlayBtn);
    EXPECT_EQ(imageOf(*o.airPlayBtn), "AirPlay");
    EXPECT_EQ(imageOf(*o.airPlayBtn, uikit::ControlState::Highlighted), "AirPlayHight");
    EXPECT_DOUBLE_EQ(o.airPlayBtn->bounds().width(), 40);
    media::AirPlayRoute::setActive(true);
    harness.advance(0.1);
    EXPECT_EQ(imageOf(*o.airPlayBtn), "AirPlayHight");
    media::AirPlayRoute::setActive(false);
    harness.advance(0.1);
    EXPECT_EQ(imageOf(*o.airPlayBtn), "AirPlay");
}

TEST_F(PlayerControlsTest, ALongPressOnTheRepeatButtonPicksAModeOrClosesThePickerASecondAfterALift) {
    playList({kMv, kOtherMv, kMv + 2});
    auto& o = *player->playVideoListView;
    auto& picker = *player->modeView;
    bringOverlay();
    const auto button = Finger::screenCenterOf(o.repeatBtn);
    auto rowPoint = [&](int row) { return Finger::screenCenterOf(picker.imageViewAry[static_cast<size_t>(row)]); };

    // Press, slide onto the repeat-list row, lift: that mode.
    ASSERT_TRUE(Finger::press(button));
    harness.advance(0.6);
    EXPECT_TRUE(picker.modeViewIsShow());
    EXPECT_FALSE(player->isHidePending());
    Finger::moveTo(rowPoint(2));
    Finger::release();
    EXPECT_EQ(player->playVideoState, 2);
    EXPECT_EQ(events("PlayStatusButton_Click"), 1u);
    EXPECT_EQ(events("PlayStatus_Button"), 0u);  // no tap on the button
    harness.advance(0.3);
    EXPECT_FALSE(picker.modeViewIsShow());
    EXPECT_TRUE(player->isHidePending());

    // Lifted on the button: the picker stays a second, and a row tap in it still picks.
    ASSERT_TRUE(Finger::press(button));
    harness.advance(0.6);
    Finger::release();
    harness.advance(0.9);
    EXPECT_TRUE(picker.modeViewIsShow());
    Finger::tap(rowPoint(3));
    EXPECT_EQ(player->playVideoState, 3);
    ASSERT_TRUE(Finger::press(button));
    harness.advance(0.6);
    Finger::release();
    harness.advance(0.9);
    EXPECT_TRUE(picker.modeViewIsShow());
    harness.advance(0.4);
    EXPECT_FALSE(picker.modeViewIsShow());

    // A cancelled press closes the picker.
    ASSERT_TRUE(Finger::press(button));
    harness.advance(0.6);
    ASSERT_TRUE(picker.modeViewIsShow());
    Finger::cancel();
    harness.advance(0.3);
    EXPECT_FALSE(picker.modeViewIsShow());

    // The second's hide dies with the item. The next item's first load sets
    // the picker up afresh, so the picker is opened once that has come.
    ASSERT_TRUE(Finger::press(button));
    harness.advance(0.6);
    Finger::release();
    player->clickPlayNextBtn(*o.playNextBtn);
    ASSERT_TRUE(waitPicture());
    picker.showViewSelectIndex(0);
    harness.advance(1.5);
    EXPECT_TRUE(picker.modeViewIsShow());
}

TEST_F(PlayerControlsTest, ASeekBeyondTheBufferedPartWaitsForTheBytesAndInsideItHidesInFiveSeconds) {
    harness.service().setFault("/mv/100001.mp4", service::Fault::stall(20000));
    open(mv(kMv), 0);
    ASSERT_TRUE(waitPicture());
    auto& o = *player->videoView;
    auto& bar = *o.timerProgress;
    auto& mp = *player->mpController;
    ASSERT_TRUE(harness.runUntil([&] { return mp.bufferedBytes() >= 20000; }));
    bringOverlay();
    const double duration = mp.duration();
    ASSERT_GT(duration, 0);
    ASSERT_LT(mp.playableDuration(), 0.8 * duration);
    // The point of the bar at a fraction, on the screen (the player's view is turned).
    auto at = [&](double fraction) {
        auto p = bar.convertPointTo({fraction * bar.bounds().width(), bar.bounds().height() / 2}, nullptr);
        const auto w = bar.window()->frame();
        return uikit::Point{p.x + w.x(), p.y + w.y()};
    };

    // Dragging: the hide and the monitor wait, the time follows the thumb.
    ASSERT_TRUE(Finger::press(Finger::screenCenterOf(bar.trackImage)));
    Finger::moveTo(at(0.5));
    EXPECT_FALSE(player->isHidePending());
    EXPECT_EQ(o.currentTimerLabel->text(), "01:16");
    harness.advance(3);
    EXPECT_EQ(o.currentTimerLabel->text(), "01:16");  // no monitor tick overwrote it
    Finger::moveTo(at(0.8));
    Finger::release();
    EXPECT_NEAR(mp.currentPlaybackTime(), 0.8 * duration, 1e-6);
    EXPECT_TRUE(player->isBufferState);
    EXPECT_TRUE(player->isSeeked);
    EXPECT_TRUE(o.isLoadingViewShown());
    EXPECT_TRUE(shown());
    EXPECT_FALSE(player->isHidePending());
    harness.advance(6);
    EXPECT_TRUE(o.isLoadingViewShown());
    EXPECT_TRUE(shown());

    // The rest of the bytes: the monitor finds the position buffered, the
    // indicator goes and the overlay hides five seconds later.
    harness.service().clearFault("/mv/100001.mp4");
    harness.service().releaseHeld();
    ASSERT_TRUE(waitWholeStream());
    harness.advance(1);
    EXPECT_FALSE(player->isBufferState);
    EXPECT_FALSE(o.isLoadingViewShown());
    harness.advance(5.1);
    EXPECT_FALSE(shown());

    // Inside the buffered part: hidden five seconds after the release.
    bringOverlay();
    ASSERT_TRUE(Finger::press(Finger::screenCenterOf(bar.trackImage)));
    Finger::moveTo(at(0.9));
    Finger::release();
    EXPECT_NEAR(mp.currentPlaybackTime(), 0.9 * duration, 1e-6);
    EXPECT_FALSE(player->isBufferState);
    EXPECT_FALSE(o.isLoadingViewShown());
    harness.advance(4.9);
    EXPECT_TRUE(shown());
    harness.advance(0.2);
    EXPECT_FALSE(shown());
}

}  // namespace
