/*
 * Maps a Model's entities onto SQLite tables and keeps the objects loaded from them. open
 * validates the model, checks the file and migrates the schema in one transaction. Objects are
 * registered by entity and primary key, so each row has at most one object. Changes mark objects
 * dirty; flush writes them and the queued join-table operations inside an open transaction, which
 * save commits and rollback or abortTransaction undo. fetch and count build SQL from a
 * FetchRequest and flush first. Change reports go to registered FetchedResultsControllers.
 */
#include "store/Context.h"

#include <sqlite3.h>

#include <algorithm>

#include "store/FetchedResultsController.h"

namespace store {

namespace {

// Primary key column of every entity table; a key of 0 stands for no reference throughout.
const char* const kPk = "Z_PK";

// Quotes an identifier and doubles any quote inside it, e.g. a"b becomes "a""b", so a model name
// cannot break the SQL.
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Booleans are stored as INTEGER and dates as REAL (seconds); an unknown type gives no type name.
const char* columnType(AttributeType t) {
    switch (t) {
    case AttributeType::Integer:
    case AttributeType::Boolean:
        return "INTEGER";
    case AttributeType::Double:
    case AttributeType::Date:
        return "REAL";
    case AttributeType::String:
        return "TEXT";
    }
    return "";
}

// A field that outlives the statement's run (kept = true) is bound without a copy.
int bindField(sqlite3_stmt* st, int index, const Field& f, bool kept = false) {
    // Only 64-bit integers, doubles and strings are bound as values; any other Field is bound as
    // NULL. With kept, SQLite reads the caller's buffer, which must stay unchanged until the
    // statement is reset; otherwise SQLite copies the text.
    if (auto i = std::get_if<std::int64_t>(&f)) return sqlite3_bind_int64(st, index, *i);
    if (auto d = std::get_if<double>(&f)) return sqlite3_bind_double(st, index, *d);
    if (auto s = std::get_if<std::string>(&f))
        return sqlite3_bind_text(st, index, s->data(), static_cast<int>(s->size()), kept ? SQLITE_STATIC : SQLITE_TRANSIENT);
    return sqlite3_bind_null(st, index);
}

// Texts and blobs both come back as strings; SQL NULL and other types give an empty Field.
Field readField(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return Field{static_cast<std::int64_t>(sqlite3_column_int64(st, col))};
    case SQLITE_FLOAT:
        return Field{sqlite3_column_double(st, col)};
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_blob(st, col));
        int n = sqlite3_column_bytes(st, col);
        // An empty value can come back as a null pointer, hence the "" fallback.
        return Field{std::string(p ? p : "", static_cast<size_t>(n))};
    }
    default:
        return {};
    }
}

