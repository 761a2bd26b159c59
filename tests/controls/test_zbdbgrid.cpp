// The paged grid on a real store: paging, counting, sorting, searching, the
// surface's defaults, layout and events.
#include "controls/ZbDbGrid.h"
#include "controls/PaginaAlmacen.h"
#include "data/DataGlobals.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Twips.h"
#include <QFileInfo>
#include "tests/controls/GridFixture.h"
#include "tests/support/Teclado.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QMouseEvent>
#include <QTest>
#include <cstring>

using controls::ZbDbGrid;

namespace {

// Base statement for most tests: five columns from the 31-row test table; the grid also shows an
// ID column the statement does not name, and leaves out Notas.
const QString kSql = QStringLiteral("SELECT Codigo, Nombre, Fecha, Importe, Notas FROM GRID_PRUEBA");

// Keys "1" to "n" as text, the set expected when every row is seen once; n = 3 gives "1", "2",
// "3".
QStringList Todas(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QString::number(i);
    return out;
}

// Sorts by numeric value, not text, so "10" follows "9"; used to compare the set of keys a walk
// produced whatever order the grid used.
QStringList Ordenadas(QStringList l)
{
    std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return l;
}

} // namespace

// 31 rows at page size 4 give 8 pages, seven full pages and one of three rows, and the page combo
// lists each of them.
TEST_F(GridFixture, WalksEveryPageInEverySortModeOnce)
{
    auto g = Grid(kSql + QStringLiteral(" ORDER BY Nombre"), 4);
    EXPECT_EQ(g->TotalRegistros(), 31);
    EXPECT_EQ(g->UltimaPagina(), 8);
    EXPECT_EQ(g->cboPagSelect->count(), 8);
    EXPECT_EQ(g->MsFlexGrid->text(0, Columna(*g, QStringLiteral("ID"))), QStringLiteral("ID"));
    EXPECT_EQ(Columna(*g, QStringLiteral("Notas")), -1);   // long text is not shown
    // Natural order: the host's ORDER BY with the key breaking its ties.
    QStringList natural = Recorrer(*g);
    EXPECT_EQ(Ordenadas(natural), Todas(31));
    // With Nombre tied among these rows, ID ascending breaks the tie, so 4, 8 and 12 come first.
    EXPECT_EQ(natural.mid(0, 3), (QStringList{"4", "8", "12"}));

    // A mode selects a column by putting the cursor on row 1 of it and then presses a sort button
    // through a member-function pointer.
    struct Modo {
        const char* columna;
        void (ZbDbGrid::*boton)();
    };
    // After each sort the walk over all pages must still give all 31 keys exactly once, and
    // OrderBy must name the chosen column.
    for (const Modo& m : {Modo{"Nombre", &ZbDbGrid::ImgOrdenAsc_Click}, Modo{"Fecha", &ZbDbGrid::ImgOrdenDesc_Click},
                          Modo{"Importe", &ZbDbGrid::ImgOrdenDesc_Click}, Modo{"Codigo", &ZbDbGrid::ImgOrdenAsc_Click}}) {
        const int c = Columna(*g, QString::fromLatin1(m.columna));
        g->setRowCol(1, c);
        (g.get()->*m.boton)();
        // The sort column stays the chosen one when the cursor moves before turning pages.
        g->setRowCol(1, 1);
        QStringList claves = Recorrer(*g);
        EXPECT_EQ(Ordenadas(claves), Todas(31)) << m.columna;
        EXPECT_TRUE(g->OrderBy().contains(QLatin1String(m.columna))) << g->OrderBy().toStdString();
    }
    // Descending by date: the dates come in date order, not in the order of their text.
    g->setRowCol(1, Columna(*g, QStringLiteral("Fecha")));
    g->ImgOrdenDesc_Click();
    const QStringList claves = Recorrer(*g);
    EXPECT_EQ(claves.mid(0, 3), (QStringList{"17", "8", "26"}));   // 9 January: 15:30, then 00:00 by key
    EXPECT_EQ(claves.mid(28), (QStringList{"9", "27", "18"}));    // 1 January
    SinMensajes();
}

