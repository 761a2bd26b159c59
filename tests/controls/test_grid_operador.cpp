// The grid as the operator meets it again and again: reloads after a sort, the sort
// pictures from the row-number column, and the column chooser's dialog, saved
// layouts, date searches and current cell after a change of columns.
#include "controls/FrmCampos.h"
#include "controls/ZbDbGrid.h"
#include "data/DataGlobals.h"
#include "tests/controls/GridFixture.h"
#include "tests/controls/XlsxLeido.h"
#include "platform/ui/Desktop.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using controls::ZbDbGrid;

namespace {

const QString kSql = QStringLiteral("SELECT Codigo, Nombre, Fecha, Importe, Notas FROM GRID_PRUEBA");

// The keys of a statement on the store, in its order.
QStringList ClavesDe(const QString& sql)
{
    QStringList out;
    ado::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    for (rs.MoveFirst(); rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
        out << rs.Fields(0).Value.toString();
    gDB().CierraRecordset(rs);
    return out;
}

} // namespace

// Each case sorts a fresh grid by clicks and then reloads it with another statement, as a list
// form does. It then checks that the sort survives only for columns the new statement still has:
// in the direction reported, the caption colour, every page walked on the store and the SQL Server
// text of page 2.
TEST_F(GridFixture, ReloadKeepsTheSortWhileItsColumnsAreInTheStatement)
{
    struct Paso {
        const char* columna;
        int sentido;   // 1 up, 2 down
    };
    // One scenario: the clicks to make, the sort mode and statement to load first, the reload
    // statement, and what must hold afterwards.
    struct Caso {
        std::vector<Paso> orden;
        int order;              // 1 one column, 2 several
        const char* recarga;    // the statement of the reload
        // Whether any sort direction is expected to survive the reload; when false, the direction
        // must read 0 and the pages follow the reload's own ORDER BY.
        bool conserva;
        const char* esperado;   // the order the pages must follow
        const char* inicial = nullptr;   // the statement of the first load (kSql when none)
        Paso queda{};                    // the column that holds the sort after the reload (the last one when none)
        const char* termino = nullptr;   // its term in the page text (its caption's when none)
    };
    // Worked case six: Nombre up, then Codigo down, in multi-column mode. The reload drops Nombre,
    // so only "Codigo DESC" survives, with ID last as the tie-break. In the caption cases, X first
    // names Codigo; the reload gives X to Nombre, and the term must stay on Codigo.
    const Caso casos[] = {
        {{{"Nombre", 1}}, 1, "SELECT Codigo, Nombre, Fecha, Importe, Notas FROM GRID_PRUEBA", true, "ORDER BY Nombre, ID"},
        {{{"Importe", 2}}, 1, "SELECT Codigo, Nombre, Fecha, Importe FROM GRID_PRUEBA ORDER BY Codigo", true,
         "ORDER BY Importe DESC, ID"},
        {{{"Nombre", 1}}, 1, "SELECT Codigo, Fecha, Importe FROM GRID_PRUEBA ORDER BY Codigo DESC", false,
         "ORDER BY Codigo DESC, ID"},
        {{{"Fecha", 2}}, 1, "SELECT Codigo, Nombre FROM GRID_PRUEBA", false, "ORDER BY ID"},
        {{{"Nombre", 1}, {"Codigo", 2}}, 2, "SELECT Codigo, Nombre, Importe FROM GRID_PRUEBA", true,
         "ORDER BY Nombre, Codigo DESC, ID"},
        // Each term is kept while its column is there, and only then.
        {{{"Nombre", 1}, {"Codigo", 2}}, 2, "SELECT Codigo, Importe FROM GRID_PRUEBA", true, "ORDER BY Codigo DESC, ID"},
        {{{"Codigo", 2}, {"Nombre", 1}}, 2, "SELECT Codigo, Importe FROM GRID_PRUEBA", true, "ORDER BY Codigo DESC, ID",
         nullptr, {"Codigo", 2}},
        // The host's order names a column that is not shown: the same statement again.
        {{{"Nombre", 2}}, 2, "SELECT Nombre, Importe FROM GRID_PRUEBA ORDER BY Codigo", true,
         "ORDER BY Codigo, Nombre DESC, ID", "SELECT Nombre, Importe FROM GRID_PRUEBA ORDER BY Codigo"},
        // A caption that now names another column: the term stays on its column.
        {{{"X", 1}}, 2, "SELECT Nombre AS X, Codigo FROM GRID_PRUEBA", true, "ORDER BY Codigo, ID",
         "SELECT Codigo AS X, Nombre FROM GRID_PRUEBA", {"Codigo", 1}},
        {{{"X", 2}}, 1, "SELECT Codigo AS Y, Nombre FROM GRID_PRUEBA", true, "ORDER BY Codigo DESC, ID",
         "SELECT Codigo AS X, Nombre FROM GRID_PRUEBA", {"Y", 2}, "[Codigo] Desc"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.recarga);
        // A fresh grid per case, so no sort or statement carries over from the previous case.
        auto g = Grid(c.inicial ? QString::fromLatin1(c.inicial) : kSql, 4);
        // Chooses one-column (1) or multi-column (2) sorting before any click, because the mode
        // decides whether a second click adds a term or replaces the first.
        g->setOrder(c.order);
        for (const Paso& p : c.orden) {
            // The sort pictures act on the current column, so the cursor is first put on row 1 of
            // the column named in the step.
            g->setRowCol(1, Columna(*g, QString::fromLatin1(p.columna)));
            p.sentido == 1 ? g->ImgOrdenAsc_Click() : g->ImgOrdenDesc_Click();
        }
        // The list form's reload: a statement, then the load.
        g->setSQL(QString::fromLatin1(c.recarga));
        // The statement is set first and loaded second, in that order, as the list form does when
        // it reloads.
        g->LoadZbDBGrid();
        // The column expected to hold the sort: the case's own choice when given, otherwise the
        // column of the last click.
        const Paso& ultimo = c.queda.columna ? c.queda : c.orden.back();
        // A kept sort reports its last direction (1 up, 2 down); a dropped one reports 0.
        EXPECT_EQ(g->OrdenSent(), c.conserva ? ultimo.sentido : 0);
        // An empty bracketed term would mean a sort term lost its column name during the reload.
        EXPECT_FALSE(g->OrderBy().contains(QLatin1String("[]"))) << g->OrderBy().toStdString();
        EXPECT_FALSE(g->panelOrden->text().contains(QLatin1String("[]"))) << g->panelOrden->text().toStdString();
        if (c.conserva) {
            const int col = Columna(*g, QString::fromLatin1(ultimo.columna));
            // The caption cell of the sorted column takes one colour for ascending and another for
            // descending; the check runs only when the sort is kept.
            EXPECT_EQ(g->CellBackColor(0, col), ultimo.sentido == 1 ? QColor(217, 246, 210) : QColor(238, 214, 238));
        }
        // Every page on the store, and the server's text of a middle page.
        const QStringList esperadas =
            ClavesDe(QStringLiteral("SELECT ID FROM GRID_PRUEBA ") + QString::fromLatin1(c.esperado));
        // The expected keys come from the store with the case's ORDER BY, so the pages must match
        // the database's own order row for row.
        EXPECT_EQ(Recorrer(*g), esperadas);
        controls::GridQuery q = g->Consulta();
        // The server text for page 2 is built from the grid's query with the current total, to
        // check the sort term reaches the paged statement.
        const QString servidor = q.SentenciaPagina(2, controls::DialectoGrid::SqlServer, g->TotalRegistros());
        EXPECT_FALSE(servidor.contains(QLatin1String("[]"))) << servidor.toStdString();
        if (c.conserva) {
            // Without an explicit term, the expected text is the column in brackets plus its
            // direction, e.g. Importe down gives "[Importe] Desc".
            const QString termino = c.termino ? QString::fromLatin1(c.termino)
                                              : QLatin1Char('[') + QString::fromLatin1(ultimo.columna)
                    + (ultimo.sentido == 1 ? QStringLiteral("] Asc") : QStringLiteral("] Desc"));
            EXPECT_TRUE(servidor.contains(termino)) << servidor.toStdString();
        }
        SinMensajes();
    }
}

// The host's ORDER BY is taken as the multi-column sort. A direction clicked on a column it
// already names must replace that column's term, not add a second one. For example, "codigo ASC,
// Nombre" with Codigo down becomes "Nombre, Codigo DESC". The match ignores case and brackets.
TEST_F(GridFixture, SortTermOnAColumnTheHostOrderNamesReplacesIt)
{
    // The multi-column sort from the host's own order, then a direction on a column it names.
    const std::tuple<const char*, const char*, int, const char*> casos[] = {
        {"ORDER BY Codigo", "Codigo", 2, "ORDER BY Codigo DESC, ID"},
        {"ORDER BY codigo ASC, Nombre", "Codigo", 2, "ORDER BY Nombre, Codigo DESC, ID"},
        {"ORDER BY Nombre DESC, [Codigo]", "Codigo", 1, "ORDER BY Nombre DESC, Codigo, ID"},
        {"ORDER BY Nombre, Codigo DESC", "Nombre", 2, "ORDER BY Codigo DESC, Nombre DESC, ID"},
    };
    for (const auto& [orden, columna, sentido, esperado] : casos) {
        SCOPED_TRACE(orden);
        auto g = Grid(kSql + QLatin1Char(' ') + QString::fromLatin1(orden), 4);
        // Switches to multi-column sorting, so the host's ORDER BY terms become the sort the click
        // then edits.
        g->Toolbar2_ButtonMenuClick(2);
        g->setRowCol(1, Columna(*g, QString::fromLatin1(columna)));
        sentido == 1 ? g->ImgOrdenAsc_Click() : g->ImgOrdenDesc_Click();
        // Each column once in the order, as the server demands.
        QStringList nombres;
        // Takes the first word of each term, normalised, so "[Codigo]", "codigo" and "Codigo DESC"
        // all compare as one name.
        for (const QString& t : controls::TerminosOrden(g->OrderBy()))
            nombres << controls::NombreNormal(t.section(QLatin1Char(' '), 0, 0));
        // removeDuplicates returns how many entries it dropped, so zero proves each column appears
        // only once in the order.
        EXPECT_EQ(nombres.removeDuplicates(), 0) << g->OrderBy().toStdString();
        EXPECT_EQ(Recorrer(*g), ClavesDe(QStringLiteral("SELECT ID FROM GRID_PRUEBA ") + QString::fromLatin1(esperado)));
        SinMensajes();
    }
}

// Two columns may share a caption, or a caption may hold a closing bracket. Each column must still
// show, sort and search its own expression, not the first one found under that caption.
TEST_F(GridFixture, EachCaptionShowsItsOwnColumn)
{
    // Two columns under one caption, and captions holding the closing bracket.
    const std::pair<const char*, QStringList> casos[] = {
        {"SELECT Codigo AS X, Nombre AS X, Importe FROM GRID_PRUEBA", {"X", "X", "Importe"}},
        {"SELECT Codigo AS [Co]]d], Nombre AS \"N]o\", Importe FROM GRID_PRUEBA", {"Co]d", "N]o", "Importe"}},
    };
    for (const auto& [sql, titulos] : casos) {
        SCOPED_TRACE(sql);
        auto g = Grid(QString::fromUtf8(sql), 40);
        // All 31 rows fit on one page here, plus the caption row, giving 32.
        ASSERT_EQ(g->MsFlexGrid->rows(), 32);
        for (int c = 0; c < titulos.size(); ++c)
            EXPECT_EQ(g->MsFlexGrid->text(0, c + 1), titulos[c]);
        const int id = Columna(*g, QStringLiteral("ID"));
        // The first, a middle and the last row are checked against the store by their ID. A column
        // reading the wrong expression would show the other column's value.
        for (int r : {1, 7, 31}) {
            const QString donde = QStringLiteral(" FROM GRID_PRUEBA WHERE ID = ") + g->MsFlexGrid->text(r, id);
            EXPECT_EQ(g->MsFlexGrid->text(r, 1), Valor(QStringLiteral("SELECT Codigo") + donde));
            EXPECT_EQ(g->MsFlexGrid->text(r, 2), Valor(QStringLiteral("SELECT Nombre") + donde));
        }
        // Sorted and searched under its caption.
        g->setRowCol(1, 1);
        // Sorting column 1 down must sort by Codigo, even when column 2 carries the same caption.
        g->ImgOrdenDesc_Click();
        EXPECT_EQ(Claves(*g), ClavesDe(QStringLiteral("SELECT ID FROM GRID_PRUEBA ORDER BY Codigo DESC, ID")));
        // The same statement again keeps that sort on that column.
        g->setSQL(QString::fromUtf8(sql));
        g->LoadZbDBGrid();
        EXPECT_EQ(g->OrdenSent(), 2);
        EXPECT_EQ(g->CellBackColor(0, 1), QColor(238, 214, 238));
        EXPECT_EQ(Claves(*g), ClavesDe(QStringLiteral("SELECT ID FROM GRID_PRUEBA ORDER BY Codigo DESC, ID")));
        // The search runs only when the captions differ, since setting the combo's text cannot
        // pick the second of two equal captions. The single quote in the text must reach the
        // search intact.
        if (titulos[1] != titulos[0]) {
            g->CboFiltroCampo->setCurrentText(titulos[1]);
            g->txtBuscar->setText(QStringLiteral("o'brien"));
            g->Buscar();
            EXPECT_EQ(Claves(*g), QStringList{QStringLiteral("7")});
        }
        SinMensajes();
    }
}

// Under two equal X captions, each clicked column must sort by its own expression in both modes,
// keep that sort and colour across a reload, and be searchable as an entry of its own.
TEST_F(GridFixture, EachColumnUnderARepeatedCaptionSortsAndSearchesOnItsOwnExpression)
{
    const QString sql = QStringLiteral("SELECT Codigo AS X, Nombre AS X, Importe FROM GRID_PRUEBA");
    // Sorts as clicked (column, direction) with the individual (1) or multi-column (2) order.
    struct Caso {
        int orden;
        std::vector<std::pair<int, int>> clics;
        const char* esperado;
    };
    // Each click is a (column, direction) pair. In the multi-column cases the terms follow click
    // order, so the same two clicks swapped give a different ORDER BY.
    const Caso casos[] = {
        {1, {{2, 2}}, "ORDER BY Nombre DESC, ID"},
        {2, {{2, 2}, {1, 1}}, "ORDER BY Nombre DESC, Codigo, ID"},
        {2, {{1, 1}, {2, 2}}, "ORDER BY Codigo, Nombre DESC, ID"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        auto g = Grid(sql, 4);
        g->Toolbar2_ButtonMenuClick(c.orden);
        for (const auto& [columna, sentido] : c.clics) {
            g->setRowCol(1, columna);
            sentido == 1 ? g->ImgOrdenAsc_Click() : g->ImgOrdenDesc_Click();
        }
        const QStringList esperadas = ClavesDe(QStringLiteral("SELECT ID FROM GRID_PRUEBA ") + QString::fromLatin1(c.esperado));
        EXPECT_EQ(Recorrer(*g), esperadas);
        // A reload keeps the sort on that very column, coloured there.
        g->setSQL(sql);
        g->LoadZbDBGrid();
        EXPECT_EQ(Recorrer(*g), esperadas);
        const int ultima = c.clics.back().first;
        const QColor marca = c.clics.back().second == 1 ? QColor(217, 246, 210) : QColor(238, 214, 238);
        EXPECT_EQ(g->CellBackColor(0, ultima), marca);
        // Columns 1 and 2 hold the two X captions, so 3 - ultima is the other one; it must not
        // carry the mark.
        EXPECT_NE(g->CellBackColor(0, 3 - ultima), marca);
        SinMensajes();
    }
    // "Buscar por" the second X, or every column, searches Nombre there.
    for (int entrada : {2, 0}) {
        SCOPED_TRACE(entrada);
        auto g = Grid(sql, 4);
        // Guards that entry 2 really is the second X before the search relies on it.
        ASSERT_EQ(g->CboFiltroCampo->itemText(2), QStringLiteral("X"));
        g->CboFiltroCampo->setCurrentIndex(entrada);
        g->txtBuscar->setText(QStringLiteral("o'brien"));
        g->Buscar();
        EXPECT_EQ(Claves(*g), QStringList{QStringLiteral("7")});
        SinMensajes();
    }
}

// Starts on row 1 and column 1. The cursor then moves to the last cell, so the view scrolls right,
// and a reload must bring back row 1, column 1 and scroll position 0.
TEST_F(GridFixture, EveryLoadStartsOnTheFirstShownColumnScrolledLeft)
{
    auto g = Grid(kSql, 10);
    // A narrow grid, so the last column lies outside the view and reaching it must scroll.
    g->resize(260, 300);
    QApplication::processEvents();
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 1);
    const int ultima = g->MsFlexGrid->cols() - 1;
    g->setRowCol(g->MsFlexGrid->rows() - 1, ultima);
    QApplication::processEvents();
    // Proves the grid really scrolled; otherwise the later check for position 0 would pass without
    // testing anything.
    ASSERT_GT(g->MsFlexGrid->horizontalScrollBar()->value(), 0);
    g->setSQL(kSql);
    g->LoadZbDBGrid();
    QApplication::processEvents();
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 1);
    // The view's own current index is checked too, not only the grid's Col, so both agree after
    // the load.
    EXPECT_EQ(g->MsFlexGrid->currentIndex().column(), 1);
    EXPECT_EQ(g->MsFlexGrid->horizontalScrollBar()->value(), 0);
    SinMensajes();
}

