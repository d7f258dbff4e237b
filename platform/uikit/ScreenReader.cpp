#include "uikit/ScreenReader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "uikit/Image.h"
#include "uikit/View.h"
#include "uikit/Window.h"

namespace uikit {

namespace {

bool transparent(const View& v) { return v.hidden() || v.alpha() < 0.01; }

// Walks the views that are not hidden: fn(view, frame in window, depth, on screen).
void walk(View& v, const Rect& clip, int depth, const std::function<void(View&, const Rect&, int, bool)>& fn) {
    if (transparent(v)) return;
    Rect f = v.frameInWindow();
    bool onScreen = !f.intersection(clip).isEmpty() || (f.isEmpty() && clip.contains(f.origin));
    fn(v, f, depth, onScreen);
    Rect inner = v.clipsToBounds() ? clip.intersection(f) : clip;
    auto subs = v.subviews();
    for (auto& s : subs) walk(*s, inner, depth + 1, fn);
}

// Where a text starts for the reading order: in window coordinates, or, inside
// a view turned a quarter (a landscape screen on the portrait window), in that
// view's own coordinates, so that its texts read top to bottom as it stands.
Point readingOrigin(View& v, const Rect& windowFrame) {
    for (View* a = &v; a; a = a->superviewRaw()) {
        const Transform t = a->transform();
        if (std::fabs(t.a) < 1e-9 && std::fabs(t.d) < 1e-9 && t.b != 0 && t.c != 0)
            return v.convertRectTo(v.bounds(), a).origin;
    }
    return windowFrame.origin;
}

void walkScreen(const std::function<void(View&, const Rect&, int, bool)>& fn) {
    View::runLayoutPass();
    for (auto& w : Window::visibleWindows()) walk(*w, w->bounds(), 0, fn);
}

}  // namespace

std::string ScreenReader::dumpTree(const std::shared_ptr<View>& root) {
    std::ostringstream out;
    if (!root) return {};
    View::runLayoutPass();
    walk(*root, Rect{-1e9, -1e9, 2e9, 2e9}, 0, [&](View& v, const Rect& f, int depth, bool) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << v.className();
        if (auto w = dynamic_cast<Window*>(&v)) out << " level=" << formatNumber(w->windowLevel());
        if (v.tag() != 0) out << " tag=" << v.tag();
        out << " " << toString(f);
        if (v.alpha() < 1) out << " alpha=" << formatNumber(v.alpha());
        std::string c = v.contentDescription();
        if (!c.empty()) out << " " << c;
        out << "\n";
    });
    return out.str();
}

std::string ScreenReader::dumpTree() {
    std::string out;
    View::runLayoutPass();
    for (auto& w : Window::visibleWindows()) out += dumpTree(w);
    return out;
}

std::vector<std::string> ScreenReader::screenText() {
    // Reading order within each window: top to bottom, then left to right
    // (views at the same place keep their tree order); windows lowest first.
    struct Entry {
        double y, x;
        std::string text;
    };
    std::vector<std::string> out;
    View::runLayoutPass();
    for (auto& w : Window::visibleWindows()) {
        std::vector<Entry> entries;
        walk(*w, w->bounds(), 0, [&](View& v, const Rect& f, int, bool onScreen) {
            if (!onScreen) return;
            const Point at = readingOrigin(v, f);
            for (auto& t : v.visibleTexts())
                if (!t.empty()) entries.push_back({at.y, at.x, t});
        });
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.y != b.y) return a.y < b.y;
            return a.x < b.x;
        });
        for (auto& e : entries) out.push_back(std::move(e.text));
    }
    return out;
}

std::string ScreenReader::screenTextJoined() {
    std::string out;
    for (auto& t : screenText()) {
        if (!out.empty()) out += "\n";
        out += t;
    }
    return out;
}

std::vector<std::shared_ptr<View>> ScreenReader::findAll(const std::function<bool(const View&)>& match) {
    std::vector<std::shared_ptr<View>> out;
    walkScreen([&](View& v, const Rect&, int, bool onScreen) {
        if (onScreen && match(v)) out.push_back(std::static_pointer_cast<View>(v.shared_from_this()));
    });
    return out;
}

std::vector<std::shared_ptr<View>> ScreenReader::viewsOfClass(const std::string& className) {
    return findAll([&](const View& v) { return v.className() == className; });
}

std::vector<std::shared_ptr<View>> ScreenReader::viewsWithTag(int tag) {
    return findAll([&](const View& v) { return v.tag() == tag; });
}

std::vector<std::shared_ptr<View>> ScreenReader::viewsWithText(const std::string& text) {
    return findAll([&](const View& v) {
        for (auto& t : v.visibleTexts())
            if (t == text) return true;
        return false;
    });
}

std::vector<std::shared_ptr<View>> ScreenReader::viewsContainingText(const std::string& part) {
    return findAll([&](const View& v) {
        for (auto& t : v.visibleTexts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    });
}

std::vector<std::shared_ptr<View>> ScreenReader::viewsWithImage(const std::string& imageName) {
    std::string name = Image::normalizeName(imageName);
    return findAll([&](const View& v) {
        for (auto& n : v.imageNames())
            if (n == name) return true;
        return false;
    });
}

std::shared_ptr<View> ScreenReader::viewWithText(const std::string& text) {
    auto v = viewsWithText(text);
    return v.empty() ? nullptr : v.front();
}

std::shared_ptr<View> ScreenReader::viewWithImage(const std::string& imageName) {
    auto v = viewsWithImage(imageName);
    return v.empty() ? nullptr : v.front();
}

std::shared_ptr<View> ScreenReader::viewOfClass(const std::string& className) {
    auto v = viewsOfClass(className);
    return v.empty() ? nullptr : v.front();
}

}  // namespace uikit