TEST_F(GridFixture, EmbeddedPagesHoldTheRowsOfTheServerText)
{
    // Ties and NULLs in every sort column, a name with an apostrophe (row 7), and names
    // that differ only after a NUL.
    Ejecutar(QStringLiteral("UPDATE GRID_PRUEBA SET Nombre = NULL WHERE ID IN (3, 10, 11, 20);"
                            "UPDATE GRID_PRUEBA SET Importe = NULL WHERE ID % 5 = 0;"
                            "UPDATE GRID_PRUEBA SET Importe = 30 WHERE ID IN (12, 13, 14, 21);"
                            "UPDATE GRID_PRUEBA SET Fecha = NULL WHERE ID IN (4, 6, 22);"
                            "UPDATE GRID_PRUEBA SET Codigo = NULL WHERE ID IN (8, 9);"
                            "UPDATE GRID_PRUEBA SET Nombre = 'NOMBRE 1' || char(0) || 'b' WHERE ID IN (13, 17);"
                            "UPDATE GRID_PRUEBA SET Nombre = 'NOMBRE 1' || char(0) || 'a' WHERE ID IN (25, 29);"
                            "UPDATE GRID_PRUEBA SET Nombre = 'nombre 2' WHERE ID IN (6, 18);"));
    // A mode is one sort column, or one column followed, in multiple-sort mode, by a second; the
    // empty column with no button keeps the host's own ORDER BY.
    struct Modo {
        const char* columna;   // empty: the host's order
        void (ZbDbGrid::*boton)();
        const char* segunda = nullptr;   // a second sort key (multi-column sort)
        void (ZbDbGrid::*boton2)() = nullptr;
    };
    const Modo modos[] = {{"", nullptr},
                          {"Nombre", &ZbDbGrid::ImgOrdenAsc_Click},  {"Nombre", &ZbDbGrid::ImgOrdenDesc_Click},
                          {"Fecha", &ZbDbGrid::ImgOrdenAsc_Click},   {"Fecha", &ZbDbGrid::ImgOrdenDesc_Click},
                          {"Importe", &ZbDbGrid::ImgOrdenAsc_Click}, {"Importe", &ZbDbGrid::ImgOrdenDesc_Click},
                          {"Codigo", &ZbDbGrid::ImgOrdenAsc_Click},  {"Codigo", &ZbDbGrid::ImgOrdenDesc_Click},
                          {"Nombre", &ZbDbGrid::ImgOrdenAsc_Click, "Importe", &ZbDbGrid::ImgOrdenDesc_Click},
                          {"Fecha", &ZbDbGrid::ImgOrdenDesc_Click, "Nombre", &ZbDbGrid::ImgOrdenDesc_Click}};
    // The host's WHERE keeps rows with NULL Importe, so NULL sort values stay in the paged set;
    // each of the three host ORDER BY variants is tried with every mode.
    const QString donde = QStringLiteral(" WHERE Importe > 3 OR Importe IS NULL OR Nombre = 'NOMBRE 0'");
    for (const char* orden : {" ORDER BY Nombre DESC", " ORDER BY ID DESC, Nombre", ""}) {
        // Page size 3 spreads the rows over many pages, so ties and NULLs fall across page
        // boundaries.
        auto g = Grid(kSql + donde + QString::fromLatin1(orden), 3);
        for (const Modo& m : modos) {
            if (m.boton) {
                g->setRowCol(1, Columna(*g, QString::fromLatin1(m.columna)));
                (g.get()->*m.boton)();
            }
            // Menu item 2 selects multiple sorting so the second column is added as a further key;
            // item 1 returns to individual sorting afterwards.
            if (m.boton2) {
                g->Toolbar2_ButtonMenuClick(2);
                g->setRowCol(1, Columna(*g, QString::fromLatin1(m.segunda)));
                (g.get()->*m.boton2)();
                g->Toolbar2_ButtonMenuClick(1);
            }
            const std::string caso = std::string(orden) + " / " + m.columna + (m.segunda ? m.segunda : "");
            // A copy of the grid's query with an extra filter, so the pages checked belong to a
            // narrower query than the one the grid shows; the grid itself is not reloaded.
            controls::GridQuery q = g->Consulta();
            // Removes code C00 but keeps rows whose code is NULL.
            q.AgregarFiltro(QStringLiteral(" Codigo <> 'C00' OR Codigo IS NULL"));
            q.ArmarWhere();
            ado::Recordset cuenta;
            // Counted with the query's own count statement; RecordarConteo then stores that total
            // with the stamp from SelloAlmacen.
            gDB().AbrirRecordset(q.SentenciaConteo(q.ConsultaConteo()), cuenta);
            const long total = cuenta.Fields(0).Value.toInt();
            gDB().CierraRecordset(cuenta);
            ASSERT_GT(total, 20);
            q.RecordarConteo(controls::SelloAlmacen(), total);
            const long paginas = controls::GridQuery::Paginas(total, 3);
            auto ids = [](ado::Recordset& rs) {
                QStringList out;
                // Stops on a closed recordset as well as at EOF, so a page read that left no open
                // set yields an empty list and fails the comparison.
                for (rs.MoveFirst(); rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
                    out << rs.Fields(QStringLiteral("ID")).Value.toString();
                return out;
            };
            // Index 0 is unused so that index p holds page p.
            std::vector<QStringList> servidor(size_t(paginas) + 1);
            QStringList todas;
            // Reference pages come from the SQL Server dialect statement, each page read on its
            // own; together they must hold every row once, checked by both list size and
            // distinct-key count equalling the total.
            for (long p = 1; p <= paginas; ++p) {
                ado::Recordset rs;
                gDB().AbrirRecordset(q.SentenciaPagina(p, controls::DialectoGrid::SqlServer, total), rs);
                servidor[size_t(p)] = ids(rs);
                todas << servidor[size_t(p)];
            }
            EXPECT_EQ(todas.size(), total) << caso;
            EXPECT_EQ(QSet<QString>(todas.begin(), todas.end()).size(), total) << caso;
            // The store's page as the grid reads it next: `buscada` when it must be sought
            // from the page on show.
            auto almacen = [&](controls::GridQuery& c, long p, bool buscada) {
                ado::Recordset rs;
                QString sentencia;
                // AbrirPaginaAlmacen reads page p through c, which keeps track of the page last
                // read; PaginaBuscada tells whether that read was sought from the page on show.
                EXPECT_TRUE(controls::AbrirPaginaAlmacen(c, p, total, rs, sentencia)) << caso;
                EXPECT_EQ(c.PaginaBuscada(), buscada) << caso << " page " << p;
                return ids(rs);
            };
            // Forward page by page, back page by page, the same page again, and each page
            // reached from elsewhere.
            controls::GridQuery adelante = q;
            for (long p = 1; p <= paginas; ++p)
                EXPECT_EQ(almacen(adelante, p, p > 1), servidor[size_t(p)]) << caso << " next to page " << p;
            for (long p = paginas - 1; p >= 1; --p)
                EXPECT_EQ(almacen(adelante, p, p > 1), servidor[size_t(p)]) << caso << " back to page " << p;
            EXPECT_EQ(almacen(adelante, 1, false), servidor[1]) << caso;
            // A fresh copy for each jump, so the first read of page p is plain and the second read
            // of the same page is sought.
            for (long p = 2; p <= paginas; ++p) {
                controls::GridQuery salto = q;
                EXPECT_EQ(almacen(salto, p, false), servidor[size_t(p)]) << caso << " jump to page " << p;
                EXPECT_EQ(almacen(salto, p, true), servidor[size_t(p)]) << caso << " page " << p << " again";
            }
        }
    }
    SinMensajes();
}

TEST_F(GridFixture, ActualizarKeepsWhatTheGridKnowsWhileNothingChanged)
{
    auto g = Grid(kSql + QStringLiteral(" ORDER BY Nombre"), 4);
    // Two Next moves reach page 3, rows 9 to 12 at page size 4.
    g->cmdSiguiente_Click();
    g->cmdSiguiente_Click();
    const QStringList pagina3 = Claves(*g);
    // With nothing changed in the store, Actualizar keeps page 3 and its rows.
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    EXPECT_EQ(g->PaginaActual(), 3);
    EXPECT_EQ(Claves(*g), pagina3);
    // Read again from its own first row, without passing over the pages before it.
    EXPECT_TRUE(g->Consulta().PaginaBuscada());
    // A row added by another station: counted again, each page where the server puts it.
    Ejecutar(QStringLiteral("INSERT INTO GRID_PRUEBA (ID, Codigo, Nombre) VALUES (40, 'C40', 'NOMBRE 0')"));
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    // The row added on another connection is counted: 31 becomes 32.
    EXPECT_EQ(g->TotalRegistros(), 32);
    // Reference page built from the grid's current query and total with the server dialect
    // statement.
    auto servidor = [&](int p) {
        controls::GridQuery q = g->Consulta();
        ado::Recordset rs;
        gDB().AbrirRecordset(q.SentenciaPagina(p, controls::DialectoGrid::SqlServer, g->TotalRegistros()), rs);
        QStringList out;
        for (; !rs.EOF_(); rs.MoveNext())
            out << rs.Fields(QStringLiteral("ID")).Value.toString();
        return out;
    };
    EXPECT_EQ(Claves(*g), servidor(3));
    // Page 3 must differ from before, so matching the reference above cannot be met by the old
    // rows.
    EXPECT_NE(Claves(*g), pagina3);
    // A change through the program's own connection is seen as well, by every move.
    QString borrar = QStringLiteral("DELETE FROM GRID_PRUEBA WHERE ID = 40");
    // Deleted through gDB, the program's own connection; the very next move to page 4 must already
    // reflect it, and Actualizar brings the count back to 31.
    gDB().EjecutaConsultaSQL(borrar);
    g->cmdSiguiente_Click();
    EXPECT_EQ(Claves(*g), servidor(4));
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    EXPECT_EQ(g->TotalRegistros(), 31);
    SinMensajes();
}

TEST_F(GridFixture, ActualizarAfterTheLinkWasOpenedAgainCountsAgain)
{
    // A link opened afresh restarts the store's change counters: the stamp of the
    // count taken on the first link must not match the second one's.
    gDB().gCnn().Close();
    gDB().gCnn().Open();
    // The grid counts on the freshly opened link.
    auto g = Grid(kSql, 4);
    EXPECT_EQ(g->TotalRegistros(), 31);
    Ejecutar(QStringLiteral("INSERT INTO GRID_PRUEBA (ID, Codigo, Nombre) VALUES (40, 'C40', 'NOMBRE 0')"));
    // Reopening after the insert restarts the change counters; getting 32 below shows Actualizar
    // did not take the earlier count's stamp as still valid.
    gDB().gCnn().Close();
    gDB().gCnn().Open();
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    EXPECT_EQ(g->TotalRegistros(), 32);
    SinMensajes();
}

TEST_F(GridFixture, SearchAllPagesFiltersTheCountAndEveryPage)
{
    // Find 2 searches all pages: the filter goes into the count and into every page, so 8 matches
    // at page size 3 give 3 pages.
    auto g = Grid(kSql, 3);
    g->setFind(2);
    g->CboFiltroCampo->setCurrentText(QStringLiteral("Nombre"));
    g->txtBuscar->setText(QStringLiteral("nombre 1"));
    g->Buscar();
    EXPECT_EQ(g->TotalRegistros(), 8);
    EXPECT_EQ(g->UltimaPagina(), 3);
    EXPECT_EQ(Ordenadas(Recorrer(*g)), (QStringList{"1", "5", "9", "13", "17", "21", "25", "29"}));
    // The search box is emptied once the search has run, and the condition reached SQL as LIKE
    // with % on both sides.
    EXPECT_TRUE(g->txtBuscar->text().isEmpty());
    EXPECT_TRUE(g->UltimaConsulta().contains(QStringLiteral("LIKE '%nombre 1%'")));
    // An apostrophe reaches SQL doubled and finds its row; a date finds its whole day.
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    EXPECT_EQ(g->TotalRegistros(), 31);
    g->txtBuscar->setText(QStringLiteral("o'brien"));
    g->Buscar();
    EXPECT_EQ(Claves(*g), QStringList{"7"});
    // The lower-case tag also clears the filter, since the date search below finds rows that the
    // apostrophe search had left out.
    g->Toolbar1_ButtonClick(QStringLiteral("actualizar"));
    g->CboFiltroCampo->setCurrentText(QStringLiteral("Fecha"));
    g->txtBuscar->setText(QStringLiteral("09/01/2024"));
    // 09/01/2024 is read day first and matches all three rows of that day, including row 17, whose
    // time is 15:30.
    g->Buscar();
    EXPECT_EQ(Ordenadas(Recorrer(*g)), (QStringList{"8", "17", "26"}));
    // A text that is no date on a date column: the message, nothing changes.
    prompter.answerMsgBox(plat::mb::IdOK);
    g->txtBuscar->setText(QStringLiteral("ayer"));
    g->Buscar();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].prompt, QStringLiteral("Debe Ingresar un Formato de Fecha Válido."));
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(g->txtBuscar->text(), QStringLiteral("ayer"));
    EXPECT_EQ(g->TotalRegistros(), 3);
    // "Todos" over every column, and an empty answer to the input box does nothing.
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    g->CboFiltroCampo->setCurrentIndex(0);
    g->txtBuscar->setText(QStringLiteral("C1"));
    g->Buscar();
    EXPECT_EQ(g->TotalRegistros(), 10);   // C10..C19
    const QString filtro = g->FiltroBusqueda();
    // An empty box makes Buscar ask through the input box; answered empty, the filter stays as it
    // was, and the prompt begins with the field chosen.
    prompter.answerInput(QString());
    g->txtBuscar->clear();
    g->Buscar();
    EXPECT_EQ(g->FiltroBusqueda(), filtro);
    EXPECT_TRUE(prompter.shown.back().prompt.startsWith(QStringLiteral("Campo seleccionado: Todos\r\nIngrese el texto")));
}

