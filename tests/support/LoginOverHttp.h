#pragma once
// Changes of login as a user meets them, over real HTTP against the stand-in:
// a login made as the login screen makes it, and a forced logout (the service
// answers a request carrying the login on the device that this login has
// ended, and the server client deletes it). Header only: for the binaries that
// link the product's account screens (krm_features).

#include <memory>
#include <string>

#include "account/LoginViewController.h"
#include "core/DataRequest.h"
#include "core/FreeTrafficBootstrap.h"
#include "core/ShareConfig.h"
#include "core/UserAccountInfo.h"
#include "support/Harness.h"

namespace krmtest {

namespace detail {
// One request of the server client, answered (or failed): its reply, null when it failed.
inline base::Value sendAndWait(Harness& harness, const std::string& spec, const base::Value& params) {
    auto owner = std::make_shared<int>(0);
    base::Value answer;
    bool done = false;
    DataRequest request;
    request.sendWithError(
        owner, spec, params,
        [&](base::Value reply) {
            answer = std::move(reply);
            done = true;
        },
        [&](const std::shared_ptr<net::Request>&) { done = true; });
    harness.runUntil([&] { return done; });
    return answer;
}
}  // namespace detail

// Logs in as the login screen does (the same request and storing), without the
// screen. False when the stand-in refused.
inline bool logInOverHttp(Harness& harness, const std::string& user, const std::string& password) {
    const base::Value answer =
        detail::sendAndWait(harness, LoginViewController::loginSpec(), LoginViewController::loginParams(user, password));
    if (!LoginViewController::isUsableLogin(answer)) return false;
    LoginViewController::storeLogin(answer["success"]);
    return true;
}

// The service ends the login on the device; the next request that carries it
// (the unread counts asked on a return to the foreground) is answered 20314,
// and the server client deletes the login. False when nobody was logged in
// or the login stayed.
inline bool forcedLogoutOverHttp(Harness& harness) {
    const auto token = UserAccountInfo::getInstance()->access_token;
    if (!token) return false;
    harness.service().accounts().revoke(*token);
    const base::Value answer = detail::sendAndWait(
        harness, ShareConfig::apiBase() + FreeTrafficBootstrap::kMessageNotifyPath + "#GET#TOKEN", base::Value::dict());
    return answer.longLongValue("error_code") == 20314 && !UserAccountInfo::getInstance()->isLogin();
}

}  // namespace krmtest
