/*
 * Splits URL text into scheme, authority, path, query and fragment, rebuilds it, and resolves a
 * reference against a base by merging paths and removing dot segments. parseUrl cleans the text
 * first, then peels parts off the front and back in a fixed order. resolveUrl, urlScheme, urlHost
 * and the field readers all work from its result. parseUrl decodes nothing and checks no
 * characters except the scheme's.
 */
#include "net/Url.h"

#include <cctype>
#include <vector>

namespace net {

namespace {

// Trims every byte at or below a space, control bytes included, from both ends, then drops tabs,
// line feeds and carriage returns inside; " a\tb\n" becomes "ab".
std::string cleaned(std::string_view in) {
    size_t b = 0, e = in.size();
    while (b < e && static_cast<unsigned char>(in[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(in[e - 1]) <= ' ') --e;
    std::string out;
    out.reserve(e - b);
    for (size_t i = b; i < e; ++i)
        if (in[i] != '\t' && in[i] != '\n' && in[i] != '\r') out += in[i];
    return out;
}

// The scheme's length (without ':'), 0 when the text does not start with one.
size_t schemeLength(const std::string& s) {
    // A scheme needs a letter first and a ':' before any character other than letters, digits,
    // '+', '-' and '.', so "mailto:x" gives 6 while "/a:b" and "a/b:c" give 0.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ':') return i;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    // Text with no ':' at all has no scheme.
    return 0;
}

// Splits on '/', drops "." segments, and lets ".." pop the previously kept segment (never above
// the root). A path ending in "." or ".." keeps a trailing slash, so "/a/b/../c/." gives "/a/c/".
// Empty segments are kept as they are.
std::string removeDotSegments(const std::string& path) {
    std::vector<std::string> out;
    size_t i = 0;
    const bool absolute = !path.empty() && path[0] == '/';
    if (absolute) i = 1;
    bool trailingSlash = false;
    // The test uses <= so that the empty segment after a final '/' is still visited and kept,
    // which preserves the trailing slash of "a/b/".
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        std::string seg = path.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        const bool last = slash == std::string::npos;
        if (seg == ".") {
            trailingSlash = last;
        } else if (seg == "..") {
            if (!out.empty()) out.pop_back();
            trailingSlash = last;
        } else {
            out.push_back(seg);
            trailingSlash = false;
        }
        if (last) break;
        i = slash + 1;
    }
    std::string r = absolute ? "/" : "";
    for (size_t k = 0; k < out.size(); ++k) {
        if (k) r += '/';
        r += out[k];
    }
    // The slash is added only when r does not already end in one, as it does after an empty last
    // segment.
    if (trailingSlash && (r.empty() || r.back() != '/')) r += '/';
    return r;
}

}  // namespace

std::string UrlParts::toString() const {
    std::string s;
    if (!scheme.empty()) s += scheme + ":";
    if (hasAuthority) s += "//" + authority;
    s += path;
    if (hasQuery) s += "?" + query;
    if (hasFragment) s += "#" + fragment;
    return s;
}

UrlParts parseUrl(std::string_view url) {
    std::string s = cleaned(url);
    UrlParts p;
    if (size_t n = schemeLength(s)) {
        p.scheme = s.substr(0, n);
        for (auto& c : p.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        s.erase(0, n + 1);
    }
    // The fragment is cut before the query, so a '?' after '#' belongs to the fragment: "a#b?c"
    // has path "a" and fragment "b?c".
    if (auto hash = s.find('#'); hash != std::string::npos) {
        p.hasFragment = true;
        p.fragment = s.substr(hash + 1);
        s.erase(hash);
    }
    if (auto q = s.find('?'); q != std::string::npos) {
        p.hasQuery = true;
        p.query = s.substr(q + 1);
        s.erase(q);
    }
    if (s.rfind("//", 0) == 0) {
        p.hasAuthority = true;
        auto slash = s.find('/', 2);
        p.authority = s.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        s = slash == std::string::npos ? std::string() : s.substr(slash);
    }
    p.path = s;
    return p;
}

std::string resolveUrl(std::string_view base, std::string_view reference) {
    UrlParts r = parseUrl(reference);
    // An absolute reference only has its dot segments removed. Otherwise the base's scheme is
    // kept, and authority, path and query come from the reference starting at the first of them it
    // has.
    if (!r.scheme.empty()) {
        r.path = removeDotSegments(r.path);
        return r.toString();
    }
    UrlParts b = parseUrl(base);
    if (b.scheme.empty()) return {};
    UrlParts t;
    t.scheme = b.scheme;
    if (r.hasAuthority) {
        t.hasAuthority = true;
        t.authority = r.authority;
        t.path = removeDotSegments(r.path);
        t.hasQuery = r.hasQuery;
        t.query = r.query;
    } else {
        t.hasAuthority = b.hasAuthority;
        t.authority = b.authority;
        // An empty path, as in "", "?q" or "#f", keeps the base's path, and keeps the base's query
        // too unless the reference brings its own.
        if (r.path.empty()) {
            t.path = b.path;
            t.hasQuery = r.hasQuery || b.hasQuery;
            t.query = r.hasQuery ? r.query : b.query;
        } else {
            if (r.path[0] == '/') {
                t.path = removeDotSegments(r.path);
            } else {
                std::string merged;
                if (b.hasAuthority && b.path.empty()) merged = "/" + r.path;
                else merged = b.path.substr(0, b.path.rfind('/') == std::string::npos ? 0 : b.path.rfind('/') + 1) + r.path;
                t.path = removeDotSegments(merged);
            }
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        }
    }
    // The fragment always comes from the reference, never from the base.
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return t.toString();
}

std::string urlScheme(std::string_view url) { return parseUrl(url).scheme; }

std::string urlHost(std::string_view url) {
    UrlParts p = parseUrl(url);
    if (!p.hasAuthority) return {};
    std::string host = p.authority;
    if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
    if (!host.empty() && host[0] == '[') {
        auto end = host.find(']');
        host = end == std::string::npos ? host.substr(1) : host.substr(1, end - 1);
    } else if (auto colon = host.find(':'); colon != std::string::npos) {
        host.erase(colon);
    }
    for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}

std::string withoutFragment(std::string_view url) {
    // Cuts at the first '#' of the raw text without the cleaning that parseUrl does.
    std::string s(url);
    if (auto hash = s.find('#'); hash != std::string::npos) s.erase(hash);
    return s;
}

FormFields queryFields(std::string_view url) {
    UrlParts p = parseUrl(url);
    // Decodes only when a '?' was written, so "x?" passes an empty query to formDecode, while "x"
    // gives no fields without calling it.
    return p.hasQuery ? formDecode(p.query) : FormFields{};
}

FormFields fragmentFields(std::string_view url) {
    UrlParts p = parseUrl(url);
    return p.hasFragment ? formDecode(p.fragment) : FormFields{};
}

}  // namespace net