TEST_F(GridFixture, SearchThatFindsNothingShowsAnEmptyRowAndDropsTheFilter)
{
    auto g = Grid(kSql, 3);
    g->setFind(2);
    // For each field a search that finds nothing: the count is 0, the filter is dropped, and the
    // grid keeps its header and one empty row on page 1 of 1.
    for (const char* campo : {"Todos", "Nombre", "Fecha"}) {
        SCOPED_TRACE(campo);
        // Actualizar first, so every case starts from the whole list.
        g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
        g->CboFiltroCampo->setCurrentText(QString::fromLatin1(campo));
        // Fecha needs a valid date or the format message would be shown; 01/01/1999 is valid but
        // matches no row.
        g->txtBuscar->setText(QString::fromLatin1(std::strcmp(campo, "Fecha") == 0 ? "01/01/1999" : "zzzz"));
        // Return in the search box runs the search as Buscar does.
        QTest::keyClick(g->txtBuscar, Qt::Key_Return);
        EXPECT_EQ(g->TotalRegistros(), 0);
        EXPECT_TRUE(g->FiltroBusqueda().isEmpty());
        ASSERT_EQ(g->MsFlexGrid->rows(), 2);
        EXPECT_EQ(g->MsFlexGrid->text(0, 1), QStringLiteral("Codigo"));
        for (int c = 1; c < g->MsFlexGrid->cols(); ++c)
            EXPECT_TRUE(g->MsFlexGrid->text(1, c).isEmpty()) << c << " " << g->MsFlexGrid->text(1, c).toStdString();
        EXPECT_EQ(g->lblPaginas->text(), QStringLiteral("        Página        1 de 1"));
        // The next search starts again from the whole list.
        g->CboFiltroCampo->setCurrentText(QStringLiteral("Nombre"));
        g->txtBuscar->setText(QStringLiteral("nombre 1"));
        g->Buscar();
        EXPECT_EQ(g->TotalRegistros(), 8);
    }
    SinMensajes();
}

