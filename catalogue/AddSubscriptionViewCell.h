#pragma once
// The artist row with a subscribe button at its right (the artist finder and
// the search results). A touch that begins or ends on the button is the
// button's alone: the row neither lights nor is selected (one that began on
// the row and ends on the button puts the row's look back). Loaded from the
// interface file "AddSubscriptionViewCell"; same reuse identifier as the row
// it extends.

#include <memory>

#include "catalogue/ArtistSubscriptionViewCell.h"
#include "uikit/Button.h"

class AddSubscriptionViewCell : public ArtistSubscriptionViewCell {
public:
    static constexpr const char* kNibName = "AddSubscriptionViewCell";

    static std::shared_ptr<AddSubscriptionViewCell> cellFromNib();

    using ArtistSubscriptionViewCell::ArtistSubscriptionViewCell;
    std::string className() const override { return "AddSubscriptionViewCell"; }

    std::shared_ptr<uikit::Button> subButton;

    // The button offers to subscribe ("Artist_Order_Btn").
    void setSubscriptionBtn();
    // The button offers to cancel ("Cancel_Subscription_Button").
    void setCancelSubscriptionBtn();

    void touchesBegan(const uikit::Touch& t) override;
    void touchesEnded(const uikit::Touch& t) override;

protected:
    void awakeFromNib() override;
    double textWidth() const override;

private:
    bool isOnButton(const uikit::Touch& t) const;
    void setButtonImage(const std::string& name);
};