// With the cursor on column 0, the row-number column, the sort pictures sort the first shown
// column, Codigo. The order panel must then name it.
TEST_F(GridFixture, SortPicturesInTheRowNumberColumnSortTheFirstShownColumn)
{
    auto g = Grid(kSql, 10);
    // The IDs of the highest and lowest Codigo are the first keys the page must show after a
    // descending or ascending sort.
    const QString mayor = ClavesDe(QStringLiteral("SELECT ID FROM GRID_PRUEBA ORDER BY Codigo DESC")).front();
    const QString menor = ClavesDe(QStringLiteral("SELECT ID FROM GRID_PRUEBA ORDER BY Codigo")).front();
    // Descending runs first, then ascending, so each click changes the order the grid already has.
    for (int sentido : {2, 1}) {
        g->setRowCol(1, 0);
        ASSERT_EQ(g->Col(), 0);
        (sentido == 1 ? g->ImgOrdenAsc : g->ImgOrdenDesc)->click();
        EXPECT_EQ(g->OrdenSent(), sentido);
        EXPECT_EQ(g->panelOrden->text(),
                  sentido == 1 ? QStringLiteral(" Orden:  Order by [Codigo] Asc ") : QStringLiteral(" Orden:  Order by [Codigo] Desc "));
        EXPECT_EQ(Claves(*g).front(), sentido == 1 ? menor : mayor);
    }
    SinMensajes();
}

