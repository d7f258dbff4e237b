/*
 * Adds a subscribe button to the nib-loaded artist row and keeps touches on it from selecting the
 * row. awakeFromNib puts the button at the right edge, centred vertically, and starts it on
 * subscribe. textWidth narrows the text by the button's width. The touch overrides test each touch
 * against the button's frame in its superview's coordinates.
 */
#include "catalogue/AddSubscriptionViewCell.h"

#include "uikit/Image.h"

using namespace uikit;

namespace {
constexpr double kButtonRight = 10;
}

std::shared_ptr<AddSubscriptionViewCell> AddSubscriptionViewCell::cellFromNib() {
    return loadFromNib<AddSubscriptionViewCell>(kNibName);
}

double AddSubscriptionViewCell::textWidth() const {
    // For example, a button 60 points wide leaves 320 - 88 - 60 - 10 - 4 = 158 points for text.
    return 320 - 88 - Image::named("Artist_Order_Btn")->size().width - kButtonRight - 4;
}

void AddSubscriptionViewCell::awakeFromNib() {
    ArtistSubscriptionViewCell::awakeFromNib();
    const Size size = Image::named("Artist_Order_Btn")->size();
    subButton = Button::buttonWithType(ButtonType::Custom);
    // The button's right edge sits 10 points in from 320, and the button is centred within
    // kCellHeight.
    subButton->setFrame(Rect{320 - kButtonRight - size.width, (kCellHeight - size.height) / 2, size.width, size.height});
    contentView()->addSubview(subButton);
    setSubscriptionBtn();
    // The button takes the accessory's place, so the nib's accessory view, when there is one, is
    // hidden.
    if (accessoryView()) accessoryView()->setHidden(true);
}

void AddSubscriptionViewCell::setButtonImage(const std::string& name) {
    subButton->setImage(Image::named(name), ControlState::Normal);
    subButton->setImage(Image::named(name + "_Sel"), ControlState::Highlighted);
}

void AddSubscriptionViewCell::setSubscriptionBtn() { setButtonImage("Artist_Order_Btn"); }

void AddSubscriptionViewCell::setCancelSubscriptionBtn() { setButtonImage("Cancel_Subscription_Button"); }

bool AddSubscriptionViewCell::isOnButton(const Touch& t) const {
    // The frame is in the superview's coordinates, so the touch is located there too; with no
    // button there is no hit.
    return subButton && subButton->frame().contains(t.locationInView(subButton->superviewRaw()));
}

void AddSubscriptionViewCell::touchesBegan(const Touch& t) {
    // Returning without calling the base keeps the row from lighting.
    if (isOnButton(t)) return;
    ArtistSubscriptionViewCell::touchesBegan(t);
}

void AddSubscriptionViewCell::touchesEnded(const Touch& t) {
    if (isOnButton(t)) {
        // A touch that began on the row and ends on the button selects nothing,
        // and the row does not stay lit.
        ArtistSubscriptionViewCell::touchesCancelled(t);
        return;
    }
    ArtistSubscriptionViewCell::touchesEnded(t);
}
