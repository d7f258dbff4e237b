/*
 * Exercises the store layer over a SQLite file through a small test model: objects made by a
 * Context are saved, fetched back, reopened from disk, related, deleted, rolled back and migrated.
 * Each test gets a fresh temporary directory. Reopening assigns a new Context for the same path to
 * ctx_, so later reads come from the file rather than from memory. Some tests use sqlite3 directly
 * on the file to hold its write lock, write links the store would not write, or damage it, and one
 * forks a child that dies in the middle of its changes. The last test drives a
 * FetchedResultsController over the same Context and records the reports its delegate receives.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "store/Context.h"
#include "store/FetchedResultsController.h"

namespace fs = std::filesystem;
using namespace store;

namespace {

// The model's factory for Song builds this class, so objects fetched from disk can be cast back to
// Song.
class Song : public ManagedObject {
public:
    std::string title() const { return stringValue("title"); }
    void setTitle(const std::string& t) { setValue("title", Field{t}); }
};

std::shared_ptr<Model> makeModel(int version = 1) {
    auto m = std::make_shared<Model>("Test", version);
    // Each relationship names its inverse: Song.download pairs with Download.song, Song.album with
    // Album.songs, and Song.lists with List.songs; the relationship tests rely on this to keep
    // both sides in step. scratch is memory-only, so it is never saved and cannot be queried.
    m->addEntity("Song", [] { return std::make_shared<Song>(); })
        .attribute("title", AttributeType::String)
        .attribute("rank", AttributeType::Integer)
        .attribute("played", AttributeType::Date)
        .attribute("loud", AttributeType::Boolean)
        .attribute("scratch", AttributeType::String, /*memoryOnly=*/true)
        .toOne("download", "Download", "song")
        .toOne("album", "Album", "songs")
        .toMany("lists", "List", "songs");
    m->addEntity("Download").attribute("state", AttributeType::Integer).toOne("song", "Song", "download");
    m->addEntity("Album").attribute("name", AttributeType::String).toMany("songs", "Song", "album");
    m->addEntity("List").attribute("name", AttributeType::String).toMany("songs", "Song", "lists");
    // Version 2 adds the Note entity and a genre column on Song, which the migration test opens
    // over a version 1 file.
    if (version >= 2) {
        m->addEntity("Note").attribute("text", AttributeType::String);
        // entity() hands back a const pointer, so the cast is needed to add the column to the
        // model before any Context sees it.
        const_cast<EntityDescription*>(m->entity("Song"))->attribute("genre", AttributeType::String);
    }
    return m;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's of a writable array and creates the directory; dir_ copies the
        // result.
        char tmpl[] = "/tmp/storetest.XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/Test.sqlite";
        ctx_ = open();
        ASSERT_TRUE(ctx_);
    }
    void TearDown() override {
        // The Context is released before its directory is removed.
        ctx_.reset();
        fs::remove_all(dir_);
    }
    std::shared_ptr<Context> open(int version = 1, std::string* error = nullptr) {
        // Each call builds a fresh model, so version 1 and version 2 models can be opened over the
        // same path.
        return Context::open(makeModel(version), path_, error);
    }
    std::shared_ptr<Song> song(const std::string& title, std::int64_t rank) {
        auto s = ctx_->insert<Song>("Song");
        s->setTitle(title);
        s->setValue("rank", Field{rank});
        return s;
    }
    // A row with no title gives an empty string, which is how the untitled song shows up in the
    // expected lists.
    std::vector<std::string> titles(const FetchRequest& r) {
        std::vector<std::string> out;
        for (auto& o : ctx_->fetch(r)) out.push_back(o->stringValue("title"));
        return out;
    }

    std::string dir_, path_;
    std::shared_ptr<Context> ctx_;
};

