#include "shell/Shell.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "base/Bundle.h"
#include "base/KeyedArchive.h"
#include "base/Reachability.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/UserDefaults.h"
#include "base/Value.h"
#include "net/NetSettings.h"
#include "net/Queue.h"
#include "service/Service.h"
#include "service/TestCertificates.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Finger.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/ScrollView.h"
#include "uikit/TabBarController.h"
#include "uikit/TabBarItem.h"
#include "uikit/TableView.h"
#include "uikit/ImageView.h"
#include "uikit/View.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace fs = std::filesystem;

namespace shell {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool parseInt(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (!end || *end != '\0') return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || !(v >= 0) || v > 3600) return false;
    out = v;
    return true;
}

std::string hostOf(const std::string& url) {
    auto p = url.find("//");
    std::string rest = p == std::string::npos ? url : url.substr(p + 2);
    rest = rest.substr(0, rest.find('/'));
    return rest.substr(0, rest.find(':'));
}

// The controller a person looks at: through presentations, the selected tab and the navigation stack.
uikit::ViewControllerPtr topController() {
    auto window = uikit::Application::sharedApplication().keyWindow();
    if (!window) return nullptr;
    auto vc = window->rootViewController();
    for (int guard = 0; vc && guard < 32; ++guard) {
        if (auto presented = vc->presentedViewController()) {
            vc = presented;
            continue;
        }
        if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(vc)) {
            auto sel = tabs->selectedViewController();
            if (!sel) break;
            vc = sel;
            continue;
        }
        if (auto nav = std::dynamic_pointer_cast<uikit::NavigationController>(vc)) {
            auto top = nav->topViewController();
            if (!top) break;
            vc = top;
            continue;
        }
        break;
    }
    return vc;
}

std::shared_ptr<uikit::TabBarController> findTabBarController() {
    auto window = uikit::Application::sharedApplication().keyWindow();
    for (auto& w : uikit::Application::sharedApplication().windows()) {
        if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(w->rootViewController())) return tabs;
    }
    if (window) return std::dynamic_pointer_cast<uikit::TabBarController>(window->rootViewController());
    return nullptr;
}

std::string itemText(const std::shared_ptr<uikit::BarButtonItem>& item) {
    if (!item) return {};
    std::string t = item->displayTitle();
    if (t.empty() && item->customView()) {
        // A custom view: what its first line of the tree says it shows.
        std::string line = uikit::ScreenReader::dumpTree(item->customView());
        line = line.substr(0, line.find('\n'));
        auto frameEnd = line.find(") ");
        t = frameEnd == std::string::npos ? line.substr(0, line.find(' ')) : line.substr(frameEnd + 2);
    }
    return t;
}

// Scroll views on screen, the largest first (the list a person would drag).
std::vector<std::shared_ptr<uikit::ScrollView>> scrollViewsOnScreen() {
    auto all = uikit::ScreenReader::viewsOfType<uikit::ScrollView>();
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        auto fa = a->frame(), fb = b->frame();
        return fa.size.width * fa.size.height > fb.size.width * fb.size.height;
    });
    return all;
}

bool networkBusy() {
    return net::Queue::shared().operationCount() > 0;
}

}  // namespace

std::string defaultHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/krm/home";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/krm/home";
    return (fs::temp_directory_path() / "krm-home").string();
}

Shell::Shell(Options options, std::ostream& out) : options_(std::move(options)), out_(out) {}

Shell::~Shell() {
    // Leaving the shell ends the application as the system would: its state is saved.
    if (delegate_) uikit::Application::sharedApplication().terminate();
    base::UserDefaults::standard().synchronize();
    net::Queue::cancelEverything();
    if (service_) service_->stop();
    if (!certDir_.empty()) {
        std::error_code ec;
        fs::remove_all(certDir_, ec);
    }
}

