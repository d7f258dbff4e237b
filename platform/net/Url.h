#pragma once
// URL references as a page uses them: the parts of a URL, and a reference
// (absolute, or relative as in a link, a form's action or a "Location")
// resolved against the address of the page that holds it, by the generic
// rules for URIs (dot segments removed, the base's query dropped unless the
// reference is empty or only a fragment). Nothing here touches the network.

#include <string>
#include <string_view>

#include "net/FormEncoding.h"

namespace net {

struct UrlParts {
    std::string scheme;  // lower case; "" for a relative reference
    bool hasAuthority = false;
    std::string authority;  // "user@host:port" as written
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;

    std::string toString() const;
};

// Splits a URL or a relative reference. Leading and trailing blanks are
// dropped, and tabs and line ends inside are removed, as browsers do.
UrlParts parseUrl(std::string_view url);
// The reference resolved against an absolute base; "" when the base has no
// scheme and the reference is not absolute either.
std::string resolveUrl(std::string_view base, std::string_view reference);
// The lower-case scheme of an absolute URL, "" when it has none.
std::string urlScheme(std::string_view url);
// The host of an absolute URL, lower case, without user or port ("" when none).
std::string urlHost(std::string_view url);
// The URL without its fragment.
std::string withoutFragment(std::string_view url);
// The name=value pairs of the query and of the fragment, decoded (a pair
// without "=" has an empty value).
FormFields queryFields(std::string_view url);
FormFields fragmentFields(std::string_view url);

}  // namespace net