TEST_F(StoreTest, SavedObjectsComeBackAfterReopenWithoutMemoryOnlyFields) {
    auto s = song("one", 1);
    // Dates are held as a double, so the fraction survives the round trip.
    s->setValue("played", Field{1700000000.5});
    s->setValue("loud", fieldFromBool(true));
    s->setValue("scratch", Field{std::string("temporary")});
    EXPECT_TRUE(ctx_->hasChanges());
    ASSERT_TRUE(ctx_->save());
    EXPECT_FALSE(ctx_->hasChanges());
    // Identity map: one object per row.
    auto again = ctx_->fetch(FetchRequest("Song"));
    ASSERT_EQ(again.size(), 1u);
    // The fetch returns the same shared_ptr, not a copy.
    EXPECT_EQ(again[0], s);
    EXPECT_EQ(s->stringValue("scratch"), "temporary");

    // Reopening drops the in-memory objects, so what follows is read from the file.
    ctx_ = open();
    auto back = ctx_->fetch(FetchRequest("Song"));
    ASSERT_EQ(back.size(), 1u);
    auto typed = std::dynamic_pointer_cast<Song>(back[0]);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->title(), "one");
    EXPECT_EQ(typed->intValue("rank"), 1);
    EXPECT_DOUBLE_EQ(typed->doubleValue("played"), 1700000000.5);
    EXPECT_TRUE(typed->boolValue("loud"));
    EXPECT_FALSE(typed->hasValue("scratch"));
    // Values are kept in the attribute's type.
    typed->setValue("rank", Field{std::string("42")});
    // Example: the text "42" given to the integer rank is stored as the integer 42.
    EXPECT_EQ(typed->value("rank"), Field{std::int64_t{42}});
}

TEST_F(StoreTest, PredicatesSortLimitOffsetAndCount) {
    song("a", 3);
    song("b", 1);
    song("c", 2);
    // The untitled, unranked song counts as the lowest value: it sorts first by title and last
    // when sorted by rank descending.
    auto n = ctx_->insert<Song>("Song");  // no title, no rank
    ASSERT_TRUE(ctx_->save());
    using P = Predicate;
    struct Case {
        const char* name;
        P predicate;
        std::vector<std::string> want;  // sorted by title ascending
    };
    // notEqual keeps the untitled row whose rank is null, unlike plain SQL, where a comparison
    // with null drops the row. The text "2" matches the integer rank 2. The quoted text in the
    // last case is compared only as a value and matches nothing.
    std::vector<Case> cases = {
        {"equal", P::equal("rank", Field{std::int64_t{2}}), {"c"}},
        {"equal as text", P::equal("rank", Field{std::string("2")}), {"c"}},
        {"not equal keeps nulls", P::notEqual("rank", Field{std::int64_t{2}}), {"", "a", "b"}},
        {"is null", P::equal("title", Field{}), {""}},
        {"greater", P::compare("rank", P::Op::Greater, Field{std::int64_t{1}}), {"a", "c"}},
        {"less or equal", P::compare("rank", P::Op::LessOrEqual, Field{std::int64_t{2}}), {"b", "c"}},
        {"or", P::equal("title", Field{std::string("a")}) || P::equal("title", Field{std::string("b")}), {"a", "b"}},
        {"and", P::compare("rank", P::Op::Greater, Field{std::int64_t{1}}) && P::equal("title", Field{std::string("a")}), {"a"}},
        {"not", !P::equal("title", Field{std::string("a")}), {"", "b", "c"}},
        {"text is only ever a value", P::equal("title", Field{std::string("a' OR 1=1 --")}), {}},
    };
    for (auto& c : cases) {
        auto got = titles(FetchRequest("Song").where(c.predicate).sortBy("title"));
        EXPECT_EQ(got, c.want) << c.name;
        // count with the same predicate must agree with the size of the fetch.
        EXPECT_EQ(ctx_->count(FetchRequest("Song").where(c.predicate)), static_cast<std::int64_t>(c.want.size())) << c.name;
    }
    EXPECT_EQ(titles(FetchRequest("Song").sortBy("rank", false)), (std::vector<std::string>{"a", "c", "b", ""}));
    EXPECT_EQ(titles(FetchRequest("Song").sortBy("rank", false).withLimit(2)), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(titles(FetchRequest("Song").sortBy("rank", false).withOffset(1).withLimit(2)),
              (std::vector<std::string>{"c", "b"}));
    // Offset 3 into the four rows a, c, b and the untitled one leaves only the untitled row.
    EXPECT_EQ(titles(FetchRequest("Song").sortBy("rank", false).withOffset(3)), (std::vector<std::string>{""}));
    EXPECT_EQ(ctx_->count(FetchRequest("Song")), 4);
    // count honours the limit: 4 rows with a limit of 2 count as 2.
    EXPECT_EQ(ctx_->count(FetchRequest("Song").withLimit(2)), 2);
    (void)n;
}

TEST_F(StoreTest, BadRequestsFailWithAReasonAndTouchNothing) {
    song("a", 1);
    ASSERT_TRUE(ctx_->save());
    std::string error;
    // An attribute name that is not in the entity fails with a reason containing "no key" and
    // returns nothing.
    EXPECT_TRUE(ctx_->fetch(FetchRequest("Song").where(Predicate::equal("title; DROP TABLE Song", Field{})), &error).empty());
    EXPECT_NE(error.find("no key"), std::string::npos);
    EXPECT_EQ(ctx_->count(FetchRequest("Song").sortBy("nope")), 1);  // count ignores order
    EXPECT_TRUE(ctx_->fetch(FetchRequest("Song").sortBy("nope"), &error).empty());
    EXPECT_TRUE(ctx_->fetch(FetchRequest("Song").where(Predicate::equal("scratch", Field{})), &error).empty());
    EXPECT_NE(error.find("memory-only"), std::string::npos);
    // An unknown entity counts as -1 and cannot be inserted.
    EXPECT_EQ(ctx_->count(FetchRequest("Nothing")), -1);
    EXPECT_FALSE(ctx_->insertObject("Nothing"));
    // None of the failures changed the one saved row.
    EXPECT_EQ(ctx_->count(FetchRequest("Song")), 1);
}

TEST_F(StoreTest, OneToOneAndOneToManyKeepBothSidesAndSurviveReopen) {
    auto s1 = song("one", 1), s2 = song("two", 2);
    auto d = ctx_->insertObject("Download");
    // Setting either side of the one-to-one sets its inverse, and moving the link clears the old
    // partner's side.
    d->setObject("song", s1);
    EXPECT_EQ(s1->object("download"), d);
    // Pointing the download at another song lets the first one go.
    d->setObject("song", s2);
    EXPECT_FALSE(s1->object("download"));
    EXPECT_EQ(s2->object("download"), d);
    // Setting the other side works the same way.
    s1->setObject("download", d);
    EXPECT_EQ(d->object("song"), s1);
    EXPECT_FALSE(s2->object("download"));

    auto album = ctx_->insertObject("Album");
    // addObject on the to-many side and setObject on the to-one side both update the other side,
    // so the album ends up with both songs.
    album->addObject("songs", s1);
    s2->setObject("album", album);
    EXPECT_EQ(album->objects("songs").size(), 2u);
    EXPECT_EQ(s1->object("album"), album);
    ASSERT_TRUE(ctx_->save());

    ctx_ = open();
    // Prefetched partners are the same objects that the fetch returns, so the download's song is
    // songs[0] itself.
    auto songs = ctx_->fetch(FetchRequest("Song").sortBy("rank").prefetching("download").prefetching("album"));
    ASSERT_EQ(songs.size(), 2u);
    auto dl = songs[0]->object("download");
    ASSERT_TRUE(dl);
    EXPECT_EQ(dl->object("song"), songs[0]);
    EXPECT_FALSE(songs[1]->object("download"));
    auto a = songs[0]->object("album");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->objects("songs"), (std::vector<std::shared_ptr<ManagedObject>>{songs[0], songs[1]}));
    // relatedTo matches the rows whose relationship points at the given object.
    EXPECT_EQ(ctx_->count(FetchRequest("Download").where(Predicate::relatedTo("song", songs[0]))), 1);
}

