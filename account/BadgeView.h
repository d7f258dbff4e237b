#pragma once
// A self-contained badge: the word "new" or a number on the badge image, with
// its own fade in and out. Setting a text whose number is above 0 makes it a
// number badge, any other text a word badge; each kind's image view is made
// the first time it is needed and starts transparent until show().

#include <memory>
#include <optional>
#include <string>

#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class BadgeView : public uikit::View {
public:
    explicit BadgeView(const uikit::Rect& frame = {});
    std::string className() const override { return "BadgeView"; }

    // nullopt is ignored.
    void setBadgeText(const std::optional<std::string>& text);
    // The current kind's image fades to 1 (show) or 0 (hide) over 0.3 s, or at once.
    void show(bool animated);
    void hide(bool animated);

    std::shared_ptr<uikit::ImageView> badgeStringView;
    std::shared_ptr<uikit::ImageView> badgeNumberView;
    std::shared_ptr<uikit::Label> label;
    bool isNumberBadge = false;

private:
    std::shared_ptr<uikit::ImageView> currentView() const;
    void fadeTo(double alpha, bool animated);
};
