// Login, SMS codes and the account. `login` and `logout` are shortcuts that
// skip the screens: `login` does what a successful submission of the login
// screen does (the same request, storing, binding and notification).

#include <memory>
#include <optional>
#include <ostream>

#include "account/LoginViewController.h"
#include "base/NotificationCenter.h"
#include "base/RunLoop.h"
#include "core/DataRequest.h"
#include "core/ShareMemCache.h"
#include "core/UserAccountInfo.h"
#include "net/NetError.h"
#include "net/Request.h"
#include "service/Service.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"

namespace shell {

namespace {

// What one request through a server client came to: a reply, or the failed transfer's error.
struct Outcome {
    std::optional<base::Value> reply;
    std::string failure;
};

// Runs one request and blocks until one of its two callbacks has set done, or until 30 seconds
// pass on the main run loop. Each callback writes into the shared Outcome that is also handed to
// sendWithError. The caller gets a copy of that Outcome.
Outcome sendAndWait(const std::string& spec, const base::Value& params) {
    auto owner = std::make_shared<Outcome>();
    bool done = false;
    DataRequest client;
    client.sendWithError(
        owner, spec, params,
        [owner, &done](base::Value reply) {
            // On success only reply is filled, so failure stays empty.
            owner->reply = reply;
            done = true;
        },
        [owner, &done](const std::shared_ptr<net::Request>& failed) {
            owner->failure = net::errorName(failed->errorCode());
            done = true;
        });
    base::RunLoop::main().runUntil([&] { return done; }, 30.0);
    // On a timeout neither callback has run, so reply stays empty and this text explains the
    // failure.
    if (!done) owner->failure = "no answer within 30 s";
    return *owner;
}

bool login(Shell& sh, const std::string& arg) {
    std::string user, password;
    // The first word is the user and the rest of the line is the password.
    splitWord(arg, user, password);
    if (user.empty() || password.empty()) return sh.fail("usage: login USER PASSWORD");
    Outcome answer = sendAndWait(LoginViewController::loginSpec(), LoginViewController::loginParams(user, password));
    if (!answer.reply) return sh.fail("the login request failed: " + answer.failure);
    // A reply can arrive and still refuse the login; its display_message is then shown, or the
    // fixed fallback text when that message is empty.
    if (!LoginViewController::isUsableLogin(*answer.reply)) {
        std::string message = answer.reply->stringValue("display_message");
        return sh.fail("login refused: " + (message.empty() ? std::string("未知错误") : message));
    }
    // Only the reply's "success" member is stored.
    LoginViewController::storeLogin((*answer.reply)["success"]);
    auto& center = base::NotificationCenter::defaultCenter();
    // Binding happens only when bindParams yields parameters. A failed bind does not fail the
    // login; a successful one posts the refresh notification an extra time before the
    // unconditional post below.
    if (auto bind = LoginViewController::bindParams()) {
        if (sendAndWait(LoginViewController::bindSpec(), *bind).reply)
            center.post(UserAccountInfo::kRefreshMoreViewNotification);
    }
    center.post(UserAccountInfo::kRefreshMoreViewNotification);
    // Read after storeLogin, so it shows the account just stored.
    const base::Value info = UserAccountInfo::getInstance()->userInfo;
    sh.out() << "logged in as " << info.stringValue("nickName") << " (uid " << info.longLongValue("uid") << ", phone "
             << info.stringValue("phone") << ")\n";
    return true;
}

bool logout(Shell& sh) {
    // This is only a note: the stored data and cache are cleared either way, and the command still
    // succeeds.
    if (!DataRequest::isLogin()) sh.out() << "(nobody was logged in)\n";
    UserAccountInfo::getInstance()->delStoreData();
    ShareMemCache::getInstance().clearCacheData();
    base::NotificationCenter::defaultCenter().post(UserAccountInfo::kRefreshMoreViewNotification);
    return true;
}

bool printSms(Shell& sh) {
    // Without an embedded service there is no outbox to read.
    if (!sh.service()) return sh.fail("the SMS outbox belongs to the embedded stand-in (not with --api)");
    auto outbox = sh.service()->accounts().outbox();
    for (const auto& sms : outbox) sh.out() << sms.phone << "  " << sms.code << "\n";
    if (outbox.empty()) sh.out() << "(no SMS sent yet)\n";
    return true;
}

}  // namespace

CommandTable accountCommands() {
    using A = Command::Arg;
    Command loginCommand{"login", "login USER PASSWORD",
                         "shortcut: logs in as the login screen does, without the screens", A::Required, login};
    // The password is echoed as *** in script lines; the user name stays readable.
    loginCommand.secretAfterFirstWord = true;
    return {
        loginCommand,
        {"logout", "logout", "shortcut: removes the login on the device, without the screens", A::None,
         [](Shell& sh, const std::string&) { return logout(sh); }},
        {"sms", "sms", "prints the codes the stand-in sent by SMS, oldest first", A::None,
         [](Shell& sh, const std::string&) { return printSms(sh); }, false},
    };
}

}  // namespace shell
