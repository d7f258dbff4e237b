#pragma once
// The full-page error view: a picture and two lines saying whether the network
// is missing (type 0) or the server failed (type 1); a touch ending on it asks
// the screen to try again.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

class DealErrorView : public uikit::View {
    struct Token {};

public:
    using Callback = std::function<void(DealErrorView&)>;

    // Views are built after they are owned: create them with create().
    static std::shared_ptr<DealErrorView> create(uikit::Rect frame);
    DealErrorView(Token, uikit::Rect frame) : uikit::View(frame) {}

    // 0 no network, 1 server failure; any other type changes nothing.
    void setErrorViewWithType(int type, const std::optional<std::string>& errorInfo);
    // Replaces any earlier registration. Bind the callback to a weak owner.
    void setCallbackOnClick(Callback callback);
    void touchesEnded(const uikit::Touch& touch) override;

    std::shared_ptr<uikit::ImageView> errorImageView() const { return errorImageView_; }
    std::shared_ptr<uikit::Label> label() const { return label_; }
    std::shared_ptr<uikit::Label> offLabel() const { return offLabel_; }

    std::string className() const override { return "DealErrorView"; }

private:
    void build();

    std::shared_ptr<uikit::ImageView> errorImageView_;
    std::shared_ptr<uikit::Label> label_;
    std::shared_ptr<uikit::Label> offLabel_;
    Callback onViewSingleTap_;
};
