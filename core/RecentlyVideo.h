#pragma once
// One play-history entry: the MV and when it was last played.

#include <memory>

#include "store/ManagedObject.h"

class VideoInfo;

class RecentlyVideo : public store::ManagedObject {
public:
    static constexpr const char* kEntityName = "RecentlyVideo";

    double recentlyDate() const { return doubleValue("recentlyDate"); }  // seconds since 1970
    void setRecentlyDate(double v) { setValue("recentlyDate", store::Field{v}); }

    std::shared_ptr<VideoInfo> recentlyVideo() const;
    void setRecentlyVideo(const std::shared_ptr<VideoInfo>& v);
};
