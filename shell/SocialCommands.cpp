// The social networks, WeChat and the mail and message composers, and a bare
// web view for trying pages (the networks' login pages on the stand-in).

#include <ostream>
#include <sstream>

#include "base/CredentialStore.h"
#include "base/RunLoop.h"
#include "core/ShareConfig.h"
#include "net/Url.h"
#include "sdk/AuthStore.h"
#include "sdk/QQLogin.h"
#include "sdk/RenrenClient.h"
#include "sdk/SinaWeiboEngine.h"
#include "sdk/TencentWeiboAuth.h"
#include "sdk/WeChatClient.h"
#include "service/Service.h"
#include "sharing/ShareUtil.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationItem.h"
#include "uikit/WebView.h"

namespace shell {

namespace {

// Renders flags in the same yes/no words that parseYesNo accepts.
const char* yn(bool b) { return b ? "yes" : "no"; }

// Where the product keeps the Qzone and Tencent Weibo logins in the protected store.
constexpr const char* kQzoneStorePrefix = "SNS_SET_QZONE_";
// The keys of these logins in the protected store begin with these prefixes; storeAuthorization
// clears and writes under them.
constexpr const char* kQweiboStorePrefix = "SNS_SET_QWEIBO_";

// Prints the flags, the install page and whether a request from WeChat waits, then each item sent,
// numbered from 1.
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
        // A message request shows its scene; every other kind shows instead whether WeChat had a
        // request waiting when it was sent.
        if (s.kind == sdk::WeChatClient::Sent::Kind::MessageRequest) out << ", scene " << sdk::sceneName(s.scene);
        else out << (s.requestPending ? ", answering WeChat's request" : ", no request was waiting");
        out << (s.accepted ? ", taken" : ", not taken") << "\n";
        // A ShowMessageResponse entry prints only its kind line, with no title, video or thumbnail
        // lines.
        if (s.kind == sdk::WeChatClient::Sent::Kind::ShowMessageResponse) continue;
        out << "   title \"" << s.message.title << "\", description \"" << s.message.description << "\"\n";
        // The thumbnail is shown as its size in bytes, or "none" when absent.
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
    // Both flags share one yes/no parse; a bad or missing value fails and changes nothing.
    if (what == "installed" || what == "api") {
        if (!parseYesNo(value, yes)) return sh.fail("usage: wechat " + what + " yes|no");
        if (what == "installed") client.setInstalled(yes);
        else client.setApiSupported(yes);
        return true;
    }
    if (what == "request" && value.empty()) {
        // A content request needs WeChat installed and an app id the client registered, checked in
        // that order.
        if (!client.isInstalled()) return sh.fail("WeChat is not installed (wechat installed yes)");
        if (client.registeredAppId().empty()) return sh.fail("the client has not registered with WeChat");
        // When WeChat's request goes unanswered the note is printed, but the command still
        // settles, shows the screen and succeeds.
        if (!client.requestContent()) sh.out() << kURLNotHandled << "\n";
        sh.settle();
        sh.printScreen();
        return true;
    }
    // Any other word, or "request" followed by more words, lands here.
    return sh.fail("usage: wechat [installed yes|no | api yes|no | request]");
}

constexpr const char* kSnsUsage =
    "usage: sns [NETWORK linked yes|no | NETWORK next STEP OUTCOME [ARG...] | release]  (NETWORK: sina, qzone or qq, "
    "tencent, renren)";

// name=value pairs with the values of secrets (isSecretField) as ***.
std::string maskedPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [k, v] : pairs) {
        // Pairs are joined with '&'; e.g. user=a and password=x give "user=a&password=***" when
        // isSecretField names password.
        out += (out.empty() ? "" : "&") + k + "=";
        out += isSecretField(k) ? std::string("***") : v;
    }
    return out;
}

