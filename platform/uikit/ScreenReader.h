#pragma once
// Reading the screen, for tests and the shell. Everything runs the layout pass
// first and looks at the shown windows, lowest first, views depth-first in
// subview order.
//
// A view counts as on screen when neither it nor an ancestor is hidden or
// has alpha below 0.01, and some of it lies inside its window and inside every
// ancestor that clips (scroll views, tables).
//
// dumpTree(): one line per view that is not hidden or transparent, indented two
// spaces per level: class name, " tag=N" when the tag is not 0, the frame in
// window coordinates "(x,y,w,h)", " alpha=A" when below 1, then what the view
// shows (a label's text, a button's title and images, an image's name, ...).
// The same tree gives the same text.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace uikit {

class View;

class ScreenReader {
public:
    static std::string dumpTree();
    static std::string dumpTree(const std::shared_ptr<View>& root);
    // The texts on screen in reading order: per window top to bottom, then left
    // to right (inside a view turned a quarter, as that view stands); windows
    // lowest first, so alerts and sheets come last. A view's texts are left out
    // while a view drawn after it in the same window covers its visible part
    // with a solid background at full opacity.
    static std::vector<std::string> screenText();
    // screenText() joined with newlines.
    static std::string screenTextJoined();

    // Views on screen that match.
    static std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& match);
    static std::vector<std::shared_ptr<View>> viewsOfClass(const std::string& className);
    static std::vector<std::shared_ptr<View>> viewsWithTag(int tag);
    // Views that show exactly this text (labels, text fields, drawn text).
    static std::vector<std::shared_ptr<View>> viewsWithText(const std::string& text);
    // Views that show text containing the part.
    static std::vector<std::shared_ptr<View>> viewsContainingText(const std::string& part);
    // Views that show the image ("Search", "Search.png" and "Search@2x.png" are one name).
    static std::vector<std::shared_ptr<View>> viewsWithImage(const std::string& imageName);
    // The first of each (null when none).
    static std::shared_ptr<View> viewWithText(const std::string& text);
    static std::shared_ptr<View> viewWithImage(const std::string& imageName);
    static std::shared_ptr<View> viewOfClass(const std::string& className);

    template <class T>
    static std::vector<std::shared_ptr<T>> viewsOfType() {
        std::vector<std::shared_ptr<T>> out;
        for (auto& v : findAll([](const View& x) { return dynamic_cast<const T*>(&x) != nullptr; }))
            out.push_back(std::dynamic_pointer_cast<T>(v));
        return out;
    }
};

}  // namespace uikit
