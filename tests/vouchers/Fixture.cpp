/*
 * Helpers for the voucher tests. They read rows straight from a store file through a read-only
 * connection and map each SQLite storage class to a QVariant. They also start and shut down the
 * program on a test store, returning the globals to a program's start afterwards.
 */
#include "tests/vouchers/Fixture.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "tests/support/Globales.h"
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace fixture {

QList<QVariantList> Filas(const testing_support::TestStore& s, const QString& sql)
{
    sqlite3* db = nullptr;
    // With SQLITE_OPEN_READONLY, an absent file fails here instead of being created.
    if (sqlite3_open_v2(QFile::encodeName(s.file()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open store");
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        // The message is copied before close, because sqlite3_errmsg points into the connection.
        const std::string m = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(m);
    }
    QList<QVariantList> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // Types are taken per cell. Integers become qlonglong and reals become double. Text
            // and blobs both fall to the default branch and are read as UTF-8 text.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL: row << QVariant(); break;
            case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(st, c))); break;
            case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, c)); break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
            }
        }
        out << row;
    }
    // Stepping stops at the first result other than SQLITE_ROW, whether done or an error. Either
    // way the rows collected so far are returned.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

QVariant Valor(const testing_support::TestStore& s, const QString& sql)
{
    const auto f = Filas(s, sql);
    // A query with no rows, or a first row with no columns, yields a null QVariant.
    return f.isEmpty() || f.front().isEmpty() ? QVariant() : f.front().front();
}

void Iniciar(const testing_support::TestStore& s)
{
    plat::AppFiles::SetProgramFolder(s.folder());
    InicializarSistema(false, LineaComando(s), QString(), 3);
}

void Detener()
{
    // Shutdown runs while the globals still hold the started state. The reset afterwards puts them
    // back to a program's start for the next test.
    CerrarSistema();
    testing_support::ReiniciarGlobales();
}

} // namespace fixture
