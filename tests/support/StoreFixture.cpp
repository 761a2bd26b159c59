/*
 * Each test starts with globals reset, then gets a fresh PRUEBA store whose folder becomes the
 * program folder. The prompter and the end handler are wired to the fixture's own members.
 * TearDown resets again, so no global still points into the fixture once it is destroyed. Valor
 * reads one cell through its own read-only connection.
 */
#include "tests/support/StoreFixture.h"
#include "platform/AppFiles.h"
#include "tests/support/Globales.h"
#include <sqlite3.h>

namespace testing_support {

void StoreFixture::SetUp()
{
    ReiniciarGlobales();
    store = std::make_unique<TestStore>(QStringLiteral("PRUEBA"), TestStore::Schema);
    plat::AppFiles::SetProgramFolder(store->folder());
    plat::SetPrompter(&prompts);
    plat::SetEndProgramHandler([this](int code) { salidas.push_back(code); });
}

void StoreFixture::TearDown() { ReiniciarGlobales(); }

QString StoreFixture::Valor(const QString& archivo, const QString& sql)
{
    sqlite3* db = nullptr;
    QString r;
    if (sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // Only the first row is stepped. With no row, `r` stays empty.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            r = sqlite3_column_type(st, 0) == SQLITE_NULL
                ? QStringLiteral("<null>")
                : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // The handle is closed even when the open failed, since SQLite may allocate one anyway.
    sqlite3_close(db);
    return r;
}

} // namespace testing_support
