// The program's comparison rules (NOCASE collation, like(), upper()) next to
// SQLite's built-in ones: the same lookup re-queries on 100,000 customers, run on
// a store whose connection carries RegisterFunctions and on an identical store
// with SQLite's own NOCASE and LIKE. Our side runs the statement as the data
// layer does (Translate, then prepare and step); the built-in side runs the
// translated text. Each set times every query a few times on both sides; the
// report gives the ratio per set and the best and worst over the sets.
#include "platform/SqlBridge.h"

#include "bench/BenchSqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

sqlite3* makeStore(const QByteArray& file, bool ours, int customers)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.constData(), &db) != SQLITE_OK || (ours && !plat::bridge::RegisterFunctions(db))) {
        std::fprintf(stderr, "cannot open %s\n", file.constData());
        std::exit(1);
    }
    bench::exec(db, "CREATE TABLE VT_CLIENTES (CODIGO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY, "
             "RAZON_SOCIAL VARCHAR(100) COLLATE NOCASE, CONTACTO VARCHAR(100) COLLATE NOCASE, "
             "Dada_De_Baja BIT NOT NULL DEFAULT 0)");
    bench::exec(db, "CREATE INDEX IX_VT_CLIENTES_RAZON ON VT_CLIENTES (RAZON_SOCIAL)");
    // Names from a few parts, so that searches find some hundreds of rows; one in
    // twenty carries an accented letter, as Spanish names do.
    const char* first[] = {"Garcia", "Martinez", "Lopez", "Gonzalez", "Rodriguez", "Fernandez", "Perez", "Sanchez",
                           "Romero", "Sosa", "Torres", "Alvarez", "Ruiz", "Ramirez", "Flores", "Benitez"};
    const char* second[] = {"Hnos", "SA", "SRL", "y Cia", "Distribuidora", "Comercial", "Servicios", "Agro"};
    bench::exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO VT_CLIENTES VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < customers; ++i) {
        const QByteArray code = QByteArray::number(100000 + i);
        QByteArray name = QByteArray(first[i % 16]) + ' ' + second[(i / 16) % 8] + ' ' + QByteArray::number(i % 997);
        if (i % 20 == 0)
            name.replace("ez", "éz");
        const QByteArray contact = QByteArray("calle ") + first[(i / 7) % 16] + ' ' + QByteArray::number(i % 5000);
        sqlite3_bind_text(ins, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, contact.constData(), int(contact.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 4, i % 50 == 0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    bench::exec(db, "COMMIT");
    bench::exec(db, "ANALYZE");
    return db;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int sets = argc > 2 ? std::atoi(argv[2]) : 5;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
    QTemporaryDir dir;
    sqlite3* ours = makeStore(QDir(dir.path()).filePath(QStringLiteral("ours.sqlite")).toUtf8(), true, customers);
    sqlite3* builtin = makeStore(QDir(dir.path()).filePath(QStringLiteral("builtin.sqlite")).toUtf8(), false, customers);

    struct Query {
        const char* label;
        QString sql;
    };
    const QString list = QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL, CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0");
    const Query queries[] = {
        {"contains (like '%x%')", list + QStringLiteral(" and RAZON_SOCIAL like '%gonzalez%distri%' ORDER BY RAZON_SOCIAL")},
        {"prefix (like 'x%')", list + QStringLiteral(" and RAZON_SOCIAL like 'ramirez s%' ORDER BY RAZON_SOCIAL")},
        {"other column, sorted", list + QStringLiteral(" and CONTACTO like '%sosa 1%' ORDER BY CONTACTO")},
        {"whole list sorted", QStringLiteral("SELECT RAZON_SOCIAL, CODIGO FROM VT_CLIENTES ORDER BY CONTACTO")},
        {"upper()", QStringLiteral("SELECT COUNT(*) FROM VT_CLIENTES WHERE UPPER(CONTACTO) = 'CALLE SOSA 10'")},
    };

    std::printf("comparison rules: %d customers, %d sets, each query %d times per set (SQLite %s)\n", customers, sets,
                repeats, sqlite3_libversion());
    std::printf("ms per query; ratio = ours / built-in (target: at most 1.30)\n\n");
    std::printf("%-24s %9s %9s %7s %7s %7s\n", "query", "ours", "built-in", "ratio", "best", "worst");
    double worst = 0;
    for (const Query& q : queries) {
        const QByteArray text = plat::bridge::Translate(q.sql).sql.toUtf8();
        if (bench::runAll(ours, text) != bench::runAll(builtin, text))
            std::printf("  (note: row counts differ for %s: accents sort apart)\n", q.label);
        std::vector<double> ratios;
        double bestOurs = 1e300, bestBuiltin = 1e300;
        for (int s = 0; s < sets; ++s) {
            auto t0 = Clock::now();
            for (int r = 0; r < repeats; ++r)
                bench::runAll(ours, plat::bridge::Translate(q.sql).sql.toUtf8());
            const double a = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / repeats;
            t0 = Clock::now();
            for (int r = 0; r < repeats; ++r)
                bench::runAll(builtin, text);
            const double b = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / repeats;
            ratios.push_back(a / b);
            bestOurs = std::min(bestOurs, a);
            bestBuiltin = std::min(bestBuiltin, b);
        }
        std::sort(ratios.begin(), ratios.end());
        worst = std::max(worst, bestOurs / bestBuiltin);
        std::printf("%-24s %9.2f %9.2f %7.2f %7.2f %7.2f\n", q.label, bestOurs, bestBuiltin, bestOurs / bestBuiltin,
                    ratios.front(), ratios.back());
    }
    std::printf("\nworst ratio of best times: %.2f\n", worst);
    sqlite3_close(ours);
    sqlite3_close(builtin);
    return 0;
}
