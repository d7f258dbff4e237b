// Gestures: what a finger and the keyboard do on the screen.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "core/CachedImageView.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/KRMPlayMvView.h"
#include "playback/PlayLoadingView.h"
#include "shell/Commands.h"
#include "ui/LabeledSwitch.h"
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
#include "uikit/PickerView.h"
#include "uikit/Screen.h"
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

// The switch among a view's subviews, at any depth; null when there is none.
std::shared_ptr<LabeledSwitch> switchIn(const std::shared_ptr<uikit::View>& view) {
    for (const auto& sub : view->subviews()) {
        if (sub->isHidden()) continue;
        if (auto sw = std::dynamic_pointer_cast<LabeledSwitch>(sub)) return sw;
        if (auto sw = switchIn(sub)) return sw;
    }
    return nullptr;
}

// toggle TEXT: the switch of the row that shows the text, tapped as a finger would.
bool toggle(Shell& sh, const std::string& what) {
    std::shared_ptr<uikit::TableViewCell> row;
    for (const auto& v : uikit::ScreenReader::viewsWithText(what)) {
        for (auto up = v; up && !row; up = up->superview()) row = std::dynamic_pointer_cast<uikit::TableViewCell>(up);
        if (row) break;
    }
    if (!row) return sh.fail("no row on screen shows '" + what + "'");
    auto sw = switchIn(row);
    if (!sw) return sh.fail("the row '" + what + "' has no switch");
    if (!uikit::Finger::tap(sw)) return sh.fail("the switch of '" + what + "' is covered; nothing took the tap");
    return true;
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
std::shared_ptr<uikit::Button> editButtonOf(const std::shared_ptr<uikit::ViewController>& screen,
                                            std::shared_ptr<uikit::BarButtonItem>* itemOut = nullptr) {
    auto item = screen && screen->navigationItem() ? screen->navigationItem()->rightBarButtonItem() : nullptr;
    auto button = std::dynamic_pointer_cast<uikit::Button>(item ? item->customView() : nullptr);
    auto image = button ? button->imageForState(uikit::ControlState::Normal) : nullptr;
    if (!image || (image->name() != "editButton" && image->name() != "finishButton")) return nullptr;
    if (itemOut) *itemOut = item;
    return button;
}

bool tapEditButton(Shell& sh) {
    auto top = topController();
    if (!top) return sh.fail("no screen is shown");
    std::shared_ptr<uikit::BarButtonItem> item;
    auto button = editButtonOf(top, &item);
    if (!button) return sh.fail("this screen has no edit button");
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
    if (!editable || !table->userDeleteRow(ip)) {
        // A list that deletes in its edit mode only says how to get there.
        if (!table->isEditing() && editButtonOf(topController()))
            return sh.fail("row " + arg + " of this list can be deleted in edit mode only (edit first)");
        return sh.fail("row " + arg + " of this list cannot be deleted");
    }
    return true;
}

// What the reorder control does: moves visible row A to the place of visible row B.
bool reorderRows(Shell& sh, const std::string& arg) {
    const std::string usage = "reorder A B";
    std::istringstream in(arg);
    std::string a, b, extra;
    if (!(in >> a >> b) || (in >> extra)) return sh.fail("two rows are needed: " + usage);
    std::shared_ptr<uikit::TableView> table;
    auto from = visibleRow(sh, a, usage, &table);
    if (!from) return false;
    auto to = visibleRow(sh, b, usage);
    if (!to) return false;
    if (!table->isEditing()) return sh.fail("the list is not in edit mode (edit first)");
    const uikit::IndexPath source = table->indexPathForCell(from.get());
    const uikit::IndexPath target = table->indexPathForCell(to.get());
    if (source.isNone() || target.isNone() || !table->userMoveRow(source, target))
        return sh.fail("row " + a + " of this list cannot be moved");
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

// The player has no navigation bar: its back button lies on the overlay
// (shown first when hidden) or, before a picture is on screen, on the loading panel.
bool backFromPlayer(Shell& sh, KRMMoviePlayerViewController& player) {
    std::shared_ptr<uikit::View> button;
    if (player.videoView && player.videoView->superview()) {
        player.showThePlayView(false);
        button = player.videoView->returnBtn;
    } else if (player.playLoadingView) {
        button = player.playLoadingView->backBtn;
    }
    // Only a tap that lands on the button itself (not, during a transition, on the screen below).
    auto hit = button ? uikit::Finger::viewAt(uikit::Finger::screenCenterOf(button)) : nullptr;
    if (hit && hit->isDescendantOf(button.get()) && uikit::Finger::tap(button)) return true;
    return sh.fail("the player's back button cannot be reached now");
}

bool back(Shell& sh) {
    auto top = topController();
    if (!top) return sh.fail("no screen is shown");
    if (auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(top)) return backFromPlayer(sh, *player);
    if (auto item = top->navigationItem()) {
        if (auto left = item->leftBarButtonItem()) {
            if (auto custom = left->customView()) {
                // A tip or an alert over the button takes the tap, as on the phone.
                auto cover = uikit::Finger::viewAt(uikit::Finger::screenCenterOf(custom));
                if (cover && !cover->isDescendantOf(custom.get()) && custom->isVisibleOnScreen())
                    return sh.fail("the back button is covered by " + cover->className() + "; nothing took the tap");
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
        // Scroll to the top, then drag down past the refresh header's trigger.
        sv->setContentOffset({sv->contentOffset().x, 0}, false);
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

// Turns a wheel of the picker on top to a row as a finger does: drags of at
// most two rows (what a wheel shows around its middle) until the row rests there.
bool pick(Shell& sh, const std::string& arg) {
    std::string first, rest;
    splitWord(arg, first, rest);
    long column = 0, row = 0;
    if (!parseInt(first, column) || !parseInt(rest, row))
        return sh.fail("usage: pick COLUMN ROW (both counted from 0)");
    auto pickers = uikit::ScreenReader::viewsOfType<uikit::PickerView>();
    if (pickers.empty()) return sh.fail("no picker is on screen");
    auto picker = pickers.back();
    const int columns = picker->numberOfComponents();
    if (column < 0 || column >= columns)
        return sh.fail("the picker has columns 0 to " + std::to_string(columns - 1));
    const int c = static_cast<int>(column);
    const int rows = picker->numberOfRowsInComponent(c);
    if (rows == 0) return sh.fail("column " + first + " has no rows");
    if (row < 0 || row >= rows) return sh.fail("column " + first + " has rows 0 to " + std::to_string(rows - 1));
    auto wheel = picker->wheelView(c);
    const uikit::Point middle = uikit::Finger::screenCenterOf(wheel);
    if (uikit::Finger::viewAt(middle) != wheel) return sh.fail("the picker is covered; nothing took the turn");
    while (picker->selectedRowInComponent(c) != row) {
        const int at = picker->selectedRowInComponent(c);
        const int by = std::clamp(static_cast<int>(row) - at, -2, 2);
        uikit::Finger::drag(middle, {middle.x, middle.y - by * uikit::PickerView::kRowHeight}, 0.25, 10);
        if (picker->selectedRowInComponent(c) == at) return sh.fail("the wheel did not turn");
    }
    sh.out() << "picked:";
    for (int i = 0; i < columns; ++i) sh.out() << (i ? " | " : " ") << picker->titleForRow(picker->selectedRowInComponent(i), i);
    sh.out() << "\n";
    return true;
}

// A sideways drag with release speed across the middle of the screen, on the
// scroll view under it: "left" moves the content on to what lies right of it.
bool swipe(Shell& sh, const std::string& arg) {
    const bool sideways = arg == "left" || arg == "right";
    if (!sideways && arg != "up" && arg != "down") return sh.fail("usage: swipe left|right|up|down");
    const uikit::Rect screen = uikit::Screen::mainScreen().bounds();
    const uikit::Point middle{screen.size.width / 2, screen.size.height / 2};
    std::shared_ptr<uikit::ScrollView> target;
    for (auto v = uikit::Finger::viewAt(middle); v && !target; v = v->superview()) {
        auto sv = std::dynamic_pointer_cast<uikit::ScrollView>(v);
        if (sv && sv->scrollEnabled() && (sideways ? sv->canScrollHorizontally() : sv->canScrollVertically())) target = sv;
    }
    if (!target)
        return sh.fail(sideways ? "nothing under the middle of the screen scrolls sideways"
                                : "nothing under the middle of the screen scrolls up or down");
    // Past half a page, quick: a paging view turns one page whatever the clock.
    // The finger moves the way the word says: up brings the content below into view.
    const double direction = (arg == "left" || arg == "up") ? -1 : 1;
    if (sideways) {
        const double half = std::min(target->bounds().size.width, screen.size.width) * 0.3;
        uikit::Finger::drag({middle.x - direction * half, middle.y}, {middle.x + direction * half, middle.y}, 0.2, 10);
    } else {
        const double half = std::min(target->bounds().size.height, screen.size.height) * 0.3;
        uikit::Finger::drag({middle.x, middle.y - direction * half}, {middle.x, middle.y + direction * half}, 0.2, 10);
    }
    // The gesture ends when the content rests (on either clock), so the screen shows where it landed.
    for (int frame = 0; frame < 120 && target->isDecelerating(); ++frame) sh.waitSeconds(uikit::ScrollView::kFrame);
    return true;
}

// "X Y": two finite numbers, a point of the screen.
bool parsePoint(Shell& sh, const std::string& arg, const char* usage, uikit::Point& out) {
    std::string first, rest;
    splitWord(arg, first, rest);
    auto number = [](const std::string& text, double& v) {
        if (text.empty()) return false;
        char* end = nullptr;
        v = std::strtod(text.c_str(), &end);
        return end && *end == '\0' && std::isfinite(v);
    };
    double x = 0, y = 0;
    if (!number(first, x) || !number(rest, y)) return sh.fail(std::string("usage: ") + usage + " (X and Y are numbers)");
    out = {x, y};
    return true;
}

// Two taps 0.1 s apart at one point, the second counted as the second of a double tap.
bool doubleTap(Shell& sh, const std::string& arg) {
    uikit::Point p;
    if (!parsePoint(sh, arg, "doubletap X Y", p)) return false;
    if (uikit::Finger::isDown()) return sh.fail("a finger is held; release it first");
    if (!uikit::Finger::viewAt(p)) return sh.fail("nothing on screen takes a touch there");
    uikit::Finger::tap(p, 1);
    sh.waitSeconds(0.1);
    uikit::Finger::tap(p, 2);
    return true;
}

// A finger held across commands: press, drag (moves it), release.
bool press(Shell& sh, const std::string& arg) {
    uikit::Point p;
    if (!parsePoint(sh, arg, "press X Y", p)) return false;
    if (uikit::Finger::isDown()) return sh.fail("a finger is held already; release it first");
    if (!uikit::Finger::press(p)) return sh.fail("nothing on screen takes a touch there");
    return true;
}

bool dragHeld(Shell& sh, const std::string& arg) {
    uikit::Point p;
    if (!parsePoint(sh, arg, "drag X Y", p)) return false;
    if (!uikit::Finger::isDown()) return sh.fail("no finger is held; press X Y first");
    uikit::Finger::moveTo(p);
    return true;
}

bool release(Shell& sh) {
    if (!uikit::Finger::isDown()) return sh.fail("no finger is held; press X Y first");
    uikit::Finger::release();
    return true;
}

Command typeCommand() {
    Command c{"type", "type TEXT", "types into the active text field", Command::Arg::Required,
              [](Shell& sh, const std::string& a) {
                  return uikit::Keyboard::type(a) ? true : sh.fail("nothing takes typing (no text field is active)");
              }};
    c.secretWhenFieldSecure = true;
    return c;
}

}  // namespace

CommandTable gestureCommands() {
    using A = Command::Arg;
    return {
        {"tap", "tap TEXT | tap #TAG | tap IMAGE-NAME", "taps what shows that text, tag or image", A::Required,
         [](Shell& sh, const std::string& a) { return tap(sh, a); }},
        {"toggle", "toggle TEXT", "flips the switch of the row that shows the text, as a finger would", A::Required,
         toggle},
        {"row", "row N", "taps the Nth visible row of the list", A::Required,
         [](Shell& sh, const std::string& a) { return tapRow(sh, a, false); }},
        {"thumb", "thumb N", "taps the thumbnail of the Nth visible row", A::Required,
         [](Shell& sh, const std::string& a) { return tapRow(sh, a, true); }},
        {"edit", "edit", "taps the screen's edit button (editing on or off)", A::None,
         [](Shell& sh, const std::string&) { return tapEditButton(sh); }},
        {"delete", "delete N", "deletes the Nth visible row as its delete button does", A::Required,
         [](Shell& sh, const std::string& a) { return deleteRow(sh, a); }},
        {"reorder", "reorder A B", "in edit mode, moves the Ath visible row to the Bth place as its reorder control does",
         A::Required, [](Shell& sh, const std::string& a) { return reorderRows(sh, a); }},
        {"tab", "tab N | tab TITLE", "selects a tab as a finger would", A::Required,
         [](Shell& sh, const std::string& a) { return selectTab(sh, a); }},
        {"back", "back", "the back button of the screen, else a pop", A::None,
         [](Shell& sh, const std::string&) { return back(sh); }},
        {"pull", "pull", "pulls down at the top of the list (refresh)", A::None,
         [](Shell& sh, const std::string&) { return pull(sh, true); }},
        {"more", "more", "pulls up at the end of the list (next page)", A::None,
         [](Shell& sh, const std::string&) { return pull(sh, false); }},
        {"swipe", "swipe left|right|up|down", "drags quickly across the middle of the screen, until the content rests",
         A::Required, swipe},
        {"doubletap", "doubletap X Y", "taps twice at a point of the screen, 0.1 s apart (a double tap)", A::Required,
         doubleTap},
        {"press", "press X Y", "puts a finger down at a point of the screen and holds it", A::Required, press},
        {"drag", "drag X Y", "moves the held finger to a point", A::Required, dragHeld},
        {"release", "release", "lifts the held finger", A::None, [](Shell& sh, const std::string&) { return release(sh); }},
        {"pick", "pick COLUMN ROW", "turns a picker wheel to a row (both from 0) and says what is picked", A::Required,
         [](Shell& sh, const std::string& a) { return pick(sh, a); }},
        typeCommand(),
        {"return", "return", "presses the return key", A::None,
         [](Shell& sh, const std::string&) {
             if (uikit::Keyboard::pressReturn()) return true;
             if (uikit::Keyboard::isVisible()) return sh.fail("the return key is off until something is typed");
             return sh.fail("nothing takes the return key (no text field is active)");
         }},
    };
}

}  // namespace shell
