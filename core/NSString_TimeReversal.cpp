/*
 * Turns a duration in seconds into hour, minute and second fields and writes them into an
 * upper-cased pattern. wholeSeconds clamps and truncates the input first, so every entry point
 * treats the same duration alike.
 */
#include "core/NSString_TimeReversal.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Whole seconds; NaN, infinities and negatives become 0, absurd lengths are capped.
std::int64_t wholeSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    constexpr double kMax = 1e12;
    // Capping at 1e12 keeps the cast inside int64_t range, and the cast truncates, so 59.9 becomes
    // 59.
    return static_cast<std::int64_t>(std::min(seconds, kMax));
}

void replaceFirst(std::string& s, const char* token, std::int64_t value) {
    size_t at = s.find(token);
    if (at == std::string::npos) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(value));
    s.replace(at, 2, buf);
}

}  // namespace

std::string NSString_TimeReversal::timeFormat(double seconds) {
    return wholeSeconds(seconds) >= 3600 ? "HH:MM:SS" : "MM:SS";
}

std::string NSString_TimeReversal::timeFormatted(double seconds, const std::string& formatString) {
    if (formatString.empty()) return {};
    std::string out = formatString;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    DateComponents d = dateComponents(seconds);
    replaceFirst(out, "HH", d.hour);
    replaceFirst(out, "MM", d.minute);
    replaceFirst(out, "SS", d.second);
    return out;
}

NSString_TimeReversal::DateComponents NSString_TimeReversal::dateComponents(double seconds) {
    std::int64_t s = wholeSeconds(seconds);
    // Example: 3725.9 seconds becomes 3725, giving 1 hour, 2 minutes and 5 seconds, so "HH:MM:SS"
    // reads "01:02:05".
    return {s / 3600, (s % 3600) / 60, s % 60};
}
