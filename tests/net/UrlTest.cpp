// References in a page resolved against its address, as a browser does.

#include <gtest/gtest.h>

#include "net/Url.h"

namespace {

TEST(UrlTest, ReferencesResolveAgainstThePageAddress) {
    const std::string base = "https://sina.sns.test/oauth/authorize?client_id=1#top";
    struct Case {
        std::string reference, resolved;
    };
    // The base carries both a query and a fragment, so the table shows what each kind of reference
    // keeps. A path replaces query and fragment, a query-only reference keeps the path, and a
    // fragment-only one keeps the query. An empty reference drops only the fragment. Dot segments
    // above the root stop at the root. A scheme-relative reference takes the base's scheme, and a
    // scheme is lowercased. Surrounding blanks, and tabs or newlines inside, are removed.
    // References with their own scheme come back as they are.
    for (const Case& c : std::vector<Case>{
             {"/oauth/grant", "https://sina.sns.test/oauth/grant"},
             {"grant", "https://sina.sns.test/oauth/grant"},
             {"../img/a.png", "https://sina.sns.test/img/a.png"},
             {"../../../x", "https://sina.sns.test/x"},
             {"./a/./b/../c", "https://sina.sns.test/oauth/a/c"},
             {"?page=2", "https://sina.sns.test/oauth/authorize?page=2"},
             {"#part", "https://sina.sns.test/oauth/authorize?client_id=1#part"},
             {"", "https://sina.sns.test/oauth/authorize?client_id=1"},
             {"//www.krm.test/", "https://www.krm.test/"},
             {"HTTP://www.krm.test/a/../b", "http://www.krm.test/b"},
             {"  https://www.krm.test/\tx\n ", "https://www.krm.test/x"},
             {"krmmv://play?id=1", "krmmv://play?id=1"},
             {"javascript:alert(1)", "javascript:alert(1)"},
         })
        EXPECT_EQ(net::resolveUrl(base, c.reference), c.resolved) << "'" << c.reference << "'";
    // A host with nothing after it: a relative path starts at its root.
    EXPECT_EQ(net::resolveUrl("https://www.krm.test", "a?b"), "https://www.krm.test/a?b");
    // Nothing to resolve a relative reference against.
    EXPECT_EQ(net::resolveUrl("not a url", "x"), "");
}

TEST(UrlTest, PartsOfAnAddress) {
    // One address carries user info, a mixed-case host, a port, a percent-escaped query value and
    // a form-encoded fragment, so each accessor below is checked against the part it must pick
    // out.
    const std::string url = "https://user@Sina.SNS.test:8443/cb?code=21330&state=a%20b#access_token=T&expires_in=60";
    EXPECT_EQ(net::urlScheme(url), "https");
    // The host is lowercased and drops the user info and the port.
    EXPECT_EQ(net::urlHost(url), "sina.sns.test");
    // Brackets around an IPv6 host are not part of the result.
    EXPECT_EQ(net::urlHost("http://[::1]:80/"), "::1");
    EXPECT_EQ(net::urlHost("mailto:someone@krm.test"), "");
    EXPECT_EQ(net::withoutFragment(url), "https://user@Sina.SNS.test:8443/cb?code=21330&state=a%20b");
    // Query values are percent-decoded, so "a%20b" becomes "a b".
    EXPECT_EQ(net::queryFields(url), (net::FormFields{{"code", "21330"}, {"state", "a b"}}));
    EXPECT_EQ(net::fragmentFields(url), (net::FormFields{{"access_token", "T"}, {"expires_in", "60"}}));
    // Both a key with "=" and nothing after it and a key with no "=" at all give an empty value.
    EXPECT_EQ(net::fragmentFields("https://www.krm.test/#openkey=&openid"),
              (net::FormFields{{"openkey", ""}, {"openid", ""}}));
}

}  // namespace
