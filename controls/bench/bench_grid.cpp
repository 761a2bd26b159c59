// Paging a large table through the grid (statement, store, inner grid filled) against
// the SQLite C API reading the same rows of the same page, the grid's count and page
// list against a bare COUNT(*), and the one walk that remembers the page boundaries
// of an order against the same walk through the C API.
//
//   bench_grid [rows]      (default 1000000; BENCH_REPETICIONES runs each figure, default 3)
#include "controls/ZbDbGrid.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <sqlite3.h>

namespace {

int gRepeticiones = 3;

double Mediana(const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i < gRepeticiones; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void Exec(sqlite3* db, const char* sql)
{
    char* m = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &m) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", m ? m : "?");
        std::exit(2);
    }
}

// The raw side: the page's rows read and turned into texts, as the grid shows them.
void PaginaCruda(sqlite3* db, const char* orden, long tam, long offset)
{
    const QByteArray sql = QStringLiteral(
        "SELECT Codigo, Nombre, strftime('%d/%m/%Y', Fecha), ROUND(CAST(Importe AS REAL), 2), ID FROM GRID_BENCH "
        "ORDER BY %1 LIMIT %2 OFFSET %3").arg(QString::fromLatin1(orden)).arg(tam).arg(offset).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    QStringList celdas;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 5; ++c)
            celdas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    sqlite3_finalize(st);
}

// The raw side of remembering the page boundaries: the same walk in order, keeping
// the sort values and key of every page's last row.
long LimitesCrudos(sqlite3* db, const char* orden, const char* columnas, long tam)
{
    const QByteArray sql = QStringLiteral(
        "SELECT * FROM (SELECT %1, ROW_NUMBER() OVER (ORDER BY %2) AS Fila FROM GRID_BENCH) WHERE Fila % %3 = 0 "
        "ORDER BY Fila").arg(QString::fromLatin1(columnas), QString::fromLatin1(orden)).arg(tam).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    std::vector<QStringList> filas;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList fila;
        for (int c = 0; c + 1 < sqlite3_column_count(st); ++c)
            fila << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        filas.push_back(fila);
    }
    sqlite3_finalize(st);
    return long(filas.size());
}

