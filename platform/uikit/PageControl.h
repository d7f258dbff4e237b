#pragma once
// Page dots: a tap on the right half moves to the next page, on the left half
// to the previous one, and sends "value changed".

#include "uikit/Control.h"

namespace uikit {

class PageControl : public Control {
public:
    PageControl();
    explicit PageControl(const Rect& frame);
    std::string className() const override { return "UIPageControl"; }
    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int p);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool v) { hidesForSinglePage_ = v; }
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool v) { defers_ = v; }
    void updateCurrentPageDisplay() { setNeedsDisplay(); }
    // 16 points per dot, 36 high.
    static Size sizeForNumberOfPages(int n) { return {16.0 * (n < 0 ? 0 : n), 36}; }
    void touchesEnded(const Touch& t) override;
    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(pages_); }
    std::string contentDescription() const override;

private:
    int pages_ = 0, current_ = 0;
    bool hidesForSinglePage_ = false, defers_ = false;
};

}  // namespace uikit
