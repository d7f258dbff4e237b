#pragma once
// Shows and hides the free-traffic prompt (OpenFreeFlowModalPanel) on the key
// window. One per process. A new show replaces a panel still on screen;
// hide acts only while a panel is shown (between its shown and closed reports).

#include <memory>

#include "uikit/ModalPanel.h"
#include "uikit/ViewController.h"

class OpenFreeFlowModalPanel;

class OpenFreeUtil : public uikit::ModalPanelDelegate, public std::enable_shared_from_this<OpenFreeUtil> {
public:
    static std::shared_ptr<OpenFreeUtil> sharedInstance();
    static void resetForTests();

    // Nothing without a key window.
    void show();
    void hide();
    bool isShow() const { return isShow_; }

    void didShowModalPanel(uikit::ModalPanel& panel) override;
    void didCloseModalPanel(uikit::ModalPanel& panel) override;

    const std::shared_ptr<OpenFreeFlowModalPanel>& modalPanel() const { return modalPanel_; }
    // Kept for the caller; nothing here reads it.
    std::weak_ptr<uikit::ViewController> rootViewController;

private:
    bool isShow_ = false;
    std::shared_ptr<OpenFreeFlowModalPanel> modalPanel_;
};
