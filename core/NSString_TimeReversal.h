#pragma once
// Time-label text for the player: "HH:MM:SS" / "MM:SS" patterns filled with
// two-digit fields. Durations that are not a number, infinite or negative count as 0.

#include <cstdint>
#include <string>

class NSString_TimeReversal {
public:
    struct DateComponents {
        std::int64_t hour = 0;  // not limited to 23: there is no day component
        std::int64_t minute = 0;
        std::int64_t second = 0;
    };

    // "HH:MM:SS" from one hour up, else "MM:SS" (the pattern, not the time).
    static std::string timeFormat(double seconds);
    // The pattern (upper-cased) with its first "HH", "MM" and "SS" replaced by
    // hours, minutes and seconds as "%02d"; an empty pattern gives "".
    static std::string timeFormatted(double seconds, const std::string& formatString);
    static DateComponents dateComponents(double seconds);
};