// The raw pairs of a query or fragment, with secret values as ***.
std::string maskedRaw(const std::string& raw) {
    std::string out;
    size_t start = 0;
    // The loop runs while start <= size, so "" yields one empty pair and a trailing '&' keeps its
    // empty last piece: "a&" stays "a&".
    while (start <= raw.size()) {
        size_t end = raw.find('&', start);
        if (end == std::string::npos) end = raw.size();
        std::string pair = raw.substr(start, end - start);
        const size_t eq = pair.find('=');
        // The name is percent-decoded before the secret check, so an encoded name still matches;
        // the pair's text is otherwise kept as given.
        const std::string key = net::percentDecode(pair.substr(0, eq));
        // A piece without '=' has no value to hide and is kept whole.
        if (eq != std::string::npos && isSecretField(key)) pair = pair.substr(0, eq + 1) + "***";
        // Only the first piece has start 0, so '&' goes before every later one.
        out += (start ? "&" : "") + pair;
        start = end + 1;
    }
    return out;
}

// An address as the shell shows it: tokens, codes, keys and open ids in its query or fragment as ***.
std::string maskedUrl(const std::string& url) {
    net::UrlParts p = net::parseUrl(url);
    // Only the query and fragment are masked; scheme, host and path come back unchanged from the
    // parts.
    if (p.hasQuery) p.query = maskedRaw(p.query);
    if (p.hasFragment) p.fragment = maskedRaw(p.fragment);
    return p.toString();
}

void printSocial(Shell& sh) {
    auto& out = sh.out();
    auto& social = sh.service()->social();
    const auto log = social.log();
    out << "social log:\n";
    if (log.empty()) out << "  (the networks saw nothing yet)\n";
    for (size_t i = 0; i < log.size(); ++i) {
        const auto& e = log[i];
        // Each entry shows network, step and account, the user id or "none", then the result and
        // masked fields when present.
        out << "  " << i + 1 << ". " << service::networkName(e.network) << " " << e.step << " " << e.account
            << " (user id " << (e.userId.empty() ? std::string("none") : e.userId) << ")";
        if (!e.result.empty()) out << " " << e.result;
        if (!e.fields.empty()) out << "  " << maskedPairs(e.fields);
        out << "\n";
    }
    for (service::Network n : service::kAllNetworks) {
        // After the log come the answers scripted to come next, per network and step, with their
        // arguments quoted.
        for (const auto& [step, o] : social.queued(n))
        {
            out << "  next " << service::networkName(n) << " " << step << ": " << o.name;
            for (const auto& a : o.arguments) out << " \"" << a << "\"";
            out << "\n";
        }
    }
    out << "login pages on the stand-in:\n";
    for (service::Network n : service::kAllNetworks)
        out << "  " << service::networkName(n) << " " << social.authorizeUrl(n) << "\n";
}

void printSns(Shell& sh) {
    auto& out = sh.out();
    // Asks every type number from kSina to kRenren through a fresh ShareUtil with no delegate.
    for (int type = ShareUtil::kSina; type <= ShareUtil::kRenren; ++type) {
        auto share = ShareUtil::initWithDelegate(nullptr, type);
        out << ShareUtil::networkName(type) << " linked " << yn(share->isAuthorize()) << "\n";
    }
    if (sh.service()) printSocial(sh);
}

// The words of a line; "" stands for an empty word.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    // Splits on blanks; only a word that is exactly two quote marks becomes empty, so `sina next
    // login ok ""` gives five words, the last one empty.
    for (std::string w; in >> w;) out.push_back(w == "\"\"" ? std::string() : w);
    return out;
}