// Resets a cached statement when the scope ends.
struct Reset {
    sqlite3_stmt* st;
    // Clearing the bindings too means a later use cannot run with a value left over from this one.
    ~Reset() {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

}  // namespace

// A statement's text with the statement, prepared on first use and kept.
struct Context::CachedSql {
    std::string sql;
    // Points into statements_, which prepare fills and the destructor finalizes; null until
    // statement() first runs.
    sqlite3_stmt* st = nullptr;
};

// Clearing the references to deleted keys in one table. The column is
// indexed: a probe reads the keys it names within a range of keys, and the
// change runs only for those.
struct Context::Cleanup {
    // The probe binds the lowest and highest key of a run; the change binds one key.
    CachedSql probe;   // with the lowest and the highest key
    CachedSql change;  // with one key
};

// Column lists and statements of one entity, made once.
struct Context::EntitySql {
    std::vector<size_t> attrs;  // stored attributes, by index
    std::vector<size_t> rels;   // to-one relationships, by index
    std::string columns;        // "Z_PK", then attrs, then rels
    CachedSql insert, update, remove;
    std::vector<Cleanup> cleanup;  // clear references to deleted keys
    CachedSql byKey;               // the row of one key
    // Per relationship: its destination and the inverse's index there (-1: none).
    struct Link {
        const EntityDescription* dest = nullptr;
        int inverse = -1;
        bool inverseToMany = false;
    };
    std::vector<Link> links;
    bool hasToMany = false;
    // Relationships of any entity that point at this one without an inverse.
    std::vector<std::pair<const EntityDescription*, size_t>> plainReferrers;
};

// Builds each entity's columns, statements, cleanup list, inverse links and referrers once, then
// caches them in entitySql_ for the context's life. The column order is Z_PK, then stored
// attributes in model order, then to-one relationships. materialize, writeObject and rollback read
// and bind in this same order.
Context::EntitySql& Context::sqlFor(const EntityDescription* e) {
    auto& slot = entitySql_[e];
    if (slot) return *slot;
    auto s = std::make_shared<EntitySql>();
    std::vector<std::string> cols;
    for (size_t i = 0; i < e->attributes().size(); ++i)
        if (!e->attributes()[i].memoryOnly) {
            s->attrs.push_back(i);
            cols.push_back(quoted(e->attributes()[i].name));
        }
    for (size_t i = 0; i < e->relationships().size(); ++i)
        if (!e->relationships()[i].toMany) {
            s->rels.push_back(i);
            cols.push_back(quoted(e->relationships()[i].name));
        }
    s->columns = quoted(kPk);
    std::string marks = "?", sets;
    for (const auto& c : cols) {
        s->columns += ", " + c;
        marks += ", ?";
        sets += (sets.empty() ? "" : ", ") + c + " = ?";
    }
    const std::string table = quoted(e->name());
    s->insert.sql = "INSERT INTO " + table + " (" + s->columns + ") VALUES (" + marks + ")";
    // An entity with no stored columns has no update statement, and writeObject then skips the
    // update.
    if (!cols.empty()) s->update.sql = "UPDATE " + table + " SET " + sets + " WHERE " + quoted(kPk) + " = ?";
    s->remove.sql = "DELETE FROM " + table + " WHERE " + quoted(kPk) + " = ?";
    s->byKey.sql = "SELECT " + s->columns + " FROM " + table + " WHERE " + quoted(kPk) + " = ?";
    // Each clears the rows of one table whose column names the deleted key; every such column is indexed.
    auto cleanup = [&](const std::string& t, const std::string& column, bool clearColumn) {
        // With clearColumn, rows keep living with the column set to NULL; without it, the join
        // rows naming the key are deleted.
        Cleanup c;
        c.probe.sql = "SELECT " + quoted(column) + " FROM " + quoted(t) + " WHERE " + quoted(column) + " BETWEEN ? AND ?";
        c.change.sql = clearColumn ? "UPDATE " + quoted(t) + " SET " + quoted(column) + " = NULL WHERE " + quoted(column) + " = ?"
                                   : "DELETE FROM " + quoted(t) + " WHERE " + quoted(column) + " = ?";
        s->cleanup.push_back(std::move(c));
    };
    for (const auto& other : model_->entities()) {
        for (const auto& r : other->relationships()) {
            if (r.destination != e->name()) continue;
            // Another entity's to-one column naming this entity is cleared, not its row.
            if (!r.toMany) {
                cleanup(other->name(), r.name, true);
            } else {
                const auto* dest = model_->entity(r.destination);
                int inv = r.inverse.empty() ? -1 : dest->relationshipIndex(r.inverse);
                // The link is held in this entity's own to-one column and goes with the deleted
                // row.
                if (inv >= 0 && !dest->relationships()[static_cast<size_t>(inv)].toMany) continue;  // held by the column
                bool ownerSide = false;
                std::string t = joinTable(*other, r, &ownerSide);
                // joinTable reports whether the other entity owns the table; this entity's keys
                // then sit in Z_MEMBER, otherwise in Z_OWNER.
                cleanup(t, ownerSide ? "Z_MEMBER" : "Z_OWNER", false);
            }
        }
    }
    // This entity's own join-table relationships: rows naming the deleted key on its side are
    // removed.
    for (const auto& r : e->relationships()) {
        if (!r.toMany) continue;
        const auto* dest = model_->entity(r.destination);
        int inv = r.inverse.empty() ? -1 : dest->relationshipIndex(r.inverse);
        if (inv >= 0 && !dest->relationships()[static_cast<size_t>(inv)].toMany) continue;
        bool ownerSide = false;
        std::string t = joinTable(*e, r, &ownerSide);
        cleanup(t, ownerSide ? "Z_OWNER" : "Z_MEMBER", false);
    }
    auto byChange = [](const Cleanup& a, const Cleanup& b) { return a.change.sql < b.change.sql; };
    // Both sides of a many-to-many reach the same table and column, once from each pass. Sorting
    // and dropping equal change statements keeps one cleanup per column.
    std::sort(s->cleanup.begin(), s->cleanup.end(), byChange);
    s->cleanup.erase(std::unique(s->cleanup.begin(), s->cleanup.end(),
                                 [](const Cleanup& a, const Cleanup& b) { return a.change.sql == b.change.sql; }),
                     s->cleanup.end());
    for (const auto& r : e->relationships()) {
        EntitySql::Link link;
        link.dest = model_->entity(r.destination);
        // Links follow relationships() by index; inverse is -1 when the relationship has none or
        // the name is not found.
        link.inverse = r.inverse.empty() ? -1 : link.dest->relationshipIndex(r.inverse);
        link.inverseToMany = link.inverse >= 0 && link.dest->relationships()[static_cast<size_t>(link.inverse)].toMany;
        s->links.push_back(link);
        if (r.toMany) s->hasToMany = true;
    }
    for (const auto& other : model_->entities())
        for (size_t ri = 0; ri < other->relationships().size(); ++ri) {
            const auto& r = other->relationships()[ri];
            // Inverse-less relationships of every entity, this one included, that point here;
            // deleteObject clears them in memory.
            if (r.destination == e->name() && r.inverse.empty()) s->plainReferrers.emplace_back(other.get(), ri);
        }
    slot = s;
    return *slot;
}

sqlite3_stmt* Context::statement(CachedSql& c) {
    // A failed prepare leaves st null, so the next call tries again.
    if (!c.st) c.st = prepare(c.sql);
    return c.st;
}

// Both sides must agree on one table, so it is named after one side. The owner is the inverse-less
// side, else the entity whose name sorts first, else (within one entity) the relationship whose
// name sorts first or equal. Example: Album.tracks with inverse Track.albums gives Z_Album_tracks
// with Album keys in Z_OWNER, from either side.
std::string Context::joinTable(const EntityDescription& e, const RelationshipDescription& r, bool* ownerSide) const {
    if (r.inverse.empty() || (e.name() < r.destination) || (e.name() == r.destination && r.name <= r.inverse)) {
        *ownerSide = true;
        return "Z_" + e.name() + "_" + r.name;
    }
    *ownerSide = false;
    return "Z_" + r.destination + "_" + r.inverse;
}

Context::Context(std::shared_ptr<const Model> model, std::string path) : model_(std::move(model)), path_(std::move(path)) {}

Context::~Context() {
    // Unsaved work is rolled back, and objects still held elsewhere are detached so they no longer
    // touch a dead context. Statements are finalized before the close, since SQLite will not close
    // a connection with statements still open.
    if (inTransaction_) exec("ROLLBACK");
    for (auto& [e, objs] : registry_)
        for (auto& [pk, o] : objs) o->detached_ = true;
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    if (db_) sqlite3_close(db_);
}

std::shared_ptr<Context> Context::open(std::shared_ptr<const Model> model, const std::string& path, std::string* error,
                                       bool* unusable) {
    // unusable tells the caller that the file itself was judged unusable (damaged, not a database,
    // or newer), as opposed to merely unreachable.
    if (unusable) *unusable = false;
    if (!model) {
        if (error) *error = "no model";
        return nullptr;
    }
    std::string problem = model->validate();
    if (!problem.empty()) {
        if (error) *error = "model: " + problem;
        return nullptr;
    }
    std::shared_ptr<Context> ctx(new Context(std::move(model), path));
    if (!ctx->openDatabase(error) || !ctx->migrate(error)) {
        if (unusable) *unusable = ctx->unusable_;
        return nullptr;
    }
    return ctx;
}

bool Context::openDatabase(std::string* error) {
    // NOMUTEX leaves the connection unserialised by SQLite, so a context must be used from one
    // thread at a time.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        fail("cannot open " + path_ + ": " + (db_ ? dbError() : std::string(sqlite3_errstr(rc))), error);
        return false;
    }
    // Extended result codes are turned on, so the masking below is needed to find the primary
    // code. The busy timeout waits up to 200 ms for another connection's lock.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 200);
    // A file that is not a database, or a damaged one, fails here rather than at some later fetch.
    sqlite3_stmt* st = nullptr;
    // quick_check(1) stops at the first problem; a sound file answers the single row "ok".
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &st, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
    }
    std::string why = dbError();
    sqlite3_finalize(st);
    if (verdict == "ok") return true;
    // A locked or unreadable file may be sound; only what SQLite calls damaged is.
    int primary = rc & 0xff;
    unusable_ = rc == SQLITE_ROW || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    fail(path_ + (unusable_ ? " is not a sound store: " : " cannot be read: ") + (verdict.empty() ? why : verdict), error);
    return false;
}

