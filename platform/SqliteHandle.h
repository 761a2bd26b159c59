#pragma once
// Owners of the SQLite C API's handles: one connection handle that closes quietly
// when its owner goes, and prepared statements finalized by their deleter.
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace plat::sqlite {

class Handle {
public:
    Handle() = default;
    explicit Handle(sqlite3* db) : db_(db) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Handle& operator=(Handle&& other) noexcept;

    sqlite3* get() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }
    // Closes the handle (statements still alive keep it until they are finalized).
    void reset();

private:
    sqlite3* db_ = nullptr;
};

struct Finalize {
    void operator()(sqlite3_stmt* st) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

} // namespace plat::sqlite
