/*
 * Builds the MV detail content once and then changes its layout only through small frame edits.
 * create lays the view out at once, so the part pointers and the scroll view exist before any
 * other call. Each fold or unfold method shifts one thing by a signed amount: the content height,
 * the description part's height, or the related part's top. The page has to pair these calls
 * itself. restoreView puts all of them, and the background height, back to the built layout.
 */
#include "catalogue/DetailMvView.h"

#include "uikit/Image.h"
#include "uikit/Screen.h"

using namespace uikit;

// The Token parameter keeps construction to this factory. build runs only after the shared pointer
// exists, because it hands the view itself to the scroll view as its delegate.
std::shared_ptr<DetailMvView> DetailMvView::create(const Rect& frame) {
    auto v = std::make_shared<DetailMvView>(Token{}, frame);
    v->build();
    return v;
}

// Both build and restoreView take the related part's frame from here, so the folded position is
// the same each time. It starts at the background's bottom (184), not at the end of the
// description part. For a 320-wide view it is {0, 184, 320, PartThirdView::kHeight}.
Rect DetailMvView::thirdPartFrame() const {
    return Rect{0, kBackgroundHeight, frame().size.width, PartThirdView::kHeight};
}

void DetailMvView::build() {
    const Rect f = frame();
    const double w = f.size.width;
    auto background = std::make_shared<ImageView>(Image::named("backgroundView.png"));
    background->setFrame(f);
    addSubview(background);

    // A content width of 0 leaves nothing to scroll sideways, and the height is the fixed 640 that
    // restoreView sets again.
    theScrollview_ = std::make_shared<ScrollView>(f);
    theScrollview_->setBackgroundColor(Color::clearColor());
    theScrollview_->setDelegate(selfAs<DetailMvView>());
    theScrollview_->setContentSize(Size{0, kContentHeight});
    addSubview(theScrollview_);

    // The background sits inside the scroll content, so it scrolls with the parts. It is 184 high,
    // the same height as the related part's top.
    trendsBackgroundeView = TrendsBackgroundView::create(Rect{0, 0, 320, kBackgroundHeight});
    theScrollview_->addSubview(trendsBackgroundeView);
    // The header starts at 0 and the description part starts right below it, at
    // PartFristView::kHeight.
    fristView = PartFristView::create(Rect{0, 0, w, PartFristView::kHeight});
    theScrollview_->addSubview(fristView);
    secondView = PartSecondView::create(Rect{0, PartFristView::kHeight, w, PartSecondView::kHeight});
    theScrollview_->addSubview(secondView);
    thirdView = PartThirdView::create(thirdPartFrame());
    theScrollview_->addSubview(thirdView);
    // The divider is 2 points tall, spans the screen width and lies on the header's bottom edge.
    // It is added last, so it draws over the parts beneath it.
    auto line = std::make_shared<ImageView>(Image::named("horizontalLine.png"));
    line->setFrame(Rect{0, PartFristView::kHeight, Screen::mainScreen().bounds().size.width, 2});
    theScrollview_->addSubview(line);
}

void DetailMvView::setScrollViewToTop() { theScrollview_->setContentOffset(Point{0, 0}); }

// The title comes from the button's second subview, and only when that subview is a Label. The
// result is empty when there are fewer than two subviews or the subview is of another kind. The
// setter below then does nothing, and the image setter likewise uses the first subview only when
// it is an ImageView.
std::string DetailMvView::unfoldButonTitle() const {
    const auto& parts = unfoldButton()->subviews();
    auto title = parts.size() > 1 ? std::dynamic_pointer_cast<Label>(parts[1]) : nullptr;
    return title ? title->text() : std::string();
}

void DetailMvView::setUnfoldButtonTitle(const std::string& text) {
    const auto& parts = unfoldButton()->subviews();
    if (auto title = parts.size() > 1 ? std::dynamic_pointer_cast<Label>(parts[1]) : nullptr) title->setText(text);
}

void DetailMvView::setUnfoldButtonImage(const std::shared_ptr<Image>& image) {
    const auto& parts = unfoldButton()->subviews();
    if (auto arrow = parts.empty() ? nullptr : std::dynamic_pointer_cast<ImageView>(parts[0])) arrow->setImage(image);
}

// The height grows by a signed d. For example, 640 with d = 60 gives 700, and
// pulldownDetailView(60) brings it back to 640. The pull and move wrappers below only flip the
// sign.
void DetailMvView::resizeContent(double d) {
    const Size s = theScrollview_->contentSize();
    theScrollview_->setContentSize(Size{s.width, s.height + d});
}

void DetailMvView::resizeSecondPart(double d) {
    Rect f = secondView->frame();
    f.size.height += d;
    secondView->setFrame(f);
}

void DetailMvView::moveThirdPart(double d) {
    Rect f = thirdView->frame();
    f.origin.y += d;
    thirdView->setFrame(f);
}

void DetailMvView::pullupDetailView(double d) { resizeContent(d); }
void DetailMvView::pulldownDetailView(double d) { resizeContent(-d); }
void DetailMvView::pullupSecondPart(double d) { resizeSecondPart(d); }
void DetailMvView::pulldownSecondPart(double d) { resizeSecondPart(-d); }
void DetailMvView::movedownThirdPart(double d) { moveThirdPart(d); }
void DetailMvView::moveupThirdPart(double d) { moveThirdPart(-d); }
void DetailMvView::showUnfoldButton() { unfoldButton()->setHidden(false); }
void DetailMvView::hideUnfoldButton() { unfoldButton()->setHidden(true); }
void DetailMvView::bringSecondViewToFront() { secondView->bringSubviewToFront(unfoldButton()); }

// This resets absolute values rather than undoing deltas, so it is correct however many moves came
// before.
void DetailMvView::restoreView() {
    theScrollview_->setContentSize(Size{0, kContentHeight});
    trendsBackgroundeView->setViewHeight(kBackgroundHeight);
    secondView->restoreSecondView();
    thirdView->setFrame(thirdPartFrame());
}

// An offset of y = -30 becomes 0 with x unchanged. Offsets at or below the top pass through
// untouched.
void DetailMvView::scrollViewDidScroll(ScrollView& scrollView) {
    const Point offset = scrollView.contentOffset();
    if (offset.y < 0) scrollView.setContentOffset(Point{offset.x, 0});
}
