/*
 * Provides the DownloadEngineTest fixture over the real store and download engine, with the test
 * service's media host. Tests register a media file with media(), make a waiting row for it with
 * addRow(), start it through engine(), and then read the engine's state through progress(), idle()
 * and ranges(). They check the result on disk through finished() and partial(), and bytes() gives
 * the content each file must hold. SetUp counts every refresh notification the engine posts in
 * refreshes.
 */
#pragma once
// The download engine's tests: the real store and engine, the stand-in's media
// host over real HTTP, the manual clock, and download rows made the way the
// download action makes them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/NotificationCenter.h"
#include "base/Reachability.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/VideoInfo.h"
#include "net/Queue.h"
#include "playback/DownLoadProgress.h"
#include "playback/ShareDownFileObj.h"
#include "support/Harness.h"

namespace downloadtest {

namespace fs = std::filesystem;

class DownloadEngineTest : public krmtest::HarnessTest {
protected:
    // The observer token is kept in posts, so refreshes keeps counting for the whole test.
    void SetUp() override {
        posts = base::NotificationCenter::defaultCenter().addObserver(
            ShareDownFileObj::kRefreshNotification, [this](const base::Notification&) { ++refreshes; });
    }

    ShareDownFileObj& engine() { return ShareDownFileObj::shareDownFileObj(); }
    static CoreDataObject& store() { return *CoreDataObject::getInstance(); }

    // A media file of the stand-in and its address.
    std::string media(const std::string& path, std::int64_t size) {
        harness.service().addMediaFile(path, size);
        return url(path);
    }
    static std::string url(const std::string& path) { return krmtest::Harness::url(krmtest::kMediaHost, path); }
    // size is the end offset rather than a length, so the call asks for size − from bytes starting
    // at from.
    static std::string bytes(const std::string& path, std::int64_t size, std::int64_t from = 0) {
        return service::Service::mediaBytes(path, from, size - from);
    }

    // A waiting download of an MV with these addresses ("" leaves one out), newest so far.
    std::shared_ptr<DownVideo> addRow(long long id, const std::string& url, const std::string& hdUrl = "") {
        auto video = store().initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        base::Value dict = base::Value::dict({{"id", id}});
        if (!url.empty()) dict.set("url", url);
        if (!hdUrl.empty()) dict.set("hdUrl", hdUrl);
        video->setDataForDict(dict);
        video->setVideoRef(1);
        auto row = store().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        row->setDownVideo(video);
        row->setDownState(DownVideo::Waiting);
        row->setDownDate(++date_);
        store().saveData();
        return row;
    }

    static fs::path finished(long long id) { return ShareDownFileObj::downFilePath(id); }
    // Where the engine keeps the partial file of this id while the transfer runs.
    static fs::path partial(long long id) { return ShareDownFileObj::downloadTempDirectory() / ShareDownFileObj::tempFileName(id); }
    // The engine keys progress objects by the id as a decimal string. Null means the engine is not
    // following that row.
    std::shared_ptr<DownLoadProgress> progress(long long id) {
        auto it = engine().downProgressDict().find(std::to_string(id));
        return it == engine().downProgressDict().end() ? nullptr : it->second;
    }
    // True once the queue has no operations left. False if realSeconds pass first.
    bool idle(double realSeconds = 10) {
        return harness.runUntil([&] { return engine().downQueue().operationCount() == 0; }, realSeconds);
    }
    // The Range header of each request to path, in the order they were sent. The tests expect an
    // empty string for a request sent without one.
    std::vector<std::string> ranges(const std::string& path) {
        std::vector<std::string> out;
        for (const auto& r : harness.service().requests(path)) out.push_back(r.header("Range"));
        return out;
    }

    int refreshes = 0;

private:
    base::NotificationCenter::ObserverToken posts;
    double date_ = 1000;
};

}  // namespace downloadtest
