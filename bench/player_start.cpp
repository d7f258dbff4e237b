// Starting the next item of a 澜单 in the player: the history write (into a
// history of 100 entries among 500 stored MVs, so each start also removes the
// oldest entry) and the preparation up to the movie controller's creation,
// against the same history rows written with plain SQLite prepared statements
// in the same run. Reported per start, with the ratio (player / plain).
//
//   ./build/bench/bench_player_start

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlainSqlite.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Value.h"
#include "core/CoreDataObject.h"
#include "core/RecentlyVideo.h"
#include "core/ShareMemCache.h"
#include "core/VideoDataStore.h"
#include "core/VideoInfo.h"
#include "media/MoviePlayerController.h"
#include "playback/KRMMoviePlayerViewController.h"
#include "playback/KRMPlayVideoListView.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr int kStored = 500;   // MV records in the store
constexpr int kHistory = 100;  // of which in the history (the oldest ones)
constexpr int kItems = 2000;   // items of the 澜单, each a new MV
// The 澜单's item ids start here, far above the stored ids 1 to 500, so no item is ever found in the
// store and every start takes the new-MV path with a history trim.
constexpr long long kFirstItem = 100000;
// History dates are kBaseDate plus an offset: the seeded entries get +0 to +99 and the plain
// side's later starts get +1000 plus the item id, so the seeded entries stay the oldest until they
// are replaced.
constexpr double kBaseDate = 1'600'000'000.0;

// An address nothing answers at once: the controller is made and its fetch
// started, and the transfer fails on its own later.
std::string address(long long id) { return "http://127.0.0.1:9/mv/" + std::to_string(id) + ".mp4"; }

// The same dictionary shape serves both the stored MVs and the 澜单 items; only the id, and the
// title, picture and address built from it, differ.
base::Value item(long long id) {
    return base::Value::dict({{"id", id},
                              {"title", "MV " + std::to_string(id)},
                              {"artistName", "Artist"},
                              {"thumbnailPic", "http://img.krm.test/img/mv/" + std::to_string(id) + ".png"},
                              {"url", address(id)},
                              {"videoSize", 1000000}});
}

// ---- through the player ----

struct PlayerRun {
    std::shared_ptr<KRMMoviePlayerViewController> player;

    // Seeds 500 VideoInfo records with ids 1 to 500. The first 100 get videoRef 1 and a
    // RecentlyVideo entry linked both ways, dated kBaseDate + i, so id 1 holds the oldest entry.
    // It then caches a 澜单 of 2,000 items and opens the player on it.
    PlayerRun() {
        base::Sandbox::useTemporaryHome();
        auto ctx = VideoDataStore::sharedContext();
        if (!ctx) std::abort();
        for (int i = 0; i < kStored; ++i) {
            auto v = ctx->insert<VideoInfo>(VideoInfo::kEntityName);
            v->setDataForDict(item(i + 1));
            v->setVideoRef(i < kHistory ? 1 : 0);
            if (i < kHistory) {
                auto r = ctx->insert<RecentlyVideo>(RecentlyVideo::kEntityName);
                r->setRecentlyDate(kBaseDate + i);
                r->setRecentlyVideo(v);
                v->setRecentlyVideo(r);
            }
        }
        // A missing context or a failed save aborts the run, so a store without its history is
        // never timed.
        if (!ctx->save()) std::abort();
        base::Value videos = base::Value::array();
        for (int i = 0; i < kItems; ++i) videos.append(item(kFirstItem + i));
        // The cached list carries id 1, the same id the player is created with on the next line.
        ShareMemCache::getInstance().setDetailVideoListCache(base::Value::dict({{"id", 1}, {"videos", videos}}), 1);
        player = KRMMoviePlayerViewController::initWithDataDict(base::Value::dict({{"id", 1}}), 1);
        player->view();  // prepares the first item
        // The player must already have a controller for the first item, or next() could not tell a
        // new controller from the old one.
        if (!player->mpController) std::abort();
    }
    ~PlayerRun() {
        // The player is released first, before the caches and stores are reset and the temporary
        // home is removed.
        player.reset();
        ShareMemCache::resetForTests();
        CoreDataObject::resetForTesting();
        VideoDataStore::resetForTesting();
        fs::remove_all(base::Sandbox::home());
    }
    // One timed start is the next button's handler plus a check that it replaced the movie
    // controller. If the pointer is unchanged the run aborts, so a start that did not happen is
    // never reported.
    void next() {
        auto before = player->mpController;
        player->clickPlayNextBtn(*player->playVideoListView->playNextBtn);
        if (player->mpController == before) std::abort();
    }
};

// ---- plain SQLite ----

