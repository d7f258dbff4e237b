#include "sdk/RenrenRequestParam.h"

namespace sdk {

bool RenrenRequestParam::parseAnswer(const base::Value& answer, SocialError* error) const {
    // Carrying the key is enough: an "error_code" of null or of another type is no success.
    if (answer.isDict() && answer.has("error_code")) {
        if (error) {
            error->domain = kSocialErrorDomain;
            error->code = static_cast<int>(answer.intValue("error_code"));
            error->message = answer.stringValue("error_msg");
            error->userInfo = base::Value::dict({{"error_code", answer.intValue("error_code")}});
            if (!answer.stringValue("error_msg").empty()) error->userInfo.set("error_msg", answer.stringValue("error_msg"));
        }
        return false;
    }
    return true;
}

}  // namespace sdk
