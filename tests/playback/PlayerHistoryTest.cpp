// The play history the player writes when an item starts: one entry per MV,
// the newest on top, at most 100, sharing the MV record with a download.

#include "PlayerFixture.h"

#include "core/DownVideo.h"
#include "core/RecentlyVideo.h"
#include "core/VideoInfo.h"

using namespace playertest;

namespace {

// Reads and seeds the object store directly, so each test can check what the player wrote without
// going through the player.
class PlayerHistoryTest : public PlayerTest {
protected:
    store::Context& ctx() { return *CoreDataObject::getInstance()->context; }
    // Fetches every VideoInfo with this videoId. A result of two or more would mean the player
    // duplicated an MV's record.
    std::vector<std::shared_ptr<VideoInfo>> records(long long id) {
        std::vector<std::shared_ptr<VideoInfo>> out;
        for (auto& o : ctx().fetch(store::FetchRequest(VideoInfo::kEntityName)
                                       .where(store::Predicate::equal("videoId", store::Field{static_cast<std::int64_t>(id)}))))
            out.push_back(std::static_pointer_cast<VideoInfo>(o));
        return out;
    }
    // The history, newest first, as MV ids.
    std::vector<long long> history() {
        std::vector<long long> out;
        // Sorted by recentlyDate descending, so index 0 is the newest entry.
        for (auto& o : ctx().fetch(store::FetchRequest(RecentlyVideo::kEntityName).sortBy("recentlyDate", false)))
            out.push_back(std::static_pointer_cast<RecentlyVideo>(o)->recentlyVideo()->videoId());
        return out;
    }
    // Entries for MVs 1..n, the oldest first, saved.
    void fillHistory(int n) {
        // Entry i gets the date 1,600,000,000 + i, so MV 1 is the oldest and MV n the newest.
        // videoRef 1 counts the single holder, and the link is set from both sides.
        for (int i = 1; i <= n; ++i) {
            auto v = ctx().insert<VideoInfo>(VideoInfo::kEntityName);
            v->setVideoId(i);
            v->setVideoRef(1);
            auto r = ctx().insert<RecentlyVideo>(RecentlyVideo::kEntityName);
            r->setRecentlyDate(1'600'000'000.0 + i);
            r->setRecentlyVideo(v);
            v->setRecentlyVideo(r);
        }
        ASSERT_TRUE(ctx().save());
    }
    // Links a DownVideo to the record from both sides and saves. The record's videoRef is left for
    // the caller to set.
    std::shared_ptr<DownVideo> download(const std::shared_ptr<VideoInfo>& video) {
        auto d = ctx().insert<DownVideo>(DownVideo::kEntityName);
        d->setDownVideo(video);
        video->setDownVideo(d);
        EXPECT_TRUE(ctx().save());
        return d;
    }
    // Plays an MV from a list and closes the player again.
    void play(const base::Value& item) {
        open(item, 0);
        player->clickBackButton(*player->videoView->returnBtn);
        harness.advance(1);
    }
};

TEST_F(PlayerHistoryTest, APlayAddsOneEntryAndAReplayMovesItToTheTop) {
    play(mv(kMv));
    play(mv(kOtherMv));
    EXPECT_EQ(history(), (std::vector<long long>{kOtherMv, kMv}));
    play(mv(kMv));
    EXPECT_EQ(history(), (std::vector<long long>{kMv, kOtherMv}));
    // A replay reuses the MV's one record, and its ref stays 1.
    ASSERT_EQ(records(kMv).size(), 1u);
    EXPECT_EQ(records(kMv)[0]->videoRef(), 1);
    EXPECT_EQ(records(kMv)[0]->videoTitle(), mv(kMv).stringValue("title"));
    EXPECT_EQ(records(kMv)[0]->videoUrl(), mv(kMv).stringValue("url"));
}

TEST_F(PlayerHistoryTest, TheRecordKeepsTheAddressPlayedWhileTheCachedMvStaysAsItWas) {
    // With definition 1 the player plays hdUrl. The record keeps that address, while the cached
    // dict still has its own url.
    ShareConfig::getInstance().movieDefinition = 1;
    base::Value cached = mv(kMv);
    ShareMemCache::getInstance().setDetailVideoCache(cached, kMv);
    open(base::Value::dict({{"id", kMv}}), 0, 0, 4);
    ASSERT_EQ(records(kMv).size(), 1u);
    EXPECT_EQ(records(kMv)[0]->videoUrl(), mv(kMv).stringValue("hdUrl"));
    EXPECT_EQ(ShareMemCache::getInstance().detailInfoVideoId(kMv).stringValue("url"), mv(kMv).stringValue("url"));
    player->clickBackButton(*player->videoView->returnBtn);
    harness.advance(1);

    // A downloaded file leaves the address out.
    writeDownload(kOtherMv, "/mv/100002.mp4", 200000);
    // With a downloaded file on disk, the record's videoUrl is empty.
    play(mv(kOtherMv));
    ASSERT_EQ(records(kOtherMv).size(), 1u);
    EXPECT_EQ(records(kOtherMv)[0]->videoUrl(), "");
}

TEST_F(PlayerHistoryTest, The101stMvTakesTheOldestEntryAndItsRecordUnlessADownloadHoldsIt) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held by a download" : "not held");
        fillHistory(100);
        // A download holding the oldest record forces the case where the entry must go but the
        // record must stay.
        if (held) download(records(1)[0]);
        play(mv(kMv));
        auto now = history();
        ASSERT_EQ(now.size(), 100u);
        EXPECT_EQ(now.front(), kMv);
        EXPECT_EQ(std::count(now.begin(), now.end(), 1), 0);
        auto oldest = records(1);
        // Unheld, the oldest record is deleted. Held, it survives with ref 1 and no history link.
        ASSERT_EQ(oldest.size(), held ? 1u : 0u);
        if (held) {
            EXPECT_EQ(oldest[0]->videoRef(), 1);
            EXPECT_FALSE(oldest[0]->recentlyVideo());
        }
        // An empty store for the next case.
        for (const char* entity : {RecentlyVideo::kEntityName, DownVideo::kEntityName, VideoInfo::kEntityName})
            for (auto& o : ctx().fetch(store::FetchRequest(entity))) ctx().deleteObject(o);
        ASSERT_TRUE(ctx().save());
    }
}

// A record already held by a download gets the new history entry too. Its ref rises from 1 to 2,
// and it links to both.
TEST_F(PlayerHistoryTest, ADownloadedMvSharesItsRecordWithTheNewEntry) {
    auto video = ctx().insert<VideoInfo>(VideoInfo::kEntityName);
    video->setDataForDict(mv(kMv));
    video->setVideoRef(1);
    download(video);
    play(mv(kMv));
    auto all = records(kMv);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->videoRef(), 2);
    EXPECT_TRUE(all[0]->recentlyVideo());
    EXPECT_TRUE(all[0]->downVideo());
}

TEST_F(PlayerHistoryTest, AnOverfullHistoryIsBroughtBackToOneHundred) {
    // From 120 entries, one play must bring the history down to 100: the new MV plus the 99
    // newest, so MVs 1 to 21 go and 22 is last.
    fillHistory(120);
    play(mv(kMv));
    auto now = history();
    EXPECT_EQ(now.size(), 100u);
    EXPECT_EQ(now.front(), kMv);
    EXPECT_EQ(now.back(), 22);  // 1...21 went, the oldest first
}

}  // namespace
