#pragma once
// What the player's implementation files share: the names of its delayed
// calls, its texts and a few small helpers. Only the player's own .cpp files
// include this.

#include <cstdint>
#include <string>

#include "base/Analytics.h"
#include "base/Random.h"
#include "base/Value.h"
#include "core/NSString_TimeReversal.h"
#include "uikit/Application.h"

namespace movie_player {

// The player's delayed calls, cancelled by these names.
inline constexpr const char* kHideName = "hidThePlayView";
inline constexpr const char* kMonitorName = "monitorPlaybackTime";
inline constexpr const char* kPickerHideName = "hideModeView";

inline constexpr const char* kLoadingText = "加载中...";

// A 32-bit random number, as the shuffles and the tips draw them.
inline std::uint32_t random32() { return static_cast<std::uint32_t>(base::Random::nextUInt64()); }

// A time in the pattern the duration calls for.
inline std::string timeText(double seconds, double duration) {
    return NSString_TimeReversal::timeFormatted(seconds, NSString_TimeReversal::timeFormat(duration));
}

inline bool inRange(int index, const base::Value& array) {
    return index >= 0 && static_cast<size_t>(index) < array.size();
}

inline void setStatusBarHidden(bool hidden) {
    uikit::Application::sharedApplication().setStatusBarHidden(hidden, uikit::StatusBarAnimation::Fade);
}

inline void setIdleTimerDisabled(bool disabled) {
    uikit::Application::sharedApplication().setIdleTimerDisabled(disabled);
}

inline void event(const std::string& id, const std::string& label = {}) { base::Analytics::shared().event(id, label); }

}  // namespace movie_player
