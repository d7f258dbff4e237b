// The player's side of its overlay: when the overlay shows and hides, its
// set-up for each item, what each control does, the loading panel with its
// tips, taps on the picture, the share panel, the long press on the repeat
// button, the seek bar and the strip of a 澜单's items.

#include "playback/KRMMoviePlayerViewController.h"

#include <algorithm>
#include <cmath>

#include "core/ImageObjectManager.h"
#include "core/ShareConfig.h"
#include "media/MoviePlayerController.h"
#include "playback/DefinitionModeView.h"
#include "playback/DownLoadMvObj.h"
#include "playback/FavObj.h"
#include "playback/KRMMoviePlayerViewControllerInternal.h"
#include "playback/KRMPlayMvView.h"
#include "playback/KRMPlayVideoListView.h"
#include "playback/NSMutabledict_PlayUrl.h"
#include "playback/PlayLoadingView.h"
#include "playback/PlayModeView.h"
#include "playback/PlayMvListCell.h"

using namespace movie_player;

namespace {

// A strip cell's extent along the strip.
constexpr double kStripCellWidth = 120;
constexpr double kScalingDuration = 0.3;
constexpr double kPickerHideDelay = 1.0;

constexpr const char* kMvHeading = "即将播放MV:";
constexpr const char* kPlaylistHeading = "即将播放澜单:";

// The centre nearest the wanted one at which a view of this size lies wholly
// within the bounds.
uikit::Point within(const uikit::Rect& bounds, uikit::Size size, uikit::Point wanted) {
    auto along = [](double v, double low, double high) { return std::max(low, std::min(high, v)); };
    return {along(wanted.x, bounds.minX() + size.width / 2, bounds.maxX() - size.width / 2),
            along(wanted.y, bounds.minY() + size.height / 2, bounds.maxY() - size.height / 2)};
}

}  // namespace

// ---------------------------------------------------------------------------
// The overlay's showing and hiding

void KRMMoviePlayerViewController::hidThePlayView(bool animated) {
    if (!isCurrentView || !videoView) return;
    videoView->hidenView(animated);
    if (definitionView) definitionView->hideTheView();
    hideSharePanel();
    // The play-mode picker stays: a long press may still be choosing in it.
    if (playVideoListView) playVideoListView->flodListBtnAnimation();
}

void KRMMoviePlayerViewController::showThePlayView(bool animated) {
    if (videoView) videoView->showView(animated);
}

void KRMMoviePlayerViewController::hideOverlayAfter(double seconds) {
    // Owned by the member: the call dies with the player.
    scheduled_.cancel(kHideName);
    hideToken_ = scheduled_.after(seconds, [this] { hidThePlayView(true); }, kHideName);
}

void KRMMoviePlayerViewController::cancelPendingHide() { scheduled_.cancel(kHideName); }

bool KRMMoviePlayerViewController::isHidePending() const {
    return hideToken_ != 0 && base::RunLoop::main().isScheduled(hideToken_);
}

// ---------------------------------------------------------------------------
// The overlay's set-up at an item's first load

void KRMMoviePlayerViewController::setpPlayView(KRMPlayMvView& overlay) {
    using Self = KRMMoviePlayerViewController;
    auto self = selfAs<Self>();
    overlay.setCallbackOnViewSingleTap(self, &Self::clickSinglePlayView);
    overlay.setCallbackOnViewDoubleTap(self, &Self::clickDoublePlayView);
    overlay.timerProgress->setTrackDelegate(self);
    auto& board = ShareConfig::getInstance();
    setDefinitionButtonImages(board.movieDefinition);
    overlay.timerProgress->setProgress(0);
    overlay.currentTimerLabel->setText("");
    overlay.totalTimerLabel->setText("");
    // Where playback is about to start (0.1 s, or the position a definition
    // switch saved): a stream begun there has no bytes before it to go back to.
    mpController->setCurrentPlaybackTime(currentPalyBackTime);
    addAirPlayBtn();
    overlay.showView(true);

    if (!definitionView) {
        definitionView = ModeView::create<DefinitionModeView>();
        definitionView->setDelegate(selfAs<KRMMoviePlayerViewController>());
    }
    if (definitionView->superview() != view()) view()->addSubview(definitionView);
    definitionView->setImageViewImage();
    if (fileType == 1) {
        if (!hasPlayUrl(currentDict, "url")) definitionView->setInvalidImage(0);
        if (!hasPlayUrl(currentDict, "hdUrl")) definitionView->setInvalidImage(1);
    } else {
        // A downloaded file has the one definition it was fetched in.
        definitionView->setInvalidImage(board.movieDefinition == 1 ? 0 : 1);
    }
    const auto button = overlay.definitionBtn->superview()->convertPointTo(overlay.definitionBtn->center(), view().get());
    definitionView->setCenter(within(view()->bounds(), definitionView->bounds().size, {button.x - 20, 225}));
    definitionView->setAlpha(0);
}

