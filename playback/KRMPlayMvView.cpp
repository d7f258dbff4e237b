/*
 * Builds both player overlays in code. A template lays out the upper and lower bars at a given
 * width for either the MV type or the list type, and registerNibs hands those builders to
 * PublicTool under the standard and tall names. The built overlay then runs awakeFromNib, which
 * adds the seek bar, the AirPlay view and the buffering indicator; the list type adds its strip
 * after the base part. Showing and hiding the bars goes through setBars, whose call counter lets
 * only the latest animated call set the hidden flags. Touches outside the shown bars become single
 * or double taps, delayed through taps_ so that a second tap can cancel the first.
 */
#include "playback/KRMPlayMvView.h"

#include <type_traits>

#include "playback/KRMPlayVideoListView.h"
#include "ui/PublicTool.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"

namespace {

// Every layout is this tall, and the lower bar is pinned to its bottom by subtracting the bar's
// height: 320 - 90 puts the MV bar at y 230, and 320 - 230 puts the list bar at y 90.
constexpr double kScreenHeight = 320;  // the landscape screen's height
constexpr double kButton = 40;

// True only for the 640 x 1136 mode. It selects the "New" track images, the half-width seek bar
// and the shifted AirPlay view.
bool tallScreen() {
    auto mode = uikit::Screen::mainScreen().currentModeSize();
    return mode.width == 640 && mode.height == 1136;
}

// The bars stretch with the overlay's width, so a layout built at 480 still spans a wider view.
std::shared_ptr<uikit::View> bar(const uikit::Rect& frame, const uikit::Color& color) {
    auto v = std::make_shared<uikit::View>(frame);
    v->setBackgroundColor(color);
    v->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth);
    return v;
}

std::shared_ptr<uikit::Label> timeLabel(const uikit::Rect& frame) {
    auto label = std::make_shared<uikit::Label>(frame);
    label->setFont(uikit::Font::systemFont(10));
    label->setTextColor(uikit::Color::whiteColor());
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setTextAlignment(uikit::TextAlignment::Center);
    return label;
}

