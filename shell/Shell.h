#pragma once
// The device shell: runs the client in a sandbox home against the embedded
// stand-in service (or another one), reads commands a person would give a
// phone (tap, type, scroll, back, tabs, network, push, URL, background) and
// prints what is on the screen as text after each one.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "shell/Commands.h"

class AppDelegate;
namespace service {
class Service;
}

namespace shell {

struct Options {
    std::string home;             // sandbox home; "" = the default under the user's data folder
    bool fresh = false;           // empty the home first (a first launch)
    bool legacyStore = false;     // with fresh: the store holds an earlier version's rows (shell/LegacyStore.h)
    std::string network = "wifi"; // wifi | cellular | none, as the launch sees it
    std::string api;              // HOST:PORT[,TLSPORT] of another service; "" = the embedded stand-in
    std::string caFile;           // a CA (PEM) trusted besides the system's, for another service's certificate
    bool manualClock = false;     // tests: time moves only through `wait`
    bool echo = false;            // print each command before its output (scripts)
    std::string pushToken;        // the push registration's answer: 64 hex digits, fail or none; "" = the default token
    std::string launchPush;       // a JSON object: the client starts from this remote notification
};

// Why the options cannot start the shell, or "" when they can.
std::string checkOptions(const Options& options);

// The default sandbox home: $XDG_DATA_HOME/krm/home, else ~/.local/share/krm/home.
std::string defaultHome();

// The host names the client addresses, which the embedded stand-in's
// throw-away certificate carries (and another service's certificate must).
std::vector<std::string> serviceHostNames();

class Shell {
public:
    Shell(Options options, std::ostream& out);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Prepares the home, starts the stand-in, routes the hosts and launches the
    // client. False (with the reason printed) when it cannot.
    bool start();

    // Runs one command line and prints the result. Answers false when the
    // command failed (unknown command, bad argument, nothing to tap, ...);
    // a failed command changes nothing. Empty lines and # comments succeed.
    bool execute(const std::string& line);
    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

    // The screen as text: navigation bar, content, tab bar, then what lies on top.
    std::string screen() const;
    void printScreen();

    // Runs the loop until no work is due now and no network transfer is in
    // flight but those the stand-in holds until it is told to release them
    // (on the manual clock, until a fetching movie's bytes stop coming), for
    // at most the given real seconds.
    void settle(double realSeconds = 5.0);
    // Network work left, but what the embedded stand-in holds on purpose.
    bool networkWorkLeft();
    // Lets the client's time pass: the manual clock moves, the real one is waited out.
    void waitSeconds(double seconds);
    // wifi, cellular or none, as the device's reachability.
    bool setNetwork(const std::string& arg);

    // For commands: where to print, and how to fail (prints "! message", answers false).
    std::ostream& out() { return out_; }
    bool fail(const std::string& message);

    const CommandTable& commands() const { return commands_; }
    service::Service* service() { return service_.get(); }
    const std::shared_ptr<AppDelegate>& delegate() const { return delegate_; }

private:
    Options options_;
    std::ostream& out_;
    CommandTable commands_;
    std::unique_ptr<service::Service> service_;
    std::string certDir_;
    std::shared_ptr<AppDelegate> delegate_;
    bool quit_ = false;
};

}  // namespace shell