namespace {

// Tests that swap the column chooser's dialog for a fixed answer and read the layout it stores.
class ElegirColumnas : public GridFixture {
protected:
    // The chooser's answer: these columns, in this order (the list in the dialog's order).
    static void Elegidas(const QStringList& nombres)
    {
        // The installed selector fills the answer a confirmed dialog would give. For {Nombre,
        // Codigo} it sets "[Nombre], [Codigo], [ID]" with ordinals "1|2|", and the order list
        // equals the selection.
        ZbDbGrid::SetSelectorColumnas([nombres](ZbDbGrid::EleccionColumnas& e) {
            QStringList sel, ord;
            for (int i = 0; i < nombres.size(); ++i) {
                sel << QLatin1Char('[') + nombres[i] + QLatin1Char(']');
                ord << QString::number(i + 1);
            }
            // Cancelar false marks the choice as confirmed, so the grid applies and stores it.
            e.Cancelar = false;
            e.gCamposSel = sel.join(QStringLiteral(", ")) + QStringLiteral(", [ID]");
            e.gOrdinalSel = ord.join(QLatin1Char('|')) + QLatin1Char('|');
            e.gCamposOrden = e.gCamposSel;
        });
    }
    // Reads VALOR from TA_CONFIG_FORM with no condition, so the tests expect a single stored
    // layout there.
    QString Guardado() const { return Valor(QStringLiteral("SELECT VALOR FROM TA_CONFIG_FORM")); }
};

} // namespace