bool Context::migrate(std::string* error) {
    // BEGIN IMMEDIATE takes the write lock up front, so every schema change commits together or
    // none does.
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    // ROLLBACK runs without the error pointer, so the caller keeps the message of the step that
    // failed.
    auto abort = [&] {
        exec("ROLLBACK");
        return false;
    };
    if (!exec("CREATE TABLE IF NOT EXISTS \"Z_METADATA\" (\"Z_KEY\" TEXT PRIMARY KEY, \"Z_VALUE\")", error)) return abort();
    {
        sqlite3_stmt* st = prepare("SELECT \"Z_VALUE\" FROM \"Z_METADATA\" WHERE \"Z_KEY\" = ?");
        if (!st) {
            fail(dbError(), error);
            return abort();
        }
        Reset r{st};
        bindField(st, 1, Field{std::string("version")});
        // With no version row (a new file), openedVersion_ keeps its starting value.
        if (sqlite3_step(st) == SQLITE_ROW) openedVersion_ = sqlite3_column_int(st, 0);
    }
    // A file from a newer model version is refused and flagged unusable; an older or equal one is
    // brought up to date.
    if (openedVersion_ > model_->version()) {
        unusable_ = true;
        fail(path_ + " was written by a newer version (" + std::to_string(openedVersion_) + ")", error);
        return abort();
    }
    auto tableColumns = [&](const std::string& table, bool* exists) {
        std::set<std::string> cols;
        sqlite3_stmt* st = nullptr;
        std::string sql = "PRAGMA table_info(" + quoted(table) + ")";
        *exists = false;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                *exists = true;
                const unsigned char* t = sqlite3_column_text(st, 1);
                if (t) cols.insert(reinterpret_cast<const char*>(t));
            }
        }
        sqlite3_finalize(st);
        return cols;
    };
    for (const auto& e : model_->entities()) {
        bool exists = false;
        std::set<std::string> have = tableColumns(e->name(), &exists);
        std::vector<std::pair<std::string, std::string>> want;  // name, type
        for (const auto& a : e->attributes())
            if (!a.memoryOnly) want.emplace_back(a.name, columnType(a.type));
        for (const auto& r : e->relationships())
            if (!r.toMany) want.emplace_back(r.name, "INTEGER");
        if (!exists) {
            std::string sql = "CREATE TABLE " + quoted(e->name()) + " (" + quoted(kPk) + " INTEGER PRIMARY KEY";
            for (const auto& [n, t] : want) sql += ", " + quoted(n) + " " + t;
            sql += ")";
            if (!exec(sql, error)) return abort();
        } else {
            // Existing tables only gain missing columns; columns the model dropped stay, and
            // column types are not changed.
            for (const auto& [n, t] : want)
                if (!have.count(n) && !exec("ALTER TABLE " + quoted(e->name()) + " ADD COLUMN " + quoted(n) + " " + t, error))
                    return abort();
        }
        for (const auto& r : e->relationships()) {
            if (!r.toMany) {
                // Each to-one column is indexed; loadToMany's inverse lookups and the cleanup
                // probes search by it.
                if (!exec("CREATE INDEX IF NOT EXISTS " + quoted(e->name() + "_" + r.name) + " ON " + quoted(e->name()) +
                              " (" + quoted(r.name) + ")",
                          error))
                    return abort();
                continue;
            }
            const auto* dest = model_->entity(r.destination);
            int inv = r.inverse.empty() ? -1 : dest->relationshipIndex(r.inverse);
            // A to-many whose inverse is to-one needs no join table.
            if (inv >= 0 && !dest->relationships()[static_cast<size_t>(inv)].toMany) continue;
            bool ownerSide = false;
            std::string t = joinTable(*e, r, &ownerSide);
            // The (owner, member) pair is the key, so a link exists once. The extra index serves
            // lookups and cleanups by member, which the key's owner-first order cannot.
            if (!exec("CREATE TABLE IF NOT EXISTS " + quoted(t) +
                          " (\"Z_OWNER\" INTEGER NOT NULL, \"Z_MEMBER\" INTEGER NOT NULL, PRIMARY KEY (\"Z_OWNER\", "
                          "\"Z_MEMBER\")) WITHOUT ROWID",
                      error) ||
                !exec("CREATE INDEX IF NOT EXISTS " + quoted(t + "_member") + " ON " + quoted(t) + " (\"Z_MEMBER\")", error))
                return abort();
        }
    }
    {
        sqlite3_stmt* st = prepare("INSERT OR REPLACE INTO \"Z_METADATA\" (\"Z_KEY\", \"Z_VALUE\") VALUES (?, ?)");
        if (!st) {
            fail(dbError(), error);
            return abort();
        }
        // The version and the model name are rewritten on every open, replacing earlier values.
        for (auto& [k, v] : std::vector<std::pair<std::string, Field>>{{"version", Field{std::int64_t{model_->version()}}},
                                                                      {"model", Field{model_->name()}}}) {
            Reset r{st};
            bindField(st, 1, Field{k});
            bindField(st, 2, v);
            if (sqlite3_step(st) != SQLITE_DONE) {
                fail(dbError(), error);
                return abort();
            }
        }
    }
    // A failed COMMIT is rolled back too, and the result is false.
    return exec("COMMIT", error) || abort();
}

bool Context::exec(const std::string& sql, std::string* error) {
    char* msg = nullptr;
    // SQLite's own message is preferred and must be released with sqlite3_free.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string m = msg ? msg : dbError();
        sqlite3_free(msg);
        fail(m, error);
        return false;
    }
    return true;
}

sqlite3_stmt* Context::prepare(const std::string& sql) {
    // Statements are shared by their text, so each user resets its statement when done (the Reset
    // guards) before another user steps it. Failed prepares are not cached.
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    statements_[sql] = st;
    return st;
}

std::string Context::dbError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

// lastError_ is always set; the caller's error only when one was passed.
void Context::fail(const std::string& message, std::string* error) {
    lastError_ = message;
    if (error) *error = message;
}

// Attributes start as empty Fields and to-one keys as 0 (none); a to-many slot holding nullopt
// means not yet loaded.
void Context::initObject(ManagedObject& o, const EntityDescription* e, std::int64_t pk) {
    o.entity_ = e;
    o.pk_ = pk;
    o.ctx_ = weak_from_this();
    o.values_.assign(e->attributes().size(), Field{});
    o.toOne_.assign(e->relationships().size(), 0);
    // Only to-many relationships use their slot: an entity without any needs none.
    if (sqlFor(e).hasToMany) o.toMany_.assign(e->relationships().size(), std::nullopt);
}