// sns NETWORK next STEP OUTCOME [ARG]: what the stand-in's network answers next.
bool scriptNetwork(Shell& sh, const std::vector<std::string>& w) {
    if (!sh.service()) return sh.fail("the networks belong to the embedded stand-in (not with --api)");
    auto network = service::networkNamed(w[0]);
    if (!network) return sh.fail("no network '" + w[0] + "'; networks: sina, qq (qzone), tencent, renren");
    auto& social = sh.service()->social();
    std::string why;
    // The size check short-circuits before w[2] and w[3] are read; words from index 4 on are the
    // outcome's arguments.
    if (w.size() < 4 || !social.script(*network, w[2], w[3], {w.begin() + 4, w.end()}, &why)) {
        // When script gives no reason, or words are missing, the usage without its seven-character
        // "usage: " prefix is the reason.
        if (why.empty()) why = std::string(kSnsUsage).substr(7);
        std::string list = social.validOutcomes(*network);
        list.pop_back();
        std::string indented = "  " + list;
        // Puts two spaces after every newline, so "ok\nfail" becomes "  ok\n  fail" under the
        // heading.
        for (size_t p = indented.find('\n'); p != std::string::npos; p = indented.find('\n', p + 1))
            indented.insert(p + 1, "  ");
        return sh.fail(why + "\nvalid for " + service::networkName(*network) + ":\n" + indented);
    }
    // Echoes the accepted script with its arguments quoted.
    sh.out() << service::networkName(*network) << " " << w[2] << ": the next answer is " << w[3];
    for (size_t i = 4; i < w.size(); ++i) sh.out() << " \"" << w[i] << "\"";
    sh.out() << "\n";
    return true;
}

// The stored authorisation of a network, as a completed login leaves it
// (yes: for the stand-in's first fixture account of the network), or none.
bool storeAuthorization(Shell& sh, service::Network n, bool yes) {
    // Expiry is now plus the token's lifetime: now 1000 and lifetime 7200 store 8200.
    const double now = base::RunLoop::main().wallNow();
    // Every network's stored login is cleared first, for yes as for no, so linking replaces a
    // login rather than adding one.
    switch (n) {
        case service::Network::Sina: {
            const auto app = sdk::SocialAppConfig::sina(ShareConfig::snsSettings("Sina"));
            base::CredentialStore::remove(sdk::SinaWeiboEngine::storageName(app));
            break;
        }
        case service::Network::QQ: {
            sdk::CredentialAuthStore store(kQzoneStorePrefix);
            for (const char* name : {sdk::QQLogin::kTokenName, sdk::QQLogin::kDateName, sdk::QQLogin::kOpenIdName})
                store.remove(name);
            break;
        }
        case service::Network::Tencent:
            sdk::TencentWeiboAuth(sdk::SocialAppConfig::tencent(ShareConfig::snsSettings("Tencent")),
                                  sdk::TencentWeiboAuth::kOAuth2,
                                  std::make_shared<sdk::CredentialAuthStore>(kQweiboStorePrefix))
                .logout();
            break;
        case service::Network::Renren: {
            const auto app = sdk::SocialAppConfig::renren(ShareConfig::snsSettings("Renren"));
            base::CredentialStore::remove(sdk::RenrenClient::storageName(app));
            break;
        }
    }
    if (yes) {
        if (!sh.service()) {
            // Against another service, yes only clears the login.
            sh.out() << "(no authorisation stored: the networks belong to the embedded stand-in)\n";
        } else {
            auto& social = sh.service()->social();
            // The login is always for the network's first fixture account.
            const std::string user = social.accounts(n)[size_t{0}].stringValue("user");
            const auto t = social.issueToken(n, user);
            if (!t) return sh.fail(std::string("the stand-in has no account for ") + service::networkName(n));
            const double expiry = now + static_cast<double>(t->lifetime);
            switch (n) {
                case service::Network::Sina:
                    sdk::SinaWeiboEngine::storeAuthorization(
                        sdk::SocialAppConfig::sina(ShareConfig::snsSettings("Sina")), t->token, t->userId, expiry);
                    break;
                case service::Network::QQ: {
                    sdk::CredentialAuthStore store(kQzoneStorePrefix);
                    store.set(sdk::QQLogin::kTokenName, t->token);
                    // The QQ date is stored as whole seconds, e.g. 8200.7 becomes "8200".
                    store.set(sdk::QQLogin::kDateName, std::to_string(static_cast<long long>(expiry)));
                    store.set(sdk::QQLogin::kOpenIdName, t->userId);
                    break;
                }
                case service::Network::Tencent:
                    sdk::TencentWeiboAuth(sdk::SocialAppConfig::tencent(ShareConfig::snsSettings("Tencent")),
                                          sdk::TencentWeiboAuth::kOAuth2,
                                          std::make_shared<sdk::CredentialAuthStore>(kQweiboStorePrefix))
                        .recordSuccess(t->token, std::nullopt, t->userId, t->openKey, std::to_string(t->lifetime));
                    break;
                case service::Network::Renren:
                    sdk::RenrenClient::storeAuthorization(sdk::SocialAppConfig::renren(ShareConfig::snsSettings("Renren")),
                                                          t->token, expiry);
                    break;
            }
            sh.out() << service::networkName(n) << ": stored a login of " << user << "\n";
        }
    }
    // A Renren client that already exists rereads its authorisation, so it sees the change at
    // once.
    if (n == service::Network::Renren)
        if (auto client = sdk::RenrenClient::existingClient()) client->reloadAuthorization();
    return true;
}