void KRMMoviePlayerViewController::setpPlayMvView() {
    setpPlayView(*playMvView);
    playMvView->repeatBtn->setImage(uikit::Image::named(playVideoState == 3 ? "repeatPlayHight.png" : "repeatPlay.png"));
}

void KRMMoviePlayerViewController::setpPlayVideoListView() {
    auto& overlay = *playVideoListView;
    setpPlayView(overlay);
    refreshPlayNextLastBtn();
    overlay.screenBtn->setImage(uikit::Image::named("FullScreen.png"));
    overlay.screenBtn->setImage(uikit::Image::named("FullScreenHight.png"), uikit::ControlState::Highlighted);
    if (!modeView) {
        modeView = ModeView::create<PlayModeView>();
        modeView->setDelegate(selfAs<KRMMoviePlayerViewController>());
    }
    if (modeView->superview() != view()) view()->addSubview(modeView);
    // Forty-eight points left of a button near the left edge would put most
    // of the picker off screen: it keeps to the screen, as near as it can.
    const auto button = overlay.repeatBtn->superview()->convertPointTo(overlay.repeatBtn->center(), view().get());
    modeView->setCenter(within(view()->bounds(), modeView->bounds().size, {button.x - 48, 192}));
    modeView->setAlpha(0);
    view()->bringSubviewToFront(modeView);
    overlay.columTableView->setDelegate(selfAs<KRMMoviePlayerViewController>());
    reloadStrip();
    // A 澜单 starts with its strip folded under the lower bar.
    overlay.flodListBtn();
}

// The volume view's route button, in the player's images.
void KRMMoviePlayerViewController::addAirPlayBtn() {
    if (!videoView) return;
    auto& volume = *videoView->airplayView;
    volume.setShowsVolumeSlider(false);
    volume.setShowsRouteButton(true);
    for (const auto& sub : volume.subviews()) {
        auto button = std::dynamic_pointer_cast<uikit::Button>(sub);
        if (!button) continue;
        videoView->airPlayBtn = button;
        button->removeTarget(this, uikit::ControlEvent::TouchUpInside);
        button->addTarget(selfAs<KRMMoviePlayerViewController>(), &KRMMoviePlayerViewController::touchesAirPlayHandler,
                          uikit::ControlEvent::TouchUpInside);
        button->setImage(uikit::Image::named("AirPlay.png")->stretchableImage(0, 0));
        button->setImage(uikit::Image::named("AirPlayHight.png")->stretchableImage(0, 0), uikit::ControlState::Highlighted);
        button->setBounds({0, 0, 40, 40});
    }
    if (videoView->airPlayBtn && mpController && mpController->airPlayVideoActive())
        videoView->airPlayBtn->setImage(uikit::Image::named("AirPlayHight.png")->stretchableImage(0, 0));
}

// ---------------------------------------------------------------------------
// Controls of the lower bar

