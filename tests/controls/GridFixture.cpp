/*
 * Builds the grid tests' world on a real embedded store and offers helpers to load and read a
 * grid. SetUp fills GRID_PRUEBA with 31 rows, resets the globals, installs the scripted prompter,
 * then opens the main connection on the store. Grid and GridColumnas build a grid, show it and
 * load it. Claves, Recorrer and Columna read what the grid shows. Valor queries the store file on
 * a second, read-only connection.
 */
#include "tests/controls/GridFixture.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "tests/support/Globales.h"
#include <QApplication>
#include <sqlite3.h>

void GridFixture::SetUp()
{
    store = std::make_unique<testing_support::TestStore>(QStringLiteral("PRUEBA"), testing_support::TestStore::Schema);
    // Codigo is 'C' plus (i*7)%31 in two digits, so i=1 gives C07 and i=31 gives C00; since 7 and
    // 31 share no factor, the 31 codes are all different but out of ID order. Nombre takes only
    // four values (i%4), which gives ties. Even IDs get a midnight Fecha and odd ones 15:30. Row
    // 7's name holds a quote.
    store->exec(QStringLiteral(
        "CREATE TABLE GRID_PRUEBA (ID INTEGER PRIMARY KEY, Codigo VARCHAR(10) COLLATE NOCASE, "
        "Nombre NVARCHAR(60) COLLATE NOCASE, Fecha DATETIME, Importe DECIMAL(18,2), Notas NTEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 31) "
        "INSERT INTO GRID_PRUEBA SELECT i, printf('C%02d', (i * 7) % 31), 'NOMBRE ' || (i % 4), "
        "printf('2024-01-%02d %s', 1 + (i % 9), CASE WHEN i % 2 = 0 THEN '00:00:00' ELSE '15:30:00' END), "
        "i * 1.5, 'nota ' || i FROM n;"
        "UPDATE GRID_PRUEBA SET Nombre = 'O''Brien' WHERE ID = 7;"));
    // The globals are reset first, and only then are the prompter, the program folder and the main
    // connection pointed at this store.
    testing_support::ReiniciarGlobales();
    plat::SetPrompter(&prompter);
    plat::AppFiles::SetProgramFolder(store->folder());
    testing_support::AbrirGDB(*store);
    ASSERT_TRUE(gDB().gOpenFlag);
}

// Resets the globals again so that the next test starts from nothing.
void GridFixture::TearDown() { testing_support::ReiniciarGlobales(); }

std::unique_ptr<controls::ZbDbGrid> GridFixture::Grid(const QString& sql, long pageSize)
{
    auto g = std::make_unique<controls::ZbDbGrid>();
    // Page size and SQL are set before the grid is shown and loaded, so the first load already
    // uses them.
    g->setPageSize(pageSize);
    g->setSQL(sql);
    g->show();
    g->LoadZbDBGrid();
    return g;
}

std::unique_ptr<controls::ZbDbGrid> GridFixture::GridColumnas()
{
    auto g = std::make_unique<controls::ZbDbGrid>();
    g->setPageSize(10);
    g->setColumnas(true);
    g->setSQL(QStringLiteral("SELECT Codigo, Nombre, Fecha, Importe FROM GRID_PRUEBA"));
    g->show();
    g->LoadZbDBGrid();
    return g;
}

QStringList GridFixture::Claves(const controls::ZbDbGrid& g)
{
    QStringList out;
    // Row 0 holds the captions, so the keys are read from row 1 onwards in the rightmost column.
    const int c = g.MsFlexGrid->cols() - 1;
    for (int r = 1; r < g.MsFlexGrid->rows(); ++r)
        out << g.MsFlexGrid->text(r, c);
    return out;
}

QStringList GridFixture::Recorrer(controls::ZbDbGrid& g)
{
    int uno = 1;
    g.CargarPagina(uno);
    QStringList todas = Claves(g);
    while (g.PaginaActual() < g.UltimaPagina()) {
        const int antes = g.PaginaActual();
        g.cmdSiguiente_Click();
        // Stops when "next" does not move the page, so a grid whose last page is never reached
        // cannot loop for ever.
        if (g.PaginaActual() == antes)
            break;
        todas << Claves(g);
    }
    return todas;
}

int GridFixture::Columna(const controls::ZbDbGrid& g, const QString& titulo)
{
    // Searches only the caption row, ignoring case, and returns -1 when no caption matches.
    for (int c = 0; c < g.MsFlexGrid->cols(); ++c)
        if (g.MsFlexGrid->text(0, c).compare(titulo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString GridFixture::Valor(const QString& sql) const
{
    sqlite3* db = nullptr;
    QString r;
    // Opens a separate read-only connection on the store file and returns the first column of the
    // first row as text. It returns "" when the open, prepare or step fails, when there is no row,
    // or when the value is NULL.
    if (sqlite3_open_v2(store->file().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW
            && sqlite3_column_type(st, 0) != SQLITE_NULL)
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // sqlite3_finalize and sqlite3_close accept a null handle, so both run on every path,
        // including a failed open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}
