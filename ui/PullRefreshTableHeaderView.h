#pragma once
// The pull-to-refresh header: sits above the first row; a pull down of more
// than 65 points, released, asks the delegate to load the first page again.
// While loading it keeps a 60-point top inset so that it stays in sight.

#include <memory>

#include "ui/PullRefreshView.h"

class PullRefreshTableHeaderView;

class PullRefreshTableHeaderDelegate {
public:
    virtual ~PullRefreshTableHeaderDelegate() = default;
    virtual void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshTableHeaderView& view) = 0;
    virtual bool pullRefreshTableHeaderDataSourceIsLoading(PullRefreshTableHeaderView& view) = 0;
};

class PullRefreshTableHeaderView : public PullRefreshView {
public:
    static constexpr double kLoadingInset = 60;
    static std::shared_ptr<PullRefreshTableHeaderView> initWithFrame(const uikit::Rect& frame);
    explicit PullRefreshTableHeaderView(const uikit::Rect& frame);
    std::string className() const override { return "PullRefreshTableHeaderView"; }

    std::shared_ptr<PullRefreshTableHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PullRefreshTableHeaderDelegate>& d) { delegate_ = d; }

protected:
    double pullDistance(const uikit::ScrollView& table) const override;
    bool isPulledOut(const uikit::ScrollView& table) const override;
    uikit::EdgeInsets loadingInset() const override;
    bool delegateIsLoading() override;
    void delegateTrigger() override;

private:
    void placeAtBottom();
    std::weak_ptr<PullRefreshTableHeaderDelegate> delegate_;
};
