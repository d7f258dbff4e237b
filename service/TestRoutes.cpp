// Paths that exist for tests of the HTTP client.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

// Answers what arrived: method, scheme, Host, form fields, a few headers.
Reply testEcho(ApiCall& call) {
    const auto& r = call.request;
    base::Value form = base::Value::dict();
    for (const auto& [k, v] : r.form) form.set(k, v);
    return Reply::json(base::Value::dict({
        {"method", r.method},
        {"scheme", r.scheme},
        {"host", r.host},
        {"form", form},
        {"authorization", r.header("Authorization")},
        {"userAgent", r.header("User-Agent")},
        {"text", "中文 &=+ 测试 "},
    }));
}

// Redirects to "to" with the status "code" (302 when absent).
Reply testRedirect(ApiCall& call) {
    Reply r;
    r.status = static_cast<int>(call.intParam("code", 302));
    r.headers.set("Location", call.param("to"));
    r.contentType = "text/plain";
    r.body = "moved";
    return r;
}

}  // namespace service