TEST_F(StoreTest, DeletingARecordLeavesWhatItPointedToAndClearsWhatPointedAtIt) {
    auto s = song("one", 1);
    auto d = ctx_->insertObject("Download");
    d->setObject("song", s);
    auto list = ctx_->insertObject("List");
    list->addObject("songs", s);
    auto list2 = ctx_->insertObject("List");
    list2->addObject("songs", s);
    EXPECT_EQ(s->objects("lists").size(), 2u);
    ASSERT_TRUE(ctx_->save());

    ctx_ = open();  // the partners are not in memory when the delete happens
    ctx_->deleteObject(ctx_->fetch(FetchRequest("Download"))[0]);
    ASSERT_TRUE(ctx_->save());
    auto back = ctx_->fetch(FetchRequest("Song"));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FALSE(back[0]->object("download"));
    // Deleting the download cleared the song's link to it but left the two list links.
    EXPECT_EQ(back[0]->objects("lists").size(), 2u);

    ctx_->deleteObject(back[0]);
    EXPECT_TRUE(back[0]->isDeleted());
    ASSERT_TRUE(ctx_->save());
    // isDeleted holds until the save; after the save the object is no longer valid.
    EXPECT_FALSE(back[0]->isValid());
    ctx_ = open();
    EXPECT_EQ(ctx_->count(FetchRequest("Song")), 0);
    // Deleting the song emptied the songs of both lists.
    for (auto& l : ctx_->fetch(FetchRequest("List"))) EXPECT_TRUE(l->objects("songs").empty());
}