bool Shell::start() {
    std::string home = options_.home.empty() ? defaultHome() : options_.home;
    std::error_code ec;
    if (options_.fresh) fs::remove_all(home, ec);
    fs::create_directories(home, ec);
    if (ec) {
        out_ << "cannot use the home folder " << home << ": " << ec.message() << "\n";
        return false;
    }
    base::Sandbox::setHome(home);
    auto& loop = base::RunLoop::main();
    if (options_.manualClock) loop.useManualClock();
    else loop.useRealClock();

    if (!setNetwork(options_.network, false)) return false;

    net::clearConnectTo();
    if (options_.api.empty()) {
        // The embedded stand-in: every host the client addresses goes to it on loopback.
        base::Value config = base::Bundle::config();
        std::vector<std::string> names = {"localhost", "api.krm.test", "content.krm.test", "img.krm.test",
                                          "media.krm.test"};
        base::Value settings = config.dictValue("Settings");
        if (auto h = settings.stringValue("ApiHost"); !h.empty()) names.push_back(h);
        if (auto h = hostOf(settings.stringValue("ContentBase")); !h.empty()) names.push_back(h);
        service::Options so;
        so.tlsPort = 0;
        certDir_ = (fs::temp_directory_path() / ("krm-shell-tls-" + std::to_string(::getpid()))).string();
        service::TestCertificates certs;
        std::string err;
        if (service::TestCertificates::make(certDir_, names, certs, &err)) {
            so.certFile = certs.certFile;
            so.keyFile = certs.keyFile;
            net::setCertificateAuthorityFile(certs.caFile);
        } else {
            so.tlsPort = -1;
            out_ << "HTTPS is off (" << err << ")\n";
        }
        service_ = std::make_unique<service::Service>(so);
        if (!service_->start(&err)) {
            out_ << "the stand-in service did not start: " << err << "\n";
            return false;
        }
        net::setLoopbackOnly(true);
        net::setConnectTo("", 80, "127.0.0.1", service_->port());
        if (service_->tlsPort() > 0) net::setConnectTo("", 443, "127.0.0.1", service_->tlsPort());
        out_ << "stand-in service on 127.0.0.1:" << service_->port();
        if (service_->tlsPort() > 0) out_ << " (https " << service_->tlsPort() << ")";
        out_ << ", home " << home << "\n";
    } else {
        auto colon = options_.api.rfind(':');
        long port = 0;
        if (colon == std::string::npos || !parseInt(options_.api.substr(colon + 1), port) || port <= 0 ||
            port > 65535) {
            out_ << "--api wants HOST:PORT\n";
            return false;
        }
        std::string host = options_.api.substr(0, colon);
        net::setConnectTo("", 80, host, static_cast<int>(port));
        net::setConnectTo("", 443, host, static_cast<int>(port));
        out_ << "service at " << options_.api << ", home " << home << "\n";
    }

    delegate_ = launchApplication();
    settle();
    printScreen();
    return true;
}

void Shell::settle(double realSeconds) {
    auto& loop = base::RunLoop::main();
    loop.runUntil([] { return !networkBusy(); }, realSeconds);
    loop.runUntilIdle();
}

bool Shell::fail(const std::string& message) {
    out_ << "! " << message << "\n";
    return false;
}

bool Shell::execute(const std::string& rawLine) {
    std::string line = trim(rawLine);
    if (line.empty() || line[0] == '#') return true;
    if (options_.echo) out_ << "> " << line << "\n";
    auto sp = line.find_first_of(" \t");
    std::string cmd = line.substr(0, sp);
    std::string arg = sp == std::string::npos ? std::string() : trim(line.substr(sp + 1));
    bool ok = run(cmd, arg);
    out_.flush();
    return ok;
}

