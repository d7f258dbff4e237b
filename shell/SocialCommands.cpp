// The social networks, WeChat and the mail and message composers.

#include <ostream>

#include "sdk/WeChatClient.h"
#include "sharing/ShareUtil.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"

namespace shell {

namespace {

const char* yn(bool b) { return b ? "yes" : "no"; }

void printWeChat(Shell& sh) {
    auto& client = sdk::WeChatClient::shared();
    auto& out = sh.out();
    out << "WeChat installed " << yn(client.isInstalled()) << ", messaging " << yn(client.isApiSupported())
        << ", registered " << (client.registeredAppId().empty() ? std::string("(none)") : client.registeredAppId())
        << "\n";
    out << "install page " << (client.installUrl().empty() ? std::string("(none)") : client.installUrl()) << "\n";
    out << "request from WeChat waiting: " << yn(client.hasPendingRequest()) << "\n";
    const auto& sent = client.sent();
    if (sent.empty()) out << "(nothing sent to WeChat)\n";
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto& s = sent[i];
        out << i + 1 << ". " << sdk::WeChatClient::kindName(s.kind);
        if (s.kind == sdk::WeChatClient::Sent::Kind::MessageRequest) out << ", scene " << sdk::sceneName(s.scene);
        else out << (s.requestPending ? ", answering WeChat's request" : ", no request was waiting");
        out << (s.accepted ? ", taken" : ", not taken") << "\n";
        if (s.kind == sdk::WeChatClient::Sent::Kind::ShowMessageResponse) continue;
        out << "   title \"" << s.message.title << "\", description \"" << s.message.description << "\"\n";
        out << "   video " << s.message.videoUrl << ", thumbnail "
            << (s.message.thumbnail ? std::to_string(s.message.thumbnail->size()) + " bytes" : std::string("none"))
            << ", text only " << yn(s.textOnly) << "\n";
    }
}

bool wechat(Shell& sh, const std::string& arg) {
    auto& client = sdk::WeChatClient::shared();
    std::string what, value;
    splitWord(arg, what, value);
    bool yes = false;
    if (what.empty()) {
        printWeChat(sh);
        return true;
    }
    if (what == "installed" || what == "api") {
        if (!parseYesNo(value, yes)) return sh.fail("usage: wechat " + what + " yes|no");
        if (what == "installed") client.setInstalled(yes);
        else client.setApiSupported(yes);
        return true;
    }
    if (what == "request" && value.empty()) {
        if (!client.isInstalled()) return sh.fail("WeChat is not installed (wechat installed yes)");
        if (client.registeredAppId().empty()) return sh.fail("the client has not registered with WeChat");
        if (!client.requestContent()) sh.out() << kURLNotHandled << "\n";
        sh.settle();
        sh.printScreen();
        return true;
    }
    return sh.fail("usage: wechat [installed yes|no | api yes|no | request]");
}

constexpr const char* kSnsUsage = "usage: sns [NETWORK linked yes|no]  (NETWORK: sina, qzone, tencent, renren)";

void printSns(Shell& sh) {
    auto& out = sh.out();
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) {
        auto share = ShareUtil::initWithDelegate(nullptr, type);
        out << ShareUtil::networkName(type) << " linked " << yn(share->isAuthorize()) << "\n";
    }
    const auto& posts = ShareUtil::posts();
    if (posts.empty()) out << "(nothing posted to the networks)\n";
    for (size_t i = 0; i < posts.size(); ++i) {
        const auto& p = posts[i];
        out << i + 1 << ". " << ShareUtil::networkName(p.type) << "\n";
        out << "   text \"" << p.text << "\"\n";
        if (!p.title.empty() || !p.description.empty())
            out << "   title \"" << p.title << "\", description \"" << p.description << "\"\n";
        if (!p.imageUrl.empty()) out << "   image " << p.imageUrl << "\n";
        out << "   link " << p.link << "\n";
    }
}

bool sns(Shell& sh, const std::string& arg) {
    if (arg.empty()) {
        printSns(sh);
        return true;
    }
    std::string network, rest, what, value;
    splitWord(arg, network, rest);
    splitWord(rest, what, value);
    const int type = ShareUtil::typeOfNetwork(network);
    bool yes = false;
    if (type < 0 || what != "linked" || !parseYesNo(value, yes)) return sh.fail(kSnsUsage);
    ShareUtil::setLinkMarkers(type, yes);
    return true;
}

}  // namespace

CommandTable socialCommands() {
    using A = Command::Arg;
    return {
        {"wechat", "wechat [installed yes|no | api yes|no | request]",
         "prints WeChat's flags and what the client sent it, sets the flags, or makes WeChat ask for content",
         A::Optional, wechat, false},
        {"sns", "sns [NETWORK linked yes|no]",
         "prints which social networks are linked and what was posted to them, or links or unlinks one",
         A::Optional, sns, false},
    };
}

}  // namespace shell
