/*
 * Keeps four tab badges on the key window. cacheText stores each slot's text in the user defaults,
 * and showTabBarBadge draws that text as a tagged image view holding a tagged label, but only
 * while the shared show flag is set. The flag and at most one pending delayed showing live in one
 * function-local State that every operation reads. showAllTabBarBadge and hideAllTabBarBadge set
 * or clear that state, and resetForTests clears it on the shared-state reset. Views are found
 * again by tag rather than held, so a badge made earlier is reused and faded instead of being
 * added twice.
 */
#include "account/BadgeUtil.h"

#include <cstdlib>

#include "base/Device.h"
#include "base/RunLoop.h"
#include "base/SharedState.h"
#include "base/UserDefaults.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/Window.h"

namespace {

// Every operation reads this: the show flag, and the one-shot timer of a delayed showAllBadge,
// kept so that a later call can cancel it.
struct State {
    bool shown = false;
    std::shared_ptr<base::Timer> pendingShow;
};

State& state() {
    static State s;
    return s;
}

// Slots outside 0 to 3 get no key, so cacheText answers nullopt and stores nothing for them.
const char* keyFor(int slot) {
    switch (slot) {
        case 0: return BadgeUtil::kHomeKey;
        case 1: return BadgeUtil::kQChartKey;
        case 2: return BadgeUtil::kVideoKey;
        case 3: return BadgeUtil::kMvListKey;
        default: return nullptr;
    }
}

// An invalid slot has tag 0 and finds nothing; a view with the right tag that is not an image view
// also gives null.
std::shared_ptr<uikit::ImageView> badgeView(int slot) {
    auto window = uikit::Window::keyWindow();
    if (!window || BadgeUtil::imageTag(slot) == 0) return nullptr;
    return std::dynamic_pointer_cast<uikit::ImageView>(window->viewWithTag(BadgeUtil::imageTag(slot)));
}

void fade(const std::shared_ptr<uikit::View>& view, double alpha, bool animated) {
    if (!animated) {
        view->setAlpha(alpha);
        return;
    }
    uikit::View::animate(0.3, 0, uikit::AnimationOption::AllowUserInteraction, [view, alpha] { view->setAlpha(alpha); });
}

void cancelPendingShow() {
    // Invalidating before the reset means the scheduled showAllBadge does not run once the pointer
    // is dropped.
    if (auto& timer = state().pendingShow) {
        timer->invalidate();
        timer.reset();
    }
}

}  // namespace

// Slots 0 to 3 map to 999991 to 999994 (slot 2 gives 999993), and labelTag maps them to 999981 to
// 999984; 0 means no slot, and badgeView never searches for it.
int BadgeUtil::imageTag(int slot) { return slot >= 0 && slot <= 3 ? 999991 + slot : 0; }

int BadgeUtil::labelTag(int slot) { return slot >= 0 && slot <= 3 ? 999981 + slot : 0; }

// Type 0 is a 22-wide number badge; any other type is a 34-wide word badge placed 6 points further
// left. Slot 1 as a word gives {158, 430, 34, 22}, and an invalid slot gives an empty rect.
uikit::Rect BadgeUtil::tabBarRect(int slot, int badgeType) {
    static const double numberX[] = {36, 164, 100, 228};
    static const double wordX[] = {30, 158, 94, 222};
    if (slot < 0 || slot > 3) return {};
    const bool number = badgeType == 0;
    return {number ? numberX[slot] : wordX[slot], 430, number ? 22.0 : 34.0, 22};
}

std::optional<std::string> BadgeUtil::cacheText(int slot, const std::optional<std::string>& text) {
    const char* key = keyFor(slot);
    if (!key) return std::nullopt;
    auto& defaults = base::UserDefaults::standard();
    auto stored = [&]() -> std::optional<std::string> {
        if (!defaults.exists(key)) return std::nullopt;
        return defaults.stringForKey(key);
    };
    // With no new text the cached text is only read back, or nullopt if the key was never stored.
    if (!text || text->empty()) return stored();
    std::string value = *text;
    if (slot == 0) {
        // Both read as 32-bit numbers; the sum is taken in 64 bits and held at the 32-bit ends.
        const long long added = base::Value(*text).intValue();
        // A text reading as 0 counts as one more: a stored 3 plus the text "0" gives 4, and plus
        // "2" gives 5.
        const long long count = defaults.objectForKey(key).intValue() + (added == 0 ? 1 : added);
        value = std::to_string(base::Value(count).intValue());
    }
    defaults.setString(key, value);
    defaults.synchronize();
    return value;
}

