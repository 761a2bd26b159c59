// Paging a large table through the grid (statements, store, inner grid filled) in
// every order and search filter, beside the SQLite C API doing the same work on the
// same file in the same run: the first page, a page next to the one on show (the
// first move after a change of order too), the page before, the first and the last
// page against the grid's own first page of that order; a jump to another page
// against one raw read of the whole table's keys in that order; the count against a
// bare COUNT(*) with the same filter; Actualizar with nothing changed.
//
//   bench_grid [rows] [page size]   (default 1000000 rows, 100 a page; BENCH_REPETICIONES
//                                    sets of every figure, default 5; CPU time, medians)
#include "bench/BenchSqlite.h"
#include "controls/ZbDbGrid.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "platform/SqlBridge.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

int gSets = 5;

double cpu(const std::function<void()>& f)
{
    const double t0 = bench::CpuMs();
    f();
    return bench::CpuMs() - t0;
}

double mediana(std::vector<double> t)
{
    if (t.empty())
        return 0;
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Figures of one run, each kept per set: the median of a figure, and the median of
// the ratios of two figures taken set by set (both sides under the same load).
class Figuras {
public:
    void add(const std::string& k, double ms) { v_[k].push_back(ms); }
    double med(const std::string& k) const { return mediana(valores(k)); }
    double razon(const std::string& a, const std::string& b) const
    {
        const std::vector<double> x = valores(a), y = valores(b);
        std::vector<double> r;
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
            r.push_back(x[i] / y[i]);
        return mediana(r);
    }

private:
    std::vector<double> valores(const std::string& k) const
    {
        auto it = v_.find(k);
        return it == v_.end() ? std::vector<double>() : it->second;
    }
    std::map<std::string, std::vector<double>> v_;
};

// The raw side: the ID of every row in the order, read (the keys a jump is found from).
void clavesCrudas(sqlite3* db, const QByteArray& donde, const char* orden)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT ID FROM GRID_BENCH " + donde + " ORDER BY " + orden;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    long long s = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        s += sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
}

struct Orden {
    const char* nombre;
    const char* columna;   // caption sorted on; null: natural order (the key)
    bool desc;
    const char* crudo;     // the raw side's ORDER BY
};

struct Filtro {
    const char* nombre;
    const char* texto;     // searched in Nombre; empty: no filter
    const char* crudo;     // the raw side's WHERE (the text the store runs for the search)
};

void ordenar(controls::ZbDbGrid& g, const Orden& o)
{
    if (!o.columna) {
        g.ImgOrdenN_Click();
        return;
    }
    for (int c = 1; c < g.MsFlexGrid->cols(); ++c)
        if (g.MsFlexGrid->text(0, c) == QLatin1String(o.columna))
            g.setRowCol(1, c);
    if (o.desc)
        g.ImgOrdenDesc_Click();
    else
        g.ImgOrdenAsc_Click();
}

