#pragma once
// What the pull-down header and the pull-up footer of a list share: the status
// line, the arrow that turns while the pull would load, the spinner, and the
// three states. Subclasses decide the distances and which inset they hold.

#include <memory>
#include <string>

#include "uikit/ActivityIndicatorView.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ScrollView.h"

class PullRefreshView : public uikit::View {
public:
    enum State { Pulling = 0, Normal = 1, Loading = 2 };
    // How far past the edge a pull must reach before a release loads.
    static constexpr double kTriggerDistance = 65;

    struct Texts {
        std::string pulling, normal, loading;
    };

    PullRefreshView(const uikit::Rect& frame, Texts texts);
    std::string className() const override { return "PullRefreshView"; }

    int state() const { return state_; }
    void setState(int state);

    const std::shared_ptr<uikit::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<uikit::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<uikit::ImageView>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<uikit::ActivityIndicatorView>& activityView() const { return activityView_; }

    // The table's scrolling, forwarded by the list engine.
    void pullRefreshScrollViewDidScroll(uikit::ScrollView& table);
    void pullRefreshScrollViewDidEndDragging(uikit::ScrollView& table);
    void pullRefreshScrollViewDataSourceDidFinishedLoading(uikit::ScrollView& table);

    // A text of the localised strings of the bundle, the key itself when there is no translation.
    static std::string localizedText(const std::string& key);

protected:
    // Makes the subviews; run by the subclasses' makers once the view is owned.
    void buildSubviews();
    // How far the visible area reaches past the edge this view watches.
    virtual double pullDistance(const uikit::ScrollView& table) const = 0;
    // Whether the content is on this view's side of its resting place.
    virtual bool isPulledOut(const uikit::ScrollView& table) const = 0;
    virtual uikit::EdgeInsets loadingInset() const = 0;
    // The delegate's answers; false / nothing when there is none.
    virtual bool delegateIsLoading() = 0;
    virtual void delegateTrigger() = 0;

    std::shared_ptr<uikit::Label> statusLabel_;
    std::shared_ptr<uikit::Label> lastUpdatedLabel_;
    std::shared_ptr<uikit::ImageView> arrowImage_;
    std::shared_ptr<uikit::ActivityIndicatorView> activityView_;

private:
    Texts texts_;
    int state_ = Normal;
};
