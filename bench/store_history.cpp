// Inserting, fetching and deleting 10,000 play-history entries (each with its
// MV record) through the object store, against the same work in plain SQLite
// with prepared statements on the same tables and indexes; the plain fetch
// copies every column of both records into plain structs. Each benchmark
// reports both median times and their ratio (store / plain); the benchmark's
// own time is the store's.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "Compare.h"
#include "PlainSqlite.h"
#include "core/RecentlyVideo.h"
#include "core/VideoDataStore.h"
#include "core/VideoInfo.h"

namespace fs = std::filesystem;

namespace {

// Each phase works on 10,000 history entries, each with its own MV, so 20,000 rows per side.
constexpr int kEntries = 10000;

// Each iteration gets a fresh directory from mkdtemp, which is removed with everything in it when
// the iteration ends.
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
    // The store keeps its file in the iteration's directory, beside the plain file.
    explicit StoreRun(const std::string& dir) { ctx = VideoDataStore::open(dir + "/VideoData.sqlite"); }

    // MV i gets videoId i and videoRef 1, and its entry gets the date 1,700,000,000 + i. One save
    // writes all 20,000 objects, and a failed save aborts.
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
    // Entries come newest first with their MVs prefetched, and the result is the sum of the
    // videoIds. After a full insert that is 0 + 1 + … + 9,999 = 49,995,000, which the plain fetch
    // must match.
    std::int64_t fetch() {
        std::int64_t sum = 0;
        auto all = ctx->fetch(store::FetchRequest(RecentlyVideo::kEntityName).sortBy("recentlyDate", false).prefetching("recentlyVideo"));
        for (auto& o : all) sum += std::static_pointer_cast<RecentlyVideo>(o)->recentlyVideo()->videoId();
        return sum;
    }
    // Every entry and, where it has one, its MV are marked deleted, and then one save writes all
    // the deletions.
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

// The store's own file layout (its tables and indexes, made by opening a
// store on the file), written and read with prepared statements.
struct PlainVideo {
    // Integer columns that are NULL in the file read as 0 here, because sqlite3_column_int64
    // returns 0 for NULL.
    std::int64_t pk = 0, videoId = 0, videoRef = 0, downVideo = 0, recentlyVideo = 0, storeVideo = 0;
    std::string videoTitle, artistName, videoImageUrl, videoUrl;
};
struct PlainEntry {
    std::int64_t pk = 0, video = 0;
    double recentlyDate = 0;
};

// Opening a store on plain.sqlite only serves to create its tables and indexes. The returned
// context is dropped at once, and everything after that goes through a raw connection.
struct PlainRun {
    std::string path;
    sqlite3* db = nullptr;
    explicit PlainRun(const std::string& dir) : path(dir + "/plain.sqlite") {
        if (!VideoDataStore::open(path)) std::abort();
        reopen();
    }
    ~PlainRun() { sqlite3_close(db); }
    // A fresh connection, as the store's fetch gets after a launch.
    void reopen() {
        // Closing first means a reopen never leaves two of this run's connections on the file.
        if (db) sqlite3_close(db);
        db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    }
    void exec(const char* sql) { execOrAbort(db, sql); }
    sqlite3_stmt* prepare(const char* sql) { return prepareOrAbort(db, sql); }
    // The text is read before its byte count, so the copy keeps the column's full length; a NULL
    // column gives an empty string.
    static std::string text(sqlite3_stmt* st, int col) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col))) : std::string();
    }
    // Keys are set explicitly: MV i and its entry both get Z_PK i + 1 and point at each other, so
    // the links match without reading back row ids. All 20,000 inserts run in one transaction, and
    // any failed step aborts.
    void insert() {
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt* v = prepare(
            "INSERT INTO VideoInfo (Z_PK, videoId, videoTitle, artistName, videoImageUrl, videoUrl, videoRef, "
            "downVideo, recentlyVideo, storeVideo) VALUES (?, ?, ?, NULL, NULL, ?, 1, NULL, ?, NULL)");
        sqlite3_stmt* r = prepare("INSERT INTO RecentlyVideo (Z_PK, recentlyDate, recentlyVideo) VALUES (?, ?, ?)");
        for (int i = 0; i < kEntries; ++i) {
            std::string title = "MV " + std::to_string(i), url = "http://media.example/" + std::to_string(i) + ".mp4";
            sqlite3_bind_int64(v, 1, i + 1);
            sqlite3_bind_int64(v, 2, i);
            sqlite3_bind_text(v, 3, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(v, 4, url.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(v, 5, i + 1);
            if (sqlite3_step(v) != SQLITE_DONE) std::abort();
            sqlite3_reset(v);
            sqlite3_bind_int64(r, 1, i + 1);
            sqlite3_bind_double(r, 2, 1'700'000'000.0 + i);
            sqlite3_bind_int64(r, 3, i + 1);
            if (sqlite3_step(r) != SQLITE_DONE) std::abort();
            sqlite3_reset(r);
        }
        sqlite3_finalize(v);
        sqlite3_finalize(r);
        exec("COMMIT");
    }
    // Every column of both records, copied into plain structs: the entries in
    // their order, then the MVs they name, found by key (the fastest of the
    // plain ways tried: a join sorts every column of both tables).
    std::int64_t fetch() {
        std::vector<PlainEntry> entries;
        // Z_PK breaks ties in the date order, so the order of the entries is fixed.
        sqlite3_stmt* st = prepare(
            "SELECT Z_PK, recentlyDate, recentlyVideo FROM RecentlyVideo ORDER BY recentlyDate DESC, Z_PK ASC");
        while (sqlite3_step(st) == SQLITE_ROW)
            entries.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), sqlite3_column_double(st, 1)});
        sqlite3_finalize(st);
        std::vector<PlainVideo> videos;
        std::unordered_map<std::int64_t, size_t> byKey;
        // Only MVs named by some entry are read; each is copied whole into a PlainVideo and
        // indexed by its key.
        st = prepare(
            "SELECT Z_PK, videoId, videoTitle, artistName, videoImageUrl, videoUrl, videoRef, downVideo, recentlyVideo, "
            "storeVideo FROM VideoInfo WHERE Z_PK IN (SELECT recentlyVideo FROM RecentlyVideo)");
        while (sqlite3_step(st) == SQLITE_ROW) {
            PlainVideo v;
            v.pk = sqlite3_column_int64(st, 0);
            v.videoId = sqlite3_column_int64(st, 1);
            v.videoTitle = text(st, 2);
            v.artistName = text(st, 3);
            v.videoImageUrl = text(st, 4);
            v.videoUrl = text(st, 5);
            v.videoRef = sqlite3_column_int64(st, 6);
            v.downVideo = sqlite3_column_int64(st, 7);
            v.recentlyVideo = sqlite3_column_int64(st, 8);
            v.storeVideo = sqlite3_column_int64(st, 9);
            byKey[v.pk] = videos.size();
            videos.push_back(std::move(v));
        }
        sqlite3_finalize(st);
        std::int64_t sum = 0;
        // The sum walks the entries in date order and adds each entry's MV id; an entry whose MV
        // was not found adds nothing.
        for (const auto& e : entries)
            if (auto it = byKey.find(e.video); it != byKey.end()) sum += videos[it->second].videoId;
        return sum;
    }
    // For each entry, its MV row and then the entry row are deleted by key, all in one
    // transaction; any failed delete aborts.
    void removeAll() {
        exec("BEGIN IMMEDIATE");
        sqlite3_stmt* ids = prepare("SELECT Z_PK, recentlyVideo FROM RecentlyVideo");
        sqlite3_stmt* dv = prepare("DELETE FROM VideoInfo WHERE Z_PK = ?");
        sqlite3_stmt* dr = prepare("DELETE FROM RecentlyVideo WHERE Z_PK = ?");
        while (sqlite3_step(ids) == SQLITE_ROW) {
            sqlite3_bind_int64(dv, 1, sqlite3_column_int64(ids, 1));
            if (sqlite3_step(dv) != SQLITE_DONE) std::abort();
            sqlite3_reset(dv);
            sqlite3_bind_int64(dr, 1, sqlite3_column_int64(ids, 0));
            if (sqlite3_step(dr) != SQLITE_DONE) std::abort();
            sqlite3_reset(dr);
        }
        sqlite3_finalize(ids);
        sqlite3_finalize(dv);
        sqlite3_finalize(dr);
        exec("COMMIT");
    }
};

