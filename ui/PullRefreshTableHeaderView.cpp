/*
 * Implements the pull-to-refresh header. It measures a pull as the negative vertical offset and
 * keeps a top inset of kLoadingInset while loading. It moves the shared subviews to its bottom
 * edge with the logo hidden, and forwards the loading question and the trigger to a weakly held
 * delegate.
 */
#include "ui/PullRefreshTableHeaderView.h"

using namespace uikit;

PullRefreshTableHeaderView::PullRefreshTableHeaderView(const Rect& frame)
    : PullRefreshView(frame, Texts{"释放刷新...", "下拉即可刷新...", "刷新中..."}) {}

std::shared_ptr<PullRefreshTableHeaderView> PullRefreshTableHeaderView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<PullRefreshTableHeaderView>(frame);
    view->buildSubviews();
    // Must follow buildSubviews, because it hides and moves the subviews made there.
    view->placeAtBottom();
    return view;
}

void PullRefreshTableHeaderView::placeAtBottom() {
    const Rect frame = this->frame();
    // The header shows its texts at its bottom edge, next to the first row.
    const double h = frame.size.height, w = frame.size.width;
    // buildSubviews adds the logo first, so front() is the logo.
    subviews().front()->setHidden(true);  // no logo above the list
    // Each frame is measured up from the bottom edge. For a header 480 high, the status line sits
    // at y 432 and the date line at 450, just above the first row.
    statusLabel_->setFrame(Rect{0, h - 48, w, 20});
    lastUpdatedLabel_->setFrame(Rect{0, h - 30, w, 20});
    arrowImage_->setFrame(Rect{25, h - 65, 30, 55});
    activityView_->setFrame(Rect{25, h - 38, 20, 20});
}

// For example, an offset of -80 gives a pull of 80.
double PullRefreshTableHeaderView::pullDistance(const ScrollView& table) const { return -table.contentOffset().y; }

// Negative offsets only, meaning the content is dragged below its resting place.
bool PullRefreshTableHeaderView::isPulledOut(const ScrollView& table) const { return table.contentOffset().y < 0; }

// The 60-point top inset is smaller than the 65-point trigger, so a resting list in the loading
// state does not count as a new pull.
EdgeInsets PullRefreshTableHeaderView::loadingInset() const { return EdgeInsets{kLoadingInset, 0, 0, 0}; }

bool PullRefreshTableHeaderView::delegateIsLoading() {
    auto d = delegate();
    return d && d->pullRefreshTableHeaderDataSourceIsLoading(*this);
}

void PullRefreshTableHeaderView::delegateTrigger() {
    if (auto d = delegate()) d->pullRefreshTableHeaderDidTriggerRefresh(*this);
}
