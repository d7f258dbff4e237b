// Inserting, fetching and deleting 10,000 play-history entries (each with its
// MV record) through the object store, against the same work in plain SQLite
// with prepared statements. Each benchmark reports both times and their ratio
// (store / plain); the benchmark's own time is the store's.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlainSqlite.h"
#include "core/RecentlyVideo.h"
#include "core/VideoDataStore.h"
#include "core/VideoInfo.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 10000;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/bench_store.XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// ---- through the store ----

struct StoreRun {
    std::shared_ptr<store::Context> ctx;
    explicit StoreRun(const std::string& dir) { ctx = VideoDataStore::open(dir + "/VideoData.sqlite"); }

    void insert() {
        for (int i = 0; i < kEntries; ++i) {
            auto v = ctx->insert<VideoInfo>(VideoInfo::kEntityName);
            v->setVideoId(i);
            v->setVideoTitle("MV " + std::to_string(i));
            v->setVideoUrl("http://media.example/" + std::to_string(i) + ".mp4");
            v->setVideoRef(1);
            auto r = ctx->insert<RecentlyVideo>(RecentlyVideo::kEntityName);
            r->setRecentlyDate(1'700'000'000.0 + i);
            r->setRecentlyVideo(v);
        }
        if (!ctx->save()) std::abort();
    }
    std::int64_t fetch() {
        std::int64_t sum = 0;
        auto all = ctx->fetch(store::FetchRequest(RecentlyVideo::kEntityName).sortBy("recentlyDate", false).prefetching("recentlyVideo"));
        for (auto& o : all) sum += std::static_pointer_cast<RecentlyVideo>(o)->recentlyVideo()->videoId();
        return sum;
    }
    void removeAll() {
        for (auto& o : ctx->fetch(store::FetchRequest(RecentlyVideo::kEntityName).prefetching("recentlyVideo"))) {
            auto r = std::static_pointer_cast<RecentlyVideo>(o);
            if (auto v = r->recentlyVideo()) ctx->deleteObject(v);
            ctx->deleteObject(r);
        }
        if (!ctx->save()) std::abort();
    }
};

// ---- plain SQLite ----

struct PlainRun {
    sqlite3* db = nullptr;
    explicit PlainRun(const std::string& dir) {
        sqlite3_open((dir + "/plain.sqlite").c_str(), &db);
        exec("CREATE TABLE video (pk INTEGER PRIMARY KEY, videoId INTEGER, videoTitle TEXT, videoUrl TEXT, "
             "videoRef INTEGER, recently INTEGER)");
        exec("CREATE TABLE recently (pk INTEGER PRIMARY KEY, recentlyDate REAL, video INTEGER)");
        exec("CREATE INDEX recently_video ON recently (video)");
        exec("CREATE INDEX video_recently ON video (recently)");
    }
    ~PlainRun() { sqlite3_close(db); }
    void exec(const char* sql) { execOrAbort(db, sql); }
    sqlite3_stmt* prepare(const char* sql) { return prepareOrAbort(db, sql); }
    void insert() {
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt* v = prepare("INSERT INTO video (pk, videoId, videoTitle, videoUrl, videoRef, recently) VALUES (?, ?, ?, ?, 1, ?)");
        sqlite3_stmt* r = prepare("INSERT INTO recently (pk, recentlyDate, video) VALUES (?, ?, ?)");
        for (int i = 0; i < kEntries; ++i) {
            std::string title = "MV " + std::to_string(i), url = "http://media.example/" + std::to_string(i) + ".mp4";
            sqlite3_bind_int64(v, 1, i + 1);
            sqlite3_bind_int64(v, 2, i);
            sqlite3_bind_text(v, 3, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(v, 4, url.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(v, 5, i + 1);
            sqlite3_step(v);
            sqlite3_reset(v);
            sqlite3_bind_int64(r, 1, i + 1);
            sqlite3_bind_double(r, 2, 1'700'000'000.0 + i);
            sqlite3_bind_int64(r, 3, i + 1);
            sqlite3_step(r);
            sqlite3_reset(r);
        }
        sqlite3_finalize(v);
        sqlite3_finalize(r);
        exec("COMMIT");
    }
    std::int64_t fetch() {
        std::int64_t sum = 0;
        sqlite3_stmt* st = prepare(
            "SELECT r.pk, r.recentlyDate, v.videoId, v.videoTitle, v.videoUrl FROM recently r JOIN video v ON v.pk = r.video "
            "ORDER BY r.recentlyDate DESC");
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 3));
            sum += sqlite3_column_int64(st, 2);
        }
        sqlite3_finalize(st);
        return sum;
    }
    void removeAll() {
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt* ids = prepare("SELECT pk, video FROM recently");
        sqlite3_stmt* dv = prepare("DELETE FROM video WHERE pk = ?");
        sqlite3_stmt* dr = prepare("DELETE FROM recently WHERE pk = ?");
        while (sqlite3_step(ids) == SQLITE_ROW) {
            sqlite3_bind_int64(dv, 1, sqlite3_column_int64(ids, 1));
            sqlite3_step(dv);
            sqlite3_reset(dv);
            sqlite3_bind_int64(dr, 1, sqlite3_column_int64(ids, 0));
            sqlite3_step(dr);
            sqlite3_reset(dr);
        }
        sqlite3_finalize(ids);
        sqlite3_finalize(dv);
        sqlite3_finalize(dr);
        exec("COMMIT");
    }
};

enum class Phase { Insert, Fetch, Delete };

void run(benchmark::State& state, Phase phase) {
    double storeSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        TempDir dir;
        {
            StoreRun s(dir.path);
            if (phase != Phase::Insert) s.insert();
            if (phase == Phase::Fetch) {  // a fresh context reads from the file, as after a launch
                s.ctx.reset();
                s = StoreRun(dir.path);
            }
            auto t = Clock::now();
            switch (phase) {
            case Phase::Insert: s.insert(); break;
            case Phase::Fetch: benchmark::DoNotOptimize(s.fetch()); break;
            case Phase::Delete: s.removeAll(); break;
            }
            double d = since(t);
            storeSeconds += d;
            state.SetIterationTime(d);
        }
        {
            PlainRun p(dir.path);
            if (phase != Phase::Insert) p.insert();
            auto t = Clock::now();
            switch (phase) {
            case Phase::Insert: p.insert(); break;
            case Phase::Fetch: benchmark::DoNotOptimize(p.fetch()); break;
            case Phase::Delete: p.removeAll(); break;
            }
            plainSeconds += since(t);
        }
    }
    double n = static_cast<double>(state.iterations());
    state.counters["store_ms"] = storeSeconds / n * 1e3;
    state.counters["sqlite_ms"] = plainSeconds / n * 1e3;
    state.counters["ratio"] = plainSeconds > 0 ? storeSeconds / plainSeconds : 0;
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_HistoryInsert(benchmark::State& state) { run(state, Phase::Insert); }
void BM_HistoryFetch(benchmark::State& state) { run(state, Phase::Fetch); }
void BM_HistoryDelete(benchmark::State& state) { run(state, Phase::Delete); }

}  // namespace

BENCHMARK(BM_HistoryInsert)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryFetch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryDelete)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