long ConteoCrudo(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM GRID_BENCH", -1, &st, nullptr);
    sqlite3_step(st);
    const long n = long(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long filas = argc > 1 ? std::atol(argv[1]) : 1000000;
    if (const int r = qEnvironmentVariableIntValue("BENCH_REPETICIONES"); r > 0)
        gRepeticiones = r;
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("PRUEBA.sqlite"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    // a store of the program (the program opens no other), with the bench's table
    QFile esquema(QStringLiteral(DORVAMEX_SOURCE_DIR "/store/schema.sql"));
    if (!esquema.open(QIODevice::ReadOnly))
        return 2;
    Exec(db, esquema.readAll().constData());
    Exec(db, "CREATE TABLE GRID_BENCH (ID INTEGER PRIMARY KEY, Codigo VARCHAR(12) COLLATE NOCASE, "
             "Nombre NVARCHAR(60) COLLATE NOCASE, Fecha DATETIME, Importe DECIMAL(18,2))");
    // Built by concatenation: the printf formats hold "%0..." that QString::arg would take.
    const QByteArray n = QByteArray::number(qlonglong(filas));
    const QByteArray llenar = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") "
        "INSERT INTO GRID_BENCH SELECT i, printf('C%010d', (i * 7919) % " + n + "), printf('NOMBRE %d', (i * 104729) % 99991), "
        "printf('2024-%02d-%02d 10:00:00', 1 + i % 12, 1 + i % 28), (i % 1000) * 1.25 FROM n";
    Exec(db, llenar.constData());
    Exec(db, "CREATE INDEX IX_GRID_BENCH_CODIGO ON GRID_BENCH (Codigo)");

    plat::ScriptedPrompter prompter;
    plat::SetPrompter(&prompter);
    plat::AppFiles::SetProgramFolder(dir.path());
    gDB().gServidor = QStringLiteral("file:") + dir.path();
    gDB().gDBName = QStringLiteral("PRUEBA");
    gDB().gUsuario = QStringLiteral("sa");
    gDB().OpenServerADODB(false, 3, QString(), true, false);
    if (!gDB().gOpenFlag) {
        std::fprintf(stderr, "cannot open the store\n");
        return 2;
    }

    std::printf("rows %ld, median of %d runs, ms\n", filas, gRepeticiones);
    for (long tam : {15L, 4000L}) {
        controls::ZbDbGrid grid;
        grid.setPageSize(tam);
        grid.setSQL(QStringLiteral("SELECT Codigo, Nombre, Fecha, Importe FROM GRID_BENCH"));
        grid.resize(900, 600);
        grid.LoadZbDBGrid();
        const int ultima = grid.UltimaPagina();
        const long total = grid.TotalRegistros();

        std::printf("\npage size %ld: %ld rows, %d pages\n", tam, total, ultima);
        if (tam == 15) {
            // The count runs with the load of page 1 that follows it: with pages of 15 rows
            // that load is a fraction of a millisecond, timed apart and taken off.
            const int antes = gRepeticiones;
            gRepeticiones = std::max(antes, 7);
            const double conteo = Mediana([&] { grid.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR")); });
            const double paginaUno = Mediana([&] { grid.CargarGrid(); });
            const double crudoConteo = Mediana([&] { ConteoCrudo(db); });
            gRepeticiones = antes;
            std::printf("  count and page list: grid %.2f (less its page 1 load %.2f: %.2f), bare COUNT(*) %.2f, "
                        "ratio %.2f\n",
                        conteo, paginaUno, conteo - paginaUno, crudoConteo, (conteo - paginaUno) / crudoConteo);
        }

        struct Modo {
            const char* nombre;
            const char* columna;   // caption to sort on; null: natural order
            const char* orden;     // the raw side's ORDER BY
            const char* valores;   // the raw side's boundary values
            bool desc;
        };
        for (const Modo& m : {Modo{"natural (key)", nullptr, "ID", "quote(ID)", false},
                              Modo{"indexed column", "Codigo", "Codigo, ID", "quote(Codigo), quote(ID)", false},
                              Modo{"indexed column, descending", "Codigo", "Codigo DESC, ID", "quote(Codigo), quote(ID)", true},
                              Modo{"unindexed column", "Nombre", "Nombre, ID", "quote(Nombre), quote(ID)", false}}) {
            if (m.columna) {
                for (int c = 1; c < grid.MsFlexGrid->cols(); ++c)
                    if (grid.MsFlexGrid->text(0, c) == QLatin1String(m.columna))
                        grid.setRowCol(1, c);
                if (m.desc)
                    grid.ImgOrdenDesc_Click();
                else
                    grid.ImgOrdenAsc_Click();
            } else {
                grid.ImgOrdenN_Click();
            }
            std::printf("  %s:\n", m.nombre);
            // The first middle page of an order walks the rows once to remember the page
            // boundaries; later pages of the same order seek from them.
            {
                int medio = std::max(ultima / 2, 1);
                QElapsedTimer e;
                e.start();
                grid.CargarPagina(medio);
                const double primerMedio = double(e.nsecsElapsed()) / 1e6;
                e.restart();
                const long n = LimitesCrudos(db, m.orden, m.valores, tam);
                const double crudo = double(e.nsecsElapsed()) / 1e6;
                std::printf("    first middle page, boundaries remembered: grid %9.2f   raw walk %9.2f (%ld boundaries)   "
                            "grid / raw %.2f\n",
                            primerMedio, crudo, n, primerMedio / crudo);
            }
            double primera = 0, crudaPrimera = 0;
            for (int p : {1, ultima / 2, ultima}) {
                // Another page first, so the page is really loaded; only its own load is timed.
                std::vector<double> ts;
                for (int r = 0; r < gRepeticiones; ++r) {
                    int otra = p == 1 ? 2 : 1;
                    grid.CargarPagina(otra);
                    int q = p;
                    QElapsedTimer e;
                    e.start();
                    grid.CargarPagina(q);
                    ts.push_back(double(e.nsecsElapsed()) / 1e6);
                }
                std::sort(ts.begin(), ts.end());
                const double pagina = ts[ts.size() / 2];
                const double cruda = Mediana([&] { PaginaCruda(db, m.orden, tam, long(p - 1) * tam); });
                if (p == 1) {
                    primera = pagina;
                    crudaPrimera = cruda;
                }
                std::printf("    page %7d: grid %9.2f (x%.2f of page 1)   raw %9.2f (x%.2f of page 1)   grid / raw %.2f\n",
                            p, pagina, pagina / primera, cruda, cruda / crudaPrimera, pagina / cruda);
            }
        }
    }
    plat::SetPrompter(nullptr);
    sqlite3_close(db);
    return 0;
}
