// Gestures: what a finger and the keyboard do on the screen.

#include <algorithm>
#include <functional>

#include "core/CachedImageView.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"
#include "uikit/BarButtonItem.h"
#include "uikit/Button.h"
#include "uikit/Image.h"
#include "uikit/Finger.h"
#include "uikit/ImageView.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/ScreenReader.h"
#include "uikit/ScrollView.h"
#include "uikit/TabBarController.h"
#include "uikit/TabBarItem.h"
#include "uikit/TableView.h"
#include "uikit/TableViewCell.h"
#include "uikit/View.h"
#include "uikit/ViewController.h"

namespace shell {

namespace {

bool tap(Shell& sh, const std::string& what) {
    using uikit::ScreenReader;
    std::vector<std::shared_ptr<uikit::View>> candidates;
    if (what.size() > 1 && what[0] == '#') {
        long tag = 0;
        if (!parseInt(what.substr(1), tag)) return sh.fail("a tag is a number: tap #12");
        candidates = ScreenReader::viewsWithTag(static_cast<int>(tag));
    } else {
        candidates = ScreenReader::viewsWithText(what);
        if (candidates.empty()) candidates = ScreenReader::viewsWithImage(what);
        if (candidates.empty()) candidates = ScreenReader::viewsContainingText(what);
    }
    if (candidates.empty()) return sh.fail("nothing on screen shows '" + what + "'");
    // The last match lies on top (windows lowest first, subviews in order).
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (uikit::Finger::viewAt(uikit::Finger::screenCenterOf(*it))) {
            uikit::Finger::tap(*it);
            return true;
        }
    }
    return sh.fail("'" + what + "' is covered; nothing took the tap");
}

// The visible rows of the list on screen, top to bottom, with their table.
struct VisibleRows {
    std::shared_ptr<uikit::TableView> table;
    std::vector<std::shared_ptr<uikit::TableViewCell>> cells;
};

VisibleRows visibleRows() {
    VisibleRows rows;
    for (auto& sv : scrollViewsOnScreen()) {
        auto table = std::dynamic_pointer_cast<uikit::TableView>(sv);
        if (!table) continue;
        rows.cells = table->visibleCells();
        rows.table = table;
        if (!rows.cells.empty()) break;
    }
    std::stable_sort(rows.cells.begin(), rows.cells.end(), [](const auto& a, const auto& b) {
        return uikit::Finger::screenCenterOf(a).y < uikit::Finger::screenCenterOf(b).y;
    });
    return rows;
}

// The Nth visible row (from 1), or null after saying why.
std::shared_ptr<uikit::TableViewCell> visibleRow(Shell& sh, const std::string& arg, const std::string& usage,
                                                 std::shared_ptr<uikit::TableView>* table = nullptr) {
    long n = 0;
    if (!parseInt(arg, n) || n < 1) {
        sh.fail("rows are counted from 1: " + usage);
        return nullptr;
    }
    VisibleRows rows = visibleRows();
    if (rows.cells.empty()) {
        sh.fail("no list with rows is on screen");
        return nullptr;
    }
    if (static_cast<size_t>(n) > rows.cells.size()) {
        sh.fail("only " + std::to_string(rows.cells.size()) + " rows are visible");
        return nullptr;
    }
    if (table) *table = rows.table;
    return rows.cells[static_cast<size_t>(n) - 1];
}

bool tapRow(Shell& sh, const std::string& arg, bool thumbnail) {
    auto cell = visibleRow(sh, arg, thumbnail ? "thumb 1" : "row 1");
    if (!cell) return false;
    if (!thumbnail) {
        uikit::Finger::tap(cell);
        return true;
    }
    // The thumbnail: the first picture in the row that takes touches itself (a
    // cached image view, as in the MV rows, or a plain image view).
    std::shared_ptr<uikit::View> target;
    std::function<void(const std::shared_ptr<uikit::View>&)> walk = [&](const std::shared_ptr<uikit::View>& v) {
        if (target || !v || v->isHidden()) return;
        const bool picture = std::dynamic_pointer_cast<CachedImageView>(v) || std::dynamic_pointer_cast<uikit::ImageView>(v);
        if (picture && v->userInteractionEnabled() && uikit::Finger::viewAt(uikit::Finger::screenCenterOf(v)) == v) {
            target = v;
            return;
        }
        for (auto& s : v->subviews()) walk(s);
    };
    walk(cell);
    if (!target) return sh.fail("row " + arg + " has no thumbnail to tap");
    uikit::Finger::tap(target);
    return true;
}

// The screen's edit button: its right bar button when it shows the edit or finish image.
bool tapEditButton(Shell& sh) {
    auto top = topController();
    if (!top) return sh.fail("no screen is shown");
    auto item = top->navigationItem() ? top->navigationItem()->rightBarButtonItem() : nullptr;
    auto button = std::dynamic_pointer_cast<uikit::Button>(item ? item->customView() : nullptr);
    auto image = button ? button->imageForState(uikit::ControlState::Normal) : nullptr;
    if (!image || (image->name() != "editButton" && image->name() != "finishButton"))
        return sh.fail("this screen has no edit button");
    if (!button->isEnabled() || !item->enabled()) return sh.fail("the edit button is off (nothing to edit)");
    if (!uikit::Finger::tap(button)) return sh.fail("the edit button is covered; nothing took the tap");
    return true;
}

// What the delete button of a row's editing control does.
bool deleteRow(Shell& sh, const std::string& arg) {
    std::shared_ptr<uikit::TableView> table;
    auto cell = visibleRow(sh, arg, "delete 1", &table);
    if (!cell) return false;
    const uikit::IndexPath ip = table->indexPathForCell(cell.get());
    // A list offers the delete button only on rows its data source says may be edited.
    auto source = table->dataSource();
    const bool editable = !ip.isNone() && source && source->canEditRowAtIndexPath(*table, ip).value_or(false);
    if (!editable || !table->userDeleteRow(ip)) return sh.fail("row " + arg + " of this list cannot be deleted");
    return true;
}

bool selectTab(Shell& sh, const std::string& arg) {
    auto tabs = findTabBarController();
    if (!tabs || tabs->viewControllers().empty()) return sh.fail("no tab bar is on screen");
    const auto& vcs = tabs->viewControllers();
    long n = 0;
    size_t index = vcs.size();
    if (parseInt(arg, n)) {
        if (n < 1 || static_cast<size_t>(n) > vcs.size())
            return sh.fail("tabs are counted from 1 to " + std::to_string(vcs.size()));
        index = static_cast<size_t>(n) - 1;
    } else {
        for (size_t i = 0; i < vcs.size(); ++i) {
            auto item = vcs[i]->tabBarItem();
            if (item && item->title() == arg) index = i;
        }
        if (index == vcs.size()) return sh.fail("no tab is titled '" + arg + "'");
    }
    tabs->userSelectedIndex(index);
    return true;
}

bool back(Shell& sh) {
    auto top = topController();
    if (!top) return sh.fail("no screen is shown");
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
    return sh.fail("there is nothing to go back to");
}

bool pull(Shell& sh, bool down) {
    auto views = scrollViewsOnScreen();
    if (views.empty()) return sh.fail("no list is on screen");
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

}  // namespace

CommandTable gestureCommands() {
    using A = Command::Arg;
    return {
        {"tap", "tap TEXT | tap #TAG | tap IMAGE-NAME", "taps what shows that text, tag or image", A::Required,
         [](Shell& sh, const std::string& a) { return tap(sh, a); }},
        {"row", "row N", "taps the Nth visible row of the list", A::Required,
         [](Shell& sh, const std::string& a) { return tapRow(sh, a, false); }},
        {"thumb", "thumb N", "taps the thumbnail of the Nth visible row", A::Required,
         [](Shell& sh, const std::string& a) { return tapRow(sh, a, true); }},
        {"edit", "edit", "taps the screen's edit button (editing on or off)", A::None,
         [](Shell& sh, const std::string&) { return tapEditButton(sh); }},
        {"delete", "delete N", "deletes the Nth visible row as its delete button does", A::Required,
         [](Shell& sh, const std::string& a) { return deleteRow(sh, a); }},
        {"tab", "tab N | tab TITLE", "selects a tab as a finger would", A::Required,
         [](Shell& sh, const std::string& a) { return selectTab(sh, a); }},
        {"back", "back", "the back button of the screen, else a pop", A::None,
         [](Shell& sh, const std::string&) { return back(sh); }},
        {"pull", "pull", "pulls the list down (refresh)", A::None,
         [](Shell& sh, const std::string&) { return pull(sh, true); }},
        {"more", "more", "pulls up at the end of the list (next page)", A::None,
         [](Shell& sh, const std::string&) { return pull(sh, false); }},
        {"type", "type TEXT", "types into the active text field", A::Required,
         [](Shell& sh, const std::string& a) {
             return uikit::Keyboard::type(a) ? true : sh.fail("nothing takes typing (no text field is active)");
         }},
        {"return", "return", "presses the return key", A::None,
         [](Shell& sh, const std::string&) {
             if (uikit::Keyboard::pressReturn()) return true;
             if (uikit::Keyboard::isVisible()) return sh.fail("the return key is off until something is typed");
             return sh.fail("nothing takes the return key (no text field is active)");
         }},
    };
}

}  // namespace shell
