#include "playback/KRMPlayMvView.h"

#include <type_traits>

#include "playback/KRMPlayVideoListView.h"
#include "ui/PublicTool.h"
#include "uikit/Application.h"
#include "uikit/Screen.h"

namespace {

constexpr double kScreenHeight = 320;  // the landscape screen's height
constexpr double kButton = 40;

bool tallScreen() {
    auto mode = uikit::Screen::mainScreen().currentModeSize();
    return mode.width == 640 && mode.height == 1136;
}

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
    auto overlay = std::make_shared<T>(uikit::Rect{0, 0, width, kScreenHeight});
    overlay->setBackgroundColor(uikit::Color::clearColor());
    overlay->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
    const uikit::Color shade = uikit::Color::withWhite(0, 0.6);

    overlay->headView = bar({0, 0, width, 44}, shade);
    overlay->returnBtn = makePlayerButton({4, 2, kButton, kButton}, "PlayReturn");
    overlay->playFavBtn = makePlayerButton({width - 144, 2, kButton, kButton}, "PlayFav");
    overlay->playDownBtn = makePlayerButton({width - 96, 2, kButton, kButton}, "PlayDown");
    overlay->playShareBtn = makePlayerButton({width - 48, 2, kButton, kButton}, "PlayShare");
    for (const auto& b : {overlay->returnBtn, overlay->playFavBtn, overlay->playDownBtn, overlay->playShareBtn})
        overlay->headView->addSubview(b);

    const double floorHeight = list ? 230 : 90;
    const double row = list ? 185 : 45;         // the buttons
    const double timeRow = list ? 155 : 17;     // the times beside the seek bar
    const double barEnd = width > 480 ? 347 : 257;  // where the seek bar ends
    overlay->floorView = bar({0, kScreenHeight - floorHeight, width, floorHeight},
                             list ? uikit::Color::clearColor() : shade);
    auto& floor = *overlay->floorView;
    if constexpr (std::is_same_v<T, KRMPlayVideoListView>) {
        overlay->floorImageView = std::make_shared<uikit::ImageView>(uikit::Rect{0, 138, width, floorHeight - 138});
        overlay->floorImageView->setBackgroundColor(shade);
        floor.addSubview(overlay->floorImageView);
    }
    overlay->currentTimerLabel = timeLabel({0, timeRow, 36, 30});
    overlay->totalTimerLabel = timeLabel({barEnd + 2, timeRow, 44, 30});
    overlay->repeatBtn = makePlayerButton({20, row, kButton, kButton}, list ? "OrderPlay" : "repeatPlay");
    overlay->screenBtn = makePlayerButton({70, row, kButton, kButton}, "FullScreen");
    overlay->playBackBtn = makePlayerButton({width / 2 - (list ? 40 : 20), row, kButton, kButton}, "PlayStop");
    // The definition images keep their "_Sel" names.
    overlay->definitionBtn = std::make_shared<uikit::Button>(uikit::Rect{width - 60, row, kButton, kButton});
    overlay->definitionBtn->setImage(uikit::Image::named("SD.png"));
    overlay->definitionBtn->setImage(uikit::Image::named("SD_Sel.png"), uikit::ControlState::Highlighted);
    for (const auto& v : std::vector<std::shared_ptr<uikit::View>>{
             overlay->currentTimerLabel, overlay->totalTimerLabel, overlay->repeatBtn, overlay->screenBtn,
             overlay->playBackBtn, overlay->definitionBtn})
        floor.addSubview(v);
    if constexpr (std::is_same_v<T, KRMPlayVideoListView>) {
        overlay->playLastBtn = makePlayerButton({width / 2 - 90, row, kButton, kButton}, "PlayLast");
        overlay->playNextBtn = makePlayerButton({width / 2 + 10, row, kButton, kButton}, "PlayNext");
        floor.addSubview(overlay->playLastBtn);
        floor.addSubview(overlay->playNextBtn);
    }
    overlay->addSubview(overlay->headView);
    overlay->addSubview(overlay->floorView);
    overlay->awakeFromNib();
    return overlay;
}

std::vector<std::shared_ptr<uikit::Image>> images(std::initializer_list<const char*> names) {
    std::vector<std::shared_ptr<uikit::Image>> out;
    for (const char* n : names) out.push_back(uikit::Image::named(std::string(n) + ".png"));
    return out;
}

}  // namespace