// The layout of either overlay at a screen width: the MV's lower bar is one
// row of controls; the 澜单's is taller, with room for the strip above its row.
template <class T>
std::shared_ptr<T> layout(double width, bool list) {
    // The overlay itself is clear and stretches both ways; only the bars built below carry the
    // shade.
    auto overlay = std::make_shared<T>(uikit::Rect{0, 0, width, kScreenHeight});
    overlay->setBackgroundColor(uikit::Color::clearColor());
    overlay->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    const uikit::Color shade = uikit::Color::withWhite(0, 0.6);

    overlay->headView = bar({0, 0, width, 44}, shade);
    overlay->returnBtn = makePlayerButton({4, 2, kButton, kButton}, "PlayReturn");
    // The right-hand buttons sit 48 apart from the right edge. At width 480 they start at 336, 384
    // and 432, so the share button ends 8 points short of the edge.
    overlay->playFavBtn = makePlayerButton({width - 144, 2, kButton, kButton}, "PlayFav");
    overlay->playDownBtn = makePlayerButton({width - 96, 2, kButton, kButton}, "PlayDown");
    overlay->playShareBtn = makePlayerButton({width - 48, 2, kButton, kButton}, "PlayShare");
    for (const auto& b : {overlay->returnBtn, overlay->playFavBtn, overlay->playDownBtn, overlay->playShareBtn})
        overlay->headView->addSubview(b);
    // Laid over a narrower or wider view, the right-hand buttons keep to the
    // right edge and the middle ones to the middle.
    using namespace uikit::Autoresizing;
    for (const auto& b : {overlay->playFavBtn, overlay->playDownBtn, overlay->playShareBtn})
        b->setAutoresizingMask(FlexibleLeftMargin);

    // Worked values: the list bar is 230 tall, with its buttons at y 185 and its times at y 155.
    // The MV bar is 90 tall, with its buttons at y 45 and its times at y 17. The seek bar ends at
    // 347 on layouts wider than 480, and at 257 otherwise.
    const double floorHeight = list ? 230 : 90;
    const double row = list ? 185 : 45;         // the buttons
    const double timeRow = list ? 155 : 17;     // the times beside the seek bar
    const double barEnd = width > 480 ? 347 : 257;  // where the seek bar ends
    overlay->floorView = bar({0, kScreenHeight - floorHeight, width, floorHeight},
                             list ? uikit::Color::clearColor() : shade);
    auto& floor = *overlay->floorView;
    // This is decided at compile time, so the MV type never needs a floorImageView member. In the
    // list bar the shade comes from this view, which runs from y 138 to the bottom (92 points
    // tall), because the bar itself is clear.
    if constexpr (std::is_same_v<T, KRMPlayVideoListView>) {
        overlay->floorImageView = std::make_shared<uikit::ImageView>(uikit::Rect{0, 138, width, floorHeight - 138});
        overlay->floorImageView->setBackgroundColor(shade);
        floor.addSubview(overlay->floorImageView);
    }
    overlay->currentTimerLabel = timeLabel({0, timeRow, 36, 30});
    // The total time sits 2 points past the seek bar's end, at x 259 or 349.
    overlay->totalTimerLabel = timeLabel({barEnd + 2, timeRow, 44, 30});
    overlay->repeatBtn = makePlayerButton({20, row, kButton, kButton}, list ? "OrderPlay" : "repeatPlay");
    overlay->screenBtn = makePlayerButton({70, row, kButton, kButton}, "FullScreen");
    // At width 480 the play button sits at 220 in the MV bar, which centres it. In the list bar it
    // sits at 200, with previous at 150 and next at 250.
    overlay->playBackBtn = makePlayerButton({width / 2 - (list ? 40 : 20), row, kButton, kButton}, "PlayStop");
    // The definition images keep their "_Sel" names.
    overlay->definitionBtn = std::make_shared<uikit::Button>(uikit::Rect{width - 60, row, kButton, kButton});
    overlay->definitionBtn->setImage(uikit::Image::named("SD.png"));
    overlay->definitionBtn->setImage(uikit::Image::named("SD_Sel.png"), uikit::ControlState::Highlighted);
    for (const auto& v : std::vector<std::shared_ptr<uikit::View>>{
             overlay->currentTimerLabel, overlay->totalTimerLabel, overlay->repeatBtn, overlay->screenBtn,
             overlay->playBackBtn, overlay->definitionBtn})
        floor.addSubview(v);
    // Once laid over another width, the definition button keeps to the right edge and the play
    // button to the middle.
    overlay->definitionBtn->setAutoresizingMask(FlexibleLeftMargin);
    overlay->playBackBtn->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    if constexpr (std::is_same_v<T, KRMPlayVideoListView>) {
        overlay->playLastBtn = makePlayerButton({width / 2 - 90, row, kButton, kButton}, "PlayLast");
        overlay->playNextBtn = makePlayerButton({width / 2 + 10, row, kButton, kButton}, "PlayNext");
        for (const auto& b : {overlay->playLastBtn, overlay->playNextBtn})
            b->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
        floor.addSubview(overlay->playLastBtn);
        floor.addSubview(overlay->playNextBtn);
    }
    overlay->addSubview(overlay->headView);
    overlay->addSubview(overlay->floorView);
    // This is called only after every outlet and subview exists, because awakeFromNib adds views
    // to floorView. Since it is called on a pointer of type T, the list type runs its own
    // override.
    overlay->awakeFromNib();
    return overlay;
}

// Each name gets ".png" and keeps its position, so an index into the result matches the order
// given: for example 0 SD, 1 HD, 2 UD.
std::vector<std::shared_ptr<uikit::Image>> images(std::initializer_list<const char*> names) {
    std::vector<std::shared_ptr<uikit::Image>> out;
    for (const char* n : names) out.push_back(uikit::Image::named(std::string(n) + ".png"));
    return out;
}

}  // namespace

// For example, "PlayFav" loads "PlayFav.png" for the normal state and "PlayFavHight.png" for the
// highlighted one.
std::shared_ptr<uikit::Button> makePlayerButton(const uikit::Rect& frame, const std::string& image) {
    auto b = std::make_shared<uikit::Button>(frame);
    b->setImage(uikit::Image::named(image + ".png"));
    b->setImage(uikit::Image::named(image + "Hight.png"), uikit::ControlState::Highlighted);
    return b;
}

KRMPlayMvView::KRMPlayMvView(const uikit::Rect& frame) : uikit::View(frame) {}