TEST_F(StoreTest, StaleLinksOnDiskAreClearedSoAReusedKeyInheritsNone) {
    // The 40 songs get keys 1 to 40; the fourth download keeps a proper link to song 4, which is
    // never deleted.
    for (int i = 1; i <= 40; ++i) song("s" + std::to_string(i), i);
    std::vector<std::shared_ptr<ManagedObject>> downloads;
    for (int i = 0; i < 4; ++i) downloads.push_back(ctx_->insertObject("Download"));
    downloads[3]->setObject("song", ctx_->objectWithKey("Song", 4));  // a sound link inside the deleted range
    ASSERT_TRUE(ctx_->save());
    std::vector<std::int64_t> dl;
    for (auto& d : downloads) dl.push_back(d->primaryKey());
    downloads.clear();
    ctx_.reset();

    // An older file: downloads name songs that do not name them back.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    // The raw updates point three downloads at songs 3, 20 and 40 without the songs pointing back,
    // so the store can find these links only by reading the Download table.
    for (auto [download, songKey] : {std::pair{dl[0], 3}, {dl[1], 20}, {dl[2], 40}}) {
        std::string sql = "UPDATE Download SET song = " + std::to_string(songKey) + " WHERE Z_PK = " + std::to_string(download);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db);

    ctx_ = open();
    // Keys 3..20 lie close together, 40 stands alone.
    for (std::int64_t key : {3, 5, 6, 7, 8, 9, 10, 11, 12, 20, 40}) ctx_->deleteObject(ctx_->objectWithKey("Song", key));
    ASSERT_TRUE(ctx_->save());
    ctx_ = open();
    auto reused = song("new", 99);
    // Key 40 was the highest and is gone, so the new song receives it; a link left pointing at 40
    // would be inherited by this song.
    ASSERT_EQ(reused->primaryKey(), 40);  // the highest key is given again
    ASSERT_TRUE(ctx_->save());

    ctx_ = open();
    EXPECT_FALSE(ctx_->objectWithKey("Song", 40)->object("download"));
    // All three stale links were cleared on disk, so no download names a deleted key.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ctx_->objectWithKey("Download", dl[i])->object("song")) << i;
    for (std::int64_t key : {3, 20, 40})
        EXPECT_EQ(ctx_->count(FetchRequest("Download").where(Predicate::equal("song", Field{key}))), 0) << key;
    auto kept = ctx_->objectWithKey("Download", dl[3]);
    ASSERT_TRUE(kept->object("song"));
    EXPECT_EQ(kept->object("song")->primaryKey(), 4);
}

TEST_F(StoreTest, FetchesSeeUnsavedChangesAndRollbackDropsThem) {
    auto kept = song("kept", 1);
    ASSERT_TRUE(ctx_->save());
    auto s = song("new", 2);
    kept->setValue("rank", Field{std::int64_t{5}});
    // Unsaved changes take part in the fetch: the new song's rank 2 sorts ahead of the changed
    // rank 5.
    EXPECT_EQ(titles(FetchRequest("Song").sortBy("rank")), (std::vector<std::string>{"new", "kept"}));
    ctx_->deleteObject(kept);
    // count already leaves out the pending delete.
    EXPECT_EQ(ctx_->count(FetchRequest("Song")), 1);
    ctx_->rollback();
    EXPECT_FALSE(ctx_->hasChanges());
    // rollback makes the unsaved insert invalid and restores kept's rank to 1.
    EXPECT_FALSE(s->isValid());
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_EQ(kept->intValue("rank"), 1);
    EXPECT_EQ(titles(FetchRequest("Song")), (std::vector<std::string>{"kept"}));
}

