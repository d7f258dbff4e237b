// Login, SMS codes and the account.

#include "shell/Commands.h"
#include "shell/Shell.h"

namespace shell {

CommandTable accountCommands() {
    return {};
}

}  // namespace shell
