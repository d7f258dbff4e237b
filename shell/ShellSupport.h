#pragma once
// Small pieces the shell's commands share: argument parsing and finding what
// a person looks at on the screen.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/ViewController.h"

namespace uikit {
class BarButtonItem;
class ScrollView;
class TabBarController;
}  // namespace uikit

namespace shell {

std::string trim(const std::string& s);
// A whole decimal integer; false for anything else.
bool parseInt(const std::string& s, long& out);
// Seconds from 0 to 3600.
bool parseSeconds(const std::string& s, double& out);
std::string hostOf(const std::string& url);
// What the shell says when the client answers NO to a URL it was opened with.
inline constexpr const char* kURLNotHandled = "(the client did not handle the URL)";
// The first word of s and the rest, trimmed.
void splitWord(const std::string& s, std::string& word, std::string& rest);
// "yes" or "no"; false for anything else.
bool parseYesNo(const std::string& s, bool& out);
// Exactly 2 * byteCount hex digits as bytes; false for anything else.
bool parseHexBytes(const std::string& s, size_t byteCount, std::string& out);

// The controller a person looks at: through presentations, the selected tab and the navigation stack.
uikit::ViewControllerPtr topController();
std::shared_ptr<uikit::TabBarController> findTabBarController();
// What a bar button shows: its title, else the first line of its custom view's tree.
std::string itemText(const std::shared_ptr<uikit::BarButtonItem>& item);
// Scroll views on screen, the largest first (the list a person would drag).
std::vector<std::shared_ptr<uikit::ScrollView>> scrollViewsOnScreen();
// True while a network transfer is in flight (the image cache's included), or a movie is still fetching
// what it needs before it can play. `held` transfers the stand-in holds on
// purpose until it is told to release them are no work to wait for.
bool networkBusy(size_t held = 0);
// Downloads still queued or running in the download engine.
bool downloadsBusy();
// The bytes the movies that are still fetching have received, -1 when none is.
std::int64_t movieBytesComing();
// A text field or view that shows what is typed is active: typing goes into
// it and is no secret (no password field, and not text that no field takes).
bool activeFieldIsPlain();
// Whether the shell shows a field's value as ***: the name says it is a
// secret (by the log's rule), or a page `web` showed had a password field of
// that name (its value goes out under the name, in a form or an address).
bool isSecretField(std::string_view name);
void noteSecretField(const std::string& name);

}  // namespace shell
