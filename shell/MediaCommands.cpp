// The movie player, the AirPlay route, the stand-in's media host, and the
// downloads with the free space they need.

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "base/Device.h"
#include "core/CoreDataObject.h"
#include "core/ShareConfig.h"
#include "core/DownVideo.h"
#include "core/VideoInfo.h"
#include "media/AirPlayRoute.h"
#include "media/MoviePlayerController.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/KRMPlayMvView.h"
#include "service/Service.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"
#include "uikit/Finger.h"
#include "uikit/Window.h"

namespace shell {

namespace {

constexpr const char* kMediaUsage =
    "media PATH hold N|release|drop N|status CODE|norange|rate BPS|endless|longer BYTES|clear";

// Reports "no player is open" as a success rather than a failure, so scripts can call it at any
// time.
bool printPlayer(Shell& sh) {
    auto live = media::MoviePlayerController::liveControllers();
    if (live.empty()) {
        sh.out() << "no player is open\n";
        return true;
    }
    // When several controllers are live, only the last one in the list is described.
    const auto& player = live.back();
    sh.out() << player->contentURL() << "\n  " << player->describe() << "\n";
    return true;
}

bool switchAirPlay(Shell& sh, const std::string& arg) {
    if (arg != "on" && arg != "off") return sh.fail("usage: airplay on|off");
    media::AirPlayRoute::setActive(arg == "on");
    // Prints the route state read back from AirPlayRoute, not the argument that was passed in.
    sh.out() << "AirPlay route " << (media::AirPlayRoute::isActive() ? "on" : "off") << "\n";
    return true;
}

// A whole number, 0 or more.
bool count(const std::string& s, long& out) { return parseInt(s, out) && out >= 0; }

// Needs the embedded service; with --api, `sh.service()` is null and the command fails. The
// argument is split on whitespace into at most four words, and a fourth word is a usage error.
bool scriptMedia(Shell& sh, const std::string& arg) {
    if (!sh.service()) return sh.fail("the media host belongs to the embedded stand-in (not with --api)");
    std::istringstream in(arg);
    std::string path, verb, value, extra;
    in >> path >> verb >> value >> extra;
    auto usage = [&] { return sh.fail("usage: " + std::string(kMediaUsage)); };
    // The path must start with '/' and a verb must follow it.
    if (path.empty() || path.front() != '/' || verb.empty() || !extra.empty()) return usage();
    bool wantsValue = verb == "hold" || verb == "drop" || verb == "status" || verb == "rate" || verb == "longer";
    // A verb that takes a value must have one, and any other verb must have none. Both "rate"
    // alone and "clear 5" fail here, because the two booleans would be equal.
    if (wantsValue == value.empty()) return usage();
    long n = 0;
    // `count` rejects negative numbers, so `n` is 0 or more from here on; for example, "hold /a
    // -1" is a usage error.
    if (wantsValue && !count(value, n)) return usage();
    auto& svc = *sh.service();
    if (verb == "hold") {
        svc.setFault(path, service::Fault::stall(n));
        sh.out() << path << ": held after " << n << " bytes until release\n";
    } else if (verb == "release") {
        svc.releaseHeld();
        sh.out() << "held replies go on\n";
    } else if (verb == "drop") {
        svc.setFault(path, service::Fault::drop(n));
        sh.out() << path << ": dropped after " << n << " bytes\n";
    } else if (verb == "status") {
        // Only codes from 100 to 599 are accepted; for example, "status 700" falls back to the
        // usage text.
        if (n < 100 || n > 599) return usage();
        svc.setFault(path, service::Fault::html(static_cast<int>(n)));
        sh.out() << path << ": answers " << n << "\n";
    } else if (verb == "norange") {
        svc.setFault(path, service::Fault::ignoreRange());
        sh.out() << path << ": answers every range with the whole file\n";
    } else if (verb == "rate") {
        // The rate is applied whatever its value; 0 is reported as lifting the limit.
        svc.setMediaRate(path, n);
        if (n > 0) sh.out() << path << ": " << n << " bytes per second\n";
        else sh.out() << path << ": no rate limit\n";
    } else if (verb == "endless") {
        svc.setFault(path, service::Fault::endless());
        sh.out() << path << ": its bytes, then more for ever, with no length\n";
    } else if (verb == "longer") {
        // "longer 0" is rejected, since it would add no bytes.
        if (n == 0) return usage();
        svc.setFault(path, service::Fault::longer(n));
        sh.out() << path << ": " << n << " bytes longer than listed\n";
    } else if (verb == "clear") {
        svc.clearFault(path);
        sh.out() << path << ": served normally\n";
    } else {
        return usage();
    }
    return true;
}

// A point of a view, on the screen.
uikit::Point onScreen(const uikit::View& view, uikit::Point p) {
    // Converts the point out of the view's coordinates with a null target view, then adds the
    // window's frame origin. Without a window, the converted point is returned as it is.
    p = view.convertPointTo(p, nullptr);
    if (auto w = view.window()) p = {p.x + w->frame().x(), p.y + w->frame().y()};
    return p;
}

// Drags the player's seek-bar thumb to a fraction, as a person would: a tap on
// the picture first brings the hidden overlay back.
bool seek(Shell& sh, const std::string& arg) {
    const std::string text = trim(arg);
    char* end = nullptr;
    // strtod runs only on a non-empty text, so `end` is always set by the time it is read on the
    // next line.
    const double fraction = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    // Rejects trailing characters such as "0.5x", infinities, NaN and anything outside 0 to 1.
    if (text.empty() || *end != '\0' || !std::isfinite(fraction) || fraction < 0 || fraction > 1)
        return sh.fail("usage: seek FRACTION (a number from 0 to 1)");
    // A drag while a finger is already held down is refused.
    if (uikit::Finger::isDown()) return sh.fail("a finger is held; release it first");
    // The shared controller is held weakly: `lock` yields null once it is gone, and the cast
    // yields null when the controller is of another class.
    auto player = std::dynamic_pointer_cast<KRMMoviePlayerViewController>(
        ShareConfig::getInstance().shareMovieController.lock());
    auto overlay = player ? player->videoView : nullptr;
    // Requires a movie controller and an overlay that is a direct subview of the player's view and
    // sits in a window.
    if (!overlay || !player->mpController || overlay->superview() != player->view() || !overlay->window())
        return sh.fail("no item is playing");
    if (!overlay->isShow()) {
        uikit::Finger::tap(uikit::Finger::screenCenterOf(overlay));
        // Waits for the tap delay plus the show duration, with a 50 ms margin, before checking the
        // overlay again.
        sh.waitSeconds(KRMPlayMvView::kTapDelay + KRMPlayMvView::kShowDuration + 0.05);
    }
    auto bar = overlay->timerProgress;
    // If the tap did not bring the overlay back, or the bar is off screen, the command fails
    // instead of dragging.
    if (!overlay->isShow() || !bar->isVisibleOnScreen())
        return sh.fail("the seek bar is not on screen");
    const uikit::Point from = uikit::Finger::screenCenterOf(bar->trackImage);
    // The target's x is the fraction of the bar's width and its y is the bar's middle. For
    // example, 0.25 on a bar 200 wide gives x = 50 in bar coordinates, which is then taken to
    // screen coordinates.
    const uikit::Point to = onScreen(*bar, {fraction * bar->bounds().size.width, bar->bounds().size.height / 2});
    uikit::Finger::drag(from, to);
    // Prints the bar's own progress after the drag, rounded to a whole percent (0.456 prints 46%),
    // which can differ from the fraction asked for.
    sh.out() << "seek bar at " << static_cast<int>(std::lround(bar->progress() * 100)) << "%\n";
    return true;
}

// Any state value outside the four known ones prints as "unknown".
const char* stateName(std::int64_t state) {
    switch (state) {
    case DownVideo::Waiting: return "waiting";
    case DownVideo::Running: return "running";
    case DownVideo::Paused: return "paused";
    case DownVideo::Finished: return "finished";
    default: return "unknown";
    }
}

// The download records, newest first.
bool printDownloads(Shell& sh) {
    CoreDataObject* store = CoreDataObject::getInstance();
    if (!store) return sh.fail("the store cannot be opened");
    // No filter is applied, and rows are sorted by downDate in descending order.
    auto rows = store->queryResultsByEntityName(DownVideo::kEntityName, std::nullopt, "downDate", false);
    size_t shown = 0;
    // A failed query returns nullopt and is treated as an empty list.
    for (const auto& object : rows.value_or(std::vector<CoreDataObject::Object>{})) {
        auto row = std::dynamic_pointer_cast<DownVideo>(object);
        // Rows that are not DownVideo objects are skipped and not counted, so "(no downloads)" can
        // print even when the query returned rows.
        if (!row) continue;
        // A record without a linked video prints "(no MV)" in place of the id.
        auto video = row->downVideo();
        sh.out() << (video ? std::to_string(video->videoId()) : std::string("(no MV)")) << "  "
                 << stateName(row->downState()) << "  downedSize " << row->downedSize() << "  fileSize "
                 << row->fileSize() << "  definition " << row->definition() << "\n";
        ++shown;
    }
    if (shown == 0) sh.out() << "(no downloads)\n";
    return true;
}

bool setFreeSpace(Shell& sh, const std::string& arg) {
    long bytes = 0;
    // -1 is the only negative value accepted; for example, -2 is refused.
    if (!parseInt(arg, bytes) || bytes < -1)
        return sh.fail("freespace wants a number of bytes (0 or more), or -1 for a free space that cannot be read");
    auto& device = base::Device::current();
    // Both device fields are set together, so an unreadable free space always stores -1 as its
    // byte count.
    device.freeDiskUnreadable = bytes < 0;
    device.freeDiskBytes = bytes < 0 ? -1 : bytes;
    if (bytes < 0) sh.out() << "free space unreadable\n";
    else sh.out() << "free space " << bytes << " bytes\n";
    return true;
}

}  // namespace

// Gathers the media commands for the shell. Helpers that do not need the argument string are
// wrapped in lambdas, while seek and setFreeSpace already have the run signature and are passed in
// directly.
CommandTable mediaCommands() {
    using A = Command::Arg;
    return {
        {"player", "player", "prints the open movie player's address, states, position and buffer", A::None,
         [](Shell& sh, const std::string&) { return printPlayer(sh); }, false},
        {"airplay", "airplay on|off", "switches the AirPlay route", A::Required,
         [](Shell& sh, const std::string& a) { return switchAirPlay(sh, a); }, false},
        {"seek", "seek FRACTION", "drags the player's seek bar to a fraction (0 to 1) of the item", A::Required,
         seek},
        {"media", kMediaUsage,
         "scripts the media host for a path (rate 0 lifts the limit; endless and longer are hostile hosts)",
         A::Required,
         [](Shell& sh, const std::string& a) { return scriptMedia(sh, a); }, false},
        {"downloads", "downloads", "lists the downloads: MV id, state, bytes on disk, file size, definition", A::None,
         [](Shell& sh, const std::string&) { return printDownloads(sh); }, false},
        {"freespace", "freespace BYTES|-1", "sets the free space the client sees (-1: it cannot be read)",
         A::Required, setFreeSpace, false},
    };
}

}  // namespace shell
