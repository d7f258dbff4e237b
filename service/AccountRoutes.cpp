// Paths of the account screens: login and the password reset by SMS.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

Reply accountLogin(ApiCall& call) {
    auto& accounts = call.service.accounts();
    const std::string username = call.param("username");
    const std::string token = accounts.login(username, call.param("password"));
    // One message for an unknown name and a wrong password: the reply does not
    // tell which numbers have an account.
    if (token.empty()) return Reply::error(21301, "username or password is wrong", "手机号或密码错误");
    return Reply::json(base::Value::dict({{"user", Accounts::publicUser(accounts.findUser(username))},
                                          {"access_token", token},
                                          {"token_type", "bearer"},
                                          {"expires_in", 2592000},
                                          {"refresh_token", accounts.randomToken()}}));
}

Reply sendCode(ApiCall& call) {
    if (call.param("type") != "resetPassword") return Reply::error(20001, "type is not supported", "参数错误");
    auto& accounts = call.service.accounts();
    int wait = 0;
    switch (accounts.sendCode(call.param("phone"), call.param("type"), &wait)) {
        case Accounts::CodeResult::UnknownPhone:
            return Reply::error(21302, "phone is not registered", "该手机号尚未注册");
        case Accounts::CodeResult::TooSoon:
            return Reply::error(21303, "code requested too often",
                                "验证码已发送,请" + std::to_string(wait) + "秒后再试");
        case Accounts::CodeResult::Sent: break;
    }
    return Reply::json(base::Value::dict({{"actionInterval", accounts.codeInterval()}}));
}

Reply resetPassword(ApiCall& call) {
    switch (call.service.accounts().resetPassword(call.param("phone"), call.param("code"), call.param("password"))) {
        case Accounts::ResetResult::UnknownPhone:
            return Reply::error(21302, "phone is not registered", "该手机号尚未注册");
        case Accounts::ResetResult::WrongCode: return Reply::error(21304, "code is wrong", "验证码错误");
        case Accounts::ResetResult::ExpiredCode:
            return Reply::error(21305, "code has expired", "验证码已过期,请重新获取");
        case Accounts::ResetResult::BadPassword:
            return Reply::error(21306, "password length is not 4 to 20", "密码须为4到20位");
        case Accounts::ResetResult::Done: break;
    }
    return Reply::json(base::Value::dict());
}

}  // namespace service
