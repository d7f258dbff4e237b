/*
 * Looks up an MV's address for a definition. keyFor maps 1 to "hdUrl" and anything else to "url",
 * and the asked key is tried before the other.
 */
#include "playback/NSMutabledict_PlayUrl.h"

#include "media/MoviePlayerController.h"

namespace {
const char* keyFor(int definition) { return definition == 1 ? "hdUrl" : "url"; }
}  // namespace

bool hasPlayUrl(const base::Value& dict, const char* key) {
    base::Value v = dict[key];
    return v.isString() && !v.stringRef().empty();
}

std::optional<std::string> getUrlForDefinition(const base::Value& dict, int& definition) {
    // Any value other than 1 is treated as 0. For example, 2 tries "url" first, then "hdUrl".
    const int asked = definition == 1 ? 1 : 0;
    for (int d : {asked, 1 - asked}) {
        if (hasPlayUrl(dict, keyFor(d))) {
            definition = d;
            std::string url = dict.stringValue(keyFor(d));
            // The movie player buffers no more of the address than the MV lists.
            media::MoviePlayerController::noteListedSize(url, dict.longLongValue(d == 1 ? "hdVideoSize" : "videoSize"));
            return url;
        }
    }
    return std::nullopt;
}
