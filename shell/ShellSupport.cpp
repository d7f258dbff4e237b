/*
 * Implements the helpers the shell's commands share. Argument parsers turn words into numbers,
 * seconds, yes/no, bytes or a host, and each answers false without touching its output when the
 * text does not fit. Screen lookups walk the live windows and controllers to find what a person
 * sees. Busy probes let settle-style loops know when work remains. The secret field names noted
 * from web pages live in one process-wide set that the shared-state reset empties, so
 * isSecretField answers from the log's fixed rule plus whatever noteSecretField added since the
 * last reset.
 */
#include "shell/ShellSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "Logging/TraceLog.h"
#include "base/SharedState.h"
#include "core/ImageObjectManager.h"
#include "media/MoviePlayerController.h"
#include "net/Queue.h"
#include "playback/ShareDownFileObj.h"
#include "uikit/Application.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/ScreenReader.h"
#include "uikit/ScrollView.h"
#include "uikit/TabBarController.h"
#include "uikit/TextField.h"
#include "uikit/TextView.h"
#include "uikit/Window.h"

namespace shell {

// Blanks are space, tab, CR and LF only, so "  ab \n" gives "ab" and an all-blank string gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool parseInt(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // errno is cleared first so that ERANGE below can only come from this strtol call.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // Trailing characters such as "12x" leave end short of the terminator and fail, and an
    // out-of-range value like "99999999999999999999" fails on ERANGE.
    if (!end || *end != '\0' || errno == ERANGE) return false;
    out = v;
    return true;
}

void splitWord(const std::string& s, std::string& word, std::string& rest) {
    std::string t = trim(s);
    auto sp = t.find_first_of(" \t");
    word = t.substr(0, sp);
    // With no blank, sp is npos, so the word is the whole trimmed text and rest is empty; "tap
    // Save now" gives "tap" and "Save now".
    rest = sp == std::string::npos ? std::string() : trim(t.substr(sp + 1));
}

bool parseYesNo(const std::string& s, bool& out) {
    // Case-sensitive: "Yes" or "y" fail and leave out unchanged.
    if (s != "yes" && s != "no") return false;
    out = s == "yes";
    return true;
}

bool parseHexBytes(const std::string& s, size_t byteCount, std::string& out) {
    // The length check comes first, so s[i + 1] always exists in the loop; byteCount 2 needs
    // exactly 4 digits, e.g. "0aFF" becomes the bytes 10 and 255.
    if (s.size() != byteCount * 2) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    out = std::move(bytes);
    return true;
}

bool parseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // !(v >= 0) also rejects NaN; "inf" fails on the 3600 bound, while forms strtod reads like
    // "1e2" pass as 100.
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
    // The topmost window with a controller: a toast or alert window above it has none.
    uikit::ViewControllerPtr vc;
    auto windows = uikit::Window::visibleWindows();
    // Walks the visible windows from the last one back and stops at the first that has a root
    // controller.
    for (auto it = windows.rbegin(); it != windows.rend() && !vc; ++it) vc = (*it)->rootViewController();
    // The guard caps the descent at 32 steps, so a chain of containers can never loop forever.
    for (int guard = 0; vc && guard < 32; ++guard) {
        if (auto presented = vc->presentedViewController()) {
            vc = presented;
            continue;
        }
        if (auto tabs = std::dynamic_pointer_cast<uikit::TabBarController>(vc)) {
            auto sel = tabs->selectedViewController();
            // A tab controller with no selection, like a navigation controller with an empty
            // stack, ends the walk at the container itself.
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
    // The first window in windows() order whose root is a tab bar controller wins; the key window
    // is only asked when none is.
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
        // Takes the text after the first ") " of the first line, else that line's first word.
        t = frameEnd == std::string::npos ? line.substr(0, line.find(' ')) : line.substr(frameEnd + 2);
    }
    return t;
}

// Scroll views on screen, the largest first (the list a person would drag).
std::vector<std::shared_ptr<uikit::ScrollView>> scrollViewsOnScreen() {
    auto all = uikit::ScreenReader::viewsOfType<uikit::ScrollView>();
    // stable_sort keeps tree order among views of equal area, e.g. two 320×44 bars stay in the
    // order found.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        auto fa = a->frame(), fb = b->frame();
        return fa.size.width * fa.size.height > fb.size.width * fb.size.height;
    });
    return all;
}

bool activeFieldIsPlain() {
    auto responder = uikit::Responder::currentFirstResponder();
    // A secure text field counts as not plain; any text view is plain; any other responder, or
    // none, is not.
    if (auto field = std::dynamic_pointer_cast<uikit::TextField>(responder)) return !field->secureTextEntry();
    return std::dynamic_pointer_cast<uikit::TextView>(responder) != nullptr;
}

namespace {
// The transparent std::less<> lets count() take a string_view without building a string.
std::set<std::string, std::less<>>& secretFields() {
    static std::set<std::string, std::less<>> names;
    return names;
}
// Registered during static initialisation so every shared-state reset forgets the noted names.
[[maybe_unused]] const bool kSharedStateReset = base::registerSharedStateReset([] { secretFields().clear(); });
}  // namespace

bool isSecretField(std::string_view name) {
    return TraceLog::isSecretKey(name) || secretFields().count(name) > 0;
}

void noteSecretField(const std::string& name) {
    // An empty name is never recorded.
    if (!name.empty()) secretFields().insert(name);
}

bool networkBusy(size_t held) {
    // The image cache's downloads run on queues of their own: a thumbnail on
    // its way is work of the screen as much as the list it belongs to.
    if (net::Queue::shared().operationCount() + ImageObjectManager::loadingEverywhere() > held) return true;
    // A movie still fetching the bytes it needs before it can play.
    for (const auto& movie : media::MoviePlayerController::liveControllers())
        if (movie->isFetching() && !(movie->loadState() & media::MovieLoadState::Playable)) return true;
    return false;
}

bool downloadsBusy() { return ShareDownFileObj::shareDownFileObj().downQueue().operationCount() > 0; }

std::int64_t movieBytesComing() {
    std::int64_t total = -1;
    for (const auto& movie : media::MoviePlayerController::liveControllers())
        if (movie->isFetching()) total = std::max<std::int64_t>(total, 0) + movie->bufferedBytes();
    return total;
}

}  // namespace shell
