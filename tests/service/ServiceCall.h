#pragma once
// One API call to the stand-in through the HTTP client, as the product sends
// it (a form POST with "deviceinfo"), for the service's own tests.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/Request.h"
#include "support/Harness.h"

namespace krmtest {

struct Call {
    Call(std::string p, std::vector<std::pair<std::string, std::string>> f = {}, bool auth = false,
         std::string h = kApiHost)
        : path(std::move(p)), form(std::move(f)), basicAuth(auth), host(std::move(h)) {}
    std::string path;
    std::vector<std::pair<std::string, std::string>> form;
    bool basicAuth;
    std::string host;
};

inline net::Request::Ptr post(Harness& h, const Call& c) {
    auto r = net::Request::create(Harness::url(c.host, c.path));
    r->addPostValue("deviceinfo", "{}");
    for (const auto& [k, v] : c.form) r->addPostValue(k, v);
    if (c.basicAuth) r->setBasicAuth("appkey", "appsecret");
    r->startAsynchronous();
    EXPECT_TRUE(h.waitFor(r)) << c.path;
    return r;
}

inline base::Value json(const net::Request::Ptr& r) { return base::Value::parseJSON(r->responseString()); }

}  // namespace krmtest
