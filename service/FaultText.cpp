/*
 * Turns one line of text into a Fault: an optional "as TYPE" prefix, a kind word, then
 * space-separated arguments, which each kind checks for count and range before calling its Fault
 * factory. Text naming no known kind, or with a missing or bad argument, gives nullopt.
 */
#include "service/FaultText.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace service {

namespace {

// The whole string must be a decimal number that fits a long; a leading sign passes here, and
// number() then rejects negatives.
bool wholeNumber(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (!end || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

bool seconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // !(v >= 0) rejects both negatives and NaN; more than 3600 seconds, infinity included, is
    // refused.
    if (!end || *end != '\0' || !(v >= 0) || v > 3600) return false;
    out = v;
    return true;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<Fault> parseFault(const std::string& text) {
    std::istringstream in(text);
    std::string kind, type;
    in >> kind;
    // "as 4g delay 2" reads type "4g", then kind "delay".
    if (kind == "as") in >> type >> kind;
    std::string rest;
    // The remainder keeps its inner spacing, so "body" gets its text as written rather than as
    // rejoined words.
    std::getline(in, rest);
    rest = trimmed(rest);
    std::vector<std::string> args;
    std::istringstream words(rest);
    for (std::string w; words >> w;) args.push_back(w);
    // Argument i as a number not below 0, or the fallback when absent (none when it is below 0).
    auto number = [&](size_t i, long fallback, long& out) {
        // A fallback of -1 marks a required argument: when it is absent, the check fails.
        if (i >= args.size()) {
            out = fallback;
            return fallback >= 0;
        }
        return wholeNumber(args[i], out) && out >= 0;
    };
    Fault fault;
    long a = 0, b = 0;
    // For "stream 1048576" the chunk defaults to 65536 bytes and the interval to 0 seconds; a
    // chunk of 0 is refused, and gzip-bomb accepts at most 1 << 30 bytes.
    double s = 0;
    if (kind == "error" && number(0, -1, a)) fault = Fault::errorReply(static_cast<int>(a), "scripted error", "脚本错误");
    else if (kind == "empty" && args.empty()) fault = Fault::emptyBody();
    else if (kind == "html" && number(0, 500, a)) fault = Fault::html(static_cast<int>(a));
    else if (kind == "body" && !rest.empty()) fault = Fault::withBody(rest);
    else if (kind == "delay" && args.size() == 1 && seconds(args[0], s)) fault = Fault::delay(s);
    else if (kind == "late" && args.size() == 1 && seconds(args[0], s)) fault = Fault::late(s);
    else if (kind == "drop" && number(0, 0, a)) fault = Fault::drop(a);
    else if (kind == "network-type" && args.size() == 1) fault = Fault::withNetworkType(args[0]);
    else if (kind == "stream" && number(0, -1, a) && number(1, 64 * 1024, b) && b > 0 &&
             (args.size() < 3 || seconds(args[2], s)))
        fault = Fault::stream(a, b, s);
    else if (kind == "gzip-bomb" && number(0, -1, a) && a <= (1L << 30)) fault = Fault::gzipBomb(a);
    else if (kind == "redirect" && !args.empty() && number(1, 307, b)) fault = Fault::redirect(args[0], static_cast<int>(b));
    else return std::nullopt;
    // "as TYPE" applies to any kind, even network-type, whose own type it then replaces.
    if (!type.empty()) fault.reportingNetworkType(type);
    return fault;
}

}  // namespace service
