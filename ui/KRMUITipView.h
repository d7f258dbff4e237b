#pragma once
// The toast panel as a plain view placed by the caller at a point of one of
// its own views. Setting the title builds the panel (invisible); show() fades
// it in over 0.5 s and schedules the fade-out hideTimeInterval seconds later.
// The view stays in its superview afterwards, at alpha 0.

#include <string>

#include "base/RunLoop.h"
#include "uikit/View.h"

class KRMUITipView : public uikit::View {
public:
    explicit KRMUITipView(uikit::Point centerPoint);
    explicit KRMUITipView(uikit::Rect frame);

    void setTitle(const std::string& title);
    const std::string& title() const { return title_; }
    void show();
    void hide();
    // A tip of this type and title shown in the middle of a view (a list row).
    static void showCentredIn(uikit::View& host, int type, const std::string& title);
    // The tips shown in a view go (a reused row shows another item).
    static void removeAllFrom(uikit::View& host);

    double hideTimeInterval() const { return hideTimeInterval_; }
    void setHideTimeInterval(double s) { hideTimeInterval_ = s; }
    int type() const { return type_; }
    void setType(int t) { type_ = t; }
    double titleX() const { return titleX_; }
    void setTitleX(double x) { titleX_ = x; }

    std::string className() const override { return "KRMUITipView"; }

private:
    void addsubviews();

    uikit::Point point_{0, 0};
    std::string title_;
    bool hasTitle_ = false;
    double hideTimeInterval_ = 0.8;
    int type_ = 0;
    double titleX_ = 0;
    base::Scheduled scheduled_;
};
