/*
 * Runs the client inside a text shell. `start` checks the options, prepares the home folder, and
 * routes the client's HTTP and HTTPS either to an embedded loopback service with generated
 * certificates or to a given host. It then sets the push answers, launches the application and
 * prints the first screen. Each command line goes through `execute`, which splits it into name and
 * argument, echoes it with secrets masked, checks the argument, runs it, and for screen-showing
 * commands settles the run loop and prints the screen. `settle` and `waitSeconds` are how time
 * passes, the latter also on a manual clock. The destructor terminates the app and tears down the
 * network, service and certificate folder.
 */
#include "shell/Shell.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <vector>

#include "account/BadgeUtil.h"
#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "base/Bundle.h"
#include "base/Files.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "base/Value.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "service/Service.h"
#include "service/TestCertificates.h"
#include "sdk/PushService.h"
#include "shell/LegacyStore.h"
#include "shell/ShellSupport.h"
#include "uikit/Application.h"
#include "uikit/Finger.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"
#include "uikit/TabBarItem.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace fs = std::filesystem;

namespace shell {

// An empty environment variable counts as unset. For example, HOME=/home/a with no XDG_DATA_HOME
// gives /home/a/.local/share/krm/home.
std::string defaultHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/krm/home";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/krm/home";
    return (fs::temp_directory_path() / "krm-home").string();
}

namespace {

// "HOST:PORT" or "HOST:PORT,TLSPORT" of another service; false when malformed.
struct ApiAddress {
    std::string host;
    int port = 0, tlsPort = 0;
};
// Splits at the first comma, then at the last colon before it, so a host may itself contain
// colons. An empty host (a colon at index 0) is refused, and ports must be 1 to 65535. For
// example, "h:8080,8443" gives host h, port 8080 and TLS port 8443, while "h:8080" gives 8080 for
// both.
bool parseApi(const std::string& text, ApiAddress& out) {
    auto comma = text.find(',');
    std::string main = text.substr(0, comma);
    auto colon = main.rfind(':');
    auto validPort = [](const std::string& s, int& port) {
        long n = 0;
        if (!parseInt(s, n) || n <= 0 || n > 65535) return false;
        port = static_cast<int>(n);
        return true;
    };
    if (colon == std::string::npos || colon == 0 || !validPort(main.substr(colon + 1), out.port)) return false;
    out.host = main.substr(0, colon);
    out.tlsPort = out.port;  // one port serves both unless a TLS port is given
    // A comma followed by an empty or invalid port fails the whole address.
    return comma == std::string::npos || validPort(text.substr(comma + 1), out.tlsPort);
}

// True when the file holds at least one PEM certificate.
bool holdsCertificate(const std::string& path) {
    // Reads with a limit of 16 << 20 bytes (16 MiB); a failed read counts as holding no
    // certificate.
    auto text = base::files::read(path, 16u << 20);
    return text && text->find("-----BEGIN CERTIFICATE-----") != std::string::npos;
}

}  // namespace

// Returns the first problem found as a message, or an empty string when every option passes;
// `start` prints that message and stops.
std::string checkOptions(const Options& o) {
    if (o.network != "wifi" && o.network != "cellular" && o.network != "none")
        return "--network is wifi, cellular or none";
    std::string bytes;
    // Besides empty, "fail" and "none", the token must parse as exactly 32 hex-encoded bytes.
    if (!o.pushToken.empty() && o.pushToken != "fail" && o.pushToken != "none" && !parseHexBytes(o.pushToken, 32, bytes))
        return "--push-token is 64 hex digits, fail or none";
    if (!o.launchPush.empty() && !base::Value::parseJSON(o.launchPush).isDict())
        return "--launch-push wants a JSON object, e.g. {\"dataType\":\"video\",\"data\":{\"id\":1}}";
    ApiAddress api;
    if (!o.api.empty() && !parseApi(o.api, api)) return "--api wants HOST:PORT or HOST:PORT,TLSPORT";
    if (!o.caFile.empty() && !holdsCertificate(o.caFile)) return "--ca-file " + o.caFile + " holds no PEM certificate";
    if (o.legacyStore && !o.fresh) return "--legacy-store needs --fresh (it seeds a new home only)";
    return {};
}

// Collects the names the generated certificate is made for: a fixed list, the configured ApiHost,
// the host of ContentBase, and then the social hosts. Empty names are skipped, but duplicates are
// kept.
std::vector<std::string> serviceHostNames() {
    base::Value config = base::Bundle::config();
    std::vector<std::string> names = {"localhost", "api.krm.test", "content.krm.test", "img.krm.test",
                                      "media.krm.test"};
    base::Value settings = config.dictValue("Settings");
    if (auto h = settings.stringValue("ApiHost"); !h.empty()) names.push_back(h);
    if (auto h = hostOf(settings.stringValue("ContentBase")); !h.empty()) names.push_back(h);
    for (auto& h : service::SocialSettings::fromConfig(config).hosts()) names.push_back(h);
    return names;
}