// A NUL pasted or typed into the search box, or given to the input box, is dropped:
// the condition is whole and finds its rows.
TEST_F(GridFixture, SearchDropsANulFromEitherBox)
{
    using testing_support::ConNul;
    auto g = Grid(kSql, 3);
    g->setFind(2);
    g->CboFiltroCampo->setCurrentText(QStringLiteral("Nombre"));
    // Pasting text that ConNul has given a NUL, then typing a NUL, both leave only the plain text
    // in the box.
    testing_support::Pegar(g->txtBuscar, ConNul(QStringLiteral("nombre 1"), 3));
    testing_support::TeclaConTexto(g->txtBuscar, QString(QChar(0)));
    EXPECT_EQ(g->txtBuscar->text(), QStringLiteral("nombre 1"));
    QTest::keyClick(g->txtBuscar, Qt::Key_Return);
    EXPECT_EQ(g->TotalRegistros(), 8);
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    // The input-box route: the answer carries a NUL as well, and the apostrophe search still finds
    // row 7 alone.
    prompter.answerInput(ConNul(QStringLiteral("o'brien"), 1));
    g->Buscar();
    EXPECT_EQ(Claves(*g), QStringList{"7"});
    prompter.shown.clear();   // the input box itself
    SinMensajes();
}

TEST_F(GridFixture, SearchThePagePaintsMatchingCells)
{
    auto g = Grid(kSql, 10);
    // Find 1 searches only the page on show: nothing is filtered, so the count stays 31, and
    // matching cells are painted instead.
    g->setFind(1);
    g->CboFiltroCampo->setCurrentText(QStringLiteral("Nombre"));
    g->txtBuscar->setText(QStringLiteral("nombre 2"));
    g->Buscar();
    const int c = Columna(*g, QStringLiteral("Nombre"));
    int pintadas = 0;
    // Every painted cell must be in Nombre and contain the text; at page size 10 the page holds
    // IDs 1 to 10, three of which match, and the current row is left at 10.
    for (int r = 1; r < g->MsFlexGrid->rows(); ++r)
        for (int k = 1; k < g->MsFlexGrid->cols(); ++k)
            if (g->CellBackColor(r, k) == QColor(192, 232, 232)) {
                ++pintadas;
                EXPECT_EQ(k, c);
                EXPECT_TRUE(g->MsFlexGrid->text(r, k).contains(QStringLiteral("NOMBRE 2")));
            }
    EXPECT_EQ(pintadas, 3);   // IDs 2, 6, 10
    EXPECT_EQ(g->Row(), 10);
    EXPECT_EQ(g->TotalRegistros(), 31);
}