bool Shell::run(const std::string& cmd, const std::string& arg) {
    auto needsArg = [&](const char* usage) { return arg.empty() ? fail(std::string("usage: ") + usage) : true; };
    auto noArg = [&]() { return arg.empty() ? true : fail(cmd + " takes no argument"); };
    bool ok = true;
    if (cmd == "quit" || cmd == "exit") {
        if (!noArg()) return false;
        quit_ = true;
        return true;
    } else if (cmd == "help") {
        out_ << "commands: tap TEXT | tap #TAG | tap IMAGE-NAME | row N | thumb N | tab N | tab TITLE | back | pull |\n"
                "          more | type TEXT | return | wait SECONDS | idle | net wifi|cellular|none | push JSON |\n"
                "          open URL | background | foreground | screen | tree | defaults [KEY] | requests | quit\n";
        return true;
    } else if (cmd == "screen") {
        if (!noArg()) return false;
    } else if (cmd == "tree") {
        if (!noArg()) return false;
        out_ << uikit::ScreenReader::dumpTree();
        return true;
    } else if (cmd == "tap") {
        if (!needsArg("tap TEXT | tap #TAG | tap IMAGE-NAME")) return false;
        ok = tap(arg);
    } else if (cmd == "row" || cmd == "thumb") {
        if (!needsArg(cmd == "row" ? "row N" : "thumb N")) return false;
        ok = tapRow(arg, cmd == "thumb");
    } else if (cmd == "tab") {
        if (!needsArg("tab N | tab TITLE")) return false;
        ok = selectTab(arg);
    } else if (cmd == "back") {
        if (!noArg()) return false;
        ok = back();
    } else if (cmd == "pull" || cmd == "more") {
        if (!noArg()) return false;
        ok = pull(cmd == "pull");
    } else if (cmd == "type") {
        if (!needsArg("type TEXT")) return false;
        if (!uikit::Keyboard::type(arg)) return fail("nothing takes typing (no text field is active)");
    } else if (cmd == "return") {
        if (!noArg()) return false;
        if (!uikit::Keyboard::pressReturn()) return fail("nothing takes the return key (no text field is active)");
    } else if (cmd == "wait") {
        double s = 0;
        if (!parseSeconds(arg, s)) return fail("usage: wait SECONDS (0 to 3600)");
        waitSeconds(s);
    } else if (cmd == "idle") {
        if (!noArg()) return false;
        settle(30.0);
        if (networkBusy()) return fail("network work still pending after 30 s");
    } else if (cmd == "net") {
        if (!needsArg("net wifi|cellular|none")) return false;
        ok = setNetwork(arg, true);
    } else if (cmd == "push") {
        if (!needsArg("push JSON")) return false;
        base::Value payload = base::Value::parseJSON(arg);
        if (!payload.isDict()) return fail("push wants a JSON object, e.g. push {\"dataType\":\"video\",\"data\":{\"id\":1}}");
        uikit::Application::sharedApplication().deliverRemoteNotification(payload);
    } else if (cmd == "open") {
        if (!needsArg("open URL")) return false;
        if (arg.find("://") == std::string::npos) return fail("open wants a URL with a scheme");
        if (!uikit::Application::sharedApplication().deliverOpenURL(arg)) out_ << "(the client did not handle the URL)\n";
    } else if (cmd == "background") {
        if (!noArg()) return false;
        uikit::Application::sharedApplication().enterBackground();
    } else if (cmd == "foreground") {
        if (!noArg()) return false;
        uikit::Application::sharedApplication().enterForeground();
    } else if (cmd == "defaults") {
        return printDefaults(arg);
    } else if (cmd == "requests") {
        if (!noArg()) return false;
        return printRequests();
    } else {
        return fail("unknown command '" + cmd + "' (try help)");
    }
    if (!ok) return false;
    settle();
    printScreen();
    return true;
}

void Shell::waitSeconds(double seconds) {
    auto& loop = base::RunLoop::main();
    if (loop.isManual()) {
        loop.advance(seconds);
        return;
    }
    double until = loop.now() + seconds;
    loop.runUntil([&] { return loop.now() >= until; }, seconds + 1.0);
}

bool Shell::setNetwork(const std::string& arg, bool notify) {
    using base::NetworkStatus;
    NetworkStatus wifi, internet;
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
    (void)notify;  // started monitors post their change themselves
    base::Reachability::setStatuses(wifi, internet);
    return true;
}

