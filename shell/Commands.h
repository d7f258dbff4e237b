#pragma once
// The shell's command table. Each area of commands lives in its own file and
// answers its entries; adding a command is adding an entry there. `help`
// prints the whole table.

#include <functional>
#include <string>
#include <vector>

namespace shell {

class Shell;

struct Command {
    enum class Arg { None, Required, Optional };

    std::string name;
    std::string usage;  // e.g. "tap TEXT | tap #TAG | tap IMAGE-NAME"
    std::string help;   // one line: what it does
    Arg arg = Arg::None;
    // Runs the command. False when it failed; it says why through Shell::fail
    // and changes nothing.
    std::function<bool(Shell&, const std::string& arg)> run;
    // After a success: let the client settle and print the screen.
    bool showsScreen = true;
    // The argument's words after the first are a secret (a password): a script
    // line is echoed with them as ***.
    bool secretAfterFirstWord = false;
    // The argument is typed into the active text field: a script line is
    // echoed with it as *** unless a plain field is active (a password field,
    // or none yet, as when the password field is not up: in doubt it is one).
    bool secretWhenFieldSecure = false;
};

using CommandTable = std::vector<Command>;

CommandTable screenCommands();   // help, quit, screen, tree, defaults, requests, fault, wait, idle, show
// `show NAME`: a screen that no road of the product opens (ShowCommand.cpp, with its table of names).
Command showCommand();
CommandTable gestureCommands();  // tap, row, thumb, edit, delete, tab, back, pull, more, swipe, doubletap, press, drag,
                                 // release, pick, type, return
CommandTable deviceCommands();   // net, push, badge, token, open, opened, background, foreground, device
CommandTable socialCommands();   // social networks and WeChat
CommandTable mediaCommands();    // the movie player and downloads
CommandTable accountCommands();  // login, SMS codes, the account

}  // namespace shell
