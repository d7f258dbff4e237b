#include "core/DownVideo.h"

#include "core/VideoInfo.h"

std::shared_ptr<VideoInfo> DownVideo::downVideo() const { return objectAs<VideoInfo>("downVideo"); }
void DownVideo::setDownVideo(const std::shared_ptr<VideoInfo>& v) { setObject("downVideo", v); }
