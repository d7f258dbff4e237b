#include "ui/KRMUIButton.h"

#include <algorithm>
#include <cmath>

#include "core/ShareConfig.h"
#include "uikit/Application.h"

namespace {
constexpr int kCountdownLabelTag = 1000;
// How late a tick may run and still count as on time.
constexpr double kTickSlack = 0.5;

void removeKey(base::Value& array, const std::string& key) {
    if (auto* items = array.mutableItems())
        items->erase(std::remove_if(items->begin(), items->end(),
                                    [&](const base::Value& v) { return v.isString() && v.stringValue() == key; }),
                     items->end());
}

bool hasKey(const base::Value& array, const std::string& key) {
    for (const auto& v : array.items())
        if (v.isString() && v.stringValue() == key) return true;
    return false;
}
}  // namespace

std::shared_ptr<KRMUIButton> KRMUIButton::buttonWithType(uikit::ButtonType type) {
    return std::make_shared<KRMUIButton>(type);
}

KRMUIButton::KRMUIButton(uikit::ButtonType type) : uikit::Button(type) {}

KRMUIButton::~KRMUIButton() {
    if (auto t = timer_.lock()) t->invalidate();
}

KRMUIButton& KRMUIButton::configureForBackButtonWithTitle(const std::string& title, Action action,
                                                          std::shared_ptr<uikit::Image> normalImg,
                                                          std::shared_ptr<uikit::Image> clickedImg) {
    auto label = std::make_shared<uikit::Label>();
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setFont(uikit::Font::systemFont(12));
    label->setTextColor(uikit::Color::whiteColor());
    label->setShadowColor(uikit::Color::blackColor());
    label->setShadowOffset({0, 1});
    label->setText(title);
    label->sizeToFit();

    if (normalImg) normalImg = normalImg->stretchableImage(0, 0);
    if (clickedImg) clickedImg = clickedImg->stretchableImage(0, 0);
    setImage(normalImg, uikit::ControlState::Normal);
    setImage(clickedImg, uikit::ControlState::Highlighted);
    if (action) addAction([action](uikit::Control& c) { action(static_cast<uikit::Button&>(c)); },
                          uikit::ControlEvent::TouchUpInside);

    double width = label->frame().width() + 20;
    if (normalImg && normalImg->size().width > width) width = normalImg->size().width;
    setFrame({0, 0, width, 30});
    label->setFrame({12, 6, label->frame().width(), label->frame().height()});
    addSubview(label);
    return *this;
}

void KRMUIButton::countdownBegin() {
    // A second begin while this button counts would overwrite the saved image.
    if (viewWithTag(kCountdownLabelTag)) return;
    normalImage_ = imageForState(uikit::ControlState::Normal);
    setImage(countdownImage_, uikit::ControlState::Normal);
    setImage(countdownImageSel_, uikit::ControlState::Highlighted);

    auto& board = ShareConfig::getInstance();
    if (!hasKey(board.countDownArray, countdownKey_)) board.countDownArray.append(countdownKey_);
    changeCountDownNum();
    countdownLabel_ = std::make_shared<uikit::Label>(uikit::Rect{198, 15, 20, 20});
    countdownLabel_->setTag(kCountdownLabelTag);
    countdownLabel_->setBackgroundColor(uikit::Color::clearColor());
    countdownLabel_->setFont(uikit::Font::systemFont(16));
    countdownLabel_->setTextColor(uikit::Color::rgb255(117, 117, 117));
    countdownLabel_->setTextAlignment(uikit::TextAlignment::Center);
    countdownNum_ -= 1;
    countdownEndTime_ = base::RunLoop::main().wallNow() + countdownNum_;
    showCount();
    addSubview(countdownLabel_);

    if (auto t = timer_.lock()) t->invalidate();
    // The timer keeps the button until the countdown ends, so its key leaves the board.
    auto self = selfAs<KRMUIButton>();
    timer_ = base::Timer::scheduled(1.0, true, [self](base::Timer&) { self->countdown(); });

    if (auto d = delegate_.lock())
        if (d->respondsToCountdownBeginning()) d->countdownBeginning();
    setEnabled(false);
}

void KRMUIButton::showCount() {
    countdownLabel_->setText("(" + std::to_string(countdownNum_) + ")");
    countdownLabel_->sizeToFit();
}

void KRMUIButton::changeCountDownNum() {
    auto& board = ShareConfig::getInstance();
    const int inBack = board.countTimeInBack.intValue(countdownKey_);
    countdownNum_ = std::max(countdownNum_ - inBack, 1);
    board.countTimeInBack.remove(countdownKey_);
}

void KRMUIButton::countdown() {
    // The application does not run in the background: its ticks there are
    // missed, and the first tick back in the foreground catches up.
    if (uikit::Application::sharedApplication().applicationState() == uikit::ApplicationState::Background) return;
    // The clock has counted the time away already, to the fraction of a
    // second: a whole-second credit on top would count it twice.
    ShareConfig::getInstance().countTimeInBack.remove(countdownKey_);
    // A tick comes a whole second after the last; one that runs a little late
    // still shows the second it stands for.
    const double left = countdownEndTime_ - base::RunLoop::main().wallNow();
    const int remaining = static_cast<int>(std::ceil(left - kTickSlack));
    if (remaining >= 1 && countdownNum_ > 1) {
        countdownNum_ = std::min(remaining, countdownNum_ - 1);
        showCount();
    } else {
        countdownNum_ = 0;
        countdownEnd();
    }
}

void KRMUIButton::countdownEnd() {
    auto keepAlive = selfAs<KRMUIButton>();
    auto timer = timer_.lock();
    if (countdownLabel_ || timer) setImage(normalImage_, uikit::ControlState::Normal);
    normalImage_.reset();
    timer_.reset();
    if (timer) {
        timer->invalidate();
        // Released after this turn: the timer may be the one calling us.
        base::RunLoop::main().post([timer] {});
    }
    if (countdownLabel_) {
        countdownLabel_->removeFromSuperview();
        countdownLabel_.reset();
    }
    auto& board = ShareConfig::getInstance();
    board.countTime.remove(countdownKey_);
    board.countTimeInBack.remove(countdownKey_);
    board.countTimeNumber.remove(countdownKey_);
    removeKey(board.countDownArray, countdownKey_);
    if (auto d = delegate_.lock())
        if (d->respondsToCountdownEnding()) d->countdownEnding();
    setEnabled(true);
}
