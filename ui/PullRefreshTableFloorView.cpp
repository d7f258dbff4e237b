/*
 * Implements the load-more footer. It has fixed status texts and measures how far the visible area
 * reaches below the end of the content. While loading it holds a bottom inset of kTriggerDistance,
 * and it forwards the loading question and the trigger to a weakly held delegate.
 */
#include "ui/PullRefreshTableFloorView.h"

using namespace uikit;

PullRefreshTableFloorView::PullRefreshTableFloorView(const Rect& frame)
    : PullRefreshView(frame, Texts{"松开加载更多...", "上拉可加载更多...", "加载中"}) {}

// buildSubviews runs after make_shared, so the subviews are made on the view once it is owned.
std::shared_ptr<PullRefreshTableFloorView> PullRefreshTableFloorView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<PullRefreshTableFloorView>(frame);
    view->buildSubviews();
    return view;
}

// Visible bottom minus content end. For example, content 1000 high, frame 480 high and offset 600
// give 80, which is past the 65 trigger.
double PullRefreshTableFloorView::pullDistance(const ScrollView& table) const {
    return table.contentOffset().y + table.frame().size.height - table.contentSize().height;
}

// Any downward scroll counts as being on the footer's side.
bool PullRefreshTableFloorView::isPulledOut(const ScrollView& table) const { return table.contentOffset().y > 0; }

EdgeInsets PullRefreshTableFloorView::loadingInset() const { return EdgeInsets{0, 0, kTriggerDistance, 0}; }

// With no delegate, this reports not loading.
bool PullRefreshTableFloorView::delegateIsLoading() {
    auto d = delegate();
    return d && d->pullRefreshTableFloorDataSourceIsLoading(*this);
}

void PullRefreshTableFloorView::delegateTrigger() {
    if (auto d = delegate()) d->pullRefreshTableFloorDidTriggerRefresh(*this);
}