bool Shell::tap(const std::string& what) {
    using uikit::ScreenReader;
    std::vector<std::shared_ptr<uikit::View>> candidates;
    if (what.size() > 1 && what[0] == '#') {
        long tag = 0;
        if (!parseInt(what.substr(1), tag)) return fail("a tag is a number: tap #12");
        candidates = ScreenReader::viewsWithTag(static_cast<int>(tag));
    } else {
        candidates = ScreenReader::viewsWithText(what);
        if (candidates.empty()) candidates = ScreenReader::viewsWithImage(what);
        if (candidates.empty()) candidates = ScreenReader::viewsContainingText(what);
    }
    if (candidates.empty()) return fail("nothing on screen shows '" + what + "'");
    // The last match lies on top (windows lowest first, subviews in order).
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (uikit::Finger::viewAt(uikit::Finger::screenCenterOf(*it))) {
            uikit::Finger::tap(*it);
            return true;
        }
    }
    return fail("'" + what + "' is covered; nothing took the tap");
}

bool Shell::tapRow(const std::string& arg, bool thumbnail) {
    long n = 0;
    if (!parseInt(arg, n) || n < 1) return fail("rows are counted from 1: row 1");
    std::vector<std::shared_ptr<uikit::TableViewCell>> cells;
    for (auto& sv : scrollViewsOnScreen()) {
        auto table = std::dynamic_pointer_cast<uikit::TableView>(sv);
        if (!table) continue;
        cells = table->visibleCells();
        if (!cells.empty()) break;
    }
    if (cells.empty()) return fail("no list with rows is on screen");
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return uikit::Finger::screenCenterOf(a).y < uikit::Finger::screenCenterOf(b).y;
    });
    if (static_cast<size_t>(n) > cells.size())
        return fail("only " + std::to_string(cells.size()) + " rows are visible");
    auto cell = cells[static_cast<size_t>(n) - 1];
    if (!thumbnail) {
        uikit::Finger::tap(cell);
        return true;
    }
    // The thumbnail: the first image view in the row that takes touches.
    std::shared_ptr<uikit::View> target;
    std::function<void(const std::shared_ptr<uikit::View>&)> walk = [&](const std::shared_ptr<uikit::View>& v) {
        if (target || !v || v->isHidden()) return;
        if (std::dynamic_pointer_cast<uikit::ImageView>(v) && v->userInteractionEnabled() &&
            uikit::Finger::viewAt(uikit::Finger::screenCenterOf(v)) == v) {
            target = v;
            return;
        }
        for (auto& s : v->subviews()) walk(s);
    };
    walk(cell);
    if (!target) return fail("row " + arg + " has no thumbnail to tap");
    uikit::Finger::tap(target);
    return true;
}

bool Shell::selectTab(const std::string& arg) {
    auto tabs = findTabBarController();
    if (!tabs || tabs->viewControllers().empty()) return fail("no tab bar is on screen");
    const auto& vcs = tabs->viewControllers();
    long n = 0;
    size_t index = vcs.size();
    if (parseInt(arg, n)) {
        if (n < 1 || static_cast<size_t>(n) > vcs.size())
            return fail("tabs are counted from 1 to " + std::to_string(vcs.size()));
        index = static_cast<size_t>(n) - 1;
    } else {
        for (size_t i = 0; i < vcs.size(); ++i) {
            auto item = vcs[i]->tabBarItem();
            if (item && item->title() == arg) index = i;
        }
        if (index == vcs.size()) return fail("no tab is titled '" + arg + "'");
    }
    tabs->userSelectedIndex(index);
    return true;
}