// Closing the real dialog with Esc or the window's close must leave the stored layout, the
// selected fields and the column count as they were.
TEST_F(ElegirColumnas, EscOrClosingTheDialogStoresAndChangesNothing)
{
    {
        // Scoped, so the first grid is gone before a new one reads the stored choice.
        auto primera = GridColumnas();
        Elegidas({QStringLiteral("Nombre"), QStringLiteral("Codigo")});
        primera->cmdColumnas->click();
    }
    ASSERT_EQ(Guardado(), QStringLiteral("[Nombre]|[Codigo]|ID"));
    // A new grid shows the stored choice; its chooser opens with nothing checked.
    auto g = GridColumnas();
    ASSERT_EQ(g->MsFlexGrid->text(0, 1), QStringLiteral("Nombre"));
    const QString camposSel = g->CamposSel();
    const int cols = g->MsFlexGrid->cols();
    // An empty selector brings back the real modal dialog.
    ZbDbGrid::SetSelectorColumnas({});   // the real dialog, modal
    struct Forma {
        const char* nombre;
        std::function<void(QDialog*)> cerrar;
    };
    const Forma formas[] = {
        {"Esc", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"window closed", [](QDialog* d) { d->close(); }},
    };
    for (const Forma& f : formas) {
        SCOPED_TRACE(f.nombre);
        bool visto = false;
        // The click below blocks in the dialog's modal loop. A zero-delay timer runs inside that
        // loop and so finds the dialog open.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            visto = true;
            auto* lista = d->findChild<QListWidget*>();
            ASSERT_NE(lista, nullptr);
            // The list holds four entries: Codigo, Nombre, Fecha and Importe.
            EXPECT_EQ(lista->count(), 4);
            f.cerrar(d);
        });
        g->cmdColumnas->click();
        EXPECT_TRUE(visto);
        EXPECT_EQ(Guardado(), QStringLiteral("[Nombre]|[Codigo]|ID"));
        EXPECT_EQ(g->CamposSel(), camposSel);
        EXPECT_EQ(g->MsFlexGrid->cols(), cols);
    }
    SinMensajes();
}

