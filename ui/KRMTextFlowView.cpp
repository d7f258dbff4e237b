/*
 * Drives a CarouselView, with this view as both its data source and its delegate. items_ supplies
 * the words, and each item is a container whose last subview is its label. The carousel is created
 * on the first layout and reads the items from then on. Index changes recolour the visible labels.
 * Scroll events and taps update currentItemIndex_ and currentItemView_, then go to a weakly held
 * delegate.
 */
#include "ui/KRMTextFlowView.h"

const uikit::Color& KRMTextFlowView::greenColor() {
    // Each colour is built once, on the first call.
    static const uikit::Color c = uikit::Color::rgba(112 / 255.0, 144 / 255.0, 31 / 255.0, 1);
    return c;
}

const uikit::Color& KRMTextFlowView::greyColor() {
    static const uikit::Color c = uikit::Color::rgba(117 / 255.0, 117 / 255.0, 117 / 255.0, 1);
    return c;
}

KRMTextFlowView::KRMTextFlowView(uikit::Rect frame) : uikit::View(frame) {
    wrap_ = true;
    setBackgroundColor(uikit::Color::clearColor());
}

KRMTextFlowView::~KRMTextFlowView() {
    // The carousel's delegate and data source point at this object, which is being destroyed, so
    // both are cleared first.
    if (carousel_) {
        carousel_->setDelegate({});
        carousel_->setDataSource({});
    }
}

void KRMTextFlowView::layoutSubviews() {
    uikit::View::layoutSubviews();
    // Only the first layout creates the carousel; later layouts keep it.
    if (carousel_) return;
    // The carousel fills the strip (its bounds, so a strip placed lower still lines up).
    carousel_ = std::make_shared<CarouselView>(bounds());
    carousel_->setType(0);
    auto self = selfAs<KRMTextFlowView>();
    carousel_->setDelegate(std::static_pointer_cast<CarouselDelegate>(self));
    carousel_->setDataSource(std::static_pointer_cast<CarouselDataSource>(self));
    addSubview(carousel_);
}

void KRMTextFlowView::setItems(base::Value items) {
    // A non-array value becomes an empty array, so counting and indexing stay valid. A carousel
    // that already exists reloads now; otherwise it reads the items when it is created.
    items_ = items.isArray() ? std::move(items) : base::Value::array();
    if (carousel_) carousel_->reloadData();
}

void KRMTextFlowView::scrollToItemAtIndex(int index, bool animated) {
    // Forces the first layout so that a scroll requested before layout still finds a carousel. If
    // there is still none, the scroll is dropped.
    if (!carousel_) layoutIfNeeded();
    if (carousel_) carousel_->scrollToItemAtIndex(index, animated);
}

// No bounds check: index must be below items_.size().
std::string KRMTextFlowView::wordAt(int index) const { return items_[static_cast<size_t>(index)].stringValue("name"); }

std::shared_ptr<uikit::Label> KRMTextFlowView::labelOf(const std::shared_ptr<uikit::View>& itemView) {
    // A null item view, an item view with no subviews, or a last subview that is not a label all
    // give null.
    if (!itemView || itemView->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<uikit::Label>(itemView->subviews().back());
}

std::shared_ptr<uikit::Label> KRMTextFlowView::labelForItemAtIndex(int index) const {
    return carousel_ ? labelOf(carousel_->itemViewAtIndex(index)) : nullptr;
}

int KRMTextFlowView::numberOfItemsInCarousel(CarouselView&) { return static_cast<int>(items_.size()); }

std::shared_ptr<uikit::View> KRMTextFlowView::carouselViewForItemAtIndex(CarouselView& carousel, int index,
                                                                         std::shared_ptr<uikit::View> reusingView) {
    const std::string word = wordAt(index);
    // A recycled item keeps its container and label; only the text and colour change.
    if (auto label = labelOf(reusingView)) {
        label->setText(word);
        // A recycled label takes the colour of its new place.
        label->setTextColor(index == carousel.currentItemIndex() ? greenColor() : greyColor());
        return reusingView;
    }
    const double h = bounds().height();
    // Item and label are 65 wide and as tall as the strip; each slot is 80 wide
    // (carouselItemWidth), which leaves 15 between words.
    auto container = std::make_shared<uikit::View>(uikit::Rect{0, 0, 65, h});
    auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, 65, h});
    // The tag is set only on new labels; a recycled label keeps the tag of its first index.
    label->setTag(index);
    label->setTextAlignment(uikit::TextAlignment::Center);
    label->setBackgroundColor(uikit::Color::clearColor());
    label->setFont(uikit::Font::systemFont(18));
    label->setTextColor(index == 0 ? greenColor() : greyColor());
    label->setText(word);
    label->setCenter(container->bounds().center());
    container->addSubview(label);
    return container;
}

void KRMTextFlowView::carouselCurrentItemIndexUpdated(CarouselView& carousel) {
    // On every index change, each visible label except the middle one turns grey, then the middle
    // one turns green.
    auto middle = labelOf(carousel.currentItemView());
    for (auto& v : carousel.visibleItemViews())
        if (auto label = labelOf(v); label && label != middle) label->setTextColor(greyColor());
    if (middle) middle->setTextColor(greenColor());
}

void KRMTextFlowView::carouselWillBeginScrollingAnimation(CarouselView& carousel) { reportMiddle(carousel, true); }

void KRMTextFlowView::carouselDidEndScrollingAnimation(CarouselView& carousel) { reportMiddle(carousel, false); }

// The word in the middle when a scrolling animation begins or has settled.
void KRMTextFlowView::reportMiddle(CarouselView& carousel, bool begin) {
    // keep holds this view alive while the delegate runs.
    auto keep = selfAs<KRMTextFlowView>();
    currentItemView_ = carousel.currentItemView();
    currentItemIndex_ = carousel.currentItemIndex();
    auto label = labelOf(currentItemView_);
    // Prefers the loaded label's text and falls back to the items when the current item has no
    // label.
    const std::string word = label ? label->text() : wordAt(currentItemIndex_);
    auto d = textFlowDelegate_.lock();
    // The current item is recorded even when no delegate is listening.
    if (!d) return;
    if (begin) d->textFlowViewDidScrollingBeginText(*this, word, currentItemIndex_);
    else d->textFlowViewDidScrollingEndText(*this, word, currentItemIndex_);
}

void KRMTextFlowView::carouselDidSelectItemAtIndex(CarouselView& carousel, int index) {
    auto keep = selfAs<KRMTextFlowView>();
    // Records the tapped item in this view's fields and passes the delegate the word from the
    // items, not from the label.
    currentItemView_ = carousel.itemViewAtIndex(index);
    currentItemIndex_ = index;
    if (auto d = textFlowDelegate_.lock()) d->textFlowViewDidSelectItemText(*this, wordAt(index), index);
}