enum class Phase { Insert, Fetch, Delete };

// Each iteration makes a new directory, store and plain file, so every phase starts from empty.
// For Fetch and Delete, both sides are filled first, untimed.
void run(benchmark::State& state, Phase phase) {
    bench::Comparison cmp("store", "sqlite");
    for (auto _ : state) {
        // dir is declared before s and p, so both connections are destroyed before the directory
        // is removed.
        TempDir dir;
        StoreRun s(dir.path);
        PlainRun p(dir.path);
        if (phase != Phase::Insert) {
            s.insert();
            p.insert();
        }
        if (phase == Phase::Fetch) {  // fresh connections read from the file, as after a launch
            // The old context is released before a new one is opened on the same file, so the two
            // are never alive together.
            s.ctx.reset();
            s = StoreRun(dir.path);
            p.reopen();
        }
        std::int64_t storeSum = 0, plainSum = 0;
        // One lambda drives either side through the phase's method. Only Fetch writes a sum, so
        // for Insert and Delete both sums stay 0 and the check below passes.
        auto step = [&](auto& r, std::int64_t& sum) {
            switch (phase) {
            case Phase::Insert: r.insert(); break;
            case Phase::Fetch: sum = r.fetch(); break;
            case Phase::Delete: r.removeAll(); break;
            }
        };
        // Alternate which goes first, so that neither always meets a warmer cache.
        double ours = 0, base = 0;
        if (state.iterations() % 2 == 0) {
            ours = bench::timed([&] { step(s, storeSum); });
            base = bench::timed([&] { step(p, plainSum); });
        } else {
            base = bench::timed([&] { step(p, plainSum); });
            ours = bench::timed([&] { step(s, storeSum); });
        }
        // Rows missed by either fetch show up as unequal sums and mark the run as failed.
        if (storeSum != plainSum) state.SkipWithError("the two fetches disagree");
        cmp.add(state, ours, base);
    }
    cmp.report(state);
    // Items are entries, 10,000 per iteration, so the rates read as entries per second.
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_HistoryInsert(benchmark::State& state) { run(state, Phase::Insert); }
void BM_HistoryFetch(benchmark::State& state) { run(state, Phase::Fetch); }
void BM_HistoryDelete(benchmark::State& state) { run(state, Phase::Delete); }

}  // namespace

// Manual time keeps the setup, the untimed fills and the reopening out of the reported time.
BENCHMARK(BM_HistoryInsert)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryFetch)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryDelete)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::runComparisons(argc, argv); }