void KRMMoviePlayerViewController::clickPlayBackBtn(uikit::Control&) {
    event("Play_Button", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    // An item the player stopped (a failure) does not start again unobserved.
    if (!mpController || movieStopped_) return;
    if (mpController->playbackState() == media::MoviePlaybackState::Paused)
        mpController->play();
    else
        mpController->pause();
}

void KRMMoviePlayerViewController::clickScreenBtn(uikit::Control&) {
    event("Show_Button", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    screenScal();
}

void KRMMoviePlayerViewController::screenScal() {
    if (!mpController || !videoView) return;
    auto mp = mpController;
    auto button = videoView->screenBtn;
    uikit::View::animate(kScalingDuration, [mp, button] {
        const bool fill = mp->scalingMode == media::MovieScalingMode::AspectFill;
        mp->scalingMode = fill ? media::MovieScalingMode::AspectFit : media::MovieScalingMode::AspectFill;
        const std::string image = fill ? "FullScreen" : "Screen";
        button->setImage(uikit::Image::named(image + ".png"));
        button->setImage(uikit::Image::named(image + "Hight.png"), uikit::ControlState::Highlighted);
    });
}

void KRMMoviePlayerViewController::clickDefinitionSwtichBtn(uikit::Control&) {
    if (!definitionView) return;
    if (definitionView->modeViewIsShow()) {
        definitionView->hideTheView();
        return;
    }
    hideOverlayAfter(5.0);
    definitionView->showViewSelectIndex(ShareConfig::getInstance().movieDefinition);
}

// ---------------------------------------------------------------------------
// The loading panel

void KRMMoviePlayerViewController::setpLoadView() {
    loadingActivity->stopAnimating();
    loadingActivity->setHidden(true);
    alertLabel->setHidden(true);
    playLoadingView->setHidden(false);

    std::string heading = kMvHeading;
    base::Value dict = dataDict_;
    if (playType_ == 1) {
        if (!playListUrlAry.empty() && currentPlay_ != 0) {
            if (!inRange(currentPlay_, playListUrlAry)) return;
            dict = playListUrlAry[static_cast<size_t>(currentPlay_)];
        } else {
            heading = kPlaylistHeading;
        }
        if (playVideoState == 1) {
            if (!inRange(currentPlay_, randomPlayListAry)) return;
            dict = randomPlayListAry[static_cast<size_t>(currentPlay_)];
        }
    }
    if (!dict.isDict()) return;
    auto& panel = *playLoadingView;
    panel.playTypeLabel->setText(heading);
    panel.titleLabel->setText(dict.stringValue("title"));
    panel.nameLabel->setText(dict.stringValue("artistName"));
    panel.tipsLabel->setText(tips()[random32() % tips().size()]);
    const double middle = panel.bounds().size.width / 2;
    panel.alertLabel->setText(kLoadingText);
    panel.alertLabel->setCenter({middle, 272});
    panel.activityView->setCenter({middle - 8, 240});
    panel.activityView->startAnimating();
}

void KRMMoviePlayerViewController::clearLaodView() {
    playLoadingView->tipsLabel->setText("");
    playLoadingView->nameLabel->setText("");
}

// ---------------------------------------------------------------------------
// Taps on the picture

void KRMMoviePlayerViewController::clickSinglePlayView(KRMPlayMvView& overlay) {
    if (overlay.isShow()) {
        hideOverlayAfter(0);
        return;
    }
    showThePlayView(true);
    hideOverlayAfter(5.0);
}

void KRMMoviePlayerViewController::clickDoublePlayView(KRMPlayMvView&) {
    hideSharePanel();
    hideOverlayAfter(5.0);
    screenScal();
}

// ---------------------------------------------------------------------------
// Favourite, download and share

base::Value KRMMoviePlayerViewController::currentItem() const {
    return playType_ == 0 ? dataDict_ : itemAt(currentPlay_);
}

void KRMMoviePlayerViewController::clickFavMvButton(uikit::Control&) {
    // The new stream of a definition switch has not come yet.
    if (isDefinitionSwitch) return;
    const base::Value item = currentItem();
    if (!item.isDict()) return;
    event("Fav_Moive", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    favMv->favVideo(item);
}

void KRMMoviePlayerViewController::clickDownMvButton(uikit::Control&) {
    const base::Value item = currentItem();
    if (!item.isDict()) return;
    event("Cache_Video", playLabel());
    hideSharePanel();
    hideOverlayAfter(5.0);
    downLoadMv->downVideo(item);
}

void KRMMoviePlayerViewController::clickShareMvButton(uikit::Control& sender) {
    if (isDefinitionSwitch) return;
    hideOverlayAfter(5.0);
    if (!sharePanel) {
        sharePanel = SharePanel::init();
        sharePanel->setVideoType(playType_ == 1 ? SharePanel::kListType : SharePanel::kVideoType);
        sharePanel->setDelegate(selfAs<KRMMoviePlayerViewController>());
        const auto centre = sender.superview() ? sender.superview()->convertPointTo(sender.center(), view().get())
                                                : sender.center();
        // Under the button, as far as the screen allows: the panel drops down
        // from its top edge, so the place is that of the panel shown.
        const uikit::Size shown{SharePanel::kWidth, SharePanel::kShownHeight};
        const auto at = within(view()->bounds(), shown, {centre.x + 3, centre.y + 14 + shown.height / 2});
        sharePanel->setCenter({at.x, at.y - shown.height / 2});
        view()->addSubview(sharePanel);
    }
    if (playType_ == 1 && !currentItem().isDict()) return;
    // A 澜单 shares the 澜单 itself, not the MV playing.
    sharePanel->setDictionary(dataDict_);
    if (sharePanel->visiable())
        sharePanel->hide();
    else
        sharePanel->show();
    view()->bringSubviewToFront(sharePanel);
}

void KRMMoviePlayerViewController::hideSharePanel() {
    if (sharePanel && sharePanel->visiable()) sharePanel->hide();
}

void KRMMoviePlayerViewController::touchesAirPlayHandler(uikit::Control&) { hideSharePanel(); }

// A share is being composed: the movie waits for it.
void KRMMoviePlayerViewController::shareBeginHandler() {
    if (mpController && !movieStopped_) mpController->pause();
}

void KRMMoviePlayerViewController::dismissWithClickedButtonIndex(int) {
    if (mpController && !movieStopped_ && mpController->playbackState() == media::MoviePlaybackState::Paused)
        mpController->play();
}

// ---------------------------------------------------------------------------
// The list button and the long press on the repeat button

void KRMMoviePlayerViewController::clickPlayListBtn(uikit::Control&) {
    event("PlayListButton_Click");
    hideSharePanel();
    cancelPendingHide();
    if (playVideoListView) playVideoListView->rotateListBtn();
    hideOverlayAfter(5.0);
}

void KRMMoviePlayerViewController::longClickRepeateBtn(uikit::GestureRecognizer& press) {
    if (!playVideoListView) return;
    const auto state = press.state();
    // One press is one event, however long the finger slides.
    if (state == uikit::GestureState::Began) event("PlayStatusButton_Click");
    hideSharePanel();
    auto button = playVideoListView->repeatBtn;
    const uikit::Point inPicker = modeView ? press.locationInView(modeView.get()) : uikit::Point{};
    const uikit::Point inButton = press.locationInView(button.get());
    switch (state) {
    case uikit::GestureState::Began:
        if (!modeView) return;
        cancelPendingHide();
        modeView->showViewSelectIndex(playVideoState);
        modeView->toucheBeganPoint(inPicker);
        break;
    case uikit::GestureState::Changed:
        if (modeView && modeView->modeViewIsShow()) modeView->toucheMovePoint(inPicker);
        break;
    case uikit::GestureState::Ended:
        hideOverlayAfter(5.0);
        if (button->bounds().contains(inButton)) {
            // Lifted where it began: the picker stays a moment for a tap on a row.
            scheduled_.after(kPickerHideDelay, [this] {
                if (modeView) modeView->hideTheView();
            }, kPickerHideName);
        } else if (modeView && modeView->modeViewIsShow()) {
            modeView->toucheEndedPoint(inPicker);
        }
        break;
    case uikit::GestureState::Cancelled:
        if (modeView) modeView->hideTheView();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The seek bar

void KRMMoviePlayerViewController::beginTrackingWithTouch(const uikit::Touch&) {
    cancelPendingHide();
    scheduled_.cancel(kMonitorName);
}

void KRMMoviePlayerViewController::continueTrackingWithTouch(const uikit::Touch&) {
    if (!mpController || !videoView) return;
    const double duration = mpController->duration();
    if (!(duration > 0)) return;
    videoView->currentTimerLabel->setText(timeText(videoView->timerProgress->progress() * duration, duration));
}

void KRMMoviePlayerViewController::sliderValueChange(uikit::Control&) {
    auto mp = mpController;
    if (!mp || !videoView || movieStopped_) return;
    const double duration = mp->duration();
    if (duration > 0 && std::isfinite(duration)) {
        const double position = videoView->timerProgress->progress() * duration;
        // What was playable before the seek: a seek beyond it starts a new
        // range there, so afterwards the playable part ends at the position.
        const double playable = mp->playableDuration();
        mp->setCurrentPlaybackTime(position);
        videoView->currentTimerLabel->setText(timeText(position, duration));
        cancelPendingHide();
        if (playable < position) {
            // Beyond the bytes there are: the picture waits, the overlay stays.
            isBufferState = true;
            showThePlayView(true);
            videoView->showLoadingView();
            isSeeked = true;
            oldProgress = 0;
        } else {
            if (isBufferState) {
                isBufferState = false;
                videoView->hideLoadingView();
            }
            hideOverlayAfter(5.0);
        }
    }
    monitorPlaybackTime();
}

// ---------------------------------------------------------------------------
// The strip of a 澜单's items

std::optional<int> KRMMoviePlayerViewController::numberOfCellsForSwivelTableView(SwivelTableView&, int) {
    return static_cast<int>(playListUrlAry.size());
}

uikit::ViewPtr KRMMoviePlayerViewController::swivelTableViewViewForRect(SwivelTableView&, const uikit::Rect& rect) {
    return PlayMvListCell::initWithFrame(rect);
}

void KRMMoviePlayerViewController::swivelTableViewSetDataForView(SwivelTableView&, const uikit::ViewPtr& view,
                                                                 const uikit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PlayMvListCell>(view);
    if (!cell) return;
    cell->videoImage->clear();
    cell->currentPlayImageView->setHidden(true);
    const base::Value item = itemAt(indexPath.row);
    if (!item.isDict()) {
        cell->nameLabel->setText("");
        return;
    }
    cell->videoImage->setUrl(item.stringValue("thumbnailPic"));
    cell->videoImage->showLoadingWheel();
    if (mvObjManager) mvObjManager->manage(cell->videoImage);
    cell->currentPlayImageView->setHidden(indexPath.row != currentPlay_);
    cell->nameLabel->setText(item.stringValue("title"));
}

void KRMMoviePlayerViewController::swivelTableViewSelectedView(SwivelTableView&, const uikit::ViewPtr&,
                                                               const uikit::IndexPath& indexPath,
                                                               const uikit::ViewPtr&) {
    playStripItem(indexPath.row);
}

void KRMMoviePlayerViewController::reloadStrip() {
    if (!playVideoListView) return;
    auto& strip = *playVideoListView->columTableView;
    strip.reloadData();
    strip.setContentOffset({currentPlay_ * kStripCellWidth, 0});
}

// The strip shows the shuffled order in shuffle mode, so the row indexes the
// list the index runs through.
void KRMMoviePlayerViewController::playStripItem(int row) {
    if (!itemAt(row).isDict()) return;
    hideSharePanel();
    quitCurrentPlayVideo();
    currentPlay_ = row;
    if (playVideoState == 1) createRandomListAry();
    currentPalyBackTime = 0.1;
    clearLaodView();
    readyPalyer();
}

void KRMMoviePlayerViewController::swivelTableViewBeginScrolledToOffset(SwivelTableView&, uikit::Point) {
    hideOverlayAfter(5.0);
}

void KRMMoviePlayerViewController::swivelTableViewEndScrolledToOffset(SwivelTableView&, uikit::Point) {
    hideOverlayAfter(5.0);
}