// Tables are appended in this order, and `execute` takes the first name that matches, so an
// earlier table wins on a duplicated name.
Shell::Shell(Options options, std::ostream& out) : options_(std::move(options)), out_(out) {
    for (auto area : {screenCommands, gestureCommands, deviceCommands, socialCommands, mediaCommands,
                      accountCommands}) {
        for (auto& c : area()) commands_.push_back(std::move(c));
    }
}

// delegate_ is set only once `start` has launched the app, so a shell whose start failed never
// calls terminate.
Shell::~Shell() {
    // Leaving the shell ends the application as the system would: its state is saved.
    if (delegate_) uikit::Application::sharedApplication().terminate();
    base::UserDefaults::standard().synchronize();
    // The queued work is cancelled before idle connections close and the service stops.
    net::Queue::cancelEverything();
    net::closeIdleConnections();
    if (service_) service_->stop();
    if (!certDir_.empty()) {
        std::error_code ec;
        // Errors while removing the certificate folder are ignored.
        fs::remove_all(certDir_, ec);
    }
}

bool Shell::start() {
    if (auto why = checkOptions(options_); !why.empty()) {
        out_ << why << "\n";
        return false;
    }
    std::string home = options_.home.empty() ? defaultHome() : options_.home;
    std::error_code ec;
    // --fresh deletes the old home first; a failed removal is ignored here, but creating the
    // folder is checked.
    if (options_.fresh) fs::remove_all(home, ec);
    // Only this user may enter the home: it holds the login, the store and downloads.
    if (!base::files::createDirectories(home)) {
        out_ << "cannot use the home folder " << home << "\n";
        return false;
    }
    base::Sandbox::setHome(home);
    // Seeding runs after setHome, so the store opens inside the new home.
    if (options_.legacyStore && !seedLegacyStore()) {
        out_ << "cannot write the local store in " << home << "\n";
        return false;
    }
    auto& loop = base::RunLoop::main();
    if (options_.manualClock) loop.useManualClock();
    else loop.useRealClock();

    if (!setNetwork(options_.network)) return false;
    net::setExtraCertificateAuthorityFile(options_.caFile);

    // Any earlier routing is cleared before new routes are set.
    net::clearConnectTo();
    if (options_.api.empty()) {
        // The embedded stand-in: every host the client addresses goes to it on loopback.
        const std::vector<std::string> names = serviceHostNames();
        service::Options so;
        so.configFile = base::Bundle::resourcesDir() + "/Config.plist";
        so.tlsPort = 0;
        // The process id in the folder name keeps shells that run at the same time apart.
        certDir_ = (fs::temp_directory_path() / ("krm-shell-tls-" + std::to_string(::getpid()))).string();
        service::TestCertificates certs;
        std::string err;
        if (service::TestCertificates::make(certDir_, names, certs, &err)) {
            so.certFile = certs.certFile;
            so.keyFile = certs.keyFile;
            // The client is made to trust the CA that signed the generated certificate.
            net::setCertificateAuthorityFile(certs.caFile);
        } else {
            // A tlsPort of -1 turns HTTPS off; a certificate failure is reported but does not stop
            // the start.
            so.tlsPort = -1;
            out_ << "HTTPS is off (" << err << ")\n";
        }
        service_ = std::make_unique<service::Service>(so);
        if (!service_->start(&err)) {
            out_ << "the stand-in service did not start: " << err << "\n";
            return false;
        }
        // The stand-in keeps the client's time: what it hands out as a time of
        // day compares with the client's clock, also the manual one.
        service_->accounts().setWallClock(loop.wallNow());
        net::setLoopbackOnly(true);
        // An empty host routes every host on port 80 to the service's plain port. Port 443 is
        // routed only when a TLS port came up.
        net::setConnectTo("", 80, "127.0.0.1", service_->port());
        if (service_->tlsPort() > 0) net::setConnectTo("", 443, "127.0.0.1", service_->tlsPort());
        out_ << "stand-in service on 127.0.0.1:" << service_->port();
        if (service_->tlsPort() > 0) out_ << " (https " << service_->tlsPort() << ")";
        out_ << ", home " << home << "\n";
    } else {
        ApiAddress api;
        // The result is ignored because checkOptions has already accepted this address.
        parseApi(options_.api, api);  // checked above
        net::setConnectTo("", 80, api.host, api.port);
        net::setConnectTo("", 443, api.host, api.tlsPort);
        out_ << "service at " << options_.api << ", home " << home << "\n";
    }

    // The device's push service: its answer to the registration, and the
    // notification whose tap starts the client.
    auto& push = sdk::PushService::shared();
    push.install();
    std::string token;
    // An empty token matches none of these branches, so no answer is configured for the
    // registration.
    if (options_.pushToken == "fail") push.answerWithFailure();
    else if (options_.pushToken == "none") push.answerWithNothing();
    else if (parseHexBytes(options_.pushToken, 32, token)) push.answerWithToken(token);
    if (!options_.launchPush.empty()) push.deliver(base::Value::parseJSON(options_.launchPush));

    // The delegate being set is what makes the destructor terminate the app.
    delegate_ = launchApplication();
    settle();
    printScreen();
    return true;
}

