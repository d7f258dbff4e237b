#pragma once
// The layer properties of a view (corner radius, border, shadow, masking) and
// the layer animations the widgets add by key. Nothing is drawn; layer
// animations are recorded, and run their stop callback after their duration
// on the run-loop clock unless they repeat.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "uikit/Color.h"
#include "uikit/Geometry.h"

namespace uikit {

class View;

struct LayerAnimation {
    std::string keyPath;  // "transform.rotation.z", "opacity", "position", ...
    std::vector<double> from, to;
    double duration = 0.25;
    double repeatCount = 0;  // a huge number (HUGE_VALF) repeats for ever
    bool autoreverses = false;
    bool removedOnCompletion = true;
    std::function<void(bool finished)> didStop;
};

class Layer {
public:
    explicit Layer(View* owner) : owner_(owner) {}

    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::blackColor();
    bool masksToBounds = false;
    Color shadowColor = Color::blackColor();
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    double zPosition = 0;
    Point anchorPoint{0.5, 0.5};

    void addAnimation(LayerAnimation animation, const std::string& key);
    void removeAnimation(const std::string& key);
    // Also interrupts the view's animations.
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    const LayerAnimation* animationForKey(const std::string& key) const;

private:
    friend class View;
    View* owner_;
    std::map<std::string, LayerAnimation> animations_;
    std::map<std::string, unsigned long long> timers_;
};

}  // namespace uikit
