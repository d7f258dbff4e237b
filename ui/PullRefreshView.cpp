/*
 * Runs the three-state machine shared by the pull-down header and the pull-up footer. The owner
 * forwards the table's scroll, end-of-drag and finished-loading events. While dragging, the state
 * moves between Normal and Pulling as the subclass's pullDistance crosses kTriggerDistance.
 * Releasing past it enters Loading, animates the subclass's loadingInset onto the table and calls
 * the delegate hook. Finishing clears the inset and returns to Normal. buildSubviews must run
 * before any setState, because setState writes to the labels and images it creates.
 */
#include "ui/PullRefreshView.h"

#include <numbers>

#include "base/Bundle.h"
#include "base/Device.h"
#include "uikit/Image.h"

using namespace uikit;

namespace {
// Duration of the arrow's turn, in seconds.
constexpr double kArrowTurn = 0.18;
}

std::string PullRefreshView::localizedText(const std::string& key) {
    // Loaded once, on the first call, then shared by every view.
    static const base::Value strings = base::Bundle::plist("Localizable.strings");
    std::string translated = strings.stringValue(key);
    // An empty translation falls back to the key, so untranslated texts still show.
    return translated.empty() ? key : translated;
}

PullRefreshView::PullRefreshView(const Rect& frame, Texts texts) : View(frame), texts_(std::move(texts)) {
    setAutoresizingMask(Autoresizing::FlexibleWidth);
    setBackgroundColor(Color::clearColor());
}

void PullRefreshView::buildSubviews() {
    const double w = frame().size.width;

    // The logo must be the first subview: the header finds it with subviews().front().
    addSubview(std::make_shared<ImageView>(Image::named("refreshLogo.png")));
    subviews().back()->setFrame(Rect{105, 60, 110, 51});

    auto makeLabel = [&](const Rect& r, double fontSize) {
        auto label = std::make_shared<Label>(r);
        label->setAutoresizingMask(Autoresizing::FlexibleWidth);
        label->setFont(Font::systemFont(fontSize));
        label->setTextColor(Color::withWhite(0.5, 0.8));
        label->setShadowOffset(Size{0, 1});
        label->setBackgroundColor(Color::clearColor());
        label->setTextAlignment(TextAlignment::Center);
        addSubview(label);
        return label;
    };
    lastUpdatedLabel_ = makeLabel(Rect{0, 35, w, 20}, 12);
    statusLabel_ = makeLabel(Rect{0, 17, w, 20}, 13);

    arrowImage_ = std::make_shared<ImageView>(Image::named("refreshArrow.png"));
    arrowImage_->setFrame(Rect{65, 0, 30, 55});
    arrowImage_->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(arrowImage_);

    activityView_ = std::make_shared<ActivityIndicatorView>();
    activityView_->setStyle(ActivityIndicatorViewStyle::White);
    activityView_->setFrame(Rect{75, 17, 20, 20});
    activityView_->setColor(Color::rgb255(112, 144, 31));
    addSubview(activityView_);

    // state_ already starts as Normal, so this sets the normal text and straightens the arrow
    // without animation.
    setState(Normal);
}

void PullRefreshView::setState(int state) {
    switch (state) {
    // The arrow turns half a turn to show that a release would load.
    case Pulling:
        statusLabel_->setText(localizedText(texts_.pulling));
        View::animate(kArrowTurn, [arrow = arrowImage_] { arrow->setTransform(Transform::makeRotation(std::numbers::pi)); });
        break;
    case Normal:
        statusLabel_->setText(localizedText(texts_.normal));
        // The turn back animates only when leaving Pulling; from Loading or the first call it is
        // set at once.
        if (state_ == Pulling)
            View::animate(kArrowTurn, [arrow = arrowImage_] { arrow->setTransform(Transform::identity()); });
        else
            arrowImage_->setTransform(Transform::identity());
        activityView_->stopAnimating();
        arrowImage_->setHidden(false);
        break;
    case Loading:
        statusLabel_->setText(localizedText(texts_.loading));
        activityView_->startAnimating();
        arrowImage_->setHidden(true);
        break;
    // Other values change no subview, but the value is still stored below.
    default:
        break;
    }
    // Stored last, because the Normal case compares against the previous state.
    state_ = state;
}

void PullRefreshView::pullRefreshScrollViewDidScroll(ScrollView& table) {
    // The loading inset is reapplied on every scroll so that scrolling does not leave the header
    // or footer out of sight.
    if (state_ == Loading) {
        table.setContentInset(loadingInset());
        return;
    }
    if (!table.isDragging()) return;
    const bool loading = delegateIsLoading();
    const double distance = pullDistance(table);
    // For example, a header dragged to offset -70 gives a distance of 70 and goes Normal to
    // Pulling. Dragging back to -50 while still pulled out returns it to Normal. Nothing changes
    // while the delegate reports loading.
    if (state_ == Pulling && distance < kTriggerDistance && isPulledOut(table) && !loading)
        setState(Normal);
    else if (state_ == Normal && distance > kTriggerDistance && !loading)
        setState(Pulling);
    // Outside loading, a drag always removes any leftover inset.
    if (!(table.contentInset() == EdgeInsets{})) table.setContentInset(EdgeInsets{});
}

void PullRefreshView::pullRefreshScrollViewDidEndDragging(ScrollView& table) {
    if (pullDistance(table) > kTriggerDistance && !delegateIsLoading()) {
        // The state becomes Loading before the delegate is triggered.
        setState(Loading);
        const EdgeInsets inset = loadingInset();
        View::animate(0.2, [&table, inset] { table.setContentInset(inset); });
        delegateTrigger();
    }
}

void PullRefreshView::pullRefreshScrollViewDataSourceDidFinishedLoading(ScrollView& table) {
    // Leaving Loading for Normal straightens the arrow at once, because setState animates only
    // from Pulling.
    View::animate(0.3, [&table] { table.setContentInset(EdgeInsets{}); });
    setState(Normal);
}