// Runs the loop until no network work is left and, on the real clock, no timer is due within
// kMotionHorizon, for at most realSeconds.
void Shell::settle(double realSeconds) {
    auto& loop = base::RunLoop::main();
    // On the real clock what a command set moving (a strip scrolling to a word,
    // a short delay before a list shows) comes to rest first, with the requests
    // it makes; on the manual clock time moves only through `wait`.
    constexpr double kMotionHorizon = 0.5;
    auto busy = [this, &loop] {
        if (networkWorkLeft()) return true;
        if (loop.isManual()) return false;
        const double due = loop.nextDueIn();
        // A negative nextDueIn means nothing is scheduled. For example, a timer due in 0.3 s keeps
        // the loop running, while one due in 2 s does not.
        return due >= 0 && due <= kMotionHorizon;
    };
    loop.runUntil([&busy] { return !busy(); }, realSeconds);
    // On the manual clock time moves only by `wait`: a movie's bytes that are
    // still coming are let in first (a held or stopped stream counts as done
    // after a quiet moment), so that waiting plays what a person would see.
    if (loop.isManual()) {
        constexpr double kQuiet = 0.2;
        // Each round runs the loop for 0.2 s and stops when the count of movie bytes still coming
        // is negative or did not change. With 30 s this is at most 150 rounds.
        for (double waited = 0; waited < realSeconds; waited += kQuiet) {
            const std::int64_t before = movieBytesComing();
            if (before < 0) break;
            loop.runUntil([] { return false; }, kQuiet);
            if (movieBytesComing() == before) break;
        }
    }
    // Queued work that is already due runs before returning.
    loop.runUntilIdle();
}

// The service's held requests count as pending work; with no embedded service, 0 is passed.
bool Shell::networkWorkLeft() { return networkBusy(service_ ? service_->heldRequests() : 0); }

// Returns false so that callers can write `return sh.fail(...)`.
bool Shell::fail(const std::string& message) {
    out_ << "! " << message << "\n";
    return false;
}

bool Shell::execute(const std::string& rawLine) {
    std::string line = trim(rawLine);
    // Blank lines and lines starting with '#' succeed without any echo.
    if (line.empty() || line[0] == '#') return true;
    // The command name ends at the first space or tab; the rest, trimmed, is the argument.
    auto sp = line.find_first_of(" \t");
    std::string cmd = line.substr(0, sp);
    std::string arg = sp == std::string::npos ? std::string() : trim(line.substr(sp + 1));
    auto it = std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == cmd; });
    if (options_.echo) {
        std::string shown = line;
        // With secretAfterFirstWord, everything after the argument's first word shows as "***".
        // The secretWhenFieldSecure check comes next and hides the whole argument whenever the
        // active field is not plain, replacing the first mask.
        if (it != commands_.end() && it->secretAfterFirstWord) {
            std::string word, secret;
            splitWord(arg, word, secret);
            if (!secret.empty()) shown = cmd + " " + word + " ***";
        }
        if (it != commands_.end() && it->secretWhenFieldSecure && !arg.empty() && !activeFieldIsPlain())
            shown = cmd + " ***";
        // The echo comes before any checks, so unknown or badly used commands are echoed too.
        out_ << "> " << shown << "\n";
    }
    bool ok = false;
    // Checks run in order: an unknown name, a missing required argument, then an argument given
    // where none is taken. Optional commands accept either case.
    if (it == commands_.end()) {
        ok = fail("unknown command '" + cmd + "' (try help)");
    } else if (it->arg == Command::Arg::Required && arg.empty()) {
        ok = fail("usage: " + it->usage);
    } else if (it->arg == Command::Arg::None && !arg.empty()) {
        ok = fail(cmd + " takes no argument");
    } else {
        ok = it->run(*this, arg);
        // The screen is settled and printed only when the command succeeded.
        if (ok && it->showsScreen) {
            settle();
            printScreen();
        }
    }
    // Output is flushed after every line, including failed ones.
    out_.flush();
    return ok;
}

