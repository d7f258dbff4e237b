#pragma once
// The region strip: an endlessly wrapping row of words in which one word sits
// in the middle, highlighted green. The user swipes or taps to bring another
// word to the middle; the delegate hears the middle word when a scrolling
// animation begins and when it has settled, and the word of a tapped item.

#include <memory>
#include <string>

#include "base/Value.h"
#include "ui/CarouselView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class KRMTextFlowView;

// All optional: the defaults do nothing.
class KRMTextFlowViewDelegate {
public:
    virtual ~KRMTextFlowViewDelegate() = default;
    virtual void textFlowViewDidSelectItemText(KRMTextFlowView&, const std::string& /*text*/, int /*selectedIndex*/) {}
    virtual void textFlowViewDidScrollingBeginText(KRMTextFlowView&, const std::string& /*text*/, int /*endIndex*/) {}
    virtual void textFlowViewDidScrollingEndText(KRMTextFlowView&, const std::string& /*text*/, int /*endIndex*/) {}
};

class KRMTextFlowView : public uikit::View, public CarouselDataSource, public CarouselDelegate {
public:
    static const uikit::Color& greenColor();
    static const uikit::Color& greyColor();

    explicit KRMTextFlowView(uikit::Rect frame);
    ~KRMTextFlowView() override;

    std::shared_ptr<CarouselView> currentiCarouse() const { return carousel_; }
    void layoutSubviews() override;
    void scrollToItemAtIndex(int index, bool animated);

    // The words: an array of dictionaries, each word under "name".
    const base::Value& items() const { return items_; }
    void setItems(base::Value items);
    bool wrap() const { return wrap_; }
    void setWrap(bool w) { wrap_ = w; }
    std::weak_ptr<KRMTextFlowViewDelegate> textFlowDelegate() const { return textFlowDelegate_; }
    void setTextFlowDelegate(std::weak_ptr<KRMTextFlowViewDelegate> d) { textFlowDelegate_ = std::move(d); }
    int currentItemIndex() const { return currentItemIndex_; }
    std::shared_ptr<uikit::View> currentItemView() const { return currentItemView_; }
    std::shared_ptr<uikit::View> previousItemView() const { return previousItemView_; }
    void setPreviousItemView(std::shared_ptr<uikit::View> v) { previousItemView_ = std::move(v); }
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    int index() const { return index_; }
    void setIndex(int i) { index_ = i; }

    // The label of a loaded item (null when the item is not loaded).
    std::shared_ptr<uikit::Label> labelForItemAtIndex(int index) const;

    // Carousel data source and delegate.
    int numberOfItemsInCarousel(CarouselView&) override;
    std::shared_ptr<uikit::View> carouselViewForItemAtIndex(CarouselView&, int index,
                                                            std::shared_ptr<uikit::View> reusingView) override;
    int numberOfPlaceholdersInCarousel(CarouselView&) override { return 2; }
    double carouselItemWidth(CarouselView&) override { return 80; }
    int numberOfVisibleItemsInCarousel(CarouselView&) override { return 5; }
    bool carouselShouldWrap(CarouselView&) override { return wrap_; }
    void carouselDidSelectItemAtIndex(CarouselView&, int index) override;
    void carouselWillBeginScrollingAnimation(CarouselView&) override;
    void carouselDidEndScrollingAnimation(CarouselView&) override;
    void carouselCurrentItemIndexUpdated(CarouselView&) override;

    std::string className() const override { return "KRMTextFlowView"; }

private:
    static std::shared_ptr<uikit::Label> labelOf(const std::shared_ptr<uikit::View>& itemView);
    std::string wordAt(int index) const;
    void reportMiddle(CarouselView& carousel, bool begin);

    std::shared_ptr<CarouselView> carousel_;
    bool wrap_ = true;
    base::Value items_ = base::Value::array();
    std::shared_ptr<uikit::View> previousItemView_;
    int currentItemIndex_ = 0;
    std::shared_ptr<uikit::View> currentItemView_;
    std::string text_;
    std::weak_ptr<KRMTextFlowViewDelegate> textFlowDelegate_;
    int index_ = 0;
};
