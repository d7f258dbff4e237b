/*
 * Builds SocialError values: own for failures the libraries detect themselves, fromReply for what
 * a network's reply says.
 */
#include "sdk/SocialError.h"

namespace sdk {

const char* const kSocialErrorDomain = "SocialNetworkErrorDomain";
const char* const kSocialTransportDomain = "SocialTransportErrorDomain";

SocialError SocialError::own(int code, std::string message) {
    SocialError e;
    e.domain = kSocialErrorDomain;
    e.code = code;
    e.message = std::move(message);
    return e;
}

SocialError SocialError::fromReply(int status, const base::Value& object) {
    // A dictionary without "error_code" takes the HTTP status, so 503 with {} gives code 503,
    // "refused"; anything else is kSocialErrorBadReply.
    if (!object.isDict() || !object.has("error_code"))
        return own(object.isDict() ? status : kSocialErrorBadReply, object.isDict() ? "refused" : "unreadable reply");
    SocialError e = own(static_cast<int>(object.intValue("error_code")), object.stringValue("error"));
    e.userInfo = base::Value::dict({{"error_code", object.intValue("error_code")}});
    // Optional keys are copied only when the reply carries them.
    if (object.has("request")) e.userInfo.set("request", object.stringValue("request"));
    if (object.has("error")) e.userInfo.set("error", object.stringValue("error"));
    return e;
}

}  // namespace sdk
