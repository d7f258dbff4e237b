/*
 * Stores and reads the played MV as the object under the "recentlyVideo" key.
 */
#include "core/RecentlyVideo.h"

#include "core/VideoInfo.h"

std::shared_ptr<VideoInfo> RecentlyVideo::recentlyVideo() const { return objectAs<VideoInfo>("recentlyVideo"); }
void RecentlyVideo::setRecentlyVideo(const std::shared_ptr<VideoInfo>& v) { setObject("recentlyVideo", v); }
