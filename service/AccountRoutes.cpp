// Paths of the account screens: login and logout, the password reset by SMS
// and by e-mail, the password change and the binding of a site e-mail account.

#include "service/Routes.h"
#include "service/Service.h"

namespace service {

namespace {

// The login fields of a reply that logs a user in: the user dictionary and a fresh token.
base::Value loginFields(Accounts& accounts, const base::Value& user, const std::string& token) {
    return base::Value::dict({{"user", Accounts::publicUser(user)},
                              {"access_token", token},
                              {"token_type", "bearer"},
                              {"expires_in", 2592000},
                              {"refresh_token", accounts.randomToken()}});
}

}  // namespace

// Login answers with one error for every failure of Accounts::login, which returns "" both for an
// unknown name and for a wrong password.
Reply accountLogin(ApiCall& call) {
    auto& accounts = call.service.accounts();
    const std::string username = call.param("username");
    const std::string token = accounts.login(username, call.param("password"));
    // One message for an unknown name and a wrong password: the reply does not
    // tell which numbers have an account.
    if (token.empty()) return Reply::error(21301, "username or password is wrong", "手机号或密码错误");
    // The user is looked up again after the token is issued. This way the reply carries this run's
    // changes, such as a bound address and "bindStatus" 3.
    return Reply::json(loginFields(accounts, accounts.findUser(username), token));
}

// Logout always answers an empty dictionary. Revoking a token that is unknown or already gone
// erases nothing and is not reported.
Reply accountLogout(ApiCall& call) {
    call.service.accounts().revoke(call.param("access_token"));
    return Reply::json(base::Value::dict());
}

// The account comes from the caller's token (call.user), not from a parameter. Tokens the user
// already holds stay valid after the change.
Reply changePassword(ApiCall& call) {
    switch (call.service.accounts().changePassword(call.user.longLongValue("id"), call.param("password"),
                                                   call.param("newPassword"))) {
        case Accounts::ChangeResult::WrongPassword:
            return Reply::error(21307, "password is wrong", "原密码错误,请重新输入");
        case Accounts::ChangeResult::BadPassword:
            return Reply::error(21306, "password length is not 4 to 20", "密码须为4到20位");
        // Done leaves the switch and falls through to the empty success reply.
        case Accounts::ChangeResult::Done: break;
    }
    return Reply::json(base::Value::dict());
}

// Only Bound answers with fresh login fields. Failed and Merged still answer success, told apart
// by "bindResultStatus": 0 or 2, and Bound carries 1.
Reply bindEmail(ApiCall& call) {
    auto& accounts = call.service.accounts();
    const long long uid = call.user.longLongValue("id");
    switch (accounts.bindEmail(uid, call.param("email"), call.param("password"))) {
        case Accounts::BindResult::NotMobileOnly:
            return Reply::error(21310, "account has an e-mail account already", "该账号已绑定澜声坊账号");
        case Accounts::BindResult::Failed: return Reply::json(base::Value::dict({{"bindResultStatus", 0}}));
        case Accounts::BindResult::Merged: return Reply::json(base::Value::dict({{"bindResultStatus", 2}}));
        case Accounts::BindResult::Bound: break;
    }
    // The token is issued for the mobile uid. userForToken then yields that user with the binding
    // laid over it, so the reply shows the site address and "bindStatus" 3.
    const std::string token = accounts.issueToken(uid);
    base::Value reply = loginFields(accounts, accounts.userForToken(token), token);
    reply.set("bindResultStatus", 1);
    return Reply::json(reply);
}

Reply forgotPassword(ApiCall& call) {
    long long next = 0;
    // next is written only on Sent. It is the earliest time of the next mail in milliseconds, not
    // a wait in seconds.
    switch (call.service.accounts().sendResetMail(call.param("email"), &next)) {
        case Accounts::MailResult::UnknownEmail:
            return Reply::error(21311, "email is not registered", "该邮箱尚未注册");
        case Accounts::MailResult::TooSoon:
            return Reply::error(21312, "reset mail requested too often", "请求过于频繁，请稍后再试.");
        case Accounts::MailResult::Sent: break;
    }
    return Reply::json(base::Value::dict({{"nextActionTime", next}}));
}

Reply sendCode(ApiCall& call) {
    // Any other type is refused before any account work is done, so it draws no code and does not
    // start the phone's interval.
    if (call.param("type") != "resetPassword") return Reply::error(20001, "type is not supported", "参数错误");
    auto& accounts = call.service.accounts();
    int wait = 0;
    switch (accounts.sendCode(call.param("phone"), call.param("type"), &wait)) {
        case Accounts::CodeResult::UnknownPhone:
            return Reply::error(21302, "phone is not registered", "该手机号尚未注册");
        case Accounts::CodeResult::TooSoon:
            // wait is the rounded-up rest of the interval. For example, 12.3 seconds after a code
            // with an interval of 60, the message says 48.
            return Reply::error(21303, "code requested too often",
                                "验证码已发送,请" + std::to_string(wait) + "秒后再试");
        case Accounts::CodeResult::Sent: break;
    }
    return Reply::json(base::Value::dict({{"actionInterval", accounts.codeInterval()}}));
}

// An expired code is removed by Accounts, so the next try with that same code answers 21304 (wrong
// code), not 21305.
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
