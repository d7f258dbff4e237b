#include "uikit/ActionSheet.h"

#include <algorithm>

#include "uikit/Internal.h"
#include "uikit/Screen.h"
#include "uikit/ScrollView.h"
#include "uikit/Window.h"

namespace uikit {

namespace {
constexpr double kButtonHeight = 44;
constexpr double kGap = 8;
constexpr double kTopMargin = 15;
constexpr double kBottomMargin = 10;

// The list of a sheet too tall for the screen. Its rows are buttons, and a
// drag that starts on one scrolls, as on the rows of the phone's own sheet.
// What lies wholly outside the visible part is hidden, as a list keeps no row
// that is off screen.
class SheetList : public ScrollView {
public:
    bool touchesShouldCancelInContentView(View*) const override { return true; }
    void showOnlyWhatIsInView() {
        const Rect seen = bounds();
        for (const auto& v : subviews()) v->setHidden(v->frame().intersection(seen).isEmpty());
    }

protected:
    void didChangeContentOffset() override { showOnlyWhatIsInView(); }
};
}  // namespace

ActionSheet::ActionSheet() { setBackgroundColor(Color::rgba(0.2, 0.2, 0.2, 0.9)); }

ActionSheet::ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
                         const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : ActionSheet() {
    title_ = std::move(title);
    delegate_ = delegate;
    if (!destructiveButtonTitle.empty()) destructiveIndex_ = addButtonWithTitle(destructiveButtonTitle);
    for (auto& t : otherButtonTitles) addButtonWithTitle(t);
    if (!cancelButtonTitle.empty()) cancelIndex_ = addButtonWithTitle(cancelButtonTitle);
}

ActionSheet::~ActionSheet() = default;

int ActionSheet::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<size_t>(index)];
}

int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

void ActionSheet::build() {
    // Only the sheet's own views are made afresh; the caller's stay.
    if (titleLabel_) titleLabel_->removeFromSuperview();
    for (auto& b : buttons_) b->removeFromSuperview();
    if (list_) list_->removeFromSuperview();
    list_.reset();
    buttons_.clear();
    arranged_.clear();
    titleLabel_.reset();
    if (!title_.empty()) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setText(title_);
        titleLabel_->setFont(Font::systemFont(13));
        titleLabel_->setTextColor(Color::withWhite(0.8));
        titleLabel_->setBackgroundColor(Color::clearColor());
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        addSubview(titleLabel_);
    }
    std::weak_ptr<ActionSheet> wself = selfAs<ActionSheet>();
    for (int i = 0; i < numberOfButtons(); ++i) {
        auto b = std::make_shared<Button>(ButtonType::Custom);
        b->setTitle(buttonTitles_[static_cast<size_t>(i)]);
        b->setTag(i + 1);
        if (i == destructiveIndex_) b->setBackgroundColor(Color::rgba(0.8, 0.1, 0.1));
        b->addAction([wself, i](Control&) {
            if (auto s = wself.lock()) s->buttonTapped(i);
        }, ControlEvent::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    // Lay out once here; a delegate may move the views in willPresentActionSheet.
    const Rect screen = Screen::mainScreen().bounds();
    double h = arrange(false);
    // The room between the status bar and the screen's bottom: buttons that
    // need more go into a list that scrolls, the cancel button under it.
    const double room = screen.height() - Screen::mainScreen().applicationFrame().origin.y;
    if (h > room) {
        list_ = std::make_shared<SheetList>();
        addSubview(list_);
        if (titleLabel_) list_->addSubview(titleLabel_);
        for (int i = 0; i < numberOfButtons(); ++i) {
            auto& b = buttons_[static_cast<size_t>(i)];
            if (i == cancelIndex_) {
                b->removeFromSuperview();
                addSubview(b);  // over the list, after it
            } else {
                list_->addSubview(b);
            }
        }
        h = room;
    }
    setFrame({0, screen.height() - h, screen.width(), h});
    setNeedsLayout();
    layoutIfNeeded();
}

// Lays the title and buttons out from the top; answers the height they need
// (with the list, the sheet's own height). Views the caller moved since the
// last pass keep their place.
double ActionSheet::arrange(bool apply) {
    double w = Screen::mainScreen().bounds().width();
    const bool first = arranged_.empty();
    std::vector<Rect> placed;
    auto place = [&](View& v, const Rect& r) {
        const size_t i = placed.size();
        const bool moved = !first && i < arranged_.size() && !(v.frame() == arranged_[i]);
        if (apply && !moved) v.setFrame(r);
        placed.push_back(apply && !moved ? r : v.frame());
    };
    // The views the sheet placed itself and the caller has not taken away.
    auto ours = [&](const View& v) { return v.superviewRaw() == this || (list_ && v.superviewRaw() == list_.get()); };
    double y = kTopMargin;
    if (titleLabel_ && ours(*titleLabel_)) {
        Size s = titleLabel_->sizeThatFits({w - 40, 0});
        place(*titleLabel_, {20, y, w - 40, s.height});
        y += s.height + 10;
    }
    std::shared_ptr<Button> below;  // with the list: the cancel button, under it
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (!ours(*buttons_[i])) continue;
        if (list_ && buttons_[i]->superviewRaw() == this) {
            below = buttons_[i];
            continue;
        }
        if (!list_ && static_cast<int>(i) == cancelIndex_ && i + 1 == buttons_.size()) y += kGap;
        place(*buttons_[i], {20, y, w - 40, kButtonHeight});
        y += kButtonHeight + kGap;
    }
    if (!list_) {
        if (apply) arranged_ = std::move(placed);
        return y + kBottomMargin;
    }
    // The list fills the sheet above the cancel button, with the gaps a sheet
    // that fits shows around it; its content ends with the last button's gap.
    const double h = bounds().height();
    double listBottom = h - kBottomMargin;
    if (below) {
        const double cancelTop = h - kBottomMargin - kGap - kButtonHeight;
        place(*below, {20, cancelTop, w - 40, kButtonHeight});
        listBottom = cancelTop - kGap;
    }
    if (apply) {
        arranged_ = std::move(placed);
        list_->setFrame({0, 0, w, std::max(0.0, listBottom)});
        list_->setContentSize({w, y});
        static_cast<SheetList&>(*list_).showOnlyWhatIsInView();
    }
    return h;
}

void ActionSheet::layoutSubviews() {
    arrange(true);
    // Bounds the caller set keep the sheet on the screen's bottom edge.
    const double bottom = Screen::mainScreen().bounds().height();
    const Rect f = frame();
    if (f.origin.y + f.size.height != bottom) setCenter({center().x, bottom - f.size.height / 2});
}

void ActionSheet::showInView(const ViewPtr& view) {
    if (visible_) return;
    auto self = selfAs<ActionSheet>();
    shownIn_ = view;
    build();
    if (auto d = delegate()) d->willPresentActionSheet(*this);
    window_ = internal::presentOverlay(self);
    visible_ = true;
    if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::buttonTapped(int index) {
    if (!visible_) return;
    auto keep = selfAs<ActionSheet>();
    if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    auto keep = selfAs<ActionSheet>();
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    visible_ = false;
    internal::dismissOverlay(window_, keep);
    if (auto d = delegate()) d->didDismissWithButtonIndex(*this, index);
}

}  // namespace uikit
