/*
 * Drives CoreDataObject and VideoDataStore on a SQLite file in a temporary home, with a manual
 * clock. restart() resets both singletons so the next getInstance reopens the file, as after a
 * launch. The helpers play and download reuse or create the MV's VideoInfo, link a new history or
 * download record to it, raise its videoRef and save. Deletes are then checked to keep an MV until
 * its last user goes. Further tests cover the 100-entry history cap, field round trips, results
 * controllers built from a description dictionary, bound query values, moving an unreadable store
 * aside and keeping changes after a failed save.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "Logging/TraceLog.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "core/CoreDataObject.h"
#include "core/DownVideo.h"
#include "core/PlayVideoList.h"
#include "core/RecentlyVideo.h"
#include "core/VideoDataStore.h"
#include "core/VideoInfo.h"

namespace fs = std::filesystem;
using base::Value;

namespace {

class CoreDataObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The home is switched before any store opens, and the manual clock makes wallNow
        // predictable for download dates.
        base::Sandbox::useTemporaryHome();
        base::RunLoop::main().useManualClock();
        restart();
    }
    void TearDown() override {
        // Closing the store first lets its directory be removed afterwards.
        restart();
        TraceLog::resetForTesting();
        base::RunLoop::main().reset();
        fs::remove_all(base::Sandbox::home());
    }
    // As after a new launch: the store is opened again from its file.
    void restart() {
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
    }
    CoreDataObject& cdo() {
        auto* c = CoreDataObject::getInstance();
        // EXPECT rather than ASSERT, since gtest's fatal assertions are only allowed in functions
        // returning void.
        EXPECT_TRUE(c);
        return *c;
    }
    static Value mv(long long id) {
        return Value::dict({{"id", id},
                            {"title", "MV " + std::to_string(id)},
                            {"thumbnailPic", "http://img/" + std::to_string(id)},
                            {"url", "http://media/" + std::to_string(id)},
                            {"artistName", "Artist"},
                            {"hdUrl", "http://media/hd/" + std::to_string(id)},
                            {"videoSize", 1000},
                            {"hdVideoSize", "2000"}});
    }
    // The MV record of an id, reused when it exists, as the player and the download action do.
    std::shared_ptr<VideoInfo> videoFor(long long id) {
        auto found = cdo().queryResultsByEntityName(VideoInfo::kEntityName,
                                                    store::Predicate::equal("videoId", store::Field{std::int64_t{id}}), {},
                                                    true);
        if (found && !found->empty()) return std::dynamic_pointer_cast<VideoInfo>(found->back());
        auto v = cdo().initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        v->setDataForDict(mv(id));
        return v;
    }
    std::shared_ptr<RecentlyVideo> play(long long id, double when) {
        // Trimming happens before inserting, so a full history of 100 is still 100 after the new
        // entry.
        cdo().trimHistoryForNewEntry();
        auto v = videoFor(id);
        auto r = cdo().initManagedObjectByEntityNameAs<RecentlyVideo>(RecentlyVideo::kEntityName);
        r->setRecentlyDate(when);
        r->setRecentlyVideo(v);
        // videoRef counts the records pointing at this MV, and each play and each download adds
        // one.
        v->setVideoRef(v->videoRef() + 1);
        cdo().saveData();
        return r;
    }
    std::shared_ptr<DownVideo> download(long long id) {
        auto v = videoFor(id);
        auto d = cdo().initManagedObjectByEntityNameAs<DownVideo>(DownVideo::kEntityName);
        d->setDownDate(base::RunLoop::main().wallNow());
        d->setDownVideo(v);
        v->setVideoRef(v->videoRef() + 1);
        cdo().saveData();
        return d;
    }
    // Returns -1 for an unknown entity, as the controllers test shows.
    std::int64_t count(const char* entity) { return cdo().queryCountByNSDictionary(entity); }
    std::shared_ptr<VideoInfo> stored(long long id) {
        auto found = cdo().queryResultsByEntityName(VideoInfo::kEntityName,
                                                    store::Predicate::equal("videoId", store::Field{std::int64_t{id}}), {},
                                                    true);
        return found && !found->empty() ? std::dynamic_pointer_cast<VideoInfo>(found->front()) : nullptr;
    }
    std::vector<std::string> logged() {
        TraceLog::log().flush();
        return TraceLog::log().logEntries();
    }
    static bool anyContains(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(CoreDataObjectTest, DownloadAndHistoryShareOneRecordThatGoesWithTheLastOfThem) {
    auto h = play(7, 100);
    EXPECT_EQ(stored(7)->videoRef(), 1);
    auto d = download(7);
    EXPECT_EQ(count(VideoInfo::kEntityName), 1);
    EXPECT_EQ(stored(7)->videoRef(), 2);
    EXPECT_EQ(stored(7)->downVideo(), d);
    EXPECT_EQ(stored(7)->recentlyVideo(), h);

    // Removing the download drops videoRef from 2 to 1 and keeps the MV for the history entry.
    cdo().deleteEntityByObjectAndField(d, "downVideo");
    ASSERT_TRUE(stored(7));
    EXPECT_EQ(stored(7)->videoRef(), 1);
    EXPECT_EQ(count(DownVideo::kEntityName), 0);
    restart();
    auto again = cdo().queryResultsByEntityName(RecentlyVideo::kEntityName, std::nullopt, "recentlyDate", false);
    ASSERT_TRUE(again && again->size() == 1);
    // After the restart, the history entry is read back from the file. Deleting it removes its
    // MV's last user, and with it the MV.
    cdo().deleteEntityByObjectAndField((*again)[0], "recentlyVideo");
    EXPECT_FALSE(stored(7));
    EXPECT_EQ(count(VideoInfo::kEntityName), 0);
    cdo().deleteEntityByObjectAndField(nullptr, "recentlyVideo");  // nothing happens
}

TEST_F(CoreDataObjectTest, ADeleteNeverTakesAnMvThatAnotherRecordStillUses) {
    struct Case {
        const char* name;
        std::int64_t videoRef;  // a count out of step with the records
    };
    for (Case c : {Case{"count too low", 1}, Case{"count zero", 0}}) {
        auto h = play(1, 10);
        auto d = download(1);
        // The count is made wrong on purpose. The delete recounts from the records that remain
        // rather than trusting it, ending at 1 in both cases.
        stored(1)->setVideoRef(c.videoRef);
        cdo().saveData();
        cdo().deleteEntityByObjectAndField(d, "downVideo");
        ASSERT_TRUE(stored(1)) << c.name;
        EXPECT_EQ(stored(1)->videoRef(), 1) << c.name;  // set back to the records that remain
        EXPECT_EQ(stored(1)->recentlyVideo(), h) << c.name;
        cdo().deleteEntityByObjectAndField(h, "recentlyVideo");
        EXPECT_FALSE(stored(1)) << c.name;
    }
    // A favourite of the earlier version still needs its MV for the upload.
    auto h = play(2, 10);
    // An untyped StoreVideo record linked to the MV keeps it alive even though videoRef was raised
    // only by the play.
    auto fav = cdo().initManagedObjectByEntityName("StoreVideo");
    fav->setObject("storeVideo", stored(2));
    cdo().deleteEntityByObjectAndField(h, "recentlyVideo");
    ASSERT_TRUE(stored(2));
    EXPECT_EQ(fav->object("storeVideo"), stored(2));
    // A record without an MV is simply deleted.
    auto lone = cdo().initManagedObjectByEntityName(DownVideo::kEntityName);
    cdo().deleteEntityByObjectAndField(lone, "downVideo");
    EXPECT_EQ(count(DownVideo::kEntityName), 0);
}

TEST_F(CoreDataObjectTest, TheHistoryKeepsAtMostOneHundredEntries) {
    for (int i = 1; i <= 100; ++i) play(i, i);
    download(2);  // MV 2 is also downloaded
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 100);
    // The entry dated 1 is trimmed, and MV 1 goes with it, since nothing else used it.
    play(101, 101);
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 100);
    EXPECT_FALSE(stored(1));  // only in the oldest entry: gone with it
    // The entry dated 2 is trimmed. MV 2 survives on its download, with videoRef 1 and no history
    // link.
    play(102, 102);
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 100);
    ASSERT_TRUE(stored(2));  // still downloaded
    EXPECT_EQ(stored(2)->videoRef(), 1);
    EXPECT_FALSE(stored(2)->recentlyVideo());

    // A history that grew past the cap (as an older build could leave it) is cut back too.
    for (int i = 0; i < 3; ++i) {
        // These inserts skip trimming, so the history grows to 103 (dates 3 to 102 plus 1000 to
        // 1002).
        auto v = cdo().initManagedObjectByEntityNameAs<VideoInfo>(VideoInfo::kEntityName);
        auto r = cdo().initManagedObjectByEntityNameAs<RecentlyVideo>(RecentlyVideo::kEntityName);
        r->setRecentlyDate(1000 + i);
        r->setRecentlyVideo(v);
    }
    cdo().saveData();
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 103);
    // One play cuts 103 down to 99 before inserting, removing the entries dated 3 to 6, so MV 3
    // goes and the total ends at 100.
    play(200, 2000);
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 100);
    EXPECT_FALSE(stored(3));
    EXPECT_TRUE(stored(200));
}

TEST_F(CoreDataObjectTest, MvFieldsRoundTripAndMemoryOnlyOnesAreEmptyAfterARestart) {
    auto v = videoFor(42);
    Value dict = v->videoInfoDict();
    EXPECT_EQ(dict.intValue("id"), 42);
    EXPECT_EQ(dict.stringValue("title"), "MV 42");
    EXPECT_EQ(dict.stringValue("hdUrl"), "http://media/hd/42");
    EXPECT_EQ(dict.longLongValue("hdVideoSize"), 2000);
    EXPECT_FALSE(dict.has("uhdUrl"));  // never given
    // A null dictionary leaves every field as it was.
    v->setDataForDict(Value());        // nothing happens
    EXPECT_EQ(v->videoTitle(), "MV 42");
    cdo().saveData();

    restart();
    auto back = stored(42);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->videoUrl(), "http://media/42");
    EXPECT_EQ(back->artistName(), "Artist");
    Value after = back->videoInfoDict();
    // These fields are kept only in memory, so after the reopen they are absent from the
    // dictionary.
    for (const char* key : {"hdUrl", "uhdUrl", "videoSize", "hdVideoSize", "uhdVideoSize"})
        EXPECT_FALSE(after.has(key)) << key;
    // A missing key empties its field.
    back->setDataForDict(Value::dict({{"id", 42}, {"title", "new"}}));
    EXPECT_FALSE(back->hasValue("videoUrl"));
    EXPECT_EQ(back->videoInfoDict().size(), 2u);

    // The earlier version's playlist record reads and writes its four keys the same way.
    auto list = cdo().initManagedObjectByEntityNameAs<PlayVideoList>(PlayVideoList::kEntityName);
    // The text "77" is read as the number 77 and the unknown "other" key is ignored, so the
    // dictionary has three keys.
    list->setDataForDict(Value::dict({{"playlistId", "77"}, {"title", "Mix"}, {"videoNum", 12}, {"other", 1}}));
    EXPECT_EQ(list->listId(), 77);
    Value listDict = list->playListInfoDict();
    EXPECT_EQ(listDict.size(), 3u);  // no "headImg"
    EXPECT_EQ(listDict.longLongValue("playlistId"), 77);
    EXPECT_EQ(listDict.stringValue("title"), "Mix");
    EXPECT_EQ(listDict.intValue("videoNum"), 12);
}

TEST_F(CoreDataObjectTest, ControllersFromADescription) {
    for (int i = 1; i <= 120; ++i) {
        auto r = cdo().initManagedObjectByEntityNameAs<RecentlyVideo>(RecentlyVideo::kEntityName);
        r->setRecentlyDate(i);
    }
    cdo().saveData();
    // Sorted newest first with a limit of 100, the controller holds dates 120 down to 21.
    auto newest = cdo().queryResultsByNSDictionary(
        Value::dict({{"entityName", "RecentlyVideo"}, {"field", "recentlyDate"}, {"ascending", false}, {"limit", 100}}),
        nullptr);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->cacheName(), "DATA");
    ASSERT_EQ(newest->fetchedObjects().size(), 100u);
    EXPECT_EQ(std::dynamic_pointer_cast<RecentlyVideo>(newest->fetchedObjects().front())->recentlyDate(), 120);
    EXPECT_EQ(std::dynamic_pointer_cast<RecentlyVideo>(newest->fetchedObjects().back())->recentlyDate(), 21);
    // A limit of 0 sets no limit, so the offset of 110 leaves the last 10 of 120.
    auto all = cdo().queryResultsByNSDictionary(
        Value::dict({{"entityName", "RecentlyVideo"}, {"field", "recentlyDate"}, {"ascending", true}, {"limit", 0},
                     {"offSet", 110}}),
        nullptr);
    ASSERT_EQ(all->fetchedObjects().size(), 10u);
    // A null description and an empty sort field each yield no controller.
    EXPECT_FALSE(cdo().queryResultsByNSDictionary(Value(), nullptr));
    EXPECT_FALSE(cdo().queryResultsControllerByEntityName("RecentlyVideo", std::nullopt, "", true, nullptr));
    auto older = cdo().queryResultsByEntityNameOlderByField("RecentlyVideo", "recentlyDate", true, nullptr);
    EXPECT_EQ(older->fetchedObjects().size(), 120u);

    TraceLog::log().setEnabled(true);
    EXPECT_FALSE(cdo().queryResultsControllerByEntityName("Nothing", std::nullopt, "x", true, nullptr));
    // For an unknown entity, this call logs the failure and still returns an empty controller. The
    // other queries return null or -1 and record the error.
    auto failed = cdo().queryResultsByEntityNameOlderByField("Nothing", "x", true, nullptr);
    ASSERT_TRUE(failed);  // logged, handed back all the same
    EXPECT_TRUE(failed->fetchedObjects().empty());
    EXPECT_TRUE(anyContains(logged(), "CoreData _Don't queryResults, no entity Nothing"));
    EXPECT_EQ(cdo().queryCountByNSDictionary("Nothing"), -1);
    EXPECT_FALSE(cdo().queryResultsByEntityName("Nothing", std::nullopt, {}, true));
    EXPECT_FALSE(cdo().error.empty());

    // Deleting the 10 in `all` leaves 110. Deleting the first object of `older` leaves 109.
    cdo().deleteAllByFetchedResultsController(all);
    EXPECT_TRUE(all->fetchedObjects().empty());
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 110);
    cdo().deleteFetchedResultsControllerByIndexPath(older, {0, 0});
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 109);
}

TEST_F(CoreDataObjectTest, ValuesAreBoundNeverPartOfTheQuery) {
    videoFor(5);
    auto v = videoFor(6);
    // Quotes in the title must match only literally when the value is bound into the query.
    v->setVideoTitle("x' OR '1'='1");
    cdo().saveData();
    auto hit = cdo().queryResultsByEntityName(VideoInfo::kEntityName,
                                              store::Predicate::equal("videoTitle", store::Field{std::string("x' OR '1'='1")}),
                                              "videoId", true);
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->size(), 1u);
    EXPECT_EQ((*hit)[0], v);
    // Given only a sort field, the query returns both MVs.
    auto titles = cdo().queryResultsByEntityName(VideoInfo::kEntityName, "videoTitle");
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->size(), 2u);
}

TEST_F(CoreDataObjectTest, AnUnreadableStoreIsMovedAsideAndAFreshOneMade) {
    restart();
    std::string path = VideoDataStore::defaultPath();
    fs::create_directories(fs::path(path).parent_path());
    { std::ofstream(path) << std::string(3000, '#'); }
    TraceLog::log().setEnabled(true);
    // Opening detects the unreadable file, moves it to a name starting with
    // "VideoData.sqlite.damaged-" unchanged in size, logs the error and starts an empty store.
    auto* c = CoreDataObject::getInstance();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->queryCountByNSDictionary(VideoInfo::kEntityName), 0);
    play(1, 1);
    EXPECT_EQ(count(RecentlyVideo::kEntityName), 1);
    int kept = 0;
    for (auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        if (e.path().filename().string().rfind("VideoData.sqlite.damaged-", 0) == 0) {
            ++kept;
            EXPECT_EQ(fs::file_size(e.path()), 3000u);
        }
    EXPECT_EQ(kept, 1);
    auto lines = logged();
    EXPECT_TRUE(anyContains(lines, "Unresolved error"));
    EXPECT_TRUE(anyContains(lines, "moved aside"));

    // A sound store that another program holds locked is left where it is.
    restart();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // An exclusive transaction held by another connection makes open fail, without moving the file
    // aside. Once it is rolled back, the store opens and still holds the single history entry.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(VideoDataStore::open(path));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    auto reopened = VideoDataStore::open(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->count(store::FetchRequest(RecentlyVideo::kEntityName)), 1);
}

TEST_F(CoreDataObjectTest, FailedSavesAreLoggedAndTheChangesKept) {
    TraceLog::log().setEnabled(true);
    videoFor(1);
    // The next save fails with "disk full". Since inserting saves at once, videoFor(2) triggers
    // the failure, which is logged and stored in error.
    cdo().context->failNextSaveForTesting("disk full");
    videoFor(2);  // inserting saves at once
    EXPECT_TRUE(anyContains(logged(), "CoreData _Don't Save, disk full"));
    EXPECT_EQ(cdo().error, "disk full");
    stored(1)->setVideoTitle("changed");
    cdo().context->failNextSaveForTesting("disk full");
    // The failed save returns false and logs. The changes stay in the context, so the next save
    // writes both MVs and the new title, as the reopen shows.
    EXPECT_FALSE(VideoDataStore::saveContext());
    EXPECT_TRUE(anyContains(logged(), "Unresolved error disk full"));
    EXPECT_TRUE(VideoDataStore::saveContext());
    restart();
    EXPECT_EQ(count(VideoInfo::kEntityName), 2);
    EXPECT_EQ(stored(1)->videoTitle(), "changed");
}

}  // namespace
