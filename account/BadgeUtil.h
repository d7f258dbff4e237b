#pragma once
// The tab badges: a count over the home tab (slot 0) and the word "new" over
// the chart (slot 1), MV (slot 2) and playlists (slot 3) tabs, drawn as image
// views with a label on the key window above the tab bar. Each slot's text is
// kept in the user defaults, so a badge survives while hidden and across
// launches until its tab has shown the new content. Tab screens show the set,
// every other screen hides it. Class operations only; main run loop only.

#include <memory>
#include <optional>
#include <string>

#include "uikit/Geometry.h"

class BadgeUtil {
public:
    // User defaults of the four slots' texts.
    static constexpr const char* kHomeKey = "PUSH_BADGE_HOMEPAGE";
    static constexpr const char* kQChartKey = "PUSH_BADGE_QCHART";
    static constexpr const char* kVideoKey = "PUSH_BADGE_VIDEO";
    static constexpr const char* kMvListKey = "PUSH_BADGE_MVLIST";

    // Allow and forbid badges (the show flag) without showing or hiding any.
    static void showBarBadge();
    static void hideBarBadge();
    // Caches the text and shows the slot's badge (type 0 a number, 1 the word).
    static void showTabBarBadge(int slot, int badgeType, const std::optional<std::string>& text, bool animated);
    // Hides the slot's badge (fading over 0.3 s when animated); the cached text stays.
    static void hideTabBarBadge(int slot, bool animated);
    // Allows badges and shows the cached ones 0.5 s later (at once below system 5.0).
    static void showAllTabBarBadge();
    // Forbids badges and hides all four, animated; a pending showing is dropped.
    static void hideAllTabBarBadge();
    // Allows badges and shows the cached ones at once, animated.
    static void showAllBadge();

    static uikit::Rect tabBarRect(int slot, int badgeType);
    static int imageTag(int slot);
    static int labelTag(int slot);
    // Stores the slot's new text and answers the text it shows now (nullopt for
    // none). The home slot adds the text's number (1 for 0) to its count, kept
    // as a 32-bit "%d" text that saturates rather than overflows.
    static std::optional<std::string> cacheText(int slot, const std::optional<std::string>& text);

    static bool isShown();
    // Reading the screen: the tab a slot overlays (home 0, MV 1, chart 2,
    // playlists 3; -1 for no slot), and the text its badge shows now (nullopt
    // while it is transparent or absent).
    static int tabIndex(int slot);
    static std::optional<std::string> visibleText(int slot);
    // Tests: badges forbidden, no pending showing.
    static void resetForTests();
};
