/*
 * Returns process-wide toolkit state (responder, windows, animations, input, application, screen,
 * bar factory, images and warnings) to its starting values so each test begins fresh.
 */
#include "base/RunLoop.h"
#include "uikit/Application.h"
#include "uikit/Diagnostics.h"
#include "uikit/Image.h"
#include "uikit/Internal.h"
#include "uikit/NavigationBar.h"
#include "uikit/Screen.h"
#include "uikit/View.h"
#include "uikit/Window.h"

namespace uikit {

void resetForTests() {
    internal::resetFirstResponder();
    Window::resetAll();
    internal::resetAnimations();
    internal::resetLayoutPass();
    internal::resetKeyboard();
    internal::resetFinger();
    Application::sharedApplication().reset();
    Screen::mainScreen().reset();
    NavigationBar::setDefaultFactory({});
    Image::resetManifest();
    clearWarnings();
}

}  // namespace uikit
