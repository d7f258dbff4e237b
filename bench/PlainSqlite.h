#pragma once
// Plain SQLite for the benchmarks that compare the object store with it: a
// statement that fails stops the program, since its timing would mean nothing.

#include <sqlite3.h>

#include <cstdlib>

inline void execOrAbort(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

inline sqlite3_stmt* prepareOrAbort(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
    return st;
}