TEST_F(GridFixture, CountAndPageList)
{
    // An empty result still gives one page, the header row and one empty row.
    auto vacia = Grid(kSql + QStringLiteral(" WHERE 1 = 0"), 15);
    EXPECT_EQ(vacia->TotalRegistros(), 0);
    EXPECT_EQ(vacia->cboPagSelect->count(), 1);
    EXPECT_EQ(vacia->PaginaActual(), 1);
    EXPECT_EQ(vacia->UltimaPagina(), 1);
    EXPECT_EQ(vacia->MsFlexGrid->rows(), 2);
    EXPECT_EQ(vacia->MsFlexGrid->text(0, 1), QStringLiteral("Codigo"));
    EXPECT_EQ(vacia->lblPaginas->text(), QStringLiteral("        Página        1 de 1"));

    // 16 rows at page size 15 give 2 pages, the last holding only row 16.
    auto g = Grid(kSql + QStringLiteral(" WHERE ID <= 16"), 15);
    EXPECT_EQ(g->TotalRegistros(), 16);
    EXPECT_EQ(g->UltimaPagina(), 2);
    EXPECT_EQ(Claves(*g).size(), 15);
    g->cmdUltimo_Click();
    EXPECT_EQ(Claves(*g), QStringList{"16"});
    int mas = 9;
    // Page 9 of 2 leaves the grid on the last page.
    g->CargarPagina(mas);
    EXPECT_EQ(g->PaginaActual(), 2);
    // A page size bigger than the rows: one page; the page in force is brought back.
    g->CboRegistros->setCurrentIndex(g->CboRegistros->findText(QStringLiteral("100")));
    g->CboRegistros_Click();
    EXPECT_EQ(g->PageSize(), 100);
    EXPECT_EQ(g->UltimaPagina(), 1);
    EXPECT_EQ(g->PaginaActual(), 1);
    EXPECT_EQ(Claves(*g).size(), 16);
    SinMensajes();
}

TEST_F(GridFixture, StatementsThatCannotBePagedShowAsOnePage)
{
    // A grouped statement: its 5 rows show as one page despite page size 2, and the sort and
    // column buttons are hidden.
    auto g = Grid(QStringLiteral("SELECT Nombre, COUNT(*) AS n FROM GRID_PRUEBA GROUP BY Nombre"), 2);
    EXPECT_EQ(g->TotalRegistros(), 5);
    EXPECT_EQ(g->UltimaPagina(), 1);
    EXPECT_EQ(g->MsFlexGrid->rows(), 6);
    EXPECT_TRUE(g->ImgOrdenAsc->isHidden());
    EXPECT_TRUE(g->cmdColumnas->isHidden());
    SinMensajes();
}

TEST_F(GridFixture, MissingKeyColumnLoadsOnePageOfTheHostStatement)
{
    // A key the table does not hold is never paged on: the statement as written, whole.
    auto g = std::make_unique<ZbDbGrid>();
    g->setPageSize(5);
    g->setPrimaryKey(QStringLiteral("NOEXISTE"));
    g->setSQL(kSql);
    g->LoadZbDBGrid();
    EXPECT_EQ(Claves(*g).size(), 31);
    EXPECT_EQ(g->UltimaPagina(), 1);
    EXPECT_EQ(g->UltimaSentencia().trimmed(), kSql);
    SinMensajes();
    // A chosen column the statement no longer returns: one page of the host's statement.
    prompter.answerMsgBox(plat::mb::IdIgnore);
    auto h = std::make_unique<ZbDbGrid>();
    h->setPageSize(5);
    h->setCamposSel(QStringLiteral("[Codigo], [NOEXISTE], [ID]"));
    h->setSQL(kSql);
    h->LoadZbDBGrid();
    EXPECT_EQ(Claves(*h).size(), 5);
    EXPECT_TRUE(h->UltimaSentencia().contains(QStringLiteral("TOP 5"))) << h->UltimaSentencia().toStdString();
}