// In the real dialog the list has the focus, so arrows move through it, Space checks an entry, and
// Enter must apply and store the choice.
TEST_F(ElegirColumnas, EnterAppliesTheOperatorsOwnChoice)
{
    auto g = GridColumnas();
    // Restores the real modal dialog in place of any fixed answer.
    ZbDbGrid::SetSelectorColumnas({});   // the real dialog, modal
    // Keys go where the keyboard is: the list takes them, Space checks, Enter applies.
    struct Caso {
        const char* nombre;
        std::vector<Qt::Key> teclas;
        const char* guardado;
    };
    const Caso casos[] = {
        // The list opens on its first entry: Codigo, Nombre, Fecha, Importe.
        {"Nombre checked", {Qt::Key_Down, Qt::Key_Space}, "[Nombre]|ID"},
        // The next opening lists the choice first: Nombre (checked), Codigo, Fecha, Importe.
        {"Importe checked too", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space},
         "[Nombre]|[Importe]|ID"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            visto = true;
            // Waits up to two seconds for the dialog to become active, so the keys below reach it
            // and not another window.
            EXPECT_TRUE(QTest::qWaitForWindowActive(d, 2000));
            QWidget* foco = QApplication::focusWidget();
            EXPECT_EQ(foco, d->findChild<QListWidget*>()) << (foco ? foco->metaObject()->className() : "none");
            // Keys go to whatever holds the focus at each press, as a user's keys would.
            for (Qt::Key k : c.teclas)
                if (QWidget* w = QApplication::focusWidget())
                    QTest::keyClick(w, k);
            if (QWidget* w = QApplication::focusWidget())
                QTest::keyClick(w, Qt::Key_Return);
            // If Enter did not close it, the dialog is rejected, so the modal loop ends and the
            // test reports the failure instead of hanging.
            if (d->isVisible()) {
                ADD_FAILURE() << "Enter left the dialog open";
                d->reject();
            }
        });
        g->cmdColumnas->click();
        EXPECT_TRUE(visto);
        EXPECT_EQ(Guardado().toStdString(), c.guardado);
        const QStringList partes = QString::fromLatin1(c.guardado).split(QLatin1Char('|'));
        // Columns equal the stored parts plus the row-number column; "[Nombre]|[Importe]|ID" has
        // three parts, so four columns.
        EXPECT_EQ(g->MsFlexGrid->cols(), partes.size() + 1);
        // Strips the brackets from the first stored part ("[Nombre]" gives "Nombre") and expects
        // it as the first caption.
        EXPECT_EQ(g->MsFlexGrid->text(0, 1).toStdString(), partes[0].mid(1, partes[0].size() - 2).toStdString());
    }
    SinMensajes();
}