// The first call for an entity reads the largest key on disk, then counts up in memory. Example: a
// largest key of 41 hands out 42, 43 and so on. Keys handed out are not reused within this
// context, even when never saved.
std::int64_t Context::nextKey(const EntityDescription* e) {
    auto it = nextKey_.find(e);
    if (it == nextKey_.end()) {
        std::int64_t maxKey = 0;
        sqlite3_stmt* st = prepare("SELECT max(" + quoted(kPk) + ") FROM " + quoted(e->name()));
        if (st) {
            Reset r{st};
            if (sqlite3_step(st) == SQLITE_ROW) maxKey = sqlite3_column_int64(st, 0);
        }
        // An empty table yields NULL, read as 0, so the first key is 1.
        it = nextKey_.emplace(e, maxKey + 1).first;
    }
    return it->second++;
}

std::shared_ptr<ManagedObject> Context::insertObject(const std::string& entityName) {
    const EntityDescription* e = model_->entity(entityName);
    if (!e) {
        fail("no entity " + entityName, nullptr);
        return nullptr;
    }
    auto o = e->make();
    initObject(*o, e, nextKey(e));
    // Every to-many starts loaded and empty, so a new object never queries the disk for members.
    for (size_t i = 0; i < e->relationships().size(); ++i)
        if (e->relationships()[i].toMany) o->toMany_[i].emplace();  // a new object has no members yet
    o->inserted_ = true;
    registry_[e][o->pk_] = o;
    // touch runs after inserted_ is set, so a new object is not also marked updated.
    touch(*o);
    return o;
}

void Context::track(ManagedObject& o) {
    // changes_ lists each changed object once until save or rollback; abortTransaction replays
    // from it.
    if (!o.tracked_) {
        o.tracked_ = true;
        changes_.push_back(o.shared_from_this());
    }
}

void Context::touch(ManagedObject& o) {
    // A detached object is no longer this context's, so its changes are ignored.
    if (o.detached_) return;
    if (!o.inserted_) o.updated_ = true;
    track(o);
    // The flags keep each object in dirty_ and unreported_ at most once: dirty_ feeds the next
    // flush and unreported_ the next report.
    if (!o.dirty_) {
        o.dirty_ = true;
        dirty_.push_back(o.shared_from_this());
    }
    if (o.reported_) {
        o.reported_ = false;
        unreported_.push_back(o.shared_from_this());
    }
}

std::shared_ptr<ManagedObject> Context::registered(const EntityDescription* e, std::int64_t pk) const {
    auto it = registry_.find(e);
    if (it == registry_.end()) return nullptr;
    auto jt = it->second.find(pk);
    return jt == it->second.end() ? nullptr : jt->second;
}

std::shared_ptr<ManagedObject> Context::materialize(const EntityDescription* e, sqlite3_stmt* st) {
    std::int64_t pk = sqlite3_column_int64(st, 0);
    // The registered object wins: a row read again does not overwrite what is held in memory.
    if (auto o = registered(e, pk)) return o;
    const EntitySql& s = sqlFor(e);
    auto o = e->make();
    initObject(*o, e, pk);
    int col = 1;
    for (size_t a : s.attrs) o->values_[a] = readField(st, col++);
    // A NULL to-one column reads as 0, the no-reference key.
    for (size_t r : s.rels) o->toOne_[r] = sqlite3_column_int64(st, col++);
    o->inDb_ = o->committed_ = true;
    registry_[e][pk] = o;
    return o;
}

std::shared_ptr<ManagedObject> Context::load(const EntityDescription* e, std::int64_t pk) {
    // Key 0 is the empty reference and never loads.
    if (!e || pk == 0) return nullptr;
    if (auto o = registered(e, pk)) return o;
    sqlite3_stmt* st = statement(sqlFor(e).byKey);
    if (!st) {
        fail(dbError(), nullptr);
        return nullptr;
    }
    Reset r{st};
    sqlite3_bind_int64(st, 1, pk);
    // A missing row gives null without recording an error.
    if (sqlite3_step(st) != SQLITE_ROW) return nullptr;
    return materialize(e, st);
}

std::shared_ptr<ManagedObject> Context::objectWithKey(const std::string& entityName, std::int64_t primaryKey) {
    auto o = load(model_->entity(entityName), primaryKey);
    // Objects deleted but not yet saved are hidden from callers.
    return o && !o->deleted_ ? o : nullptr;
}

bool Context::loadToMany(const ManagedObject& o, size_t ri) {
    const auto& r = o.entity_->relationships()[ri];
    const auto* dest = model_->entity(r.destination);
    // Pending writes are flushed first, so the query sees links and columns changed in memory. On
    // any failure the slot stays unloaded.
    if (!flush(nullptr)) return false;
    int inv = r.inverse.empty() ? -1 : dest->relationshipIndex(r.inverse);
    std::string sql;
    // With a to-one inverse, the members are the destination rows whose inverse column names this
    // object's key.
    if (inv >= 0 && !dest->relationships()[static_cast<size_t>(inv)].toMany) {
        sql = "SELECT " + quoted(kPk) + " FROM " + quoted(dest->name()) + " WHERE " + quoted(r.inverse) + " = ?";
    } else {
        bool ownerSide = false;
        std::string t = joinTable(*o.entity_, r, &ownerSide);
        sql = ownerSide ? "SELECT \"Z_MEMBER\" FROM " + quoted(t) + " WHERE \"Z_OWNER\" = ?"
                        : "SELECT \"Z_OWNER\" FROM " + quoted(t) + " WHERE \"Z_MEMBER\" = ?";
    }
    sqlite3_stmt* st = prepare(sql);
    if (!st) {
        fail(dbError(), nullptr);
        return false;
    }
    Reset reset{st};
    sqlite3_bind_int64(st, 1, o.pk_);
    std::set<std::int64_t> members;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) members.insert(sqlite3_column_int64(st, 0));
    if (rc != SQLITE_DONE) {
        fail(dbError(), nullptr);
        return false;
    }
    o.toMany_[ri] = std::move(members);
    return true;
}

