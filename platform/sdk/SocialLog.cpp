/*
 * Holds one process-wide log function in a function-local static; with none installed, writes are
 * dropped.
 */
#include "sdk/SocialLog.h"

namespace sdk {

namespace {
SocialLog::Sink& sink() {
    static SocialLog::Sink s;
    return s;
}
}  // namespace

void SocialLog::install(Sink s) { sink() = std::move(s); }

void SocialLog::write(const std::string& line) {
    if (sink()) sink()(line);
}

}  // namespace sdk