void pagina(controls::ZbDbGrid& g, int p)
{
    g.CargarPagina(p);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long filas = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long tam = argc > 2 ? std::atol(argv[2]) : 100;
    if (const int r = qEnvironmentVariableIntValue("BENCH_REPETICIONES"); r > 0)
        gSets = r;
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("PRUEBA.sqlite"));
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    // The raw side compares and searches text by the store's own rules.
    plat::bridge::RegisterFunctions(db);
    // a store of the program (the program opens no other), with the bench's table
    QFile esquema(QStringLiteral(DORVAMEX_SOURCE_DIR "/store/schema.sql"));
    if (!esquema.open(QIODevice::ReadOnly))
        return 2;
    bench::exec(db, esquema.readAll().constData());
    bench::exec(db, "CREATE TABLE GRID_BENCH (ID INTEGER PRIMARY KEY, Codigo VARCHAR(12) COLLATE NOCASE, "
                    "Nombre NVARCHAR(60) COLLATE NOCASE, Fecha DATETIME, Importe DECIMAL(18,2))");
    // Built by concatenation: the printf formats hold "%0..." that QString::arg would take.
    const QByteArray n = QByteArray::number(qlonglong(filas));
    const QByteArray llenar = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") "
        "INSERT INTO GRID_BENCH SELECT i, printf('C%010d', (i * 7919) % " + n + "), printf('NOMBRE %d', (i * 104729) % 99991), "
        "printf('2024-%02d-%02d 10:00:00', 1 + i % 12, 1 + i % 28), (i % 1000) * 1.25 FROM n";
    bench::exec(db, llenar.constData());
    bench::exec(db, "CREATE INDEX IX_GRID_BENCH_CODIGO ON GRID_BENCH (Codigo)");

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

    const Orden ordenes[] = {{"natural (key)", nullptr, false, "ID"},
                             {"Codigo asc (index)", "Codigo", false, "Codigo, ID"},
                             {"Codigo desc (index)", "Codigo", true, "Codigo DESC, ID"},
                             {"Nombre asc (no index)", "Nombre", false, "Nombre, ID"},
                             {"Nombre desc (no index)", "Nombre", true, "Nombre DESC, ID"}};
    const Filtro filtros[] = {{"no filter", "", ""},
                              {"search Nombre '7'", "7", "WHERE CAST(Nombre AS TEXT) LIKE '%7%'"}};

    controls::ZbDbGrid grid;
    grid.setPageSize(tam);
    grid.setSQL(QStringLiteral("SELECT Codigo, Nombre, Fecha, Importe FROM GRID_BENCH"));
    grid.resize(900, 600);
    grid.setFind(2);
    grid.LoadZbDBGrid();
    // Another station's write: the next count cannot be taken from what the grid knows.
    auto cambio = [&] { bench::exec(db, "UPDATE GRID_BENCH SET Importe = -Importe WHERE ID = 1"); };

    Figuras fig;
    std::map<std::string, long> paginas;
    for (int set = 0; set < gSets; ++set) {
        for (const Filtro& f : filtros) {
            const std::string fk = f.nombre;
            const QByteArray donde(f.crudo);
            // The count, with the page 1 load it ends with taken off.
            pagina(grid, 1);
            ordenar(grid, ordenes[0]);
            cambio();
            grid.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));   // no filter, counted again
            double conteo = 0;
            if (*f.texto) {
                cambio();
                grid.CboFiltroCampo->setCurrentText(QStringLiteral("Nombre"));
                grid.txtBuscar->setText(QString::fromLatin1(f.texto));
                conteo = cpu([&] { grid.Buscar(); });
            } else {
                cambio();
                conteo = cpu([&] { grid.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR")); });
            }
            pagina(grid, 2);
            const double uno = cpu([&] { pagina(grid, 1); });
            fig.add(fk + "|count", conteo - uno);
            fig.add(fk + "|count raw", cpu([&] {
                        bench::runAll(db, "SELECT COUNT(*) FROM GRID_BENCH " + donde);
                    }));
            const int ultima = grid.UltimaPagina();
            paginas[fk] = grid.TotalRegistros();
            if (!*f.texto) {
                // Actualizar with nothing changed, on a middle page.
                pagina(grid, ultima / 2);
                fig.add(fk + "|actualizar", cpu([&] { grid.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR")); }));
                fig.add(fk + "|actualizar page", cpu([&] { pagina(grid, ultima / 2 + 1); }));
            }
            for (const Orden& o : ordenes) {
                const std::string k = fk + "|" + o.nombre + "|";
                pagina(grid, 1);
                fig.add(k + "first page (change of order)", cpu([&] { ordenar(grid, o); }));
                fig.add(k + "next, first move after it", cpu([&] { grid.cmdSiguiente_Click(); }));
                fig.add(k + "jump to the middle", cpu([&] { pagina(grid, ultima / 2); }));
                fig.add(k + "next", cpu([&] { grid.cmdSiguiente_Click(); }));
                fig.add(k + "previous", cpu([&] { grid.cmdAnterior_Click(); }));
                fig.add(k + "jump to 3/4", cpu([&] { pagina(grid, ultima * 3 / 4); }));
                fig.add(k + "jump to 1/4", cpu([&] { pagina(grid, std::max(ultima / 4, 3)); }));
                fig.add(k + "last", cpu([&] { grid.cmdUltimo_Click(); }));
                fig.add(k + "previous from the last", cpu([&] { grid.cmdAnterior_Click(); }));
                fig.add(k + "first", cpu([&] { grid.cmdPrimero_Click(); }));
                fig.add(k + "raw first page", cpu([&] {
                            bench::runAll(db, "SELECT Codigo, Nombre, strftime('%d/%m/%Y', Fecha), "
                                              "ROUND(CAST(Importe AS REAL), 2), ID FROM GRID_BENCH " + donde
                                              + " ORDER BY " + o.crudo + " LIMIT " + QByteArray::number(qlonglong(tam)));
                        }));
                fig.add(k + "raw read of the keys", cpu([&] { clavesCrudas(db, donde, o.crudo); }));
            }
        }
    }

    std::printf("rows %ld, %ld a page, CPU ms: medians of %d sets, ratios set by set\n", filas, tam, gSets);
    double peorMov = 0, peorSalto = 0, peorConteo = 0;
    for (const Filtro& f : filtros) {
        const std::string fk = f.nombre;
        const double c = fig.med(fk + "|count"), cr = fig.med(fk + "|count raw");
        const double rc = fig.razon(fk + "|count", fk + "|count raw");
        peorConteo = std::max(peorConteo, rc);
        std::printf("\n%s: %ld rows\n  count and page list %.2f, bare COUNT(*) %.2f: x%.2f\n", f.nombre, paginas[fk], c, cr,
                    rc);
        if (!*f.texto)
            std::printf("  Actualizar with nothing changed (the page on show read again, count kept) %.2f;"
                        " a page next to it %.2f\n",
                        fig.med(fk + "|actualizar"), fig.med(fk + "|actualizar page"));
        for (const Orden& o : ordenes) {
            const std::string k = fk + "|" + o.nombre + "|";
            const double primera = fig.med(k + "first page (change of order)");
            const double crudas = fig.med(k + "raw read of the keys");
            std::printf("  %s: first page %.2f (raw first page %.2f), raw read of the keys %.2f\n", o.nombre, primera,
                        fig.med(k + "raw first page"), crudas);
            for (const char* m : {"next, first move after it", "next", "previous", "last", "previous from the last", "first"}) {
                const double r = fig.razon(k + m, k + "first page (change of order)");
                peorMov = std::max(peorMov, r);
                std::printf("    %-28s %9.2f  x%.2f of the first page\n", m, fig.med(k + m), r);
            }
            for (const char* m : {"jump to the middle", "jump to 3/4", "jump to 1/4"}) {
                const double r = fig.razon(k + m, k + "raw read of the keys");
                peorSalto = std::max(peorSalto, r);
                std::printf("    %-28s %9.2f  x%.2f of the raw read of the keys\n", m, fig.med(k + m), r);
            }
        }
    }
    std::printf("\nworst: page move x%.2f of the first page (goal 2), jump x%.2f of the raw read of the keys (goal 1), "
                "count x%.2f of COUNT(*) (goal 2)\n",
                peorMov, peorSalto, peorConteo);
    plat::SetPrompter(nullptr);
    sqlite3_close(db);
    return 0;
}
