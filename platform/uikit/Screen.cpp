#include "uikit/Screen.h"

#include "uikit/Application.h"

namespace uikit {

Screen& Screen::mainScreen() {
    static Screen s;
    return s;
}

Rect Screen::bounds() const { return {0, 0, 320, tall_ ? 568.0 : 480.0}; }

Size Screen::currentModeSize() const { return {640, tall_ ? 1136.0 : 960.0}; }

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    if (Application::sharedApplication().statusBarHidden()) return b;
    return {0, 20, b.width(), b.height() - 20};
}

}  // namespace uikit
