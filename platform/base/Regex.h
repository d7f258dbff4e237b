#pragma once
// Regular expressions (ICU syntax) for input validation and for patterns the
// server sends. A match is bounded: text longer than maxInput, or a match that
// runs past timeLimit, answers "no match" (and timedOut()) instead of holding
// up the main loop.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Regex {
public:
    struct Options {
        bool caseInsensitive = false;
        double timeLimitSeconds = 0.25;
        size_t maxInputBytes = 64 * 1024;
    };
    struct Match {
        std::string text;                 // the matched text
        size_t start = 0;                 // byte offset in the UTF-8 input
        size_t length = 0;                // bytes
        std::vector<std::string> groups;  // capture groups 1..n ("" when a group did not take part)
    };

    explicit Regex(std::string_view pattern);
    Regex(std::string_view pattern, Options options);
    Regex(std::string_view pattern, bool caseInsensitive);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool isValid() const;
    // The compile error, "" when valid.
    const std::string& error() const { return error_; }

    // The first match anywhere in text, or nullopt (also when invalid, over the cap or timed out).
    std::optional<Match> firstMatch(std::string_view text) const;
    bool matches(std::string_view text) const { return firstMatch(text).has_value(); }
    // Whether the last match was stopped by the time limit or the input cap.
    bool timedOut() const { return timedOut_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Options options_;
    std::string error_;
    mutable bool timedOut_ = false;
};

}  // namespace base
