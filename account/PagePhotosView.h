#pragma once
// Full-width pictures the user pages through sideways, with page dots. A page
// is made only once it comes within one page of the current one. On the last
// page the picture takes touches and, for type 0, carries a "go" button whose
// every tap reports that the user has finished; a drag more than 50 points
// past the last page reports it once.

#include <memory>
#include <vector>

#include "account/PagePhotosDataSource.h"
#include "uikit/ImageView.h"
#include "uikit/PageControl.h"
#include "uikit/ScrollView.h"
#include "uikit/View.h"

class KRMUIButton;

class PagePhotosView : public uikit::View, public uikit::ScrollViewDelegate {
public:
    // How far past the last page a drag finishes.
    static constexpr double kFinishOvershoot = 50;

    static std::shared_ptr<PagePhotosView> initWithFrame(uikit::Rect frame,
                                                         std::weak_ptr<PagePhotosDataSource> dataSource);
    explicit PagePhotosView(uikit::Rect frame);
    std::string className() const override { return "PagePhotosView"; }

    // Makes the page's picture (once) and places it; other indexes are ignored.
    void loadScrollViewWithPage(int page);
    // Tells the data source that the user has finished.
    void touchesButton();
    // Shows the page control's current page (with its neighbours loaded), animated.
    void changePage();

    // uikit::ScrollViewDelegate
    void scrollViewDidScroll(uikit::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(uikit::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) override;

    // Whether the screen's current mode measures 640 x 1136 pixels.
    static bool tallScreenMode();
    // The page under an offset of a scroller of the width: floor((x - w / 2) / w) + 1.
    static int pageAt(double x, double width);

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    std::shared_ptr<PagePhotosDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PagePhotosDataSource> d) { dataSource_ = std::move(d); }
    // One slot per page: null until the page's picture is made.
    const std::vector<std::shared_ptr<uikit::ImageView>>& imageViews() const { return imageViews_; }
    void setImageViews(std::vector<std::shared_ptr<uikit::ImageView>> v) { imageViews_ = std::move(v); }
    const std::shared_ptr<uikit::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<uikit::PageControl>& pageControl() const { return pageControl_; }
    // The "go" button, once the last page of a type 0 view has been reached.
    const std::shared_ptr<KRMUIButton>& goButton() const { return goButton_; }

private:
    int pageCount() const;

    std::shared_ptr<uikit::ScrollView> scrollView_;
    std::shared_ptr<uikit::PageControl> pageControl_;
    std::weak_ptr<PagePhotosDataSource> dataSource_;
    std::vector<std::shared_ptr<uikit::ImageView>> imageViews_;
    bool pageControlUsed_ = false;
    std::weak_ptr<uikit::ImageView> currentImageView_;
    std::shared_ptr<KRMUIButton> goButton_;
    bool isCancel_ = false;
    int type_ = 0;
};