// After a reorder puts Fecha in column 1, an all-pages date search on Fecha, or on every column,
// must still find Fecha by name and return the same three rows.
TEST_F(ElegirColumnas, DateSearchFindsTheDateColumnByNameAfterAReorder)
{
    auto g = GridColumnas();
    Elegidas({QStringLiteral("Fecha"), QStringLiteral("Nombre")});
    g->cmdColumnas->click();
    ASSERT_EQ(g->MsFlexGrid->text(0, 1), QStringLiteral("Fecha"));
    // Mode 2 searches all pages, so the result is filtered on the store, not painted on the page.
    g->setFind(2);
    for (const char* campo : {"Fecha", "Todos"}) {
        SCOPED_TRACE(campo);
        // Refreshes before each pass, so the second search starts from the same unfiltered list.
        g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
        g->CboFiltroCampo->setCurrentText(QString::fromLatin1(campo));
        ASSERT_EQ(g->CboFiltroCampo->currentText(), QString::fromLatin1(campo));
        g->txtBuscar->setText(QStringLiteral("09/01/2024"));
        g->Buscar();
        EXPECT_EQ(g->TotalRegistros(), 3);
        EXPECT_FALSE(g->FiltroBusqueda().isEmpty());
        QStringList claves = Recorrer(*g);
        // Sorted as text, so "8" comes after "17" and "26" in the expected list.
        claves.sort();
        EXPECT_EQ(claves, (QStringList{"17", "26", "8"}));
    }
    SinMensajes();
}

// With the cursor on the last of the old columns, a choice of fewer columns must leave the cursor
// inside the new grid. Arrow keys and a host's setRowCol must not leave it either.
TEST_F(ElegirColumnas, CurrentCellStaysInsideTheGridAfterFewerColumns)
{
    auto g = GridColumnas();
    g->setRowCol(1, Columna(*g, QStringLiteral("Importe")));
    // An ascending sort on Importe before the change, so the current grid carries state tied to a
    // column that is about to go.
    g->ImgOrdenAsc_Click();
    g->setRowCol(2, g->MsFlexGrid->cols() - 1);
    Elegidas({QStringLiteral("Nombre")});
    g->cmdColumnas->click();
    const int cols = g->MsFlexGrid->cols();
    // Row-number column, Nombre and ID: three.
    ASSERT_EQ(cols, 3);
    ASSERT_LT(g->Col(), cols);
    ASSERT_GE(g->Row(), 1);
    QTest::keyClick(g->MsFlexGrid, Qt::Key_Right);
    EXPECT_LT(g->Col(), cols);
    QTest::keyClick(g->MsFlexGrid, Qt::Key_Left);
    EXPECT_LT(g->Col(), cols);
    // A host cannot move the cursor outside either.
    g->setRowCol(1, cols + 4);
    EXPECT_LT(g->Col(), cols);
    SinMensajes();
}

// A stored layout item that names no column exactly falls back to the default columns and every
// row. The key alone may be written with or without brackets.
TEST_F(ElegirColumnas, SavedLayoutItemThatNamesNoColumnGivesTheDefaultColumns)
{
    {
        // Stores a valid choice first, so the table has a row for the UPDATE below to rewrite.
        auto g = GridColumnas();
        Elegidas({QStringLiteral("Nombre")});
        g->cmdColumnas->click();
    }
    // Each value has an unclosed bracket, an inner or padded space, or a stray bracket.
    const char* const malos[] = {"[ID", "I D", "[Nombre]|[ID", "[No mbre]|ID", "[ Nombre ]|ID", "[Nombre]|ID]",
                                 "[Nombre]|[Nombre|ID"};
    for (const char* valor : malos) {
        SCOPED_TRACE(valor);
        Ejecutar(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '%1'").arg(QString::fromLatin1(valor)));
        auto g = GridColumnas();
        EXPECT_TRUE(g->CamposSel().isEmpty()) << g->CamposSel().toStdString();
        // With no stored choice, the default shows six columns and all 31 rows.
        EXPECT_EQ(g->MsFlexGrid->cols(), 6);
        EXPECT_EQ(Recorrer(*g).size(), 31);
        SinMensajes();
    }
    // The key may stand bracketed.
    Ejecutar(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '[Nombre]|[ID]'"));
    auto g = GridColumnas();
    EXPECT_EQ(g->MsFlexGrid->cols(), 3);
    SinMensajes();
}

// A click on a caption selects that column (the cursor on its first row), and the sort
// pictures then sort it; a click on the row-number column's caption moves nothing.
TEST_F(GridFixture, ACaptionClickSelectsItsColumnForTheSortPictures)
{
    auto g = Grid(kSql, 10);
    QApplication::processEvents();
    QHeaderView* encabezado = g->MsFlexGrid->horizontalHeader();
    // Clicks the centre of caption section c, in viewport coordinates, as a mouse would.
    auto clic = [&](int c) {
        const QPoint centro(encabezado->sectionViewportPosition(c) + encabezado->sectionSize(c) / 2, encabezado->height() / 2);
        QTest::mouseClick(encabezado->viewport(), Qt::LeftButton, {}, centro);
    };
    const int importe = Columna(*g, QStringLiteral("Importe"));
    ASSERT_GT(importe, 1);
    g->setRowCol(3, 1);
    int entradas = 0;
    // Counts cell-entry signals, to check one caption click enters the cell exactly once.
    QObject::connect(g.get(), &ZbDbGrid::MsFlexGridEnterCell, [&] { ++entradas; });
    clic(importe);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), importe);
    EXPECT_EQ(entradas, 1);
    const QModelIndexList marcadas = g->MsFlexGrid->selectionModel()->selectedIndexes();
    // The whole column is selected: every data row, without the caption row.
    EXPECT_EQ(marcadas.size(), g->MsFlexGrid->rows() - 1);
    for (const QModelIndex& i : marcadas)
        EXPECT_EQ(i.column(), importe);
    // A click on the row-number column's caption must leave the current column on Importe.
    clic(0);
    EXPECT_EQ(g->Col(), importe);

    for (int sentido : {2, 1}) {
        clic(importe);
        (sentido == 1 ? g->ImgOrdenAsc : g->ImgOrdenDesc)->click();
        EXPECT_EQ(g->panelOrden->text(), sentido == 1 ? QStringLiteral(" Orden:  Order by [Importe] Asc ")
                                                      : QStringLiteral(" Orden:  Order by [Importe] Desc "));
        // Among the sorted rows, ID 1 comes first ascending and ID 31 first descending.
        EXPECT_EQ(Claves(*g).front(), sentido == 1 ? QStringLiteral("1") : QStringLiteral("31"));
    }
    SinMensajes();
}

