#pragma once
// An on/off switch (79 x 27). A tap flips it and sends "value changed".

#include "uikit/Control.h"

namespace uikit {

class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    std::string className() const override { return "UISwitch"; }
    bool on() const { return on_; }
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    Color onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& c) { onTint_ = c; }
    void touchesEnded(const Touch& t) override;
    Size sizeThatFits(Size) const override { return {79, 27}; }
    std::string contentDescription() const override { return on_ ? "on" : "off"; }

private:
    bool on_ = false;
    Color onTint_;
};

}  // namespace uikit