// Keeps the inverse in step: the old target lets go, the new target points back, and in a
// one-to-one the target's previous partner is unlinked. A to-many inverse set is edited only when
// loaded; an unloaded one is read from disk later. Because only this object's column stores the
// link, such a partner is not touched.
void Context::setToOne(ManagedObject& o, size_t ri, const std::shared_ptr<ManagedObject>& target) {
    std::int64_t newPk = target ? target->pk_ : 0;
    std::int64_t oldPk = o.toOne_[ri];
    if (oldPk == newPk) return;
    const EntitySql::Link& link = sqlFor(o.entity_).links[ri];
    const auto* dest = link.dest;
    int inv = link.inverse;
    if (inv >= 0) {
        size_t iv = static_cast<size_t>(inv);
        bool invMany = link.inverseToMany;
        if (oldPk) {
            if (auto old = load(dest, oldPk)) {
                if (invMany) {
                    // The partner's row holds nothing of this link, so only its loaded set changes
                    // and it is not marked dirty.
                    if (old->toMany_[iv]) old->toMany_[iv]->erase(o.pk_);
                } else if (old->toOne_[iv] == o.pk_) {
                    old->toOne_[iv] = 0;
                    touch(*old);
                }
            }
        }
        if (target) {
            if (invMany) {
                if (target->toMany_[iv]) target->toMany_[iv]->insert(o.pk_);
            } else {
                // One-to-one: whatever pointed at the target before lets go of it.
                std::int64_t prev = target->toOne_[iv];
                if (prev && prev != o.pk_) {
                    // Example: A1.partner = B1 and B1.partner = A1. Setting A2.partner = B1 clears
                    // A1's reference, then points B1 at A2.
                    if (auto p = load(o.entity_, prev); p && p->toOne_[ri] == target->pk_) {
                        p->toOne_[ri] = 0;
                        touch(*p);
                    }
                }
                target->toOne_[iv] = o.pk_;
                touch(*target);
            }
        }
    }
    o.toOne_[ri] = newPk;
    touch(o);
}

void Context::addToMany(ManagedObject& o, size_t ri, const std::shared_ptr<ManagedObject>& member, bool add) {
    const auto& r = o.entity_->relationships()[ri];
    const auto* dest = model_->entity(r.destination);
    int inv = r.inverse.empty() ? -1 : dest->relationshipIndex(r.inverse);
    // When the inverse is to-one, the link lives in the member's column, so adding or removing
    // goes through setToOne on the member. A removal applies only when the member points at this
    // object.
    if (inv >= 0 && !dest->relationships()[static_cast<size_t>(inv)].toMany) {
        // Held by the member's to-one column.
        if (add)
            setToOne(*member, static_cast<size_t>(inv), o.shared_from_this());
        else if (member->toOne_[static_cast<size_t>(inv)] == o.pk_)
            setToOne(*member, static_cast<size_t>(inv), nullptr);
        return;
    }
    // If the members cannot be loaded, nothing changes.
    if (!o.toMany_[ri] && !loadToMany(o, ri)) return;
    auto& set = *o.toMany_[ri];
    // Adding a member already present, or removing one absent, changes nothing and queues no join
    // operation.
    if ((set.count(member->pk_) != 0) == add) return;
    if (add)
        set.insert(member->pk_);
    else
        set.erase(member->pk_);
    if (inv >= 0) {
        auto& other = member->toMany_[static_cast<size_t>(inv)];
        if (other) add ? (void)other->insert(o.pk_) : (void)other->erase(o.pk_);
        touch(*member);
    }
    bool ownerSide = false;
    std::string t = joinTable(*o.entity_, r, &ownerSide);
    // Join operations are queued as (owner, member) of the shared table, whichever side made the
    // change; flush writes them in order.
    joinOps_.push_back({t, ownerSide ? o.pk_ : member->pk_, ownerSide ? member->pk_ : o.pk_, add});
    touch(o);
}

void Context::deleteObject(const std::shared_ptr<ManagedObject>& object) {
    // Null, detached, already deleted and other contexts' objects are ignored.
    if (!object || object->detached_ || object->deleted_ || object->ctx_.lock().get() != this) return;
    ManagedObject& o = *object;
    const EntityDescription* e = o.entity_;
    EntitySql& s = sqlFor(e);
    // Loads a partner from memory or disk and removes its reference to the deleted object.
    auto letGo = [&](const EntitySql::Link& link, std::int64_t pk) {
        auto p = load(link.dest, pk);
        if (!p) return;
        size_t iv = static_cast<size_t>(link.inverse);
        if (link.inverseToMany) {
            if (p->toMany_[iv]) p->toMany_[iv]->erase(o.pk_);
        } else if (p->toOne_[iv] == o.pk_) {
            p->toOne_[iv] = 0;
            touch(*p);
        }
    };
    for (size_t ri = 0; ri < e->relationships().size(); ++ri) {
        const auto& r = e->relationships()[ri];
        const EntitySql::Link link = s.links[ri];
        // Links without an inverse hold nothing in a partner: a to-one goes with the row, and join
        // rows are cleared when the delete is written.
        if (link.inverse < 0) continue;
        size_t iv = static_cast<size_t>(link.inverse);
        if (!r.toMany) {
            if (o.toOne_[ri]) letGo(link, o.toOne_[ri]);
            continue;
        }
        std::vector<std::int64_t> partners;
        if (!link.inverseToMany && !o.toMany_[ri]) {
            // Members on disk are cleared when the delete is written; only those in memory need it now.
            auto it = registry_.find(link.dest);
            if (it != registry_.end())
                for (auto& [pk, p] : it->second)
                    if (p->toOne_[iv] == o.pk_) partners.push_back(pk);
        } else if (o.toMany_[ri] || loadToMany(o, ri)) {
            partners.assign(o.toMany_[ri]->begin(), o.toMany_[ri]->end());
        }
        for (std::int64_t pk : partners) letGo(link, pk);
    }
    // References without an inverse: objects in memory let go here, rows on disk when the delete is written.
    for (const auto& [other, ri] : s.plainReferrers) {
        const bool toMany = other->relationships()[ri].toMany;
        auto it = registry_.find(other);
        if (it == registry_.end()) continue;
        for (auto& [pk, p] : it->second) {
            if (!toMany && p->toOne_[ri] == o.pk_) {
                p->toOne_[ri] = 0;
                touch(*p);
            } else if (toMany && p->toMany_[ri]) {
                p->toMany_[ri]->erase(o.pk_);
            }
        }
    }
    // Marked dirty, so the next flush removes the row instead of writing it.
    touch(o);
    o.deleted_ = true;
}

// Fetches the cached statement, binds through the callback and steps once; anything but DONE
// records the database error.
bool Context::run(CachedSql& sql, const std::function<void(sqlite3_stmt*)>& bind, std::string* error) {
    sqlite3_stmt* st = statement(sql);
    if (!st) {
        fail(dbError(), error);
        return false;
    }
    Reset r{st};
    bind(st);
    if (sqlite3_step(st) != SQLITE_DONE) {
        fail(dbError(), error);
        return false;
    }
    return true;
}