// Each load runs the builder again and returns a fresh one-element list: 480 wide under the
// standard name, 568 wide under the tall one.
void KRMPlayMvView::registerNibs() {
    PublicTool::registerNib(kNibName, [] { return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayMvView>(480, false)}; });
    PublicTool::registerNib(kTallNibName, [] { return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayMvView>(568, false)}; });
}

// Same as the MV registration, but with the list layout at both widths.
void KRMPlayVideoListView::registerNibs() {
    PublicTool::registerNib(kNibName, [] {
        return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayVideoListView>(480, true)};
    });
    PublicTool::registerNib(kTallNibName, [] {
        return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayVideoListView>(568, true)};
    });
}

double KRMPlayMvView::landscapeWidth() { return uikit::Screen::mainScreen().applicationFrame().size.height; }

// The tall screen takes the "New" images, a seek bar half the width of its track image (an image
// 540 wide gives 270) and an origin of 47 instead of 37. The y of 17 matches the MV time row, and
// the bar starts empty.
void KRMPlayMvView::awakeFromNib() {
    const bool tall = tallScreen();
    const double h = landscapeWidth();
    auto maximum = uikit::Image::named(tall ? "NewmaximumtrackImage.png" : "maximumtrackImage.png");
    const double barWidth = tall ? maximum->size().width / 2 : maximum->size().width;
    timerProgress = KRMProgressView::initWithFrame({tall ? 47.0 : 37.0, 17, barWidth, 30});
    timerProgress->maximumTrackImage = maximum->stretchableImage(0, 0);
    timerProgress->minimumTrackImage =
        uikit::Image::named(tall ? "NewminimumtrackImage.png" : "minimumtrackImage.png")->stretchableImage(0, 0);
    timerProgress->bufferTintImage =
        uikit::Image::named(tall ? "NewprogressBuffer.png" : "progressBuffer.png")->stretchableImage(0, 0);
    timerProgress->setProgress(0, 0);
    floorView->addSubview(timerProgress);

    // The AirPlay view is placed from the application frame's height: with h at 480 it lands at x
    // 288, on the MV button row at y 45.
    airplayView = std::make_shared<media::VolumeView>(uikit::Rect{h - 192, 45, 40, 40});
    floorView->addSubview(airplayView);

    // The HUD starts hidden without a fade, so isLoadingViewShown is false until showLoadingView
    // runs.
    loadingView_ = KRMLoadingHUD::create(selfAs<uikit::View>(), true);
    loadingView_->setFrame({0, 100, h + 20, 80});
    loadingView_->setLabelText(kBufferingText);
    loadingView_->hide(false);
    addSubview(loadingView_);

    definitionTypeImageAry = images({"SD", "HD", "UD"});
    definitionTypeImageHightAry = images({"SD_Sel", "HD_Sel", "UD_Sel"});
}

// ---------------------------------------------------------------------------
// The bars

bool KRMPlayMvView::isShow() const {
    // During a fade the target counts as the current state. A second show during a fade-in is
    // therefore ignored, while a hide reverses it.
    if (fading_) return fadingTo_;
    return !headView->isHidden() || !floorView->isHidden();
}

void KRMPlayMvView::showView(bool animated) {
    if (!isShow()) setBars(true, animated);
}

void KRMPlayMvView::hidenView(bool animated) {
    if (isShow()) setBars(false, animated);
}

void KRMPlayMvView::setBars(bool shown, bool animated) {
    // Each call takes a new number, which the completion below compares against. For example, an
    // animated hide (call 1) followed by a show (call 2) before the fade ends: call 1's completion
    // sees 2 and returns, so the bars are not hidden after being brought back.
    const unsigned call = ++fadeCall_;
    const double alpha = shown ? 1 : 0;
    // The status bar follows the bars on every call, with a fade even when the bars change at
    // once.
    uikit::Application::sharedApplication().setStatusBarHidden(!shown, uikit::StatusBarAnimation::Fade);
    auto head = headView;
    auto floor = floorView;
    // The lambda holds the two bar views it was given, so the fade still reaches those same views
    // if the outlets are reassigned.
    auto fade = [head, floor, alpha] {
        head->setAlpha(alpha);
        floor->setAlpha(alpha);
    };
    if (!animated) {
        // Clearing fading_ here, together with the counter already bumped, makes any running
        // fade's completion a no-op.
        fading_ = false;
        fade();
        headView->setHidden(!shown);
        floorView->setHidden(!shown);
        return;
    }
    fading_ = true;
    fadingTo_ = shown;
    // The hidden flags change when the fade ends, unless a later call has taken over.
    std::weak_ptr<KRMPlayMvView> weak = selfAs<KRMPlayMvView>();
    uikit::View::animate(shown ? kShowDuration : kHideDuration, fade, [weak, call, shown](bool) {
        auto self = weak.lock();
        // Nothing happens if the overlay is gone or a later call has taken over.
        if (!self || self->fadeCall_ != call) return;
        self->fading_ = false;
        self->headView->setHidden(!shown);
        self->floorView->setHidden(!shown);
    });
}

