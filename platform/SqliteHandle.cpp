#include "platform/SqliteHandle.h"
#include <sqlite3.h>

namespace plat::sqlite {

Handle& Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        reset();
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

void Handle::reset()
{
    // close_v2 never fails for a busy handle: it closes when the last statement goes.
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Finalize::operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }

} // namespace plat::sqlite
