/*
 * Builds a sideways paging picture viewer that asks a weakly held data source for the page count
 * and each page's picture. Pictures are made lazily into per-page slots as scrolling or changePage
 * brings a page within one of the current page. The scroll callbacks keep the dots in step, set up
 * the last page once and report finishing. pageControlUsed_ mutes scroll tracking after changePage
 * until the next drag begins or deceleration ends.
 */
#include "account/PagePhotosView.h"

#include <cmath>

#include "ui/KRMUIButton.h"
#include "uikit/Screen.h"

namespace {
// The pages are as wide as the phone's screen.
constexpr double kPageWidth = 320;
}  // namespace

PagePhotosView::PagePhotosView(uikit::Rect frame) : uikit::View(frame) {}

std::shared_ptr<PagePhotosView> PagePhotosView::initWithFrame(uikit::Rect frame,
                                                              std::weak_ptr<PagePhotosDataSource> dataSource) {
    auto view = std::make_shared<PagePhotosView>(frame);
    // Set before pageCount below, which reads the page count through it.
    view->dataSource_ = std::move(dataSource);
    const double width = frame.width(), height = frame.height();

    view->scrollView_ = std::make_shared<uikit::ScrollView>(uikit::Rect{0, 0, width, height});
    view->pageControl_ = std::make_shared<uikit::PageControl>(uikit::Rect{0, height - 50, width, 20});
    view->addSubview(view->scrollView_);
    view->addSubview(view->pageControl_);

    const int pages = view->pageCount();
    // Every slot starts null. From here on the vector's size is the page count, and
    // loadScrollViewWithPage ignores indexes outside it.
    view->imageViews_.assign(static_cast<size_t>(pages), nullptr);

    auto& scroller = *view->scrollView_;
    scroller.setPagingEnabled(true);
    scroller.setContentSize({width * pages, height});
    scroller.setShowsHorizontalScrollIndicator(false);
    scroller.setShowsVerticalScrollIndicator(false);
    scroller.setScrollsToTop(false);
    scroller.setBounces(true);
    scroller.setDelegate(view);

    view->pageControl_->setNumberOfPages(pages);
    view->pageControl_->setCurrentPage(0);
    // The dots take no taps; they only mirror the page.
    view->pageControl_->setUserInteractionEnabled(false);
    view->pageControl_->setBackgroundColor(uikit::Color::clearColor());

    // Preloads the first two pages; with fewer pages the extra call is ignored.
    view->loadScrollViewWithPage(0);
    view->loadScrollViewWithPage(1);
    return view;
}

int PagePhotosView::pageCount() const {
    auto source = dataSource_.lock();
    // No data source, or a negative count, gives 0 pages.
    return source ? std::max(0, source->numberOfPages()) : 0;
}

bool PagePhotosView::tallScreenMode() {
    const uikit::Size mode = uikit::Screen::mainScreen().currentModeSize();
    return mode.width == 640 && mode.height == 1136;
}

int PagePhotosView::pageAt(double x, double width) {
    if (width <= 0) return 0;
    // The page changes halfway across. With width 320, offsets 0 to 159 give page 0, 160 to 479
    // give page 1, and 480 gives page 2.
    return static_cast<int>(std::floor((x - width / 2) / width)) + 1;
}

void PagePhotosView::loadScrollViewWithPage(int page) {
    if (page < 0 || page >= static_cast<int>(imageViews_.size())) return;
    auto& slot = imageViews_[static_cast<size_t>(page)];
    // A slot is filled only once. If the data source is gone at that point, the page stays empty
    // and a later call can try again.
    if (!slot) {
        auto source = dataSource_.lock();
        if (!source) return;
        slot = std::make_shared<uikit::ImageView>(source->imageAtIndex(page));
    }
    // Placed at page times the scroller's width, and only once, since an image view already in the
    // scroller has a superview.
    if (!slot->superview()) {
        const uikit::Rect bounds = scrollView_->frame();
        slot->setFrame({bounds.width() * page, 0, bounds.width(), bounds.height()});
        scrollView_->addSubview(slot);
    }
}

void PagePhotosView::touchesButton() {
    if (auto source = dataSource_.lock()) source->touchesLastImage();
}

void PagePhotosView::changePage() {
    const int page = pageControl_->currentPage();
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
    const double width = scrollView_->frame().width();
    // Set before the animated scroll, so the scroll events it causes do not reset the dots from
    // the offset.
    pageControlUsed_ = true;
    scrollView_->setContentOffset({width * page, 0}, true);
}

void PagePhotosView::scrollViewDidScroll(uikit::ScrollView& scroller) {
    if (pageControlUsed_) return;
    const double width = scroller.frame().width();
    const double x = scroller.contentOffset().x;
    const int page = pageAt(x, width);
    pageControl_->setCurrentPage(page);
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);

    const int pages = static_cast<int>(imageViews_.size());
    // currentImageView_ marks the last page as set up, so it is done once per view while that
    // picture lives.
    if (page == pages - 1 && !currentImageView_.lock()) {
        auto last = imageViews_[static_cast<size_t>(page)];
        if (last) {
            currentImageView_ = last;
            last->setUserInteractionEnabled(true);
            if (type_ == 0) {
                auto image = uikit::Image::named("Guide_Go_btn");
                const uikit::Size size = image ? image->size() : uikit::Size{};
                // The go button is centred at x 230, and at y 380 on a 640 x 1136 screen mode,
                // otherwise 330. With no image its size is zero.
                const uikit::Point centre{230, tallScreenMode() ? 380.0 : 330.0};
                goButton_ = KRMUIButton::buttonWithType(uikit::ButtonType::Custom);
                goButton_->setFrame({centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height});
                goButton_->setImage(image, uikit::ControlState::Normal);
                goButton_->setImage(uikit::Image::named("Guide_Go_btn_Sel"), uikit::ControlState::Highlighted);
                std::weak_ptr<PagePhotosView> weak = selfAs<PagePhotosView>();
                goButton_->addTarget(weak, [weak](uikit::Control&) {
                    if (auto self = weak.lock()) self->touchesButton();
                }, uikit::ControlEvent::TouchUpInside);
                last->addSubview(goButton_);
            }
        }
    }

    // A drag well past the last page finishes, once.
    if (x > (pages - 1) * kPageWidth + kFinishOvershoot && !isCancel_) {
        isCancel_ = true;
        touchesButton();
    }
}

void PagePhotosView::scrollViewWillBeginDragging(uikit::ScrollView&) { pageControlUsed_ = false; }

void PagePhotosView::scrollViewDidEndDecelerating(uikit::ScrollView&) { pageControlUsed_ = false; }