std::shared_ptr<uikit::Button> makePlayerButton(const uikit::Rect& frame, const std::string& image) {
    auto b = std::make_shared<uikit::Button>(frame);
    b->setImage(uikit::Image::named(image + ".png"));
    b->setImage(uikit::Image::named(image + "Hight.png"), uikit::ControlState::Highlighted);
    return b;
}

KRMPlayMvView::KRMPlayMvView(const uikit::Rect& frame) : uikit::View(frame) {}

void KRMPlayMvView::registerNibs() {
    PublicTool::registerNib(kNibName, [] { return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayMvView>(480, false)}; });
    PublicTool::registerNib(kTallNibName, [] { return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayMvView>(568, false)}; });
}

void KRMPlayVideoListView::registerNibs() {
    PublicTool::registerNib(kNibName, [] {
        return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayVideoListView>(480, true)};
    });
    PublicTool::registerNib(kTallNibName, [] {
        return std::vector<std::shared_ptr<uikit::Responder>>{layout<KRMPlayVideoListView>(568, true)};
    });
}

double KRMPlayMvView::landscapeWidth() { return uikit::Screen::mainScreen().applicationFrame().size.height; }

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

    airplayView = std::make_shared<media::VolumeView>(uikit::Rect{h - 192, 45, 40, 40});
    floorView->addSubview(airplayView);

    loadingView_ = KRMLoadingHUD::create(selfAs<uikit::View>(), true);
    loadingView_->setFrame({0, 100, h + 20, 80});
    loadingView_->setLabelText(kBufferingText);
    loadingView_->hide(false);
    addSubview(loadingView_);

    definitionTypeImageAry = images({"SD", "HD", "UD"});
    definitionTypeImageHightAry = images({"SD_Sel", "HD_Sel", "UD_Sel"});
}

bool KRMPlayMvView::isShow() const { return !headView->isHidden() || !floorView->isHidden(); }

void KRMPlayMvView::showView(bool) {
    if (isShow()) return;
    headView->setAlpha(1);
    floorView->setAlpha(1);
    uikit::Application::sharedApplication().setStatusBarHidden(false, uikit::StatusBarAnimation::Fade);
    headView->setHidden(false);
    floorView->setHidden(false);
}

void KRMPlayMvView::hidenView(bool) {
    if (!isShow()) return;
    headView->setAlpha(0);
    floorView->setAlpha(0);
    uikit::Application::sharedApplication().setStatusBarHidden(true, uikit::StatusBarAnimation::Fade);
    headView->setHidden(true);
    floorView->setHidden(true);
}

void KRMPlayMvView::showLoadingView() { loadingView_->show(false); }
void KRMPlayMvView::hideLoadingView() { loadingView_->hide(false); }
bool KRMPlayMvView::isLoadingViewShown() const { return !loadingView_->isHidden() && loadingView_->alpha() > 0; }

KRMPlayVideoListView::KRMPlayVideoListView(const uikit::Rect& frame) : KRMPlayMvView(frame) {}

void KRMPlayVideoListView::awakeFromNib() {
    KRMPlayMvView::awakeFromNib();
    const bool tall = tallScreen();
    const double w = landscapeWidth() + 20;
    playTypeImageAry = images({"OrderPlay", "RandomPlay", "ListRepeat", "repeatPlayList"});
    playTypeImageHightAry = images({"OrderPlayHight", "RandomPlayHight", "ListRepeatHight", "repeatPlayListHight"});
    listBackImageView = std::make_shared<uikit::ImageView>(
        uikit::Image::named(tall ? "NewMvListBackGround.png" : "MvListBackGround.png"));
    listBackImageView->setFrame({0, 46, w, 128});
    columTableView = SwivelTableView::initWithFrameNumberOfColumns({4, 51, w - 8, 98}, 0, 120);
    columTableView->setBackgroundColor(uikit::Color::clearColor());
    columTableView->setCellBackgroundColor(uikit::Color::clearColor());
    columTableView->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth);
    if (auto table = columTableView->tableView()) {
        table->setBackgroundColor(uikit::Color::clearColor());
        table->setAllowsSelection(true);
        table->setSeparatorColor(uikit::Color::clearColor());
    }
    auto bar = timerProgress->frame();
    timerProgress->setFrame({bar.origin.x, 155, bar.size.width, 30});
    airplayView->setFrame({w - 178 - (tall ? 20 : 0), 185, 40, 40});
    floorView->insertSubview(listBackImageView, 0);
    floorView->insertSubview(columTableView, 1);
}
