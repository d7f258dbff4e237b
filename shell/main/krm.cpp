// krm: the device shell. Runs the client against the embedded stand-in service
// and takes commands from the terminal, a script file or standard input.

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "base/Heap.h"
#include "base/RunLoop.h"
#include "shell/Shell.h"

namespace {

void usage(std::ostream& out) {
    out << "usage: krm [--home DIR] [--fresh] [--network wifi|cellular|none] [--api HOST:PORT[,TLSPORT]]\n"
           "           [--ca-file FILE] [--push-token HEX|fail|none] [--launch-push JSON] [--script FILE] [--strict]\n"
           "           [--manual-clock] [--legacy-store]\n"
           "  --api          another service: plain HTTP of every host to PORT, TLS to TLSPORT (else PORT)\n"
           "  --ca-file      a CA (PEM) trusted besides the system's, for that service's certificate\n"
           "  --manual-clock time moves only through `wait` (for scripts that must run alike every time)\n"
           "  --legacy-store with --fresh: the store holds the favourites and own 澜单 an earlier version\n"
           "                 kept (26 favourite MVs, one no longer served, 3 favourite and 2 own 澜单),\n"
           "                 for the one-time uploads\n"
           "  --push-token   how the push service answers the registration: a token of 64 hex digits,\n"
           "                 a failure, or no answer (default: a token made from the device identifier)\n"
           "  --launch-push  the client is started by a tap on this remote notification (a JSON object)\n"
           "Commands are read from the script, else from standard input; `help` lists them.\n";
}

bool stdinReadable() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever the client writes (store, caches, downloads, log) is this user's alone.
    ::umask(077);
    base::heap::keepFreedMemory();
    shell::Options options;
    std::string script;
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--home") ok = value(options.home);
        else if (a == "--fresh") options.fresh = true;
        else if (a == "--network") ok = value(options.network);
        else if (a == "--api") ok = value(options.api);
        else if (a == "--ca-file") ok = value(options.caFile);
        else if (a == "--push-token") ok = value(options.pushToken);
        else if (a == "--launch-push") ok = value(options.launchPush);
        else if (a == "--script") ok = value(script);
        else if (a == "--strict") strict = true;
        else if (a == "--legacy-store") options.legacyStore = true;
        else if (a == "--manual-clock") options.manualClock = true;  // tests: time moves only by `wait`
        else if (a == "--help" || a == "-h") {
            usage(std::cout);
            return 0;
        } else ok = false;
        if (!ok) {
            std::cerr << "krm: bad argument '" << a << "'\n";
            usage(std::cerr);
            return 2;
        }
    }
    if (auto why = shell::checkOptions(options); !why.empty()) {
        std::cerr << "krm: " << why << "\n";
        return 2;
    }

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::cerr << "krm: cannot read " << script << "\n";
            return 2;
        }
        options.echo = true;
    }
    bool interactive = script.empty() && ::isatty(STDIN_FILENO);

    shell::Shell sh(options, std::cout);
    if (!sh.start()) return 1;

    auto& loop = base::RunLoop::main();
    std::istream& in = script.empty() ? std::cin : file;
    std::string line;
    for (;;) {
        if (interactive) {
            std::cout << "krm> " << std::flush;
            // Keep the client running (timers, fades, replies) while the person types.
            loop.runUntil(stdinReadable, 1e9);
        }
        if (!std::getline(in, line)) break;
        bool ok = sh.execute(line);
        if (!ok && strict) return 1;
        if (sh.quitRequested()) break;
    }
    return 0;
}
