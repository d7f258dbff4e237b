#pragma once
// One MV in the local store, shared by its download and its history entry;
// videoRef counts how many of the two point at it. The high-definition
// addresses and the three sizes are memory-only: empty once read back from
// the file, until a "video/show.json" reply fills them again.

#include <cstdint>
#include <memory>
#include <string>

#include "base/Value.h"
#include "store/ManagedObject.h"

class DownVideo;
class RecentlyVideo;

class VideoInfo : public store::ManagedObject {
public:
    static constexpr const char* kEntityName = "VideoInfo";

    // Fills the fields from a server MV dictionary; a missing key empties its
    // field. A null or non-dictionary value does nothing.
    void setDataForDict(const base::Value& dict);
    // A new dictionary with "id", "title", "thumbnailPic", "url", "artistName",
    // "hdUrl", "uhdUrl", "videoSize", "hdVideoSize", "uhdVideoSize"; an empty field leaves its key out.
    base::Value videoInfoDict() const;
    // Whether a route change emptied one of the three addresses: present but
    // "". An absent address (never stored) is no sign of that.
    bool hasEmptiedAddress() const;

    std::int64_t videoId() const { return intValue("videoId"); }
    void setVideoId(std::int64_t v) { setValue("videoId", store::Field{v}); }
    std::string videoTitle() const { return stringValue("videoTitle"); }
    void setVideoTitle(const std::string& v) { setValue("videoTitle", store::Field{v}); }
    std::string artistName() const { return stringValue("artistName"); }
    void setArtistName(const std::string& v) { setValue("artistName", store::Field{v}); }
    std::string videoImageUrl() const { return stringValue("videoImageUrl"); }
    void setVideoImageUrl(const std::string& v) { setValue("videoImageUrl", store::Field{v}); }
    std::string videoUrl() const { return stringValue("videoUrl"); }
    void setVideoUrl(const std::string& v) { setValue("videoUrl", store::Field{v}); }
    std::int64_t videoRef() const { return intValue("videoRef"); }
    void setVideoRef(std::int64_t v) { setValue("videoRef", store::Field{v}); }

    // Memory only.
    std::string videoHdUrl() const { return stringValue("videoHdUrl"); }
    void setVideoHdUrl(const std::string& v) { setValue("videoHdUrl", store::Field{v}); }
    std::string videoUhdUrl() const { return stringValue("videoUhdUrl"); }
    void setVideoUhdUrl(const std::string& v) { setValue("videoUhdUrl", store::Field{v}); }
    std::int64_t videoSize() const { return intValue("videoSize"); }
    void setVideoSize(std::int64_t v) { setValue("videoSize", store::Field{v}); }
    std::int64_t videoHdSize() const { return intValue("videoHdSize"); }
    void setVideoHdSize(std::int64_t v) { setValue("videoHdSize", store::Field{v}); }
    std::int64_t videoUhdSize() const { return intValue("videoUhdSize"); }
    void setVideoUhdSize(std::int64_t v) { setValue("videoUhdSize", store::Field{v}); }

    std::shared_ptr<DownVideo> downVideo() const;
    void setDownVideo(const std::shared_ptr<DownVideo>& d);
    std::shared_ptr<RecentlyVideo> recentlyVideo() const;
    void setRecentlyVideo(const std::shared_ptr<RecentlyVideo>& r);
};