struct PlainRun {
    // Both tables keep links both ways: video.recently names the history row and recently.video
    // names the MV.
    sqlite3* db = nullptr;
    sqlite3_stmt *findVideo, *countHistory, *oldest, *dropEntry, *videoRefs, *dropVideo, *setRef, *insertVideo,
        *insertEntry, *linkVideo, *touchEntry;
    std::string dir;

    PlainRun() {
        char tmpl[] = "/tmp/bench_player.XXXXXX";
        dir = mkdtemp(tmpl);
        sqlite3_open((dir + "/plain.sqlite").c_str(), &db);
        exec("CREATE TABLE video (pk INTEGER PRIMARY KEY, videoId INTEGER, videoTitle TEXT, artistName TEXT, "
             "videoImageUrl TEXT, videoUrl TEXT, videoRef INTEGER, recently INTEGER)");
        exec("CREATE TABLE recently (pk INTEGER PRIMARY KEY, recentlyDate REAL, video INTEGER)");
        // The videoId index serves findVideo, and the recentlyDate index lets the oldest-entry
        // query stop at its first row.
        exec("CREATE INDEX video_id ON video (videoId)");
        exec("CREATE INDEX recently_date ON recently (recentlyDate)");
        exec("BEGIN");
        // This is the same seed as the player's: ids 1 to 500 with pk equal to id, and the first
        // 100 with videoRef 1 and a history row of the same pk dated kBaseDate + i, all in one
        // transaction.
        for (int i = 0; i < kStored; ++i) {
            long long id = i + 1;
            std::string sql = "INSERT INTO video VALUES (" + std::to_string(id) + ", " + std::to_string(id) +
                              ", 'MV', 'Artist', 'pic', '" + address(id) + "', " + (i < kHistory ? "1" : "0") + ", " +
                              (i < kHistory ? std::to_string(id) : "NULL") + ")";
            exec(sql.c_str());
            if (i < kHistory)
                exec(("INSERT INTO recently VALUES (" + std::to_string(id) + ", " + std::to_string(kBaseDate + i) +
                      ", " + std::to_string(id) + ")").c_str());
        }
        exec("COMMIT");
        // Each statement is prepared once and reused by every start; done() resets it after use,
        // and it is rebound before its next step.
        findVideo = prepare("SELECT pk, recently FROM video WHERE videoId = ?");
        touchEntry = prepare("UPDATE recently SET recentlyDate = ? WHERE pk = ?");
        countHistory = prepare("SELECT count(*) FROM recently");
        oldest = prepare("SELECT pk, video FROM recently ORDER BY recentlyDate ASC LIMIT 1");
        dropEntry = prepare("DELETE FROM recently WHERE pk = ?");
        videoRefs = prepare("SELECT videoRef FROM video WHERE pk = ?");
        dropVideo = prepare("DELETE FROM video WHERE pk = ?");
        setRef = prepare("UPDATE video SET videoRef = ?, recently = NULL WHERE pk = ?");
        insertVideo = prepare(
            "INSERT INTO video (videoId, videoTitle, artistName, videoImageUrl, videoUrl, videoRef) VALUES (?, ?, ?, ?, ?, 1)");
        insertEntry = prepare("INSERT INTO recently (recentlyDate, video) VALUES (?, ?)");
        linkVideo = prepare("UPDATE video SET recently = ? WHERE pk = ?");
    }
    ~PlainRun() {
        for (auto* st : {findVideo, countHistory, oldest, dropEntry, videoRefs, dropVideo, setRef, insertVideo,
                         insertEntry, linkVideo, touchEntry})
            sqlite3_finalize(st);
        sqlite3_close(db);
        fs::remove_all(dir);
    }
    void exec(const char* sql) { execOrAbort(db, sql); }
    sqlite3_stmt* prepare(const char* sql) { return prepareOrAbort(db, sql); }
    // A reset keeps the old bindings, so every caller rebinds all parameters before stepping
    // again.
    static void done(sqlite3_stmt* st) { sqlite3_reset(st); }