TEST_F(GridFixture, PageSizeEntry)
{
    auto g = Grid(kSql, 10);
    // Typed where the keyboard really is: the page-size box with the focus.
    g->show();
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get(), 2000));
    // Keys are sent to the focused widget, so the test first checks that the focus is in the
    // page-size box.
    g->CboRegistros->setFocus();
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    ASSERT_TRUE(foco == g->CboRegistros || g->CboRegistros->isAncestorOf(foco));
    struct Caso {
        const char* tecleado;
        const char* queda;   // what the box shows before Enter
        long tam;
        const char* mensaje;
    };
    // Letters and signs are dropped as typed ("a1b5" leaves "15"); 0 is raised to 1 and 5000
    // lowered to 2000, each with its message; Enter applies the size, e.g. 25 gives 25 rows and
    // (31 + 24) / 25 = 2 pages.
    const Caso casos[] = {{"25", "25", 25, nullptr},
                          {"0", "0", 1, "El tamaño de la página en registos no puede ser menor a 1 por página."},
                          {"5000", "5000", 2000, "El tamaño de la página en registros no puede superar los 2000 por página."},
                          {"a1b5", "15", 15, nullptr},
                          {"-7.5", "75", 75, nullptr},
                          // A size that begins a listed one is taken as typed, not completed to the listed one.
                          {"3", "3", 3, nullptr},
                          {"1", "1", 1, nullptr},
                          {"20", "20", 20, nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        // Box and recorded prompts cleared before each case, so each case sees only its own text
        // and message.
        g->CboRegistros->lineEdit()->clear();
        prompter.shown.clear();
        if (c.mensaje)
            prompter.answerMsgBox(plat::mb::IdOK);
        g->CboRegistros->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.tecleado));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);   // discarded
        EXPECT_EQ(g->CboRegistros->currentText().toStdString(), c.queda);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(g->PageSize(), c.tam);
        EXPECT_EQ(Claves(*g).size(), std::min(31L, c.tam));
        EXPECT_EQ(g->UltimaPagina(), int((31 + c.tam - 1) / c.tam));
        if (c.mensaje) {
            ASSERT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].prompt, QString::fromUtf8(c.mensaje));
            EXPECT_EQ(prompter.shown[0].buttons, plat::mb::Information);
            EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Aviso al Usuario"));
        } else {
            EXPECT_TRUE(prompter.shown.empty());
        }
        // Enter takes the focus to the grid.
        EXPECT_EQ(QApplication::focusWidget(), g->MsFlexGrid);
    }
    // Nor does a paste bring letters in.
    g->CboRegistros->lineEdit()->clear();
    g->CboRegistros->setFocus();
    // Shift+Insert pastes "4a0"; the letter is dropped, leaving "40".
    QGuiApplication::clipboard()->setText(QStringLiteral("4a0"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(g->CboRegistros->currentText().toStdString(), "40");
}

TEST_F(GridFixture, KeysTurnPagesAtTheEdgesOnTheSecondPress)
{
    // Page size 10: page 2 holds rows 11 to 20, and page 4 holds only row 31.
    auto g = Grid(kSql, 10);
    g->cmdSiguiente_Click();
    ASSERT_EQ(g->PaginaActual(), 2);
    const int ultima = g->MsFlexGrid->rows() - 1;
    g->setRowCol(ultima, 1);
    // At the last row the first Down stays on the page, and only a second Down in a row turns it;
    // an Up in between starts the count again.
    QTest::keyClick(g->MsFlexGrid, Qt::Key_Down);
    EXPECT_EQ(g->PaginaActual(), 2);
    QTest::keyClick(g->MsFlexGrid, Qt::Key_Up);   // starts the count again
    g->setRowCol(ultima, 1);
    QTest::keyClick(g->MsFlexGrid, Qt::Key_Down);
    EXPECT_EQ(g->PaginaActual(), 2);
    QTest::keyClick(g->MsFlexGrid, Qt::Key_Down);
    EXPECT_EQ(g->PaginaActual(), 3);
    // Row numbers run on from the page; column 0 fits the widest number and one more.
    EXPECT_EQ(g->MsFlexGrid->text(1, 0), QStringLiteral("21"));
    EXPECT_EQ(g->MsFlexGrid->text(10, 0), QStringLiteral("30"));
    // Column 0 is as wide as "XXX": the widest number, "30", has two digits, plus one.
    EXPECT_EQ(g->MsFlexGrid->colWidthTwips(0),
              plat::twips::FromPixels(QFontMetrics(g->MsFlexGrid->font()).horizontalAdvance(QStringLiteral("XXX")),
                                      g->MsFlexGrid));
    // PageDown turns at once, but on the last page it does nothing.
    QTest::keyClick(g->MsFlexGrid, Qt::Key_PageDown);
    EXPECT_EQ(g->PaginaActual(), 4);
    QTest::keyClick(g->MsFlexGrid, Qt::Key_PageDown);
    EXPECT_EQ(g->PaginaActual(), 4);
    // The host may change the key before the grid acts on it.
    QObject::connect(g.get(), &ZbDbGrid::MSFlexGridKeyDown, g.get(), [](int& code, int&) {
        if (code == 33)
            code = 0;
    });
    QTest::keyClick(g->MsFlexGrid, Qt::Key_PageUp);
    EXPECT_EQ(g->PaginaActual(), 4);
}

TEST_F(GridFixture, LoadingGuardIgnoresNavigationDuringALoad)
{
    auto g = Grid(kSql, 10);
    int cargadas = 0;
    // During Actualizar's load PaginaCargada fires once; the Next click from inside the handler is
    // ignored, so the grid stays on page 1.
    QObject::connect(g.get(), &ZbDbGrid::PaginaCargada, g.get(), [&](int& pagina) {
        ++cargadas;
        EXPECT_GE(pagina, 1);
        g->cmdSiguiente_Click();   // arrives while the count's load runs: ignored
    });
    g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
    EXPECT_EQ(cargadas, 1);
    EXPECT_EQ(g->PaginaActual(), 1);
}

TEST_F(GridFixture, DestroyingTheGridKeepsTheConnection)
{
    {
        auto g = Grid(kSql, 10);
        // The grid's own connection string is kept and read back; destroying the grid must still
        // leave the shared gDB connection open with the table readable.
        g->setConString(QStringLiteral("Server=otro;Pwd=secreto"));
        EXPECT_EQ(g->ConString(), QStringLiteral("Server=otro;Pwd=secreto"));
    }
    ASSERT_TRUE(GDBExists());
    EXPECT_TRUE(gDB().gOpenFlag);
    ado::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM GRID_PRUEBA"), rs);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 31);
    SinMensajes();
}

TEST_F(GridFixture, SurfaceDefaultsAndSavedValues)
{
    ZbDbGrid nuevo;
    // A new control defaults to page size 4000, Find 2, Order 1, date format 103, key ID, page 1,
    // and is disabled until loaded.
    EXPECT_EQ(nuevo.PageSize(), 4000);
    EXPECT_EQ(nuevo.Find(), 2);
    EXPECT_EQ(nuevo.Order(), 1);
    EXPECT_EQ(nuevo.FormatDate(), 103);
    EXPECT_EQ(nuevo.PrimaryKey(), QStringLiteral("ID"));
    EXPECT_EQ(nuevo.PaginaActual(), 1);
    EXPECT_FALSE(nuevo.isEnabled());
    nuevo.setSQL(QStringLiteral("SELECT a FROM t"));
    // setSQL stores the statement with a trailing space added.
    EXPECT_EQ(nuevo.SQL(), QStringLiteral("SELECT a FROM t "));

    ZbDbGrid leido;
    // Read from a bag without PageSize, the size is 5, not the 4000 of a new control, and the SQL
    // is kept exactly as given.
    leido.LeerPropiedades({{QStringLiteral("SQL"), QStringLiteral("SELECT b FROM u")}});
    EXPECT_EQ(leido.PageSize(), 5);
    EXPECT_TRUE(leido.AnchoColFijo());
    EXPECT_FALSE(leido.Columnas());
    EXPECT_EQ(leido.SQL(), QStringLiteral("SELECT b FROM u"));
    EXPECT_EQ(leido.AlignCommandBar(), 2);
    // A wrong Find is skipped while reading; set by the host it reaches the host.
    leido.LeerPropiedades({{QStringLiteral("Find"), 7}, {QStringLiteral("PageSize"), 20}});
    EXPECT_EQ(leido.PageSize(), 20);
    EXPECT_THROW(leido.setFind(3), plat::AppError);
    const QVariantMap bolsa = leido.EscribirPropiedades();
    // Order is not written to the bag, while PageSize 20 is.
    EXPECT_FALSE(bolsa.contains(QStringLiteral("Order")));
    EXPECT_EQ(bolsa.value(QStringLiteral("PageSize")).toInt(), 20);
}

TEST_F(GridFixture, MenuMarks)
{
    ZbDbGrid g;
    auto textos = [](QMenu* m) { return QStringList{m->actions()[0]->text(), m->actions()[1]->text()}; };
    // The chosen item is prefixed with "» "; choosing the same value twice still leaves a single
    // mark.
    g.setFind(1);
    EXPECT_EQ(textos(g.menuBuscar), (QStringList{"» Buscar en Página Actual", "Buscar en todas las Páginas"}));
    g.setFind(2);
    g.setFind(2);
    EXPECT_EQ(textos(g.menuBuscar), (QStringList{"Buscar en Página Actual", "» Buscar en todas las Páginas"}));
    // Menu clicks keep the width of the unmarked text and change no reload.
    ZbDbGrid m;
    // Item 2 of the order menu selects multiple sorting and item 1 individual; choosing item 2
    // again changes nothing.
    m.Toolbar2_ButtonMenuClick(2);
    EXPECT_EQ(textos(m.menuOrden), (QStringList{"  Ordemaniento Individual", "» Ordenamiento Múltiple"}));
    EXPECT_EQ(m.Order(), 2);
    m.Toolbar2_ButtonMenuClick(2);
    EXPECT_EQ(textos(m.menuOrden), (QStringList{"  Ordemaniento Individual", "» Ordenamiento Múltiple"}));
    m.Toolbar2_ButtonMenuClick(1);
    EXPECT_EQ(textos(m.menuOrden), (QStringList{"» Ordemaniento Individual", "  Ordenamiento Múltiple"}));
    EXPECT_EQ(m.Order(), 1);
    // Item 1 of the search menu sets Find to 1.
    m.Toolbar1_ButtonMenuClick(1);
    EXPECT_EQ(m.Find(), 1);
}

TEST(GridDiseno, LayoutArithmetic)
{
    // Twips: the grid is 100 narrower than W (7900), the command bar ends 600 above statusTop
    // (4455) and the progress bar 60 below it (5115); filtTop stays 0.
    controls::DisenoGrid d;
    d.H = 5370;
    d.W = 8000;
    d.S = 315;
    d.statusTop = 5055;
    d.cmdTop = 123;
    d.filtTop = 0;
    auto r = controls::Distribuir(d);
    EXPECT_DOUBLE_EQ(r.gridHeight, 4055);
    EXPECT_DOUBLE_EQ(r.gridWidth, 7900);
    EXPECT_DOUBLE_EQ(r.cmdTop, 4455);
    EXPECT_DOUBLE_EQ(r.filtTop, 0);
    EXPECT_DOUBLE_EQ(r.pbarTop, 5115);
    EXPECT_DOUBLE_EQ(r.cancelLeft, r.pbarLeft - r.pbarWidth - 100);
    // Command bar aligned with 1 goes to the top at 0 and pushes the grid down to 600.
    d.alignCommandBar = 1;
    r = controls::Distribuir(d);
    EXPECT_DOUBLE_EQ(r.cmdTop, 0);
    EXPECT_DOUBLE_EQ(r.gridTop, 600);
    // Command bar value 7 leaves cmdTop at its input 123; filter bar aligned with 2 goes to 4655,
    // 400 above statusTop.
    d.alignCommandBar = 7;
    d.alignFilterBar = 2;
    r = controls::Distribuir(d);
    EXPECT_DOUBLE_EQ(r.cmdTop, 123);
    EXPECT_DOUBLE_EQ(r.filtTop, 4655);
}

TEST_F(GridFixture, EventsAndHighlight)
{
    auto g = Grid(kSql, 10);
    int entrar = 0, salir = 0, cambio = 0, ajustadas = 0;
    QObject::connect(g.get(), &ZbDbGrid::MsFlexGridEnterCell, g.get(), [&] { ++entrar; });
    QObject::connect(g.get(), &ZbDbGrid::MSFlexGridLeaveCell, g.get(), [&] { ++salir; });
    QObject::connect(g.get(), &ZbDbGrid::MSFlexGridRowColChange, g.get(), [&] { ++cambio; });
    QObject::connect(g.get(), &ZbDbGrid::ColumnasAjustadas, g.get(), [&] { ++ajustadas; });
    // Each setRowCol raises one enter, one leave and one row-col change.
    g->setRowCol(2, 2);
    g->setRowCol(3, 2);
    EXPECT_EQ(entrar, 2);
    EXPECT_EQ(salir, 2);
    EXPECT_EQ(cambio, 2);
    EXPECT_EQ(g->CellBackColor(3, 2), QColor(255, 255, 255));   // no highlight unless asked
    // With pPintaFilaSel set, the current cell is painted cyan and bold, and both are removed once
    // the cursor leaves it.
    g->pPintaFilaSel = true;
    g->setRowCol(4, 2);
    EXPECT_EQ(g->CellBackColor(4, 2), QColor(0, 255, 255));
    EXPECT_TRUE(g->CellFontBold(4, 2));
    g->setRowCol(5, 2);
    EXPECT_EQ(g->CellBackColor(4, 2), QColor(255, 255, 255));
    EXPECT_FALSE(g->CellFontBold(4, 2));
    // Focusing the edit box clears the grid's current cell.
    int foco = 0;
    QObject::connect(g.get(), &ZbDbGrid::txtEditGotFocus, g.get(), [&] { ++foco; });
    // Giving focus to the edit box raises txtEditGotFocus and clears the highlight from the grid's
    // last cell.
    g->txtEdit1->show();
    g->activateWindow();
    g->txtEdit1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(foco, 1);
    EXPECT_EQ(g->CellBackColor(5, 2), QColor(255, 255, 255));
    EXPECT_FALSE(g->CellFontBold(5, 2));
    // Mouse moves over the edit box arrive as its MouseDown.
    int movidas = 0;
    QObject::connect(g.get(), &ZbDbGrid::txtEditMouseDown, g.get(), [&](int&, int&, float&, float&) { ++movidas; });
    // Two mouse moves with no button held over the edit box give two txtEditMouseDown signals.
    for (int x : {5, 8}) {
        QMouseEvent mover(QEvent::MouseMove, QPointF(x, 5), g->txtEdit1->mapToGlobal(QPointF(x, 5)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->txtEdit1, &mover);
    }
    EXPECT_EQ(movidas, 2);
    g->Toolbar1_ButtonClick(QStringLiteral("AJUSTACOL"));
    EXPECT_EQ(ajustadas, 1);
    // Sorted header colour and status text.
    g->pPintaFilaSel = false;
    // Sorting ascending on Codigo colours its header cell and writes the ORDER BY into the status
    // panel.
    g->setRowCol(1, Columna(*g, QStringLiteral("Codigo")));
    g->ImgOrdenAsc_Click();
    EXPECT_EQ(g->CellBackColor(0, Columna(*g, QStringLiteral("Codigo"))), QColor(217, 246, 210));
    EXPECT_EQ(g->panelOrden->text(), QStringLiteral(" Orden:  Order by [Codigo] Asc "));
    // Excel exports the query as last counted: a workbook handed to the desktop.
    QString abierto;
    {
        // The opener only records the path handed to the desktop; the default export writes a
        // non-empty .xlsx file.
        plat::ScopedFileOpener abridor([&](const QString& ruta) {
            abierto = ruta;
            return true;
        });
        g->Toolbar1_ButtonClick(QStringLiteral("Excel"));
    }
    EXPECT_TRUE(abierto.endsWith(QStringLiteral(".xlsx"))) << abierto.toStdString();
    EXPECT_GT(QFileInfo(abierto).size(), 0);
    QString exportada;
    // Once an exporter is set, the export hands it the last counted query, which here equals the
    // grid's SQL, instead of writing a workbook.
    ZbDbGrid::SetExportador([&](QString& sql) { exportada = sql; });
    g->Toolbar1_ButtonClick(QStringLiteral("EXCEL"));
    EXPECT_EQ(exportada, g->UltimaConsulta());
    EXPECT_EQ(exportada, g->SQL());
    // Inicializa empties and disables the grid.
    g->Inicializa();
    EXPECT_FALSE(g->isEnabled());
    EXPECT_EQ(g->OrdenSent(), 3);
    EXPECT_TRUE(g->MsFlexGrid->text(1, 1).isEmpty());
}
