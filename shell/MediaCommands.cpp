// The movie player and the download engine.

#include "shell/Commands.h"
#include "shell/Shell.h"

namespace shell {

CommandTable mediaCommands() {
    return {};
}

}  // namespace shell
