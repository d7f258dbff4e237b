// The device around the client: network, push notifications, URLs, and the
// application going to the background and back.

#include <ostream>

#include "base/Value.h"
#include "shell/Commands.h"
#include "shell/Shell.h"
#include "uikit/Application.h"

namespace shell {

CommandTable deviceCommands() {
    using A = Command::Arg;
    return {
        {"net", "net wifi|cellular|none", "changes the device's network", A::Required,
         [](Shell& sh, const std::string& a) { return sh.setNetwork(a); }},
        {"push", "push JSON", "delivers a remote notification with that payload", A::Required,
         [](Shell& sh, const std::string& a) {
             base::Value payload = base::Value::parseJSON(a);
             if (!payload.isDict())
                 return sh.fail("push wants a JSON object, e.g. push {\"dataType\":\"video\",\"data\":{\"id\":1}}");
             uikit::Application::sharedApplication().deliverRemoteNotification(payload);
             return true;
         }},
        {"open", "open URL", "hands the client a URL to open", A::Required,
         [](Shell& sh, const std::string& a) {
             if (a.find("://") == std::string::npos) return sh.fail("open wants a URL with a scheme");
             if (!uikit::Application::sharedApplication().deliverOpenURL(a))
                 sh.out() << "(the client did not handle the URL)\n";
             return true;
         }},
        {"background", "background", "sends the application to the background", A::None,
         [](Shell&, const std::string&) {
             uikit::Application::sharedApplication().enterBackground();
             return true;
         }},
        {"foreground", "foreground", "brings the application back", A::None,
         [](Shell&, const std::string&) {
             uikit::Application::sharedApplication().enterForeground();
             return true;
         }},
    };
}

}  // namespace shell