bool Context::writeObject(ManagedObject& o, std::string* error) {
    EntitySql& s = sqlFor(o.entity_);
    // The object's fields stay put while the statement runs: texts are bound without a copy.
    auto bindRow = [&](sqlite3_stmt* st, int first) {
        int i = first;
        for (size_t a : s.attrs) bindField(st, i++, o.values_[a], true);
        for (size_t r : s.rels) {
            // A to-one key of 0 is written as NULL.
            if (o.toOne_[r])
                sqlite3_bind_int64(st, i++, o.toOne_[r]);
            else
                sqlite3_bind_null(st, i++);
        }
        return i;
    };
    if (!o.inDb_) {
        // An insert binds the key first, matching the column order; an update binds it last for
        // the WHERE clause.
        if (!run(s.insert, [&](sqlite3_stmt* st) {
                sqlite3_bind_int64(st, 1, o.pk_);
                bindRow(st, 2);
            }, error))
            return false;
        o.inDb_ = true;
        return true;
    }
    if (s.update.sql.empty()) return true;
    return run(s.update, [&](sqlite3_stmt* st) {
        int i = bindRow(st, 1);
        sqlite3_bind_int64(st, i, o.pk_);
    }, error);
}

bool Context::removeRow(ManagedObject& o, std::string* error) {
    if (!run(sqlFor(o.entity_).remove, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, o.pk_); }, error)) return false;
    // Cleared so that abortTransaction or rollback can fall back on committed_.
    o.inDb_ = false;
    return true;
}

bool Context::clearReferences(const EntityDescription* e, std::vector<std::int64_t> keys, std::string* error) {
    // Partners in memory were let go when the objects were deleted; this
    // catches rows on disk that still name a key (an older file may hold such
    // a stale link), so that none comes back to life on a reused key. Keys
    // close together share one index range lookup; a lone key gets its own.
    constexpr std::int64_t kGap = 16;
    EntitySql& s = sqlFor(e);
    if (s.cleanup.empty() || keys.empty()) return true;
    // Example with gap 16: keys 3, 10 and 40 probe [3, 10] and then [40, 40], since 10 - 3 = 7 but
    // 40 - 10 = 30.
    std::sort(keys.begin(), keys.end());
    for (auto& c : s.cleanup) {
        sqlite3_stmt* probe = statement(c.probe);
        if (!probe) {
            fail(dbError(), error);
            return false;
        }
        std::vector<std::int64_t> named;
        for (size_t i = 0; i < keys.size();) {
            size_t j = i;
            while (j + 1 < keys.size() && keys[j + 1] - keys[j] <= kGap) ++j;
            Reset r{probe};
            sqlite3_bind_int64(probe, 1, keys[i]);
            sqlite3_bind_int64(probe, 2, keys[j]);
            int rc;
            while ((rc = sqlite3_step(probe)) == SQLITE_ROW) {
                std::int64_t k = sqlite3_column_int64(probe, 0);
                // The range also returns keys that were not deleted; a reference to 5 within [3,
                // 10] is skipped.
                if (std::binary_search(keys.begin() + static_cast<std::ptrdiff_t>(i),
                                       keys.begin() + static_cast<std::ptrdiff_t>(j + 1), k))
                    named.push_back(k);
            }
            if (rc != SQLITE_DONE) {
                fail(dbError(), error);
                return false;
            }
            i = j + 1;
        }
        // A repeat would do nothing anyway: the first change already clears every row naming that
        // key.
        named.erase(std::unique(named.begin(), named.end()), named.end());
        for (std::int64_t pk : named)
            if (!run(c.change, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, pk); }, error)) return false;
    }
    return true;
}

