#pragma once
// A scripted fault written as text, as a person gives one to the device shell
// (`fault PATH ...`) or to krm-service (`--fault PATH ...`):
//   [as TYPE] KIND [ARGS]
// KIND: error CODE, empty, html [STATUS], body TEXT, delay SECONDS,
// late SECONDS, drop [BYTES], network-type TYPE, stream BYTES [CHUNK [SECONDS]],
// gzip-bomb BYTES, redirect URL [STATUS]. "as TYPE" makes the reply claim
// that "Network-Type".

#include <optional>
#include <string>

#include "service/Fault.h"

namespace service {

inline constexpr const char* kFaultKinds =
    "error CODE, empty, html [STATUS], body TEXT, delay SECONDS, late SECONDS, drop [BYTES], network-type TYPE, "
    "stream BYTES [CHUNK [SECONDS]], gzip-bomb BYTES, redirect URL [STATUS]";

// The fault the text describes; nullopt when it describes none.
std::optional<Fault> parseFault(const std::string& text);

}  // namespace service
