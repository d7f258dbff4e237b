/*
 * Reports the screen from the shared device profile, read afresh on every call. setTall and reset
 * write that profile, so later calls to bounds, isTall and applicationFrame follow the change.
 * mainScreen gives one shared instance.
 */
#include "uikit/Screen.h"

#include "base/Device.h"
#include "uikit/Application.h"

namespace uikit {

namespace {
constexpr double kWidth = 320;
constexpr double kHeight = 480;
constexpr double kTallHeight = 568;
}  // namespace

Screen& Screen::mainScreen() {
    static Screen s;
    return s;
}

Rect Screen::bounds() const {
    const auto& device = base::Device::current();
    return {0, 0, device.screenWidth, device.screenHeight};
}

double Screen::scale() const { return base::Device::current().screenScale; }

Size Screen::currentModeSize() const {
    const auto& device = base::Device::current();
    return {static_cast<double>(device.screenPixelWidth()), static_cast<double>(device.screenPixelHeight())};
}

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    if (Application::sharedApplication().statusBarHidden()) return b;
    // With the status bar shown, 320 x 480 bounds become (0, 20, 320, 460).
    return {0, 20, b.width(), b.height() - 20};
}

bool Screen::isTall() const { return base::Device::current().screenHeight >= kTallHeight; }

void Screen::setTall(bool tall) {
    auto& device = base::Device::current();
    device.screenWidth = kWidth;
    // The width is forced to 320 as well, whatever it was before.
    device.screenHeight = tall ? kTallHeight : kHeight;
}

void Screen::reset() { setTall(false); }

}  // namespace uikit
