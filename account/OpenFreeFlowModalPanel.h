#pragma once
// The prompt that the free-traffic interface is not enabled: a panel over the
// whole window with the installation screen's picture and three buttons. The
// install button opens the network profile and closes the panel; the help
// button closes it and presents the install help in a navigation controller
// of its own; the third button only closes it.

#include <memory>

#include "uikit/ImageView.h"
#include "uikit/ModalPanel.h"

class AttributedLabel;

class OpenFreeFlowModalPanel : public uikit::ModalPanel {
public:
    static constexpr const char* kText =
        "注意:您的免流量接口处于未启用状态请打开免流量接口，在出现下图所示界面时，请点击安装，完成后即可享受汐.澜声坊的服务";

    explicit OpenFreeFlowModalPanel(const uikit::Rect& frame);
    ~OpenFreeFlowModalPanel() override;
    std::string className() const override { return "OpenFreeFlowModalPanel"; }

    void layoutSubviews() override;
    // The background picture's size, centred in the application frame.
    uikit::Rect roundedRectFrame() const override;
    uikit::Rect contentViewFrame() const override;

    void clickFreeFlowBtn(uikit::Button& sender);
    void clickHelpBtn(uikit::Button& sender);
    void clickLogOutBtn(uikit::Button& sender);

    const std::shared_ptr<uikit::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<uikit::Button>& freeFlowButton() const { return freeFlowButton_; }
    const std::shared_ptr<uikit::Button>& helpButton() const { return helpButton_; }
    const std::shared_ptr<uikit::Button>& logOutButton() const { return logOutButton_; }

private:
    std::shared_ptr<uikit::Button> addButton(const std::string& image, void (OpenFreeFlowModalPanel::*action)(uikit::Button&));
    uikit::Rect centredBackground() const;

    std::shared_ptr<uikit::ImageView> backgroundImageView_;
    std::shared_ptr<AttributedLabel> textLabel_;
    std::shared_ptr<uikit::ImageView> pictureView_;
    std::shared_ptr<uikit::Button> freeFlowButton_;
    std::shared_ptr<uikit::Button> helpButton_;
    std::shared_ptr<uikit::Button> logOutButton_;
};
