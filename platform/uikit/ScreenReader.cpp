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
// visible, when given, receives the part of the frame that the clipping
// ancestors and the window leave.
void walk(View& v, const Rect& clip, int depth, const std::function<void(View&, const Rect&, int, bool)>& fn,
          Rect* visible = nullptr) {
    if (transparent(v)) return;
    Rect f = v.frameInWindow();
    bool onScreen = !f.intersection(clip).isEmpty() || (f.isEmpty() && clip.contains(f.origin));
    if (visible) *visible = f.intersection(clip);
    fn(v, f, depth, onScreen);
    Rect inner = v.clipsToBounds() ? clip.intersection(f) : clip;
    auto subs = v.subviews();
    for (auto& s : subs) walk(*s, inner, depth + 1, fn, visible);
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
        // Views drawn later with a solid background cover what lies wholly under
        // them (a movie's picture over the panel that waited for it).
        struct Shown {
            Rect frame;
            bool covers;
            std::vector<std::string> texts;
            Point at;
        };
        std::vector<Shown> shown;
        Rect visible;
        walk(*w, w->bounds(), 0, [&](View& v, const Rect& f, int, bool onScreen) {
            if (!onScreen) return;
            double alpha = 1;
            for (View* a = &v; a; a = a->superviewRaw()) alpha *= a->alpha();
            const Color bg = v.backgroundColor();
            const bool covers = alpha >= 0.99 && (bg.alpha >= 1 || bg.patternImage);
            shown.push_back({visible.isEmpty() ? Rect{f.origin.x, f.origin.y, 0, 0} : visible, covers, v.visibleTexts(), readingOrigin(v, f)});
        }, &visible);
        std::vector<Entry> entries;
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto& s = shown[i];
            const bool covered = std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(i) + 1, shown.end(),
                                             [&](const Shown& o) { return o.covers && o.frame.contains(s.frame); });
            if (covered) continue;
            for (auto& t : s.texts)
                if (!t.empty()) entries.push_back({s.at.y, s.at.x, t});
        }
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
