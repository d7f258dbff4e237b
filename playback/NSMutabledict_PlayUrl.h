#pragma once
// The stream address of an MV for a definition: 0 standard ("url"), 1 high
// ("hdUrl"). The asked definition is tried first, then the other one; an
// address that is missing, empty or not text counts as absent. The definition
// whose address was found is written back; with none found the result is
// empty and the definition is left as it was. "uhdUrl" never plays. The
// address's listed size ("videoSize", "hdVideoSize") is noted for the movie
// player, which buffers no more than that of it.

#include <optional>
#include <string>

#include "base/Value.h"

std::optional<std::string> getUrlForDefinition(const base::Value& dict, int& definition);

// Whether the MV has a usable address under that key ("url", "hdUrl").
bool hasPlayUrl(const base::Value& dict, const char* key);
