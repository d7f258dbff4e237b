#pragma once
// The social network libraries' log. The platform has no logger of its own:
// the application installs one function that receives every line. With none
// installed the lines are dropped. No line carries a token, a secret, an
// authorisation code or a password.

#include <functional>
#include <string>

namespace sdk {

class SocialLog {
public:
    using Sink = std::function<void(const std::string& line)>;
    // Replaces the installed function (an empty one drops the lines).
    static void install(Sink sink);
    static void write(const std::string& line);
};

}  // namespace sdk
