// The social networks, WeChat and the mail and message composers.

#include "shell/Commands.h"
#include "shell/Shell.h"

namespace shell {

CommandTable socialCommands() {
    return {};
}

}  // namespace shell
