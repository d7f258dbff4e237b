/*
 * Compiles a UTF-8 pattern into an ICU RegexPattern held in Impl. A failed compile leaves the
 * pattern null and records the ICU error name with the parse offset. firstMatch converts the text
 * to UTF-16, creates a fresh matcher on each call, and bounds the search with a deadline callback
 * and ICU's time limit. It then converts UTF-16 positions back into UTF-8 byte offsets. timedOut_
 * is mutable and is reset at every call.
 */
#include "base/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <chrono>

namespace base {

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

// Lives on firstMatch's stack for as long as find runs, as the callback's context.
struct Deadline {
    std::chrono::steady_clock::time_point at;
};

// ICU calls this now and then during a long match; false stops the match.
UBool keepMatching(const void* context, int32_t) {
    // Returning false makes find end with U_REGEX_STOPPED_BY_CALLER.
    auto* d = static_cast<const Deadline*>(context);
    return std::chrono::steady_clock::now() < d->at;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

Regex::Regex(std::string_view pattern, Options options) : impl_(std::make_unique<Impl>()), options_(options) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    icu::UnicodeString p = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    uint32_t flags = options.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    impl_->pattern.reset(icu::RegexPattern::compile(p, flags, parseError, status));
    // Either sign of failure leaves the pattern null, which is what isValid tests.
    if (U_FAILURE(status) || !impl_->pattern) {
        impl_->pattern.reset();
        error_ = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
    }
}

Regex::Regex(std::string_view pattern) : Regex(pattern, Options{}) {}

// Only the case flag is taken from the caller; the time limit and input cap keep their defaults.
Regex::Regex(std::string_view pattern, bool caseInsensitive) : Regex(pattern, [&] {
    Options o;
    o.caseInsensitive = caseInsensitive;
    return o;
}()) {}

Regex::~Regex() = default;
// A moved-from Regex has a null impl_, which isValid also treats as invalid.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::isValid() const { return impl_ && impl_->pattern != nullptr; }

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    timedOut_ = false;
    if (!isValid()) return std::nullopt;
    // Measured in UTF-8 bytes before conversion. With the default cap of 65536, a 65537-byte text
    // is refused and reported as timed out.
    if (text.size() > options_.maxInputBytes) {
        timedOut_ = true;
        return std::nullopt;
    }
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status) || !m) return std::nullopt;

    // Always computed but only installed when the limit is positive, so a limit of zero or less
    // runs unbounded.
    Deadline deadline{std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(options_.timeLimitSeconds))};
    if (options_.timeLimitSeconds > 0) {
        m->setMatchCallback(keepMatching, &deadline, status);
        // A step limit as well, in case the callback is not reached often enough.
        m->setTimeLimit(static_cast<int32_t>(options_.timeLimitSeconds * 1000 * 10) + 1, status);
    }
    bool found = m->find(status);
    if (status == U_REGEX_STOPPED_BY_CALLER || status == U_REGEX_TIME_OUT) {
        timedOut_ = true;
        return std::nullopt;
    }
    if (U_FAILURE(status) || !found) return std::nullopt;

    int32_t start16 = m->start(status);
    int32_t end16 = m->end(status);
    if (U_FAILURE(status)) return std::nullopt;
    Match out;
    // ICU positions count UTF-16 units, so the prefix is measured in UTF-8. In "é1", matching "1"
    // has start16 1 but start 2.
    out.start = utf8(input.tempSubString(0, start16)).size();
    out.text = utf8(input.tempSubStringBetween(start16, end16));
    out.length = out.text.size();
    for (int32_t g = 1; g <= m->groupCount(); ++g) {
        UErrorCode gs = U_ZERO_ERROR;
        icu::UnicodeString group = m->group(g, gs);
        // A group whose extraction fails also yields "", so the list always has groupCount
        // entries.
        out.groups.push_back(U_SUCCESS(gs) ? utf8(group) : std::string());
    }
    return out;
}

}  // namespace base