bool Shell::back() {
    auto top = topController();
    if (!top) return fail("no screen is shown");
    if (auto item = top->navigationItem()) {
        if (auto left = item->leftBarButtonItem()) {
            if (auto custom = left->customView()) {
                if (uikit::Finger::tap(custom)) return true;
            } else if (left->hasAction()) {
                left->sendAction();
                return true;
            }
        }
    }
    auto nav = top->navigationController();
    if (nav && nav->viewControllers().size() > 1) {
        nav->popViewControllerAnimated(true);
        return true;
    }
    return fail("there is nothing to go back to");
}

bool Shell::pull(bool down) {
    auto views = scrollViewsOnScreen();
    if (views.empty()) return fail("no list is on screen");
    auto sv = views.front();
    auto frame = sv->frame();
    uikit::Point c = uikit::Finger::screenCenterOf(sv);
    if (down) {
        // Drag from the top of the list down, past the refresh header's trigger.
        uikit::Point from{c.x, c.y - frame.size.height / 4};
        uikit::Finger::drag(from, {from.x, from.y + 120}, 0.3, 12);
        return true;
    }
    // Scroll to the end, then drag up past it so the footer asks for the next page.
    auto size = sv->contentSize();
    double maxY = std::max(0.0, size.height - frame.size.height);
    sv->setContentOffset({sv->contentOffset().x, maxY}, false);
    uikit::Point from{c.x, c.y + frame.size.height / 4};
    uikit::Finger::drag(from, {from.x, from.y - 120}, 0.3, 12);
    return true;
}

bool Shell::printDefaults(const std::string& key) {
    auto& d = base::UserDefaults::standard();
    auto readable = [](const base::Value& v) {
        if (v.isData()) {
            base::Value un = base::KeyedArchive::unarchive(v.dataValue());
            if (!un.isNull()) return "archive " + un.toJSON();
            return "<" + std::to_string(v.dataValue().size()) + " bytes>";
        }
        // Scalars are written as JSON inside an array, then unwrapped.
        std::string j = base::Value::array({v}).toJSON();
        return v.isArray() || v.isDict() ? v.toJSON() : j.substr(1, j.size() - 2);
    };
    if (!key.empty()) {
        base::Value v = d.objectForKey(key);
        if (v.isNull()) return fail("no value for " + key);
        out_ << key << " = " << readable(v) << "\n";
        return true;
    }
    base::Value all = d.dictionaryRepresentation();
    for (const auto& [k, v] : all.entries()) out_ << k << " = " << readable(v) << "\n";
    if (all.empty()) out_ << "(no user defaults stored)\n";
    return true;
}

bool Shell::printRequests() {
    if (!service_) return fail("the request log belongs to the embedded stand-in (not with --api)");
    auto reqs = service_->requests();
    for (const auto& r : reqs) {
        out_ << r.method << " " << r.scheme << "://" << r.host << r.path;
        std::string fields;
        for (const auto& [k, v] : r.form) {
            if (k == "deviceinfo" || k == "access_token" || k.find("pass") != std::string::npos) continue;
            fields += (fields.empty() ? "" : "&") + k + "=" + v;
        }
        if (!fields.empty()) out_ << "  " << fields;
        out_ << "\n";
    }
    if (reqs.empty()) out_ << "(no requests yet)\n";
    return true;
}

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
    if (auto tabs = findTabBarController(); tabs && !tabs->viewControllers().empty()) {
        auto bar = tabs->tabBar();
        auto window = uikit::Application::sharedApplication().keyWindow();
        bool shown = bar && !bar->isHidden() && bar->window() && window &&
                     uikit::Finger::screenCenterOf(bar).y < window->bounds().size.height;
        s << "  tabs:";
        const auto& vcs = tabs->viewControllers();
        for (size_t i = 0; i < vcs.size(); ++i) {
            auto item = vcs[i]->tabBarItem();
            std::string t = item && !item->title().empty() ? item->title() : std::to_string(i + 1);
            s << " " << (i == tabs->selectedIndex() ? "[" + t + "]" : t);
        }
        if (!shown) s << "  (tab bar moved away)";
        s << "\n";
    }
    return s.str();
}

void Shell::printScreen() { out_ << screen(); }

}  // namespace shell