// Amounts read with a decimal comma, without digit grouping, as a Spanish desktop shows
// numbers; the page search finds them as shown, the sort orders the values, and the
// Excel button writes numbers, not the texts on show.
TEST_F(GridFixture, AmountsShowADecimalCommaAndStayNumbers)
{
    // A seven-digit amount on ID 5 checks that no digit grouping appears in what is shown.
    Ejecutar(QStringLiteral("UPDATE GRID_PRUEBA SET Importe = 1234567.5 WHERE ID = 5"));
    auto g = Grid(QStringLiteral("SELECT Codigo, Importe, Importe / 4.0 AS Cuarto FROM GRID_PRUEBA WHERE ID IN (2, 5) "
                                 "ORDER BY ID"),
                  10);
    const int importe = Columna(*g, QStringLiteral("Importe"));
    const int cuarto = Columna(*g, QStringLiteral("Cuarto"));
    // Two decimals with a comma: 3 shows as "3,00" and 1234567.5 as "1234567,50".
    EXPECT_EQ(g->MsFlexGrid->text(1, importe), QStringLiteral("3,00"));
    EXPECT_EQ(g->MsFlexGrid->text(2, importe), QStringLiteral("1234567,50"));
    // Cuarto is Importe / 4.0, so 3 gives "0,75".
    EXPECT_EQ(g->MsFlexGrid->text(1, cuarto), QStringLiteral("0,75"));

    // Mode 1 searches the current page and paints matches; "567,5" matches the shown text of row 2
    // only.
    g->setFind(1);
    g->CboFiltroCampo->setCurrentText(QStringLiteral("Importe"));
    g->txtBuscar->setText(QStringLiteral("567,5"));
    g->Buscar();
    EXPECT_EQ(g->CellBackColor(2, importe), QColor(192, 232, 232));
    EXPECT_EQ(g->CellBackColor(1, importe), QColor(Qt::white));
    g->setRowCol(1, importe);
    g->ImgOrdenDesc_Click();
    // Sorting down orders by value, 1234567.5 before 3, so ID 5 comes before ID 2.
    EXPECT_EQ(Claves(*g), (QStringList{QStringLiteral("5"), QStringLiteral("2")}));

    QString abierto;
    {
        // Captures the path of the exported file instead of opening it; the scope ends the capture
        // right after the export.
        plat::ScopedFileOpener abridor([&](const QString& ruta) {
            abierto = ruta;
            return true;
        });
        g->Toolbar1_ButtonClick(QStringLiteral("Excel"));
    }
    const XlsxLeido libro(abierto);
    ASSERT_TRUE(libro.valido()) << abierto.toStdString();
    EXPECT_EQ(libro.celda(QStringLiteral("B1")).valor, QStringLiteral("Importe"));
    // Each cell must be of type "n" (number) with the value, not the shown text; C3 is 1234567.5 /
    // 4 = 308641.875.
    for (auto [celda, valor] : {std::pair{"B2", "3"}, std::pair{"B3", "1234567.5"}, std::pair{"C3", "308641.875"}}) {
        EXPECT_EQ(libro.celda(QString::fromLatin1(celda)).tipo, QStringLiteral("n")) << celda;
        EXPECT_EQ(libro.celda(QString::fromLatin1(celda)).valor.toDouble(), QString::fromLatin1(valor).toDouble()) << celda;
    }
    SinMensajes();
}

