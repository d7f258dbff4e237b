// The movie player, the AirPlay route and the stand-in's media host.

#include <ostream>
#include <sstream>

#include "media/AirPlayRoute.h"
#include "media/MoviePlayerController.h"
#include "service/Service.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"

namespace shell {

namespace {

constexpr const char* kMediaUsage = "media PATH hold N|release|drop N|status CODE|norange|rate BPS|clear";

bool printPlayer(Shell& sh) {
    auto live = media::MoviePlayerController::liveControllers();
    if (live.empty()) {
        sh.out() << "no player is open\n";
        return true;
    }
    const auto& player = live.back();
    sh.out() << player->contentURL() << "\n  " << player->describe() << "\n";
    return true;
}

bool switchAirPlay(Shell& sh, const std::string& arg) {
    if (arg != "on" && arg != "off") return sh.fail("usage: airplay on|off");
    media::AirPlayRoute::setActive(arg == "on");
    sh.out() << "AirPlay route " << (media::AirPlayRoute::isActive() ? "on" : "off") << "\n";
    return true;
}

// A whole number, 0 or more.
bool count(const std::string& s, long& out) { return parseInt(s, out) && out >= 0; }

bool scriptMedia(Shell& sh, const std::string& arg) {
    if (!sh.service()) return sh.fail("the media host belongs to the embedded stand-in (not with --api)");
    std::istringstream in(arg);
    std::string path, verb, value, extra;
    in >> path >> verb >> value >> extra;
    auto usage = [&] { return sh.fail("usage: " + std::string(kMediaUsage)); };
    if (path.empty() || path.front() != '/' || verb.empty() || !extra.empty()) return usage();
    bool wantsValue = verb == "hold" || verb == "drop" || verb == "status" || verb == "rate";
    if (wantsValue == value.empty()) return usage();
    long n = 0;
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
        if (n < 100 || n > 599) return usage();
        svc.setFault(path, service::Fault::html(static_cast<int>(n)));
        sh.out() << path << ": answers " << n << "\n";
    } else if (verb == "norange") {
        svc.setFault(path, service::Fault::ignoreRange());
        sh.out() << path << ": answers every range with the whole file\n";
    } else if (verb == "rate") {
        svc.setMediaRate(path, n);
        if (n > 0) sh.out() << path << ": " << n << " bytes per second\n";
        else sh.out() << path << ": no rate limit\n";
    } else if (verb == "clear") {
        svc.clearFault(path);
        sh.out() << path << ": served normally\n";
    } else {
        return usage();
    }
    return true;
}

}  // namespace

CommandTable mediaCommands() {
    using A = Command::Arg;
    return {
        {"player", "player", "prints the open movie player's address, states, position and buffer", A::None,
         [](Shell& sh, const std::string&) { return printPlayer(sh); }, false},
        {"airplay", "airplay on|off", "switches the AirPlay route", A::Required,
         [](Shell& sh, const std::string& a) { return switchAirPlay(sh, a); }, false},
        {"media", kMediaUsage, "scripts the media host for a path (rate 0 lifts the limit)", A::Required,
         [](Shell& sh, const std::string& a) { return scriptMedia(sh, a); }, false},
    };
}

}  // namespace shell
