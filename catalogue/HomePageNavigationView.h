#pragma once
// The home page's caption bar over the bottom of the carousel: the type badge
// at its top left, the item's title and second line, the page dots and the
// action button. It comes from the interface file "HomePageNavigationView"
// (loadFromNib); the page sets its texts, badge, dots and button.

#include <memory>
#include <string>

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/PageControl.h"
#include "uikit/View.h"

class HomePageNavigationView : public uikit::View {
public:
    static constexpr const char* kNibName = "HomePageNavigationView";
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 80;

    // The first object of the interface file: the bar with its outlets, after awakeFromNib().
    static std::shared_ptr<HomePageNavigationView> loadFromNib();

    explicit HomePageNavigationView(const uikit::Rect& frame);
    std::string className() const override { return "HomePageNavigationView"; }

    // The name in the product's green; the type badge "HomePagePlay" at (0, 0, 58, 29).
    void awakeFromNib();
    void setTitle(const std::string& title);
    void setName(const std::string& name);
    void setTitleImage(const uikit::ImagePtr& image);

    const std::shared_ptr<uikit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<uikit::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<uikit::PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<uikit::Button>& playButton() const { return playButton_; }
    const std::shared_ptr<uikit::ImageView>& titleImage() const { return titleImage_; }

private:
    // Outlets of the interface file.
    std::shared_ptr<uikit::Label> titleLabel_;
    std::shared_ptr<uikit::Label> nameLabel_;
    std::shared_ptr<uikit::PageControl> pageControl_;
    std::shared_ptr<uikit::Button> playButton_;
    // Made by the bar itself.
    std::shared_ptr<uikit::ImageView> titleImage_;
};