bool sns(Shell& sh, const std::string& arg) {
    if (arg.empty()) {
        printSns(sh);
        return true;
    }
    const std::vector<std::string> w = words(arg);
    if (w.size() == 1 && w[0] == "release") {
        if (!sh.service()) return sh.fail("the networks belong to the embedded stand-in (not with --api)");
        // The count is read before the release, so the reply can tell whether anything was held.
        const size_t held = sh.service()->heldRequests();
        sh.service()->releaseHeld();
        if (held == 0) {
            sh.out() << "nothing was held\n";
            return true;
        }
        sh.out() << "held answers go on\n";
        // The screen as the answers arrive: a short tip they bring would be
        // gone once everything has come to rest.
        base::RunLoop::main().runUntil([] { return !networkBusy(); }, 5.0);
        base::RunLoop::main().runUntilIdle();
        sh.printScreen();
        return true;
    }
    // The "next" form is tried before the link form, so "sina next ..." never reaches the
    // three-word check.
    if (w.size() >= 2 && w[1] == "next") return scriptNetwork(sh, w);
    bool yes = false;
    // ShareUtil knows the QQ network as "qzone", so "qq" is renamed for it, while networkNamed
    // takes the word as typed.
    const int type = ShareUtil::typeOfNetwork(!w.empty() && w[0] == "qq" ? "qzone" : w[0]);
    const auto network = w.empty() ? std::nullopt : service::networkNamed(w[0]);
    if (w.size() != 3 || type < 0 || !network || w[1] != "linked" || !parseYesNo(w[2], yes)) return sh.fail(kSnsUsage);
    if (!storeAuthorization(sh, *network, yes)) return false;
    // The link markers change only after the stored login succeeded.
    ShareUtil::setLinkMarkers(type, yes);
    return true;
}

// credentials: the names in the protected store, never their values.
bool credentials(Shell& sh, const std::string&) {
    const auto names = base::CredentialStore::names();
    if (names.empty()) sh.out() << "(the protected store is empty)\n";
    for (const auto& n : names) sh.out() << n << "\n";
    return true;
}

// ---- web URL ----

// A bare web view over the screen: what it is offered and what fails is printed; back closes it.
class ShellWebPage : public uikit::ViewController, public uikit::WebViewDelegate {
public:
    // Keeps a reference to the shell's stream, which must outlive the page.
    explicit ShellWebPage(std::ostream& out) : out_(out) {}
    std::string className() const override { return "ShellWebPage"; }

    void loadView() override {
        // The web view is the whole view and stretches with it.
        webView = std::make_shared<uikit::WebView>(fullScreenFrame(false));
        webView->setScalesPageToFit(true);
        webView->setAutoresizingMask(uikit::Autoresizing::FlexibleWidth | uikit::Autoresizing::FlexibleHeight);
        setView(webView);
    }
    void viewDidLoad() override {
        webView->setDelegate(selfAs<ShellWebPage>());
        // The bar item's action holds the page only weakly, so the page's own navigation item
        // cannot keep it alive.
        std::weak_ptr<ShellWebPage> weak = selfAs<ShellWebPage>();
        navigationItem()->setLeftBarButtonItem(uikit::BarButtonItem::withTitle(
            "关闭", uikit::BarButtonItemStyle::Bordered, {}, [weak](uikit::BarButtonItem&) {
                if (auto self = weak.lock()) {
                    self->webView->stopLoading();
                    if (auto host = self->presentingViewController()) host->dismissViewController(false);
                }
            }));
    }