    // The same rows as the player's history write for a new MV.
    void start(long long id, double now) {
        // BEGIN IMMEDIATE takes the write lock up front, so the whole history write is one
        // transaction.
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(findVideo, 1, id);
        // An MV that is already in the history only has its entry's date moved to now. With item
        // ids from kFirstItem upward no lookup finds a row, so this branch is not taken here.
        if (sqlite3_step(findVideo) == SQLITE_ROW && sqlite3_column_type(findVideo, 1) != SQLITE_NULL) {
            sqlite3_bind_double(touchEntry, 1, now);
            sqlite3_bind_int64(touchEntry, 2, sqlite3_column_int64(findVideo, 1));
            sqlite3_step(touchEntry);
            done(touchEntry);
            done(findVideo);
            exec("COMMIT");
            return;
        }
        done(findVideo);
        sqlite3_step(countHistory);
        const long long count = sqlite3_column_int64(countHistory, 0);
        done(countHistory);
        // At 100 or more entries the oldest one is dropped before the new one is added, so the
        // history stays at 100. For example, the first start removes entry 1, dated kBaseDate + 0,
        // together with its MV.
        if (count >= kHistory && sqlite3_step(oldest) == SQLITE_ROW) {
            const long long entry = sqlite3_column_int64(oldest, 0), video = sqlite3_column_int64(oldest, 1);
            done(oldest);
            sqlite3_bind_int64(dropEntry, 1, entry);
            sqlite3_step(dropEntry);
            done(dropEntry);
            sqlite3_bind_int64(videoRefs, 1, video);
            // A missing MV row reads as 0 references and falls through to the delete.
            long long refs = sqlite3_step(videoRefs) == SQLITE_ROW ? sqlite3_column_int64(videoRefs, 0) : 0;
            done(videoRefs);
            // An MV referenced once goes with its entry. One with more references keeps its row,
            // with one reference fewer and no history link. Every MV here has videoRef 1, so each
            // trim deletes one MV and the table stays at 500 rows.
            if (refs <= 1) {
                sqlite3_bind_int64(dropVideo, 1, video);
                sqlite3_step(dropVideo);
                done(dropVideo);
            } else {
                sqlite3_bind_int64(setRef, 1, refs - 1);
                sqlite3_bind_int64(setRef, 2, video);
                sqlite3_step(setRef);
                done(setRef);
            }
        } else {
            done(oldest);
        }
        const std::string title = "MV " + std::to_string(id), url = address(id);
        sqlite3_bind_int64(insertVideo, 1, id);
        // SQLITE_TRANSIENT makes SQLite copy the local strings, while the literals bound with
        // SQLITE_STATIC live for the whole program.
        sqlite3_bind_text(insertVideo, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insertVideo, 3, "Artist", -1, SQLITE_STATIC);
        sqlite3_bind_text(insertVideo, 4, "pic", -1, SQLITE_STATIC);
        sqlite3_bind_text(insertVideo, 5, url.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insertVideo);
        done(insertVideo);
        // The MV's row id is read now, because inserting the history row next replaces
        // sqlite3_last_insert_rowid.
        const long long video = sqlite3_last_insert_rowid(db);
        sqlite3_bind_double(insertEntry, 1, now);
        sqlite3_bind_int64(insertEntry, 2, video);
        sqlite3_step(insertEntry);
        done(insertEntry);
        // At this point last_insert_rowid is the new history row's pk, and storing it on the MV
        // closes the two-way link.
        sqlite3_bind_int64(linkVideo, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_int64(linkVideo, 2, video);
        sqlite3_step(linkVideo);
        done(linkVideo);
        exec("COMMIT");
    }
};

// Both runs live in one process for the whole benchmark. Each iteration times one player start and
// one plain start of the same item id, and only the player's time is handed to the benchmark.
void BM_StartNextItem(benchmark::State& state) {
    PlayerRun playerRun;
    PlainRun plain;
    double playerSeconds = 0, plainSeconds = 0;
    // The player's constructor already prepared item kFirstItem, so the timed starts begin one
    // past it.
    long long next = kFirstItem + 1;
    for (auto _ : state) {
        // The 澜单 ends at kFirstItem + 1999; with 1,000 iterations configured, this guard is not
        // reached.
        if (next >= kFirstItem + kItems) {
            state.SkipWithError("the 澜单 has no more items");
            break;
        }
        auto t = Clock::now();
        playerRun.next();
        double d = since(t);
        playerSeconds += d;
        // With manual time, the benchmark's own time for an iteration is the player's start alone.
        state.SetIterationTime(d);
        t = Clock::now();
        // The date kBaseDate + 1000 + id grows with each start and is later than every seeded
        // date; for id 100001 it is kBaseDate + 101001.
        plain.start(next, kBaseDate + 1000 + static_cast<double>(next));
        plainSeconds += since(t);
        ++next;
        // What the movie controllers posted (their failed fetches) is let run.
        base::RunLoop::main().runUntilIdle();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["player_us"] = playerSeconds / n * 1e6;
    state.counters["sqlite_us"] = plainSeconds / n * 1e6;
    // These are means per start in microseconds, and the ratio is left at 0 when the plain total
    // is 0 rather than dividing by zero.
    state.counters["ratio"] = plainSeconds > 0 ? playerSeconds / plainSeconds : 0;
}

}  // namespace

// A fixed 1,000 iterations stays within the 1,999 items left in the 澜单 and gives both sides the
// same count of starts.
BENCHMARK(BM_StartNextItem)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
