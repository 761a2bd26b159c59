// What the SQL Server -> SQLite rewrite costs next to running the statement on the
// store: N rewrites (SplitBatch + Translate, as the data layer does) against N
// executions on a temporary store with a few thousand rows, measured two ways:
// bare sqlite3 (prepare, read every row, finalize the rewritten text) and the
// data layer's Connection::Execute (which rewrites, runs and buffers the rows).
// Writes run inside one transaction, so no figure hides behind disk syncs. Each
// figure is the best of several rounds, as other programs share the machine.
#include "platform/Ado.h"
#include "platform/SqlBridge.h"

#include "bench/BenchSqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace plat::bridge;
using Clock = std::chrono::steady_clock;

int repetitions = 4000;   // per measurement

namespace {

double microsPer(Clock::duration d, int n)
{
    return std::chrono::duration<double, std::micro>(d).count() / n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    repetitions = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QByteArray file = QDir(dir.path()).filePath(QStringLiteral("bench.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open(file.constData(), &db) != SQLITE_OK || !RegisterFunctions(db)) {
        std::fprintf(stderr, "cannot open the store\n");
        return 1;
    }
    bench::exec(db, "CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50) COLLATE NOCASE PRIMARY KEY, VALOR VARCHAR(255) COLLATE "
             "NOCASE, ValorAux VARCHAR(255) COLLATE NOCASE)");
    bench::exec(db, "CREATE TABLE MA_CUENTAS (Codigo VARCHAR(20) COLLATE NOCASE PRIMARY KEY, CodigoOpcional VARCHAR(20) "
             "COLLATE NOCASE, Descripcion VARCHAR(100) COLLATE NOCASE, TITULO INTEGER)");
    bench::exec(db, "CREATE TABLE MV_EJERCICIOS ([FECHA DESDE] DATETIME, [FECHA HASTA] DATETIME, Periodo INTEGER)");
    bench::exec(db, "CREATE TABLE MV_ASIENTOS (ID INTEGER PRIMARY KEY, TC VARCHAR(4) COLLATE NOCASE, Numero CHAR(8) COLLATE "
             "NOCASE, Detalle VARCHAR(255) COLLATE NOCASE, CABIMPORTE MONEY, Importe MONEY, Fecha DATETIME)");
    bench::exec(db, "CREATE INDEX IX_ASIENTOS ON MV_ASIENTOS (TC, Numero)");
    bench::exec(db, "BEGIN");
    bench::exec(db, "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 300) "
             "INSERT INTO TA_CONFIGURACION SELECT 'Clave' || i, 'Valor ' || i, NULL FROM k");
    bench::exec(db, "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 2000) "
             "INSERT INTO MA_CUENTAS SELECT printf('1.1.%04d', i), printf('C%04d', i), 'Cuenta número ' || i, i % 10 = 0 FROM k");
    bench::exec(db, "INSERT INTO MV_EJERCICIOS VALUES ('2023-01-01 00:00:00', '2023-12-31 00:00:00', 2023), "
             "('2024-01-01 00:00:00', '2024-12-31 00:00:00', 2024)");
    bench::exec(db, "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 5000) "
             "INSERT INTO MV_ASIENTOS SELECT i, 'FC', printf('%08d', i), 'Venta', i * 1.5, i * 1.5, '2024-03-05 00:00:00' FROM k");
    bench::exec(db, "COMMIT");

    SchemaHints hints;
    hints.dateColumns = {QStringLiteral("fecha desde"), QStringLiteral("fecha hasta"), QStringLiteral("fecha")};
    hints.textScale.insert(QStringLiteral("cabimporte"), 2);

    struct Case {
        const char* label;
        QString text;
        bool write;          // run inside one transaction that is rolled back
        int divide = 1;      // fewer repetitions for slow statements
        bool commit = false; // each execution its own committed transaction (bare sqlite3 only)
    };
    const Case cases[] = {
        {"configuration key", QStringLiteral("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'Clave150'"), false},
        {"account by code", QStringLiteral("SELECT TOP 1  * FROM MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='1.1.0150'"), false},
        {"fiscal year of a date", QStringLiteral("Select * from MV_EJERCICIOS  with(nolock)  where [FECHA DESDE] <= '05/03/2024' and [FECHA HASTA] >= '05/03/2024'"), false},
        {"lookup list (TOP 1000)", QStringLiteral("SELECT TOP 1000 Descripcion,Codigo FROM MA_CUENTAS  with(nolock)  WHERE  (  (TITULO = 0) )  ORDER BY Descripcion"), false, 50},
        {"next entry number", QStringLiteral("SELECT MAX(Numero) AS ULTIMO From MV_ASIENTOS with(nolock) WHERE TC = 'FC'"), false},
        // After the first run the row no longer qualifies, so Detalle does not keep growing.
        {"voiding update", QStringLiteral(" UPDATE MV_ASIENTOS SET Importe = 0, Detalle = 'Anulado ***' + Detalle + ' Importe Anterior: ' +  Convert(nvarchar,cabimporte) WHERE TC = 'FC' AND Numero = '00000150' AND Importe <> 0"), true},
        {"voucher insert", QStringLiteral("INSERT INTO MV_ASIENTOS (TC,Numero,Detalle,CABIMPORTE,Importe,Fecha) VALUES ('ND','00000001','Dorvamex',0,0,'05/03/2024 10:30')"), true},
        // For scale: the same insert committed on its own, as a stored voucher is.
        {"voucher insert+commit", QStringLiteral("INSERT INTO MV_ASIENTOS (TC,Numero,Detalle,CABIMPORTE,Importe,Fecha) VALUES ('ND','00000002','Dorvamex',0,0,'05/03/2024 10:30')"), false, 40, true},
    };

    ado::Connection conn;
    conn.setStoreTables({});   // a store of the benchmark's own tables
    try {
        conn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=file:%1;Database =bench;UId=sa;Pwd=;").arg(dir.path()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the data layer cannot open the store: %s\n", e.what());
        return 1;
    }

    std::printf("SQL bridge: %d rewrites vs %d executions per statement, best of %d rounds (SQLite %s)\n",
                repetitions, repetitions, rounds, sqlite3_libversion());
    std::printf("times in microseconds per statement; share = rewrite / execution\n\n");
    std::printf("%-24s %9s %11s %7s %13s %7s\n", "statement", "rewrite", "sqlite3", "share", "Execute()", "share");
    double worstRaw = 0;
    double worstLayer = 0;
    for (const Case& c : cases) {
        const int n = std::max(1, repetitions / c.divide);
        // Rewrite as the data layer does: split, then translate each piece.
        QByteArray sql;
        for (const QString& p : SplitBatch(c.text))
            sql = Translate(p, hints).sql.toUtf8();
        double rewrite = 1e300, execute = 1e300, layer = 1e300;
        for (int r = 0; r < rounds; ++r) {
            auto t0 = Clock::now();
            for (int i = 0; i < n; ++i) {
                const QStringList pieces = SplitBatch(c.text);
                for (const QString& p : pieces)
                    Translate(p, hints);
            }
            rewrite = std::min(rewrite, microsPer(Clock::now() - t0, n));

            if (c.write)
                bench::exec(db, "BEGIN");
            t0 = Clock::now();
            for (int i = 0; i < n; ++i)
                bench::runAll(db, sql);
            execute = std::min(execute, microsPer(Clock::now() - t0, n));
            if (c.write)
                bench::exec(db, "ROLLBACK");

            // The data layer: its time includes its own rewrite.
            if (c.commit) {
                layer = 0;
                continue;
            }
            if (c.write)
                conn.Execute(QStringLiteral("BEGIN TRANSACTION"));
            t0 = Clock::now();
            for (int i = 0; i < n; ++i)
                conn.Execute(c.text);
            layer = std::min(layer, microsPer(Clock::now() - t0, n));
            if (c.write)
                conn.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
        }

        const double shareRaw = 100.0 * rewrite / execute;
        worstRaw = std::max(worstRaw, shareRaw);
        if (c.commit) {
            std::printf("%-24s %9.2f %11.2f %6.1f%%\n", c.label, rewrite, execute, shareRaw);
            continue;
        }
        const double shareLayer = 100.0 * rewrite / layer;
        worstLayer = std::max(worstLayer, shareLayer);
        std::printf("%-24s %9.2f %11.2f %6.1f%% %13.2f %6.1f%%\n", c.label, rewrite, execute, shareRaw, layer,
                    shareLayer);
    }
    std::printf("\nworst share: %.1f%% of a bare sqlite3 execution, %.1f%% of Connection::Execute "
                "(target: under 5%%)\n", worstRaw, worstLayer);
    conn.Close();
    sqlite3_close(db);
    return 0;
}
