/*
 * Keeps one process-wide owner of the free-traffic prompt. It is created on the first
 * sharedInstance call and dropped by resetForTests, which is registered with the shared-state
 * reset below. show builds a fresh panel over the key window, with this object as its delegate.
 * The panel's shown and closed reports set isShow_, and hide checks it.
 */
#include "account/OpenFreeUtil.h"

#include "account/OpenFreeFlowModalPanel.h"
#include "base/SharedState.h"
#include "uikit/Window.h"

namespace {

std::shared_ptr<OpenFreeUtil>& instance() {
    static std::shared_ptr<OpenFreeUtil> shared;
    return shared;
}

}  // namespace

std::shared_ptr<OpenFreeUtil> OpenFreeUtil::sharedInstance() {
    auto& shared = instance();
    if (!shared) shared = std::make_shared<OpenFreeUtil>();
    return shared;
}

// Clears the delegate first, so the panel removed here cannot report back to the object being
// dropped.
void OpenFreeUtil::resetForTests() {
    auto& shared = instance();
    if (shared && shared->modalPanel_) {
        shared->modalPanel_->setDelegate(std::weak_ptr<uikit::ModalPanelDelegate>());
        shared->modalPanel_->removeFromSuperview();
    }
    shared.reset();
}

void OpenFreeUtil::show() {
    auto window = uikit::Window::keyWindow();
    if (!window) return;
    // The panel on screen goes at once, without a report: the new one replaces it.
    if (modalPanel_) {
        modalPanel_->setDelegate(std::weak_ptr<uikit::ModalPanelDelegate>());
        modalPanel_->removeFromSuperview();
        // Cleared here because the removed panel, now without a delegate, sends no closed report.
        isShow_ = false;
    }
    modalPanel_ = std::make_shared<OpenFreeFlowModalPanel>(window->bounds());
    modalPanel_->setDelegate(weak_from_this());
    window->addSubview(modalPanel_);
    modalPanel_->show();
}

void OpenFreeUtil::hide() {
    if (isShow_ && modalPanel_) modalPanel_->hide();
}

void OpenFreeUtil::didShowModalPanel(uikit::ModalPanel&) { isShow_ = true; }

void OpenFreeUtil::didCloseModalPanel(uikit::ModalPanel&) { isShow_ = false; }

namespace {
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&OpenFreeUtil::resetForTests);
}  // namespace