// Writes dirty objects and new join operations into an open transaction, beginning one if needed;
// it never commits. The transaction stays open until save commits it or a rollback ends it.
bool Context::flush(std::string* error) {
    if (dirty_.empty() && joinOpsWritten_ == joinOps_.size()) return true;
    if (!inTransaction_) {
        if (!exec("BEGIN IMMEDIATE", error)) return false;
        inTransaction_ = true;
    }
    // dirty_ is emptied up front. On a failure, abortTransaction rebuilds it from changes_.
    auto batch = std::move(dirty_);
    dirty_.clear();
    auto failed = [&] {
        abortTransaction();
        return false;
    };
    // Rows that stay are written first, deleted rows go next, and references
    // to the deleted keys are cleared last: by then a partner written in this
    // batch no longer names them, and neither does a deleted partner's row.
    std::vector<ManagedObject*> removed;
    for (auto& o : batch) {
        if (!o->dirty_) continue;
        o->dirty_ = false;
        if (o->detached_) continue;
        if (o->deleted_) {
            // An object inserted and deleted before any flush never had a row, so nothing is
            // written for it.
            if (o->inDb_) removed.push_back(o.get());
            continue;
        }
        if (!writeObject(*o, error)) return failed();
    }
    std::map<const EntityDescription*, std::vector<std::int64_t>> removedKeys;
    for (auto* o : removed) {
        if (!removeRow(*o, error)) return failed();
        removedKeys[o->entity_].push_back(o->pk_);
    }
    for (auto& [e, keys] : removedKeys)
        if (!clearReferences(e, std::move(keys), error)) return failed();
    // Writing resumes at joinOpsWritten_, so operations flushed earlier in this transaction are
    // not repeated. They are kept until save, so an abort can replay them from the start.
    for (; joinOpsWritten_ < joinOps_.size(); ++joinOpsWritten_) {
        const JoinOp& j = joinOps_[joinOpsWritten_];
        // INSERT OR IGNORE makes adding a link that already exists harmless.
        std::string sql = j.add ? "INSERT OR IGNORE INTO " + quoted(j.table) + " (\"Z_OWNER\", \"Z_MEMBER\") VALUES (?, ?)"
                                : "DELETE FROM " + quoted(j.table) + " WHERE \"Z_OWNER\" = ? AND \"Z_MEMBER\" = ?";
        sqlite3_stmt* st = prepare(sql);
        bool ok = st != nullptr;
        if (ok) {
            Reset r{st};
            sqlite3_bind_int64(st, 1, j.owner);
            sqlite3_bind_int64(st, 2, j.member);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        if (!ok) {
            fail(dbError(), error);
            return failed();
        }
    }
    return true;
}

// Rolls back while keeping the failure's message, then marks every changed object dirty again and
// rewinds the join operations. inDb_ falls back to committed_, so rows inserted in the lost
// transaction are inserted again on the next flush.
void Context::abortTransaction() {
    if (inTransaction_) {
        std::string keep = lastError_;
        exec("ROLLBACK");
        lastError_ = keep;
        inTransaction_ = false;
    }
    // Everything unsaved has to be written again.
    dirty_.clear();
    for (auto& o : changes_) {
        o->inDb_ = o->committed_;
        o->dirty_ = true;
        dirty_.push_back(o);
    }
    joinOpsWritten_ = 0;
}

bool Context::save(std::string* error) {
    lastError_.clear();
    // With no change and no join operation, the database is not touched.
    if (changes_.empty() && joinOps_.empty()) return true;
    if (!flush(error)) return false;
    // failNextSave_ forces one failure: it is consumed, the transaction rolls back, and the
    // changes stay for another try.
    if (!failNextSave_.empty()) {
        std::string why = std::move(failNextSave_);
        failNextSave_.clear();
        fail(why, error);
        abortTransaction();
        return false;
    }
    if (inTransaction_) {
        if (!exec("COMMIT", error)) {
            abortTransaction();
            return false;
        }
        inTransaction_ = false;
    }
    auto saved = std::move(changes_);
    changes_.clear();
    joinOps_.clear();
    joinOpsWritten_ = 0;
    // Reports are computed while the flags still tell what changed.
    Report report = takeReport();
    // After the commit each object's committed state matches the disk; deleted objects leave the
    // registry and are detached.
    for (auto& o : saved) {
        o->tracked_ = false;
        o->committed_ = o->inDb_;
        o->inserted_ = o->updated_ = false;
        if (o->deleted_) {
            registry_[o->entity_].erase(o->pk_);
            o->detached_ = true;
        }
    }
    deliver(report);
    return true;
}

void Context::processPendingChanges() {
    // Reports unsaved changes after flushing them into the open transaction; nothing is reported
    // when there is nothing new or the flush fails.
    if (unreported_.empty() || !flush(nullptr)) return;
    deliver(takeReport());
}

Context::Report Context::takeReport() {
    Report r;
    r.objects = std::move(unreported_);
    unreported_.clear();
    std::vector<const EntityDescription*> seen;  // a model has a handful of entities
    // Each object is reported once; the raw pointers in updated stay valid while r.objects holds
    // the objects.
    for (auto& o : r.objects) {
        o->reported_ = true;
        if (std::find(seen.begin(), seen.end(), o->entity_) == seen.end()) {
            seen.push_back(o->entity_);
            r.entities.insert(o->entityName());
        }
        if (o->isUpdated()) r.updated.push_back(o.get());
    }
    return r;
}

void Context::deliver(const Report& report) {
    if (report.entities.empty()) return;
    pruneControllers();
    // Live controllers are copied first, so a callback that registers or drops controllers does
    // not disturb the loop.
    std::vector<std::shared_ptr<FetchedResultsController>> live;
    for (auto& w : controllers_)
        if (auto c = w.lock()) live.push_back(std::move(c));
    for (auto& c : live) c->contextChanged(report.entities, report.updated);
}

void Context::pruneControllers() {
    controllers_.erase(std::remove_if(controllers_.begin(), controllers_.end(), [](auto& w) { return w.expired(); }),
                       controllers_.end());
}

// Controllers are held weakly and registered once; expired ones are dropped first.
void Context::registerController(const std::shared_ptr<FetchedResultsController>& c) {
    pruneControllers();
    for (auto& w : controllers_)
        if (w.lock() == c) return;
    controllers_.push_back(c);
}

// Discards all unsaved work: the transaction, queues, join operations and pending reports. Objects
// never committed leave the registry detached. The rest get their fields back from their rows, and
// every loaded to-many set is dropped so it reloads from disk.
void Context::rollback() {
    if (inTransaction_) {
        exec("ROLLBACK");
        inTransaction_ = false;
    }
    auto changed = std::move(changes_);
    changes_.clear();
    dirty_.clear();
    for (auto& o : unreported_) o->reported_ = true;
    unreported_.clear();
    joinOps_.clear();
    joinOpsWritten_ = 0;
    for (auto& o : changed) {
        o->tracked_ = o->dirty_ = false;
        if (!o->committed_) {
            registry_[o->entity_].erase(o->pk_);
            o->detached_ = true;
            continue;
        }
        o->inserted_ = o->updated_ = o->deleted_ = false;
        // A committed object has a row, even one whose delete was written in the rolled-back
        // transaction.
        o->inDb_ = true;
        EntitySql& s = sqlFor(o->entity_);
        sqlite3_stmt* st = statement(s.byKey);
        if (!st) continue;
        Reset r{st};
        sqlite3_bind_int64(st, 1, o->pk_);
        if (sqlite3_step(st) != SQLITE_ROW) continue;
        int col = 1;
        for (size_t a : s.attrs) o->values_[a] = readField(st, col++);
        for (size_t rel : s.rels) o->toOne_[rel] = sqlite3_column_int64(st, col++);
    }
    // Sets edited in memory may no longer match the disk, so all are unloaded.
    for (auto& [e, objs] : registry_)
        for (auto& [pk, o] : objs) std::fill(o->toMany_.begin(), o->toMany_.end(), std::nullopt);
}

namespace {

// Builds the WHERE, ORDER BY and LIMIT parts of fetch and count, collecting bound values in
// placeholder order; error holds the reason for a failure.
struct WhereBuilder {
    const EntityDescription* e;
    std::vector<Field> binds;
    std::string error;

    // A key names a stored attribute or a to-one relationship (compared as an Integer key);
    // memory-only attributes, to-many relationships and unknown names fail.
    bool column(const std::string& key, std::string* col, std::optional<AttributeType>* type) {
        int a = e->attributeIndex(key);
        if (a >= 0) {
            const auto& d = e->attributes()[static_cast<size_t>(a)];
            if (d.memoryOnly) {
                error = "memory-only key " + key + " cannot be fetched by";
                return false;
            }
            *col = quoted(key);
            *type = d.type;
            return true;
        }
        int r = e->relationshipIndex(key);
        if (r >= 0 && !e->relationships()[static_cast<size_t>(r)].toMany) {
            *col = quoted(key);
            *type = AttributeType::Integer;
            return true;
        }
        error = "no key " + key + " in " + e->name();
        return false;
    }

    // Appends " WHERE ..." for the request's predicate, if any.
    bool where(const FetchRequest& request, std::string& sql) {
        if (!request.predicate) return true;
        std::string clause;
        if (!build(*request.predicate, clause)) return false;
        sql += " WHERE " + clause;
        return true;
    }

    void limit(const FetchRequest& request, std::string& sql) {
        // SQLite reads a limit of -1 as no limit, which an offset alone needs. Example: offset 20
        // with no limit binds -1 and 20; a negative offset becomes 0.
        if (request.limit <= 0 && request.offset <= 0) return;
        sql += " LIMIT ? OFFSET ?";
        binds.push_back(Field{request.limit > 0 ? request.limit : std::int64_t{-1}});
        binds.push_back(Field{std::max<std::int64_t>(request.offset, 0)});
    }

    bool build(const Predicate& p, std::string& out) {
        switch (p.kind()) {
        case Predicate::Kind::And:
        case Predicate::Kind::Or: {
            // An empty And is true (1) and an empty Or false (0).
            if (p.parts().empty()) {
                out += p.kind() == Predicate::Kind::And ? "1" : "0";
                return true;
            }
            out += "(";
            for (size_t i = 0; i < p.parts().size(); ++i) {
                if (i) out += p.kind() == Predicate::Kind::And ? " AND " : " OR ";
                if (!build(p.parts()[i], out)) return false;
            }
            out += ")";
            return true;
        }
        case Predicate::Kind::Not:
            // An empty Not yields false.
            if (p.parts().empty()) {
                out += "0";
                return true;
            }
            out += "NOT (";
            if (!build(p.parts()[0], out)) return false;
            out += ")";
            return true;
        case Predicate::Kind::Compare:
            break;
        }
        std::string col;
        std::optional<AttributeType> type;
        if (!column(p.key(), &col, &type)) return false;
        Field v = p.value();
        // The value is converted to the column's kind, so SQLite compares like with like. Example:
        // "42" against an Integer column becomes 42. A null value is left as it is.
        if (!isNull(v)) {
            if (*type == AttributeType::String)
                v = Field{toText(v)};
            else if (*type == AttributeType::Double || *type == AttributeType::Date)
                v = Field{toDouble(v)};
            else if (std::holds_alternative<std::string>(v))
                v = Field{toInt(v)};
        }
        const char* op = nullptr;
        switch (p.op()) {
        // IS and IS NOT let a null value match NULL columns: Equal with null finds rows with no
        // value.
        case Predicate::Op::Equal: op = " IS ?"; break;
        case Predicate::Op::NotEqual: op = " IS NOT ?"; break;
        case Predicate::Op::Less: op = " < ?"; break;
        case Predicate::Op::LessOrEqual: op = " <= ?"; break;
        case Predicate::Op::Greater: op = " > ?"; break;
        case Predicate::Op::GreaterOrEqual: op = " >= ?"; break;
        }
        out += "(" + col + op + ")";
        binds.push_back(std::move(v));
        return true;
    }
};

}  // namespace

// Builds the query from stored columns, the predicate, the sort keys, a key tie-break and the
// limit. It flushes first so unsaved changes are seen, then turns rows into registered objects.
// Any failure gives an empty result and records the reason.
std::vector<std::shared_ptr<ManagedObject>> Context::fetch(const FetchRequest& request, std::string* error) {
    lastError_.clear();
    std::vector<std::shared_ptr<ManagedObject>> out;
    const EntityDescription* e = model_->entity(request.entityName);
    if (!e) {
        fail("no entity " + request.entityName, error);
        return out;
    }
    WhereBuilder wb{e, {}, {}};
    std::string sql = "SELECT " + sqlFor(e).columns + " FROM " + quoted(e->name());
    if (!wb.where(request, sql)) {
        fail(wb.error, error);
        return out;
    }
    sql += " ORDER BY ";
    // Sort keys follow the same rules as predicate keys.
    for (const auto& s : request.sort) {
        std::string col;
        std::optional<AttributeType> type;
        if (!wb.column(s.key, &col, &type)) {
            fail(wb.error, error);
            return out;
        }
        sql += col + (s.ascending ? " ASC, " : " DESC, ");
    }
    // Sorting by Z_PK last makes the order total: rows equal in every sort key come in key order.
    sql += quoted(kPk) + " ASC";
    wb.limit(request, sql);
    if (!flush(error)) return out;
    sqlite3_stmt* st = prepare(sql);
    if (!st) {
        fail(dbError(), error);
        return out;
    }
    Reset r{st};
    for (size_t i = 0; i < wb.binds.size(); ++i) bindField(st, static_cast<int>(i + 1), wb.binds[i]);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) out.push_back(materialize(e, st));
    if (rc != SQLITE_DONE) {
        fail(dbError(), error);
        // Rows read before a failure are discarded, not returned partly.
        out.clear();
        return out;
    }
    for (const auto& key : request.prefetch) prefetch(e, key, out);
    return out;
}

