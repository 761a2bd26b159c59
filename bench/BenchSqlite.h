#pragma once
// What the benchmarks do with the raw SQLite C API on both sides of a comparison.
#include <QByteArray>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

// CPU time of the process, ms (the wall time less the waits for the disk).
inline double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs setup text; a failure ends the benchmark.
inline void exec(sqlite3* db, const char* sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "setup failed: %s\n", msg ? msg : "?");
        std::exit(1);
    }
}

// Prepares, reads every column of every row and finalizes; the number of rows.
inline int runAll(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db), sql.constData());
        std::exit(1);
    }
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return rows;
}

} // namespace bench
