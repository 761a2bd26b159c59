// What the SQL Server -> SQLite rewrite costs next to running the statement on the
// store: N rewrites (SplitBatch + Translate, as the data layer does) against N
// executions (prepare, read every row, finalize) of the rewritten text on a
// temporary store with a few thousand rows. Writes run inside one transaction,
// so the figure is not hidden behind disk syncs.
#include "platform/SqlBridge.h"

#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace plat::bridge;
using Clock = std::chrono::steady_clock;

namespace {

void exec(sqlite3* db, const char* sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "setup failed: %s\n", msg ? msg : "?");
        std::exit(1);
    }
}

int runOnce(sqlite3* db, const QByteArray& sql)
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

double microsPer(Clock::duration d, int n)
{
    return std::chrono::duration<double, std::micro>(d).count() / n;
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir dir;
    const QByteArray file = QDir(dir.path()).filePath(QStringLiteral("bench.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open(file.constData(), &db) != SQLITE_OK || !RegisterFunctions(db)) {
        std::fprintf(stderr, "cannot open the store\n");
        return 1;
    }
    exec(db, "CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50) COLLATE NOCASE PRIMARY KEY, VALOR VARCHAR(255) COLLATE "
             "NOCASE, ValorAux VARCHAR(255) COLLATE NOCASE)");
    exec(db, "CREATE TABLE MA_CUENTAS (Codigo VARCHAR(20) COLLATE NOCASE PRIMARY KEY, CodigoOpcional VARCHAR(20) "
             "COLLATE NOCASE, Descripcion VARCHAR(100) COLLATE NOCASE, TITULO INTEGER)");
    exec(db, "CREATE TABLE MV_EJERCICIOS ([FECHA DESDE] DATETIME, [FECHA HASTA] DATETIME, Periodo INTEGER)");
    exec(db, "CREATE TABLE MV_ASIENTOS (ID INTEGER PRIMARY KEY, TC VARCHAR(4) COLLATE NOCASE, Numero CHAR(8) COLLATE "
             "NOCASE, Detalle VARCHAR(255) COLLATE NOCASE, CABIMPORTE MONEY, Importe MONEY, Fecha DATETIME)");
    exec(db, "CREATE INDEX IX_ASIENTOS ON MV_ASIENTOS (TC, Numero)");
    exec(db, "BEGIN");
    exec(db, "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 300) "
             "INSERT INTO TA_CONFIGURACION SELECT 'Clave' || i, 'Valor ' || i, NULL FROM k");
    exec(db, "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 2000) "
             "INSERT INTO MA_CUENTAS SELECT printf('1.1.%04d', i), printf('C%04d', i), 'Cuenta número ' || i, i % 10 = 0 FROM k");
    exec(db, "INSERT INTO MV_EJERCICIOS VALUES ('2023-01-01 00:00:00', '2023-12-31 00:00:00', 2023), "
             "('2024-01-01 00:00:00', '2024-12-31 00:00:00', 2024)");
    exec(db, "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 5000) "
             "INSERT INTO MV_ASIENTOS SELECT i, 'FC', printf('%08d', i), 'Venta', i * 1.5, i * 1.5, '2024-03-05 00:00:00' FROM k");
    exec(db, "COMMIT");

    SchemaHints hints;
    hints.dateColumns = {QStringLiteral("fecha desde"), QStringLiteral("fecha hasta"), QStringLiteral("fecha")};
    hints.textScale.insert(QStringLiteral("cabimporte"), 2);

    struct Case {
        const char* label;
        QString text;
        bool write;
    };
    const Case cases[] = {
        {"configuration key", QStringLiteral("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'Clave150'"), false},
        {"account by code", QStringLiteral("SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='1.1.0150'"), false},
        {"fiscal year of a date", QStringLiteral("Select * from MV_EJERCICIOS  with(nolock)  where [FECHA DESDE] <= '05/03/2024' and [FECHA HASTA] >= '05/03/2024'"), false},
        {"lookup list (TOP 1000)", QStringLiteral("SELECT TOP 1000 Descripcion,Codigo FROM MA_CUENTAS  with(nolock)  WHERE  (  (TITULO = 0) )  ORDER BY Descripcion"), false},
        {"next entry number", QStringLiteral("SELECT MAX(Numero) AS ULTIMO From MV_ASIENTOS with(nolock) WHERE TC = 'FC'"), false},
        {"voiding update", QStringLiteral(" UPDATE MV_ASIENTOS SET Importe = 0, Detalle = 'Anulado ***' + Detalle + ' Importe Anterior: ' +  Convert(nvarchar,cabimporte) WHERE TC = 'FC' AND Numero = '00000150'"), true},
        {"voucher insert", QStringLiteral("INSERT INTO MV_ASIENTOS (TC,Numero,Detalle,CABIMPORTE,Importe,Fecha) VALUES ('ND','00000001','Dorvamex',0,0,'05/03/2024 10:30')"), true},
    };

    std::printf("SQL bridge: %d rewrites vs %d executions per statement (SQLite %s)\n\n", n, n, sqlite3_libversion());
    std::printf("%-24s %12s %12s %9s\n", "statement", "rewrite us", "execute us", "share");
    double worst = 0;
    for (const Case& c : cases) {
        // Rewrite as the data layer does: split, then translate each piece.
        QByteArray sql;
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            const QStringList pieces = SplitBatch(c.text);
            for (const QString& p : pieces) {
                const Statement st = Translate(p, hints);
                if (i == 0)
                    sql = st.sql.toUtf8();
            }
        }
        const double rewrite = microsPer(Clock::now() - t0, n);

        if (c.write)
            exec(db, "BEGIN");
        t0 = Clock::now();
        for (int i = 0; i < n; ++i)
            runOnce(db, sql);
        const double execute = microsPer(Clock::now() - t0, n);
        if (c.write)
            exec(db, "ROLLBACK");

        const double share = 100.0 * rewrite / execute;
        worst = std::max(worst, share);
        std::printf("%-24s %12.2f %12.2f %8.2f%%\n", c.label, rewrite, execute, share);
    }
    std::printf("\nworst share: %.2f%% of the execution time (target: under 5%%)\n", worst);
    sqlite3_close(db);
    return 0;
}