void BadgeUtil::showTabBarBadge(int slot, int badgeType, const std::optional<std::string>& text, bool animated) {
    // The text is cached before the flag is checked, so a badge set while badges are forbidden
    // still shows at the next showAllBadge.
    const auto shown = cacheText(slot, text);
    if (!shown || !state().shown) return;
    auto window = uikit::Window::keyWindow();
    if (!window) return;
    const bool number = badgeType == 0;
    auto image = badgeView(slot);
    if (image) {
        // A reused badge drops to transparent first, so it fades in again from 0.
        image->setAlpha(0);
    } else {
        image = std::make_shared<uikit::ImageView>(tabBarRect(slot, badgeType));
        image->setImage(uikit::Image::named(number ? "Badge_Num" : "Badge_New"));
        image->setAlpha(0);
        image->setTag(imageTag(slot));
        window->addSubview(image);
    }
    auto label = std::dynamic_pointer_cast<uikit::Label>(image->viewWithTag(labelTag(slot)));
    if (!label) {
        label = std::make_shared<uikit::Label>(number ? uikit::Rect{2, 5, 18, 10} : uikit::Rect{5, 5, 24, 10});
        label->setFont(uikit::Font::systemFont(10));
        label->setTextColor(uikit::Color::whiteColor());
        label->setBackgroundColor(uikit::Color::clearColor());
        label->setTextAlignment(uikit::TextAlignment::Center);
        label->setTag(labelTag(slot));
        image->addSubview(label);
    }
    label->setText(*shown);
    fade(image, 1, animated);
}

void BadgeUtil::hideTabBarBadge(int slot, bool animated) {
    if (auto image = badgeView(slot)) fade(image, 0, animated);
}

void BadgeUtil::showBarBadge() { state().shown = true; }

void BadgeUtil::hideBarBadge() { state().shown = false; }

void BadgeUtil::showAllTabBarBadge() {
    state().shown = true;
    cancelPendingShow();
    // atof reads the leading number of the version text, so "4.3.2" gives 4.3 and the badges show
    // at once.
    if (std::atof(base::Device::current().systemVersion.c_str()) < 5.0) {
        showAllBadge();
        return;
    }
    // Cancelling first keeps at most one timer pending; its callback runs showAllBadge, which sets
    // the flag again.
    state().pendingShow = base::Timer::scheduled(0.5, false, [](base::Timer&) { showAllBadge(); });
}

void BadgeUtil::hideAllTabBarBadge() {
    state().shown = false;
    // A screen that hides the badges right after a tab screen showed them must
    // not get them back half a second later.
    cancelPendingShow();
    for (int slot = 0; slot <= 3; ++slot) hideTabBarBadge(slot, true);
}

void BadgeUtil::showAllBadge() {
    state().shown = true;
    // Only slot 0 is drawn as a number. With no text passed, each slot shows its cached text, and
    // slots with none are left as they are.
    showTabBarBadge(0, 0, std::nullopt, true);
    for (int slot = 1; slot <= 3; ++slot) showTabBarBadge(slot, 1, std::nullopt, true);
}

bool BadgeUtil::isShown() { return state().shown; }

int BadgeUtil::tabIndex(int slot) {
    static const int tabs[] = {0, 2, 1, 3};
    return slot >= 0 && slot <= 3 ? tabs[slot] : -1;
}

std::optional<std::string> BadgeUtil::visibleText(int slot) {
    auto image = badgeView(slot);
    // A badge that exists but is not visible answers nullopt; an image without a label answers an
    // empty text.
    if (!image || !image->isVisibleOnScreen()) return std::nullopt;
    auto label = std::dynamic_pointer_cast<uikit::Label>(image->viewWithTag(labelTag(slot)));
    return label ? label->text() : std::string();
}

void BadgeUtil::resetForTests() {
    cancelPendingShow();
    state().shown = false;
}

namespace {
// Registering during static initialisation puts resetForTests on the shared-state reset without
// any caller.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset(&BadgeUtil::resetForTests);
}  // namespace