// The all-pages search reads an amount as the list shows it, with its decimal comma, on
// the statement's own WHERE and around a statement it wraps; text keeps its commas.
TEST_F(GridFixture, AnAllPagesSearchReadsAmountsAsTheListShowsThem)
{
    // A comma inside a name, so a text search must keep it as text and not read it as a decimal
    // comma.
    Ejecutar(QStringLiteral("UPDATE GRID_PRUEBA SET Nombre = 'Pérez, Ana' WHERE ID = 9"));
    const QString junta =
        QStringLiteral("SELECT g.Codigo, g.Importe, h.Nombre, g.ID FROM GRID_PRUEBA g JOIN GRID_PRUEBA h ON h.ID = g.ID");
    struct Caso {
        QString sql;
        const char* campo;
        const char* tecleado;
        QStringList claves;
    };
    // "4,5" and "4,50" both find the amount 4.5 (IDs 3 and 23), while "46.5" with a dot finds ID
    // 31. The join cases repeat this around a statement with aliased columns.
    const Caso casos[] = {
        {kSql, "Importe", "4,5", {"23", "3"}},
        {kSql, "Importe", "4,50", {"23", "3"}},
        {kSql, "Todos", "4,5", {"23", "3"}},
        {kSql, "Importe", "46.5", {"31"}},
        {kSql, "Nombre", "z, A", {"9"}},
        {kSql, "Todos", "z, A", {"9"}},
        {QStringLiteral("SELECT Codigo, Importe / 4.0 AS Cuarto FROM GRID_PRUEBA"), "Cuarto", "0,75", {"2"}},
        {junta, "Importe", "4,5", {"23", "3"}},
        {junta, "Todos", "z, A", {"9"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql.toStdString() + " / " + c.campo + " / " + c.tecleado);
        auto g = Grid(c.sql, 10);
        g->setFind(2);
        g->CboFiltroCampo->setCurrentIndex(g->CboFiltroCampo->findText(QString::fromLatin1(c.campo)));
        ASSERT_EQ(g->CboFiltroCampo->currentText(), QString::fromLatin1(c.campo));
        // Typed key by key and sent with Return, as the operator enters a search.
        QTest::keyClicks(g->txtBuscar, QString::fromUtf8(c.tecleado));
        QTest::keyClick(g->txtBuscar, Qt::Key_Return);
        // Sorted as text before comparing, so "23" precedes "3".
        QStringList claves = Recorrer(*g);
        claves.sort();
        EXPECT_EQ(claves, c.claves);
        // A finished all-pages search leaves the search box empty.
        EXPECT_TRUE(g->txtBuscar->text().isEmpty());
        SinMensajes();
    }
}

// A "*" hides which columns of a joined result share a name: the all-pages search is
// refused with a message and nothing is filtered; the page search still paints.
TEST_F(GridFixture, ASearchThatCannotTellTwoColumnsOfOneNameApartIsRefused)
{
    // x.* brings in the table's Nombre and y.Nombre adds a second, so two columns carry one name.
    auto g = Grid(QStringLiteral("SELECT x.*, y.Nombre FROM GRID_PRUEBA x JOIN GRID_PRUEBA y ON y.ID = 32 - x.ID"), 10);
    ASSERT_EQ(g->TotalRegistros(), 31);
    // Searching Codigo, Nombre or every column must each raise one notice and filter nothing.
    for (const char* campo : {"Codigo", "Nombre", "Todos"}) {
        SCOPED_TRACE(campo);
        g->setFind(2);
        g->CboFiltroCampo->setCurrentIndex(g->CboFiltroCampo->findText(QString::fromLatin1(campo)));
        prompter.shown.clear();
        // The notice is answered OK in advance, so the message box does not block.
        prompter.answerMsgBox(plat::mb::IdOK);
        QTest::keyClicks(g->txtBuscar, QStringLiteral("o'brien"));
        QTest::keyClick(g->txtBuscar, Qt::Key_Return);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].prompt,
                  QStringLiteral("No se puede buscar en todas las páginas: la consulta muestra más de una columna con el "
                                 "nombre «Nombre». Puede buscar en la página actual."));
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Aviso al Usuario"));
        // The refused text stays in the box and no filter is set; the 31 rows remain.
        EXPECT_EQ(g->txtBuscar->text(), QStringLiteral("o'brien"));
        EXPECT_TRUE(g->FiltroBusqueda().isEmpty());
        EXPECT_EQ(g->TotalRegistros(), 31);
        g->txtBuscar->clear();
    }
    prompter.shown.clear();
    // The page search paints matches on the page, so it still runs with the duplicate names; the
    // current cell lands on "O'Brien".
    g->setFind(1);
    g->CboFiltroCampo->setCurrentIndex(0);
    QTest::keyClicks(g->txtBuscar, QStringLiteral("o'brien"));
    QTest::keyClick(g->txtBuscar, Qt::Key_Return);
    EXPECT_EQ(g->CellBackColor(g->Row(), g->Col()), QColor(192, 232, 232));
    EXPECT_EQ(g->MsFlexGrid->text(g->Row(), g->Col()), QStringLiteral("O'Brien"));
    SinMensajes();
}