void Context::prefetch(const EntityDescription* e, const std::string& key,
                       const std::vector<std::shared_ptr<ManagedObject>>& objects) {
    int ri = e->relationshipIndex(key);
    // Unknown keys and to-many relationships are ignored.
    if (ri < 0 || e->relationships()[static_cast<size_t>(ri)].toMany) return;
    const auto* dest = model_->entity(e->relationships()[static_cast<size_t>(ri)].destination);
    std::vector<std::int64_t> wanted;
    for (const auto& o : objects) {
        std::int64_t pk = o->toOne_[static_cast<size_t>(ri)];
        if (pk && !registered(dest, pk)) wanted.push_back(pk);
    }
    // Each IN list holds at most 256 keys; 600 wanted keys run as 256, 256 and 88. A statement
    // that fails to prepare ends the prefetch without an error.
    constexpr size_t kChunk = 256;
    for (size_t at = 0; at < wanted.size(); at += kChunk) {
        size_t n = std::min(kChunk, wanted.size() - at);
        std::string sql = "SELECT " + sqlFor(dest).columns + " FROM " + quoted(dest->name()) + " WHERE " + quoted(kPk) + " IN (?";
        for (size_t i = 1; i < n; ++i) sql += ", ?";
        sql += ")";
        sqlite3_stmt* st = prepare(sql);
        if (!st) return;
        Reset r{st};
        for (size_t i = 0; i < n; ++i) sqlite3_bind_int64(st, static_cast<int>(i + 1), wanted[at + i]);
        while (sqlite3_step(st) == SQLITE_ROW) materialize(dest, st);
    }
}

// Counts the rows of the inner query, so limit and offset apply. Example: 50 matches with limit 10
// and offset 45 count 5. Any failure returns -1.
std::int64_t Context::count(const FetchRequest& request, std::string* error) {
    lastError_.clear();
    const EntityDescription* e = model_->entity(request.entityName);
    if (!e) {
        fail("no entity " + request.entityName, error);
        return -1;
    }
    WhereBuilder wb{e, {}, {}};
    std::string inner = "SELECT 1 FROM " + quoted(e->name());
    if (!wb.where(request, inner)) {
        fail(wb.error, error);
        return -1;
    }
    wb.limit(request, inner);
    if (!flush(error)) return -1;
    sqlite3_stmt* st = prepare("SELECT count(*) FROM (" + inner + ")");
    if (!st) {
        fail(dbError(), error);
        return -1;
    }
    Reset r{st};
    for (size_t i = 0; i < wb.binds.size(); ++i) bindField(st, static_cast<int>(i + 1), wb.binds[i]);
    if (sqlite3_step(st) != SQLITE_ROW) {
        fail(dbError(), error);
        return -1;
    }
    return sqlite3_column_int64(st, 0);
}

}  // namespace store