    bool webViewShouldStartLoad(uikit::WebView& v, const uikit::WebRequest& r, uikit::WebViewNavigationType type) override {
        notePasswordFields(v.page());  // a form's values come from the page shown
        // Every offered load is printed, with its address and form masked, and allowed.
        out_ << "web: offered (" << uikit::navigationTypeName(type) << ") " << r.method << " " << maskedUrl(r.url);
        if (!r.form.empty()) out_ << "  " << maskedPairs(r.form);
        out_ << "\n";
        return true;
    }
    void webViewDidFinishLoad(uikit::WebView& v) override {
        // The page's password fields are noted again once it loads, and its title becomes the
        // screen's title.
        notePasswordFields(v.page());
        setTitle(v.page().title);
    }
    void webViewDidFailLoad(uikit::WebView&, const uikit::WebError& e) override {
        out_ << "web: failed " << e.domain << " " << e.code;
        if (!e.message.empty()) out_ << " (" << e.message << ")";
        out_ << "\n";
    }

    std::shared_ptr<uikit::WebView> webView;

private:
    // What is typed into a password field is a secret whatever the field's name.
    static void notePasswordFields(const uikit::HtmlPage& page) {
        // Names of password inputs join the secret set, so later addresses and forms mask them.
        for (const auto& item : page.items)
            if (item.kind == uikit::HtmlItem::Kind::Field && item.inputType == "password") noteSecretField(item.name);
    }

    std::ostream& out_;
};

bool web(Shell& sh, const std::string& arg) {
    // Only an http or https address with a host and no blank is taken.
    const std::string scheme = net::urlScheme(arg);
    if ((scheme != "http" && scheme != "https") || net::urlHost(arg).empty() || arg.find(' ') != std::string::npos)
        return sh.fail("usage: web URL  (an http or https address)");
    auto top = topController();
    if (!top) return sh.fail("no screen is shown");
    // A page already on top is reused rather than stacked.
    auto page = std::dynamic_pointer_cast<ShellWebPage>(top);
    if (!page) {
        page = std::make_shared<ShellWebPage>(sh.out());
        top->presentViewController(page, false);
        // Presentation can be refused; success is known only when the page is then the presented
        // controller.
        if (top->presentedViewController() != page) return sh.fail("the screen cannot show a web page now");
    }
    // view() makes loadView and viewDidLoad run, so webView exists before the request is loaded.
    page->view();
    page->webView->loadRequest(arg);
    return true;
}

}  // namespace

CommandTable socialCommands() {
    using A = Command::Arg;
    return {
        {"wechat", "wechat [installed yes|no | api yes|no | request]",
         "prints WeChat's flags and what the client sent it, sets the flags, or makes WeChat ask for content",
         A::Optional, wechat, false},
        {"sns", "sns [NETWORK linked yes|no | NETWORK next STEP OUTCOME [ARG...] | release]",
         "prints which social networks are linked, what was posted to them and the stand-in's social log; links "
         "(storing a login the stand-in issued for the network's first fixture account) or unlinks one; scripts what "
         "the stand-in's network answers next (a bad name lists the valid ones); or lets held answers go on, printing "
         "the screen as they arrive",
         A::Optional, sns, false},
        {"credentials", "credentials", "lists the names in the protected credential store (never the values)", A::None,
         credentials, false},
        {"web", "web URL",
         "shows a bare web page over the screen, printing each address it is offered and each failure; back closes it",
         A::Required, web},
    };
}

}  // namespace shell
