#pragma once
// One download of an MV: its state (0 waiting, 1 running, 2 paused or failed,
// 3 finished), sizes, retries and dates, and the definition and address its
// partial file was begun from, so that a resumed download continues the same file.

#include <cstdint>
#include <memory>
#include <string>

#include "store/ManagedObject.h"

class VideoInfo;

class DownVideo : public store::ManagedObject {
public:
    static constexpr const char* kEntityName = "DownVideo";
    enum State : std::int64_t { Waiting = 0, Running = 1, Paused = 2, Finished = 3 };

    double downDate() const { return doubleValue("downDate"); }  // seconds since 1970
    void setDownDate(double v) { setValue("downDate", store::Field{v}); }
    double finishDate() const { return doubleValue("finishDate"); }
    void setFinishDate(double v) { setValue("finishDate", store::Field{v}); }
    std::int64_t downState() const { return intValue("downState"); }
    void setDownState(std::int64_t v) { setValue("downState", store::Field{v}); }
    std::int64_t downedSize() const { return intValue("downedSize"); }
    void setDownedSize(std::int64_t v) { setValue("downedSize", store::Field{v}); }
    std::int64_t fileSize() const { return intValue("fileSize"); }
    void setFileSize(std::int64_t v) { setValue("fileSize", store::Field{v}); }
    std::int64_t retryCount() const { return intValue("retryCount"); }  // absent counts as 0
    void setRetryCount(std::int64_t v) { setValue("retryCount", store::Field{v}); }
    void clearRetryCount() { setValue("retryCount", store::Field{}); }
    bool isAfresh() const { return boolValue("isAfresh"); }
    void setIsAfresh(bool v) { setValue("isAfresh", store::fieldFromBool(v)); }
    // The definition fetched (0 standard, 1 high); -1 when none is recorded
    // (a row of an earlier version, or one never started).
    std::int64_t definition() const { return hasValue("definition") ? intValue("definition") : -1; }
    void setDefinition(std::int64_t v) { setValue("definition", store::Field{v}); }
    // The address the partial file was begun from; "" when none (or emptied on a route change).
    std::string sourceUrl() const { return stringValue("sourceUrl"); }
    void setSourceUrl(const std::string& v) { setValue("sourceUrl", store::Field{v}); }

    std::shared_ptr<VideoInfo> downVideo() const;
    void setDownVideo(const std::shared_ptr<VideoInfo>& v);
};