void KRMPlayMvView::showLoadingView() {
    // These guards keep a shown HUD from being faded in again, or a hidden one out again.
    if (!isLoadingViewShown()) loadingView_->show(true);
}

void KRMPlayMvView::hideLoadingView() {
    if (isLoadingViewShown()) loadingView_->hide(true);
}

// A HUD faded to alpha 0 but not yet hidden counts as not shown.
bool KRMPlayMvView::isLoadingViewShown() const { return !loadingView_->isHidden() && loadingView_->alpha() > 0; }

// ---------------------------------------------------------------------------
// Taps on the picture

void KRMPlayMvView::setCallbackOnViewSingleTap(std::weak_ptr<void> target, TapAction action) {
    onViewSingleTap_ = {std::move(target), std::move(action)};
    // Touches reach the view only once a callback exists.
    setUserInteractionEnabled(true);
}

void KRMPlayMvView::setCallbackOnViewDoubleTap(std::weak_ptr<void> target, TapAction action) {
    onViewDoubleTap_ = {std::move(target), std::move(action)};
    setUserInteractionEnabled(true);
}

void KRMPlayMvView::perform(const Callback& callback) {
    // The callback is skipped when no action is set or its target has expired.
    if (!callback.live()) return;
    // This strong reference keeps the overlay alive for the length of the action, even if the
    // action drops the player's hold on it.
    auto keep = selfAs<KRMPlayMvView>();
    auto action = callback.action;  // the action may replace the callback
    action(*this);
}

void KRMPlayMvView::singleTap() { perform(onViewSingleTap_); }
void KRMPlayMvView::doubleTap() { perform(onViewDoubleTap_); }

bool KRMPlayMvView::isInBars(uikit::Point p) const {
    return headView->frame().contains(p) || floorView->frame().contains(p);
}

void KRMPlayMvView::touchesEnded(const uikit::Touch& touch) {
    // With the bars shown, touches inside them are left to their controls. With the bars hidden, a
    // touch anywhere counts as a tap on the picture.
    if (isShow() && isInBars(touch.locationInView(this))) return;
    toucheView(touch);
}

void KRMPlayMvView::toucheView(const uikit::Touch& touch) {
    // An expired target counts as no callback, so the touch goes to the base class.
    if (!onViewSingleTap_.live() && !onViewDoubleTap_.live()) return uikit::View::touchesEnded(touch);
    static const std::string kSingle = "singleTap";
    switch (touch.tapCount) {
        case 1:
            // The single tap is scheduled under a key so that a following second tap can cancel
            // it.
            taps_.after(kTapDelay, [this] { singleTap(); }, kSingle);
            break;
        case 2:
            // For example, with a first lift at t and a second at t + 0.15, the single tap due at
            // t + 0.25 is cancelled and the double tap runs at t + 0.40.
            taps_.cancel(kSingle);
            taps_.after(kTapDelay, [this] { doubleTap(); }, "doubleTap");
            break;
        default:
            break;
    }
}

KRMPlayVideoListView::KRMPlayVideoListView(const uikit::Rect& frame) : KRMPlayMvView(frame) {}