void Shell::waitSeconds(double seconds) {
    auto& loop = base::RunLoop::main();
    // On the manual clock, the loop and the service's accounts move forward by the same amount at
    // once.
    if (loop.isManual()) {
        loop.advance(seconds);
        if (service_) service_->accounts().passTime(seconds);
        return;
    }
    double until = loop.now() + seconds;
    // On the real clock the loop runs until its time reaches the target, with one extra second as
    // a cap; a 2 s wait is capped at 3 s.
    loop.runUntil([&] { return loop.now() >= until; }, seconds + 1.0);
}

bool Shell::setNetwork(const std::string& arg) {
    using base::NetworkStatus;
    NetworkStatus wifi, internet;
    // wifi makes both statuses WiFi; cellular leaves WiFi unreachable with the internet over WWAN;
    // none makes both unreachable.
    if (arg == "wifi") {
        wifi = NetworkStatus::ReachableViaWiFi;
        internet = NetworkStatus::ReachableViaWiFi;
    } else if (arg == "cellular") {
        wifi = NetworkStatus::NotReachable;
        internet = NetworkStatus::ReachableViaWWAN;
    } else if (arg == "none") {
        wifi = NetworkStatus::NotReachable;
        internet = NetworkStatus::NotReachable;
    } else {
        return fail("the network is wifi, cellular or none");
    }
    // Started monitors post their change themselves.
    base::Reachability::setStatuses(wifi, internet);
    return true;
}

// The header reads "---- Class "title"  [left: …]  [right: …] ----", leaving out whatever is
// missing. It shows "(launch screen)" when there is no top controller.
std::string Shell::screen() const {
    std::ostringstream s;
    auto top = topController();
    s << "---- ";
    if (top) {
        std::string title;
        if (auto item = top->navigationItem()) {
            title = item->title();
            s << top->className();
            if (!title.empty()) s << " \"" << title << "\"";
            if (auto l = item->leftBarButtonItem()) s << "  [left: " << itemText(l) << "]";
            if (auto r = item->rightBarButtonItem()) s << "  [right: " << itemText(r) << "]";
        } else {
            s << top->className();
        }
    } else {
        s << "(launch screen)";
    }
    s << " ----\n";
    for (const auto& line : uikit::ScreenReader::screenText()) s << "  " << line << "\n";
    // A movie's picture is not text: its state line stands for it.
    for (const auto& movie : uikit::ScreenReader::viewsOfClass("MPMovieView"))
        s << "  movie: " << movie->contentDescription() << "\n";
    if (auto tabs = findTabBarController(); tabs && !tabs->viewControllers().empty()) {
        auto bar = tabs->tabBar();
        auto window = uikit::Application::sharedApplication().keyWindow();
        // The tab bar counts as shown when it is visible, in a window, and its centre lies above
        // the bottom of the key window. Otherwise a "(tab bar moved away)" note is added.
        bool shown = bar && !bar->isHidden() && bar->window() && window &&
                     uikit::Finger::screenCenterOf(bar).y < window->bounds().size.height;
        s << "  tabs:";
        const auto& vcs = tabs->viewControllers();
        // A badge over a tab follows its title in braces.
        std::vector<std::string> badges(vcs.size());
        // Badge slots 0 to 3 map to tab indexes through BadgeUtil. Indexes beyond the tab count
        // are skipped, and a later slot mapping to the same tab overwrites an earlier one.
        for (int slot = 0; slot <= 3; ++slot) {
            const size_t tab = static_cast<size_t>(BadgeUtil::tabIndex(slot));
            if (auto text = BadgeUtil::visibleText(slot); text && tab < badges.size()) badges[tab] = "{" + *text + "}";
        }
        for (size_t i = 0; i < vcs.size(); ++i) {
            auto item = vcs[i]->tabBarItem();
            // An untitled tab shows its 1-based position. The selected tab is bracketed, giving a
            // line such as " Home [2]{3}".
            std::string t = item && !item->title().empty() ? item->title() : std::to_string(i + 1);
            s << " " << (i == tabs->selectedIndex() ? "[" + t + "]" : t) << badges[i];
        }
        if (!shown) s << "  (tab bar moved away)";
        s << "\n";
    }
    return s.str();
}

void Shell::printScreen() { out_ << screen(); }

}  // namespace shell
