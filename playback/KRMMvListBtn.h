#pragma once
// The 澜单 overlay's list button: its picture and an arrow that turns half a
// turn each time the strip folds or unfolds. btnState 0: the strip is shown
// (as at creation); 1: it is folded.

#include <memory>

#include "uikit/Button.h"
#include "uikit/ImageView.h"

class KRMMvListBtn : public uikit::Button {
public:
    explicit KRMMvListBtn(const uikit::Rect& frame);
    static std::shared_ptr<KRMMvListBtn> initWithFrame(const uikit::Rect& frame);
    std::string className() const override { return "KRMMvListBtn"; }

    int btnState() const { return btnState_; }
    // Sets the state without turning the arrow.
    void setBtnState(int state) { btnState_ = state; }
    // Flips the state between 0 and 1 and turns the arrow by half a turn.
    void rotateArrowsBtn();

    std::shared_ptr<uikit::ImageView> buttonImageView;
    std::shared_ptr<uikit::ImageView> arrowImageView;

private:
    int btnState_ = 0;
};
