// Feedback from the client's form, kept in the user store for tests and the
// shell to read, and the free-traffic network profile the prompt offers.

#include "net/FormEncoding.h"
#include "service/Routes.h"
#include "service/Service.h"

namespace service {

// "content" arrives URL-escaped inside the form field: the form is decoded
// already, the URL escapes are taken off here ("+" is the user's own).
Reply commonFeedback(ApiCall& call) {
    const std::string content = net::removePercentEscapes(call.param("content"));
    if (content.find_first_not_of(" \t\r\n") == std::string::npos)
        return Reply::error(20001, "content is missing", "意见建议不能为空!");
    UserStore::Feedback feedback{content, std::nullopt, std::nullopt};
    if (call.has("qq")) feedback.qq = call.param("qq");
    if (call.has("email")) feedback.email = call.param("email");
    call.service.userStore().addFeedback(std::move(feedback));
    return Reply::json(base::Value::dict());
}

// A small profile naming the operator's gateway. Served over HTTPS only: a
// device configuration fetched in the clear could be swapped on the way.
Reply downloadsIosConfig(ApiCall& call) {
    Reply reply;
    if (call.request.scheme != "https") {
        reply.status = 403;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = "the profile is served over HTTPS only";
        return reply;
    }
    reply.contentType = "application/x-plist";
    reply.body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "  <key>name</key><string>免流量接口</string>\n"
        "  <key>accessPoint</key><string>" +
        call.service.options().gatewayAddress +
        "</string>\n"
        "</dict>\n</plist>\n";
    return reply;
}

}  // namespace service
