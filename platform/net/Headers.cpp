/*
 * Keeps header fields in a map ordered by a case-blind comparator, so every lookup, add, set and
 * remove treats "Content-Type" and "content-type" as one key, and pulls the charset parameter out
 * of a Content-Type value.
 */
#include "net/Headers.h"

#include <algorithm>
#include <cctype>

namespace net {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The unsigned char cast keeps bytes above 127 from reaching tolower as negative values.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void Headers::add(const std::string& name, const std::string& value) {
    auto it = map_.find(name);
    if (it == map_.end()) {
        // The first spelling of a name stays the key: add("Accept", "a") then add("accept", "b")
        // keeps "Accept" with "a, b".
        map_.emplace(name, value);
    } else {
        it->second += ", " + value;
    }
}

void Headers::set(const std::string& name, const std::string& value) {
    auto it = map_.find(name);
    // Erasing first lets the new spelling become the key, which assigning into the found entry
    // would not.
    if (it != map_.end()) map_.erase(it);
    map_.emplace(name, value);
}

void Headers::remove(std::string_view name) {
    auto it = map_.find(name);
    if (it != map_.end()) map_.erase(it);
}

bool Headers::has(std::string_view name) const { return map_.find(name) != map_.end(); }

std::string Headers::get(std::string_view name) const {
    auto it = map_.find(name);
    return it == map_.end() ? std::string() : it->second;
}

std::string charsetOf(std::string_view contentType) {
    std::string lower(contentType);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto pos = lower.find("charset=");
    if (pos == std::string::npos) return {};
    // Skips the 8 characters of "charset="; for text/html; Charset="ISO-8859-1" the loop reads
    // iso-8859-1 up to the closing quote.
    pos += 8;
    std::string cs;
    bool quoted = pos < lower.size() && lower[pos] == '"';
    if (quoted) ++pos;
    while (pos < lower.size()) {
        char c = lower[pos++];
        if (quoted ? c == '"' : (c == ';' || c == ' ' || c == '\t')) break;
        cs += c;
    }
    return cs;
}

}  // namespace net
