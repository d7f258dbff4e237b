/*
 * Maps a VideoInfo record to and from the server's MV dictionary through one key table used in
 * both directions. The linked download and history records are reached through named
 * relationships.
 */
#include "core/VideoInfo.h"

#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "core/VideoDataStore.h"

namespace {

// Field of the record, key of the server's MV dictionary.
const VideoDataStore::KeyMap kKeys = {
    {"videoId", "id"},         {"videoTitle", "title"},       {"videoImageUrl", "thumbnailPic"},
    {"videoUrl", "url"},       {"artistName", "artistName"},  {"videoHdUrl", "hdUrl"},
    {"videoUhdUrl", "uhdUrl"}, {"videoSize", "videoSize"},    {"videoHdSize", "hdVideoSize"},
    {"videoUhdSize", "uhdVideoSize"},
};

}  // namespace

void VideoInfo::setDataForDict(const base::Value& dict) { VideoDataStore::setFieldsFromDict(*this, kKeys, dict); }

base::Value VideoInfo::videoInfoDict() const { return VideoDataStore::dictFromFields(*this, kKeys); }

// A videoUrl stored as "" returns true. A videoHdUrl that was never set fails hasValue and is
// skipped, so only addresses that are present but empty count.
bool VideoInfo::hasEmptiedAddress() const {
    for (const char* field : {"videoUrl", "videoHdUrl", "videoUhdUrl"})
        if (hasValue(field) && stringValue(field).empty()) return true;
    return false;
}

// Reads the relationship back as a DownVideo. The setter stores the object under the same name.
std::shared_ptr<DownVideo> VideoInfo::downVideo() const { return objectAs<DownVideo>("downVideo"); }
void VideoInfo::setDownVideo(const std::shared_ptr<DownVideo>& d) { setObject("downVideo", d); }
std::shared_ptr<RecentlyVideo> VideoInfo::recentlyVideo() const { return objectAs<RecentlyVideo>("recentlyVideo"); }
void VideoInfo::setRecentlyVideo(const std::shared_ptr<RecentlyVideo>& r) { setObject("recentlyVideo", r); }
