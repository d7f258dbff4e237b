#include "playback/NSMutabledict_PlayUrl.h"

namespace {
const char* keyFor(int definition) { return definition == 1 ? "hdUrl" : "url"; }
}  // namespace

bool hasPlayUrl(const base::Value& dict, const char* key) {
    base::Value v = dict[key];
    return v.isString() && !v.stringRef().empty();
}

std::optional<std::string> getUrlForDefinition(const base::Value& dict, int& definition) {
    const int asked = definition == 1 ? 1 : 0;
    for (int d : {asked, 1 - asked}) {
        if (hasPlayUrl(dict, keyFor(d))) {
            definition = d;
            return dict.stringValue(keyFor(d));
        }
    }
    return std::nullopt;
}