TEST_F(StoreTest, AProcessEndingBetweenChangesAndSaveLeavesTheLastSave) {
    song("saved", 1);
    ASSERT_TRUE(ctx_->save());
    ctx_.reset();
    // The child opens its own Context, adds a song, changes a row and links a download to it,
    // optionally saves, then deletes and dies by SIGKILL, so no destructor or cleanup runs.
    auto runChild = [&](bool saveFirst) {
        pid_t pid = fork();
        if (pid == 0) {
            auto c = open();
            // _exit leaves without the parent's test framework cleanup; the status is then not a
            // signal, and the check below fails.
            if (!c) _exit(2);
            auto all = c->fetch(FetchRequest("Song"));
            auto n = c->insertObject("Song");
            n->setValue("title", Field{std::string("unsaved")});
            if (!all.empty()) {
                all[0]->setValue("rank", Field{std::int64_t{99}});
                auto d = c->insertObject("Download");
                d->setObject("song", all[0]);
            }
            if (saveFirst) c->save();
            c->count(FetchRequest("Song"));  // written into the open transaction
            if (!all.empty()) c->deleteObject(all[0]);
            c->count(FetchRequest("Song"));
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The child must have died by the signal, not by _exit.
        ASSERT_TRUE(WIFSIGNALED(status));
    };
    runChild(false);
    ctx_ = open();
    auto all = ctx_->fetch(FetchRequest("Song"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->stringValue("title"), "saved");
    EXPECT_EQ(all[0]->intValue("rank"), 1);
    // Without a save nothing from the child is kept: one song, rank 1, and no download.
    EXPECT_EQ(ctx_->count(FetchRequest("Download")), 0);
    ctx_.reset();

    runChild(true);  // what was saved before the end is there, the rest is not
    ctx_ = open();
    EXPECT_EQ(titles(FetchRequest("Song").sortBy("title")), (std::vector<std::string>{"saved", "unsaved"}));
    auto d = ctx_->fetch(FetchRequest("Download"));
    ASSERT_EQ(d.size(), 1u);
    ASSERT_TRUE(d[0]->object("song"));
    // The saved rank 99 and the download remain, while the delete made after that save is gone.
    EXPECT_EQ(d[0]->object("song")->intValue("rank"), 99);
}

TEST_F(StoreTest, AFailedSaveKeepsTheChangesForTheNextSave) {
    auto s = song("a", 1);
    // Another connection holding the write lock makes the save fail for real.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE on a second connection holds the lock until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::string error;
    EXPECT_FALSE(ctx_->save(&error));
    EXPECT_FALSE(error.empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The failed save keeps its changes pending and visible to fetches in this Context.
    EXPECT_TRUE(ctx_->hasChanges());
    EXPECT_EQ(ctx_->count(FetchRequest("Song")), 1);  // still visible here

    // The injected failure makes the next save fail with exactly this message; the save after it
    // writes the kept changes.
    ctx_->failNextSaveForTesting("disk full");
    EXPECT_FALSE(ctx_->save(&error));
    EXPECT_EQ(error, "disk full");
    EXPECT_TRUE(ctx_->hasChanges());
    EXPECT_TRUE(ctx_->save());
    ctx_ = open();
    EXPECT_EQ(titles(FetchRequest("Song")), (std::vector<std::string>{"a"}));
}

TEST_F(StoreTest, OlderStoresGainNewTablesAndColumnsNewerOnesAreRefused) {
    song("old", 1);
    ASSERT_TRUE(ctx_->save());
    ctx_ = open(2);
    ASSERT_TRUE(ctx_);
    // openedVersion reports the version the file had when it was opened, here 1, while the model
    // is version 2.
    EXPECT_EQ(ctx_->openedVersion(), 1);
    auto all = ctx_->fetch(FetchRequest("Song"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->stringValue("title"), "old");
    // The new column starts empty on old rows, then takes a value and saves like any other column.
    EXPECT_FALSE(all[0]->hasValue("genre"));
    all[0]->setValue("genre", Field{std::string("pop")});
    ctx_->insertObject("Note")->setValue("text", Field{std::string("hi")});
    ASSERT_TRUE(ctx_->save());
    ctx_.reset();

    std::string error;
    bool unusable = false;
    EXPECT_FALSE(Context::open(makeModel(1), path_, &error, &unusable));
    EXPECT_NE(error.find("newer"), std::string::npos);
    // A file from a newer model fails to open and is marked unusable, which tells it apart from a
    // passing failure.
    EXPECT_TRUE(unusable);
    ctx_ = open(2);
    ASSERT_TRUE(ctx_);
    EXPECT_EQ(ctx_->fetch(FetchRequest("Song"))[0]->stringValue("genre"), "pop");
}

TEST_F(StoreTest, ADamagedFileIsRefusedAndToldFromALockedOne) {
    song("a", 1);
    ASSERT_TRUE(ctx_->save());
    ctx_.reset();
    std::string error;
    // unusable starts as true so that the check sees open set it to false.
    bool unusable = true;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(Context::open(makeModel(), path_, &error, &unusable));
    // A lock makes the open fail without marking the file unusable.
    EXPECT_FALSE(unusable) << error;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    { std::ofstream(path_, std::ios::trunc) << std::string(4096, 'x'); }
    // 4096 bytes of 'x' are not a database, so this open fails and marks the file unusable.
    EXPECT_FALSE(Context::open(makeModel(), path_, &error, &unusable));
    EXPECT_TRUE(unusable);
    EXPECT_FALSE(error.empty());
}

struct Recorder : FetchedResultsControllerDelegate {
    std::vector<std::string> log;
    // Prints a path's row, or "-" when there is no path.
    static std::string at(const std::optional<IndexPath>& p) { return p ? std::to_string(p->row) : "-"; }
    void controllerWillChangeContent(FetchedResultsController&) override { log.push_back("will"); }
    void controller(FetchedResultsController&, const std::shared_ptr<ManagedObject>& o, std::optional<IndexPath> from,
                    ChangeType type, std::optional<IndexPath> to) override {
        // The table maps ChangeType's values 1 to 4 to insert, delete, move and update; index 0
        // has no name.
        static const char* names[] = {"", "insert", "delete", "move", "update"};
        log.push_back(std::string(names[static_cast<int>(type)]) + " " + o->stringValue("title") + " " + at(from) + ">" +
                      at(to));
    }
    void controllerDidChangeContent(FetchedResultsController&) override { log.push_back("did"); }
};

TEST_F(StoreTest, FetchedResultsControllerReportsEachChange) {
    auto a = song("a", 1), b = song("b", 2), c = song("c", 3);
    ASSERT_TRUE(ctx_->save());
    auto frc = FetchedResultsController::create(FetchRequest("Song").sortBy("rank"), ctx_, {}, "DATA");
    auto rec = std::make_shared<Recorder>();
    frc->setDelegate(rec);
    // performFetch must run before the sections are read; rows follow rank, so row 1 of section 0
    // is b, with rank 2.
    ASSERT_TRUE(frc->performFetch());
    ASSERT_EQ(frc->sections().size(), 1u);
    EXPECT_EQ(frc->sections()[0].numberOfObjects, 3);
    EXPECT_EQ(frc->objectAtIndexPath({0, 1}), b);

    struct Step {
        std::function<void()> change;
        std::vector<std::string> want;
    };
    // The steps run in order, and each sees the result of the one before. d with rank 0 enters at
    // row 0, so b is at row 2 when it is deleted. a with rank 9 moves from row 1 to row 2, behind
    // c. Renaming c reports an update at its row 1 with no new path.
    std::vector<Step> steps = {
        {[&] { song("d", 0); }, {"will", "insert d ->0", "did"}},
        {[&] { ctx_->deleteObject(b); }, {"will", "delete b 2>-", "did"}},
        {[&] { a->setValue("rank", Field{std::int64_t{9}}); }, {"will", "move a 1>2", "did"}},
        {[&] { c->setValue("title", Field{std::string("cc")}); }, {"will", "update cc 1>-", "did"}},
        {[&] { ctx_->insertObject("Download"); }, {}},  // another entity: nothing to report
    };
    for (auto& s : steps) {
        rec->log.clear();
        s.change();
        ASSERT_TRUE(ctx_->save());
        EXPECT_EQ(rec->log, s.want);
    }
    EXPECT_EQ(titles(FetchRequest("Song").sortBy("rank")),
              (std::vector<std::string>{"d", "cc", "a"}));
    // The controller's own objects follow the saves: d, cc and a.
    EXPECT_EQ(frc->fetchedObjects().size(), 3u);

    // Reports also come before a save when asked for; a gone delegate hears nothing.
    rec->log.clear();
    song("e", 10);
    // processPendingChanges reports without saving; e with rank 10 enters at row 3, after d, cc
    // and a.
    ctx_->processPendingChanges();
    EXPECT_EQ(rec->log, (std::vector<std::string>{"will", "insert e ->3", "did"}));
    rec.reset();
    ctx_->deleteObject(a);
    EXPECT_TRUE(ctx_->save());
    // With the delegate gone, the controller still tracks changes: four objects, less the deleted
    // a, leave three.
    EXPECT_EQ(frc->fetchedObjects().size(), 3u);
}

}  // namespace