void KRMPlayVideoListView::awakeFromNib() {
    // The base part has to run first, because the seek bar and AirPlay view it creates are moved
    // below.
    KRMPlayMvView::awakeFromNib();
    const bool tall = tallScreen();
    // The strip spans the application frame's height plus 20 points.
    const double w = landscapeWidth() + 20;
    playTypeImageAry = images({"OrderPlay", "RandomPlay", "ListRepeat", "repeatPlayList"});
    playTypeImageHightAry = images({"OrderPlayHight", "RandomPlayHight", "ListRepeatHight", "repeatPlayListHight"});
    listBackImageView = std::make_shared<uikit::ImageView>(
        uikit::Image::named(tall ? "NewMvListBackGround.png" : "MvListBackGround.png"));
    listBackImageView->setFrame({0, 46, w, 128});
    // The table sits 4 points inside its background on each side and 5 points below its top (51
    // against 46).
    columTableView = SwivelTableView::initWithFrameNumberOfColumns({4, 51, w - 8, 98}, 0, 120);
    columTableView->setBackgroundColor(uikit::Color::clearColor());
    columTableView->setCellBackgroundColor(uikit::Color::clearColor());
    columTableView->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth);
    if (auto table = columTableView->tableView()) {
        table->setBackgroundColor(uikit::Color::clearColor());
        table->setAllowsSelection(true);
        table->setSeparatorColor(uikit::Color::clearColor());
    }
    videoListBtn = KRMMvListBtn::initWithFrame({w - 112, 22, 76, 32});
    auto bar = timerProgress->frame();
    // The seek bar keeps its x and width but drops to y 155, the list time row.
    timerProgress->setFrame({bar.origin.x, 155, bar.size.width, 30});
    // The AirPlay view moves onto the list button row at y 185, and 20 points further left on the
    // tall screen.
    airplayView->setFrame({w - 178 - (tall ? 20 : 0), 185, 40, 40});
    // Behind the bar's own controls.
    floorView->insertSubview(videoListBtn, 0);
    // The indexes 0, 1 and 2 put the list button lowest, then its background, then the table, all
    // beneath the views added during layout.
    floorView->insertSubview(listBackImageView, 1);
    floorView->insertSubview(columTableView, 2);
}

bool KRMPlayVideoListView::isInBars(uikit::Point p) const {
    if (headView->frame().contains(p)) return true;
    for (const uikit::View* v : {static_cast<const uikit::View*>(floorImageView.get()),
                                 static_cast<const uikit::View*>(videoListBtn.get()),
                                 static_cast<const uikit::View*>(columTableView.get())}) {
        // These views' frames are in floorView's coordinates, so they are converted to the
        // overlay's before the test. The clear top of the lower bar therefore still passes taps
        // through to the picture.
        if (floorView->convertRectTo(v->frame(), this).contains(p)) return true;
    }
    return false;
}

void KRMPlayVideoListView::placeStrip(bool folded, double buttonHeight) {
    const double w = landscapeWidth();
    const double alpha = folded ? 0 : 1;
    // Folded, the table and its background drop to y 138, the top of floorImageView, and the
    // button drops to y 114; shown, they sit at 51, 46 and 22. Alpha 0 hides the strip once
    // folded.
    columTableView->setFrame({4, folded ? 138.0 : 51.0, w - 8, 98});
    listBackImageView->setFrame({0, folded ? 138.0 : 46.0, w, 128});
    videoListBtn->setFrame({w - 112, folded ? 114.0 : 22.0, 76, buttonHeight});
    columTableView->setAlpha(alpha);
    listBackImageView->setAlpha(alpha);
}

void KRMPlayVideoListView::animateStrip(bool fold) {
    auto self = selfAs<KRMPlayVideoListView>();
    uikit::View::animate(kFoldDuration, [self, fold] {
        // The animated fold keeps the button 32 tall, whereas the immediate fold sets it to 40.
        self->placeStrip(fold, 32);
        // Turning the arrow inside the animation block lets its half turn animate with the strip
        // and also flips the button's state.
        self->videoListBtn->rotateArrowsBtn();
    });
}

void KRMPlayVideoListView::rotateListBtn() {
    const int state = videoListBtn->btnState();
    // State 0 (shown) folds and state 1 (folded) unfolds; any other value set through setBtnState
    // does nothing.
    if (state == 0 || state == 1) animateStrip(state == 0);
}

void KRMPlayVideoListView::flodListBtnAnimation() {
    // An already folded strip is left as it is, arrow included.
    if (videoListBtn->btnState() == 0) animateStrip(true);
}

void KRMPlayVideoListView::flodListBtn() {
    // The strip is placed folded whatever its state.
    placeStrip(true, 40);
    // Folding a strip that is folded already leaves the arrow, so that it
    // still tells the strip's state.
    if (videoListBtn->btnState() == 0) videoListBtn->rotateArrowsBtn();
}
