#pragma once
// The load-more footer: sits right below the last row; a pull up of more than
// 65 points past the last row, released, asks the delegate for the next page.

#include <memory>

#include "ui/PullRefreshView.h"

class PullRefreshTableFloorView;

class PullRefreshTableFloorDelegate {
public:
    virtual ~PullRefreshTableFloorDelegate() = default;
    virtual void pullRefreshTableFloorDidTriggerRefresh(PullRefreshTableFloorView& view) = 0;
    virtual bool pullRefreshTableFloorDataSourceIsLoading(PullRefreshTableFloorView& view) = 0;
};

class PullRefreshTableFloorView : public PullRefreshView {
public:
    static std::shared_ptr<PullRefreshTableFloorView> initWithFrame(const uikit::Rect& frame);
    explicit PullRefreshTableFloorView(const uikit::Rect& frame);
    std::string className() const override { return "PullRefreshTableFloorView"; }

    std::shared_ptr<PullRefreshTableFloorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PullRefreshTableFloorDelegate>& d) { delegate_ = d; }

protected:
    double pullDistance(const uikit::ScrollView& table) const override;
    bool isPulledOut(const uikit::ScrollView& table) const override;
    uikit::EdgeInsets loadingInset() const override;
    bool delegateIsLoading() override;
    void delegateTrigger() override;

private:
    std::weak_ptr<PullRefreshTableFloorDelegate> delegate_;
};
