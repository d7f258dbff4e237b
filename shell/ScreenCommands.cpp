// Reading the screen and the client's state, waiting, and leaving.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ostream>
#include <sstream>

#include "base/KeyedArchive.h"
#include "base/RunLoop.h"
#include "base/UserDefaults.h"
#include "base/Value.h"
#include "service/FaultText.h"
#include "service/Service.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "shell/ShellSupport.h"
#include "uikit/ScreenReader.h"

namespace shell {

namespace {

// With a key, prints that one value or fails when the key is absent. Without a key, prints every
// stored entry. Data values are shown as decoded archives when unarchiving gives a non-null value,
// and otherwise as a byte count.
bool printDefaults(Shell& sh, const std::string& key) {
    auto& d = base::UserDefaults::standard();
    auto readable = [](const base::Value& v) {
        if (v.isData()) {
            base::Value un = base::KeyedArchive::unarchive(v.dataValue());
            if (!un.isNull()) return "archive " + un.toJSON();
            return "<" + std::to_string(v.dataValue().size()) + " bytes>";
        }
        // Scalars are written as JSON inside an array, then unwrapped.
        std::string j = base::Value::array({v}).toJSON();
        // Wrapping the scalar in an array lets toJSON serialise it, and substr then drops the
        // brackets. For example, 5 becomes "[5]" and then "5", while a string keeps its JSON
        // quotes. Arrays and dictionaries are printed as they are.
        return v.isArray() || v.isDict() ? v.toJSON() : j.substr(1, j.size() - 2);
    };
    if (!key.empty()) {
        base::Value v = d.objectForKey(key);
        if (v.isNull()) return sh.fail("no value for " + key);
        sh.out() << key << " = " << readable(v) << "\n";
        return true;
    }
    base::Value all = d.dictionaryRepresentation();
    for (const auto& [k, v] : all.entries()) sh.out() << k << " = " << readable(v) << "\n";
    // The empty note prints only when there are no entries at all.
    if (all.empty()) sh.out() << "(no user defaults stored)\n";
    return true;
}

// Only works with the embedded service; with --api there is no request log.
bool printRequests(Shell& sh) {
    if (!sh.service()) return sh.fail("the request log belongs to the embedded stand-in (not with --api)");
    auto reqs = sh.service()->requests();
    for (const auto& r : reqs) {
        sh.out() << r.method << " " << r.scheme << "://" << r.host << r.path;
        std::string fields;
        for (const auto& [k, v] : r.form) {
            // The deviceinfo field and every field that isSecretField flags are left out. The rest
            // are joined as "a=1&b=2", without any encoding.
            if (k == "deviceinfo" || isSecretField(k)) continue;
            fields += (fields.empty() ? "" : "&") + k + "=" + v;
        }
        if (!fields.empty()) sh.out() << "  " << fields;
        // The Range header is printed only when the request carried one.
        if (auto range = r.header("Range"); !range.empty()) sh.out() << "  Range: " << range;
        sh.out() << "\n";
    }
    // Requests print in the order the service returns them.
    if (reqs.empty()) sh.out() << "(no requests yet)\n";
    return true;
}

constexpr const char* kFaultUsage = "fault PATH [as TYPE] KIND [ARGS] | fault clear [PATH]";
// The fault kinds listed in the help come from the service itself.
const std::string kFaultHelp =
    std::string("scripts a broken or hostile reply of the stand-in for a path; KIND: ") + service::kFaultKinds;

// Scripts what the stand-in answers for a path (API path or URL path), as a
// broken or hostile server would; "as TYPE" makes the reply claim that "Network-Type".
bool scriptFault(Shell& sh, const std::string& line) {
    if (!sh.service()) return sh.fail("faults belong to the embedded stand-in (not with --api)");
    std::istringstream in(line);
    std::string path;
    in >> path;
    // A first word of "clear" is taken as the clear verb. Without a second word every fault is
    // removed; otherwise only the fault on that path is.
    if (path == "clear") {
        std::string which;
        in >> which;
        if (which.empty())
            sh.service()->clearFaults();
        else
            sh.service()->clearFault(which);
        sh.out() << "faults cleared\n";
        return true;
    }
    std::string rest;
    // Everything after the path, including "as TYPE" and the fault's arguments, goes to
    // parseFault. A null result becomes the usage error together with the list of kinds.
    std::getline(in, rest);
    auto fault = service::parseFault(rest);
    if (!fault) return sh.fail(std::string("usage: ") + kFaultUsage + "; " + kFaultHelp);
    sh.service()->setFault(path, std::move(*fault));
    sh.out() << "fault set on " << path << "\n";
    return true;
}

bool printHelp(Shell& sh) {
    size_t width = 0;
    // The column width is the longest usage string. Each help text starts two spaces after it, so
    // with usages of 10 and 4 characters the shorter one is padded with 8 spaces.
    for (const auto& c : sh.commands()) width = std::max(width, c.usage.size());
    for (const auto& c : sh.commands()) {
        sh.out() << "  " << c.usage << std::string(width + 2 - c.usage.size(), ' ') << c.help << "\n";
    }
    return true;
}

}  // namespace

CommandTable screenCommands() {
    using A = Command::Arg;
    // quit and exit share this one action.
    auto quit = [](Shell& sh, const std::string&) {
        sh.requestQuit();
        return true;
    };
    return {
        {"help", "help", "lists the commands", A::None, [](Shell& sh, const std::string&) { return printHelp(sh); },
         false},
        {"quit", "quit", "ends the application and the shell", A::None, quit, false},
        {"exit", "exit", "as quit", A::None, quit, false},
        {"screen", "screen", "prints the screen", A::None, [](Shell&, const std::string&) { return true; }},
        {"tree", "tree", "prints every visible view, one line each", A::None,
         [](Shell& sh, const std::string&) {
             sh.out() << uikit::ScreenReader::dumpTree();
             return true;
         },
         false},
        {"defaults", "defaults [KEY]", "prints the stored user defaults, or one of them", A::Optional,
         [](Shell& sh, const std::string& a) { return printDefaults(sh, a); }, false},
        {"requests", "requests", "lists what reached the stand-in service", A::None,
         [](Shell& sh, const std::string&) { return printRequests(sh); }, false},
        {"fault", kFaultUsage, kFaultHelp, A::Required,
         [](Shell& sh, const std::string& a) { return scriptFault(sh, a); }, false},
        {"wait", "wait SECONDS (0 to 3600)", "lets time pass", A::Required,
         [](Shell& sh, const std::string& a) {
             double s = 0;
             // A seconds value that parseSeconds refuses gives the usage error.
             if (!parseSeconds(a, s)) return sh.fail("usage: wait SECONDS (0 to 3600)");
             sh.waitSeconds(s);
             return true;
         }},
        {"idle", "idle", "waits until no network work is left, downloads included (30 s at most)", A::None,
         [](Shell& sh, const std::string&) {
             using Clock = std::chrono::steady_clock;
             // One 30-second deadline covers three phases: a settle, a wait for downloads to
             // finish, and a second settle. Each phase gets only the time that is left.
             const auto until = Clock::now() + std::chrono::seconds(30);
             // The remaining time is clamped at 0 once the deadline has passed.
             auto left = [&] { return std::max(0.0, std::chrono::duration<double>(until - Clock::now()).count()); };
             sh.settle(30.0);
             base::RunLoop::main().runUntil([] { return !downloadsBusy(); }, left());
             sh.settle(left());
             // Fails if network work or downloads are still busy after all three phases.
             return sh.networkWorkLeft() || downloadsBusy() ? sh.fail("network work still pending after 30 s") : true;
         }},
        showCommand(),
    };
}

}  // namespace shell
