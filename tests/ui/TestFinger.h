#pragma once
// The view layer's finger (uikit/Finger.h) and a plain reading of the screen's texts.

#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "uikit/UIKit.h"
#include "uikit/Finger.h"

namespace uikit {

inline std::vector<std::string> screenText() {
    std::vector<std::string> out;
    std::function<void(const View&)> walk = [&](const View& v) {
        if (v.isHidden() || v.alpha() < 0.01) return;
        for (auto& t : v.visibleTexts())
            if (!t.empty()) out.push_back(t);
        for (auto& s : v.subviews()) walk(*s);
    };
    for (auto& w : Window::visibleWindows()) walk(*w);
    return out;
}
}  // namespace uikit
