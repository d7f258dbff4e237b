// Search: the hot keywords (search.json) and the MV and artist searches over
// the catalogue. A search matches where the keyword is part of an MV's title
// or artist name; an empty keyword matches nothing. The artist search, which
// the artist finder also asks with filters, is in ArtistRoutes.cpp.

#include <algorithm>
#include <cctype>

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool contains(const std::string& text, const std::string& keyword) {
    return !keyword.empty() && text.find(keyword) != std::string::npos;
}

base::Value paged(const char* listKey, const base::Value& all, const ApiCall& call) {
    return base::Value::dict({{listKey, Catalogue::page(all, call.offset(), call.size())},
                              {"totalCount", static_cast<long long>(all.size())}});
}

}  // namespace

// The client escapes the first page's keyword itself before the form encodes
// it again, and sends later pages plain: one more decoding of %XX (and of
// nothing else) gives the typed text in both cases.
std::string searchKeyword(const ApiCall& call) {
    const std::string raw = call.param("keyword");
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
            const int hi = hexDigit(raw[i + 1]), lo = hexDigit(raw[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += raw[i];
    }
    return out;
}

// The "topKeywords" of search.json.
Reply searchTopKeyword(ApiCall& call) {
    base::Value keywords = call.service.catalogue().file("search.json").arrayValue("topKeywords");
    return Reply::json(keywords.isNull() ? base::Value::array() : keywords);
}

// {"videos": one page of the matching MVs, catalogue order, "totalCount"}.
// The withdrawn records of search.json that match come back at their place.
Reply searchVideo(ApiCall& call) {
    const std::string keyword = searchKeyword(call);
    const Catalogue& catalogue = call.service.catalogue();
    base::Value all = base::Value::array();
    for (const auto& mv : catalogue.mvs().items())
        if (contains(mv.stringValue("title"), keyword) || contains(mv.stringValue("artistName"), keyword))
            all.append(mv);
    for (const auto& entry : catalogue.file("search.json").arrayValue("withdrawn").items()) {
        const base::Value mv = entry.dictValue("video");
        if (!contains(mv.stringValue("title"), keyword) && !contains(mv.stringValue("artistName"), keyword)) continue;
        const size_t at = std::min<size_t>(static_cast<size_t>(std::max(0LL, entry.longLongValue("position"))), all.size());
        base::Value placed = base::Value::array();
        for (size_t i = 0; i <= all.size(); ++i) {
            if (i == at) placed.append(mv);
            if (i < all.size()) placed.append(all[i]);
        }
        all = placed;
    }
    return Reply::json(paged("videos", all, call));
}

}  // namespace service
