// The grid's pages compared, move by move, with the same statement read through
// ORDER BY ... LIMIT/OFFSET on the same connection: columns the select list
// re-labels, statements that name their table or an alias, aggregates over the whole
// table and orders by position.
#include "controls/ZbDbGrid.h"
#include "data/DataGlobals.h"
#include "data/DB_Dll.h"
#include "tests/controls/GridFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <span>

using controls::ZbDbGrid;

namespace {

// The last column of every row of a statement read on the main connection (a number with
// the decimal comma the grid shows).
QStringList Ultimas(const QString& sql)
{
    QStringList out;
    ado::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    for (; rs.State() == ado::adStateOpen && !rs.BOF() && !rs.EOF_(); rs.MoveNext()) {
        const QVariant v = rs.Fields(rs.FieldCount() - 1).Value;
        out << (v.typeId() == QMetaType::Double ? v.toString().replace(QLatin1Char('.'), QLatin1Char(',')) : v.toString());
    }
    gDB().CierraRecordset(rs);
    return out;
}

// Every cell of the page on show, a row a text ("a|7|1").
QStringList FilasDe(const ZbDbGrid& g)
{
    QStringList out;
    for (int r = 1; r < g.MsFlexGrid->rows(); ++r) {
        QStringList fila;
        for (int c = 1; c < g.MsFlexGrid->cols(); ++c)
            fila << g.MsFlexGrid->text(r, c);
        out << fila.join(QLatin1Char('|'));
    }
    return out;
}

// Every row of a statement read on the main connection, a row a text as FilasDe writes it.
QStringList Filas(const QString& sql)
{
    QStringList out;
    ado::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    for (; rs.State() == ado::adStateOpen && !rs.BOF() && !rs.EOF_(); rs.MoveNext()) {
        QStringList fila;
        for (int c = 0; c < rs.FieldCount(); ++c)
            fila << rs.Fields(c).Value.toString();
        out << fila.join(QLatin1Char('|'));
    }
    gDB().CierraRecordset(rs);
    return out;
}

// The column of a caption, or of "caption#n": the n-th column under that caption.
int ColumnaDe(const ZbDbGrid& g, const QString& nombre)
{
    const QString titulo = nombre.section(QLatin1Char('#'), 0, 0);
    int vez = std::max(nombre.section(QLatin1Char('#'), 1).toInt(), 1);
    for (int c = 1; c < g.MsFlexGrid->cols(); ++c)
        if (g.MsFlexGrid->text(0, c).compare(titulo, Qt::CaseInsensitive) == 0 && --vez == 0)
            return c;
    return -1;
}

struct Caso {
    const char* sql;          // the host's statement
    const char* columna;      // caption the operator sorts on ("caption#2": the second column under
                              // it); empty: the statement's own order
    int sentido;              // 1 up, 2 down
    const char* referencia;   // the same rows in the same order, the key breaking ties, last
    bool unaPagina;           // shown whole on one page
};

// A statement shape, sorted, searched and sorted again as the operator would.
struct Forma {
    Caso caso;
    const char* busca = "";      // "caption=text" typed into the search
    const char* segunda = "";    // a further column sorted on (the multi-column sort), up ("caption#n" too)
    const char* columnas = "";   // "X|Y": the columns chosen in the column chooser, in order
    // Another station's change once the list is on show, and the same rows as `referencia`
    // reads them after it (whole on one page when `trasUnaPagina`).
    const char* otraEstacion = "";
    const char* tras = "";
    bool trasUnaPagina = false;
};

class GridPaginas : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // Texts whose case and underscores order them apart from their upper-case form,
        // ties in B, decimals and amounts that differ only after the second decimal.
        Ejecutar(QStringLiteral(
            "CREATE TABLE T (ID INTEGER PRIMARY KEY, A VARCHAR(20), B INT, C DECIMAL(18,4), M MONEY);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
            "INSERT INTO T SELECT i, CASE i % 4 WHEN 0 THEN 'a' WHEN 1 THEN 'B' WHEN 2 THEN '_' ELSE 'b' END "
            "|| printf('%d', (i * 7) % 5), i % 7, 0.1 + ((i * 37) % 60) / 1000.0, 2 + ((i * 13) % 50) / 1000.0 FROM n;"));
    }

    // The pages of the reference: all of it on one page when the statement is shown whole.
    static std::vector<QStringList> PaginasDe(const QString& ref, bool unaPagina, long tamano)
    {
        std::vector<QStringList> paginas;
        if (unaPagina) {
            paginas.push_back(Ultimas(ref));
            return paginas;
        }
        for (long o = 0;; o += tamano) {
            const QStringList p = Ultimas(ref + QStringLiteral(" LIMIT %1 OFFSET %2").arg(tamano).arg(o));
            if (p.isEmpty())
                break;
            paginas.push_back(p);
        }
        return paginas;
    }

    // Sorts on the case's column as the operator would.
    static void Ordenar(ZbDbGrid& g, const Caso& c)
    {
        if (!*c.columna)
            return;
        g.setRowCol(1, ColumnaDe(g, QString::fromUtf8(c.columna)));
        c.sentido == 1 ? g.ImgOrdenAsc_Click() : g.ImgOrdenDesc_Click();
    }

    // The page on show is the reference's page of the same number.
    static void Igual(const ZbDbGrid& g, const std::vector<QStringList>& paginas, const char* como)
    {
        EXPECT_EQ(Claves(g).join(QLatin1Char(' ')).toStdString(),
                  paginas[size_t(g.PaginaActual() - 1)].join(QLatin1Char(' ')).toStdString())
            << como << " page " << g.PaginaActual();
    }

    // Every page reached by each move is the reference's page of the same number; false
    // when the pages are not even as many.
    static bool Moverse(ZbDbGrid& g, const std::vector<QStringList>& paginas)
    {
        qsizetype total = 0;
        for (const QStringList& p : paginas)
            total += p.size();
        EXPECT_GT(total, 0);
        EXPECT_EQ(g.TotalRegistros(), total);
        EXPECT_EQ(g.UltimaPagina(), int(paginas.size()));
        if (total == 0 || g.UltimaPagina() != int(paginas.size()))
            return false;
        const int n = g.UltimaPagina();
        auto igual = [&](const char* como) { Igual(g, paginas, como); };
        int uno = 1;
        g.CargarPagina(uno);
        igual("first");
        for (int p = 2; p <= n; ++p) {
            g.cmdSiguiente_Click();
            igual("next");
        }
        for (int p = n - 1; p >= 1; --p) {
            g.cmdAnterior_Click();
            igual("previous");
        }
        for (int p : {n, 1, (n + 1) / 2, 2, n - 1, n, (n + 1) / 2}) {
            if (p < 1 || p > n)
                continue;
            g.CargarPagina(p);
            igual("jump");
        }
        g.cmdUltimo_Click();
        igual("last");
        return true;
    }

    // Every text a cell of the page shows, typed into the all-pages search on its column and
    // on "Todos", finds exactly the rows that show it; Actualizar brings the list back.
    void BuscarCadaTexto(ZbDbGrid& g)
    {
        g.setFind(2);
        const int cols = g.MsFlexGrid->cols();
        const QStringList filas = FilasDe(g);
        auto claves = [&](const QString& t, int columna) {
            QStringList out;
            for (const QString& f : filas) {
                const QStringList celdas = f.split(QLatin1Char('|'));
                for (int c = 0; c < celdas.size(); ++c)
                    if ((columna < 0 || c == columna - 1) && celdas[c].contains(t, Qt::CaseInsensitive)) {
                        out << celdas.last();
                        break;
                    }
            }
            return out;
        };
        // The texts as the whole list showed them: each search leaves only what it found.
        for (int c = 1; c < cols - 1; ++c)
            for (const QString& fila : filas) {
                const QString t = fila.section(QLatin1Char('|'), c - 1, c - 1);
                if (t.isEmpty())
                    continue;
                for (const int columna : {c, -1}) {
                    SCOPED_TRACE((g.MsFlexGrid->text(0, c) + QLatin1Char('=') + t).toStdString()
                                 + (columna < 0 ? " on Todos" : ""));
                    g.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
                    const int entrada = columna < 0 ? 0 : g.CboFiltroCampo->findText(g.MsFlexGrid->text(0, c));
                    g.CboFiltroCampo->setCurrentIndex(entrada);
                    QTest::keyClicks(g.txtBuscar, t);
                    QTest::keyClick(g.txtBuscar, Qt::Key_Return);
                    QStringList halladas = Claves(g), esperadas = claves(t, columna);
                    halladas.sort();
                    esperadas.sort();
                    EXPECT_EQ(halladas, esperadas);
                }
            }
        g.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
        EXPECT_EQ(FilasDe(g), filas);
    }

    // Loads the case, sorts as the operator would and compares every page reached by
    // each move with the reference's page of the same number.
    // `antes` acts as the operator would after the sort (a search, a further sort).
    // `columnas` chooses the columns before the sort.
    void Comparar(const Caso& c, long tamano, const std::function<void(ZbDbGrid&)>& antes = {},
                  const std::function<void(ZbDbGrid&)>& columnas = {})
    {
        SCOPED_TRACE(c.sql);
        auto g = Grid(QString::fromUtf8(c.sql), tamano);
        if (columnas)
            columnas(*g);
        Ordenar(*g, c);
        if (antes)
            antes(*g);
        const std::vector<QStringList> paginas = PaginasDe(QString::fromUtf8(c.referencia), c.unaPagina, tamano);
        if (!Moverse(*g, paginas))
            return;
        const int n = g->UltimaPagina();
        auto igual = [&](const char* como) { Igual(*g, paginas, como); };
        // The server's text of each page, run on the same connection.
        for (int p = 1; p <= n; ++p) {
            controls::GridQuery q = g->Consulta();
            EXPECT_EQ(Ultimas(q.SentenciaPagina(p, controls::DialectoGrid::SqlServer, g->TotalRegistros()))
                          .join(QLatin1Char(' '))
                          .toStdString(),
                      paginas[size_t(p - 1)].join(QLatin1Char(' ')).toStdString())
                << "server text of page " << p;
        }
        // Actualizar drops a search: the pages are then the whole list's.
        if (g->FiltroBusqueda().trimmed().isEmpty()) {
            int medio = (n + 1) / 2;
            g->CargarPagina(medio);
            g->Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
            EXPECT_EQ(g->PaginaActual(), medio);
            igual("Actualizar");
            g->cmdSiguiente_Click();
            igual("next after Actualizar");
            // The same statement loaded again keeps the sort.
            g->LoadZbDBGrid();
            QStringList todas;
            for (const QStringList& p : paginas)
                todas << p;
            EXPECT_EQ(Recorrer(*g).join(QLatin1Char(' ')).toStdString(), todas.join(QLatin1Char(' ')).toStdString())
                << "after a reload";
        }
        SinMensajes();
    }

    // The shape with its chosen columns, search and further sort given as the operator
    // gives them.
    void Comparar(const Forma& f, long tamano)
    {
        auto elegir = [&f](ZbDbGrid& g) {
            if (!*f.columnas)
                return;
            const QStringList nombres = QString::fromUtf8(f.columnas).split(QLatin1Char('|'));
            ZbDbGrid::SetSelectorColumnas([nombres](ZbDbGrid::EleccionColumnas& e) {
                QStringList sel, ord;
                for (int i = 0; i < nombres.size(); ++i) {
                    sel << controls::EntreCorchetes(nombres[i]);
                    ord << QString::number(i + 1);
                }
                e.Cancelar = false;
                e.gCamposSel = sel.join(QStringLiteral(", ")) + QStringLiteral(", [ID]");
                e.gOrdinalSel = ord.join(QLatin1Char('|')) + QLatin1Char('|');
                e.gCamposOrden = e.gCamposSel;
            });
            g.setColumnas(true);
            g.cmdColumnas_Click();
            ZbDbGrid::SetSelectorColumnas({});
        };
        auto operar = [&f](ZbDbGrid& g) {
            if (*f.segunda) {
                g.setOrder(2);
                g.setRowCol(1, ColumnaDe(g, QString::fromUtf8(f.segunda)));
                g.ImgOrdenAsc_Click();
            }
            if (*f.busca) {
                // "caption#n=text": the n-th entry of a caption given twice.
                const QStringList partes = QString::fromUtf8(f.busca).split(QLatin1Char('='));
                const QString campo = partes[0].section(QLatin1Char('#'), 0, 0);
                int vez = std::max(partes[0].section(QLatin1Char('#'), 1).toInt(), 1);
                int entrada = -1;
                for (int i = 0; i < g.CboFiltroCampo->count() && vez > 0; ++i)
                    if (g.CboFiltroCampo->itemText(i) == campo && --vez == 0)
                        entrada = i;
                ASSERT_GE(entrada, 0) << f.busca;
                g.CboFiltroCampo->setCurrentIndex(entrada);
                QTest::keyClicks(g.txtBuscar, partes[1]);
                QTest::keyClick(g.txtBuscar, Qt::Key_Return);
            }
        };
        SCOPED_TRACE(std::string("search ") + f.busca);
        Comparar(f.caso, tamano, operar, elegir);
        if (*f.otraEstacion)
            CompararTras(f, tamano);
    }

    // Lists sorted as the operator sorts them, then another station's change: each way of
    // reading the data again shows the rows as they are now.
    void CompararTras(const Forma& f, long tamano)
    {
        SCOPED_TRACE(f.caso.sql);
        const QString sql = QString::fromUtf8(f.caso.sql);
        const std::pair<const char*, std::function<void(ZbDbGrid&)>> maneras[] = {
            {"Actualizar", [](ZbDbGrid& g) { g.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR")); }},
            {"the host's load", [&](ZbDbGrid& g) { g.setSQL(sql); g.LoadZbDBGrid(); }},
            {"a reload", [](ZbDbGrid& g) { g.LoadZbDBGrid(); }},
        };
        std::vector<std::unique_ptr<ZbDbGrid>> grids;
        for (size_t i = 0; i < std::size(maneras); ++i) {
            grids.push_back(Grid(sql, tamano));
            Ordenar(*grids.back(), f.caso);
        }
        Ejecutar(QString::fromUtf8(f.otraEstacion));
        const std::vector<QStringList> paginas = PaginasDe(QString::fromUtf8(f.tras), f.trasUnaPagina, tamano);
        for (size_t i = 0; i < std::size(maneras); ++i) {
            SCOPED_TRACE(std::string("after another station's change, ") + maneras[i].first);
            maneras[i].second(*grids[i]);
            Moverse(*grids[i], paginas);
        }
        SinMensajes();
    }
};

} // namespace

TEST_F(GridPaginas, ChequeBookListSortedOnAnAmountThatRoundsToTies)
{
    // The list's own statement; three books whose vouchers differ in the third decimal.
    Ejecutar(QStringLiteral(
        "DELETE FROM V_MV_BONOS;"
        "INSERT INTO V_MV_BONOS (ID, IDBONO, IDTIPOBONO, DESDE, HASTA, UNITARIO, TOTAL, ANULADO) VALUES "
        "(1, 1, '   1', 1, 10, 0.128, 1.28, 0), (2, 2, '   1', 11, 20, 0.127, 1.27, 0), "
        "(3, 3, '   1', 21, 30, 0.126, 1.26, 0), (4, 4, '   1', 31, 40, 0.5, 5, 0), "
        "(5, 5, '   1', 41, 50, 0.75, 7.5, 0), (6, 6, '   1', 51, 60, 0.9, 9, 0);"));
    const Caso c{"SELECT IDBONO AS [Nro Chequera],Cuenta,DescripcionCuenta as Descripcion,DESDE,HASTA,"
                 "UNITARIO,TOTAL, (FECHACARGA)as FECHACARGA,DIASVENCIMIENTO FROM v_mv_bonos where "
                 "anulado=0  order by idbono",
                 "UNITARIO", 1, "SELECT ID FROM v_mv_bonos WHERE anulado=0 ORDER BY UNITARIO, ID", false};
    Comparar(c, 2);
    // The amounts shown keep their rounding to two decimals.
    auto g = Grid(QString::fromUtf8(c.sql), 2);
    g->setRowCol(1, Columna(*g, QStringLiteral("UNITARIO")));
    g->ImgOrdenAsc_Click();
    EXPECT_EQ(g->MsFlexGrid->text(1, Columna(*g, QStringLiteral("UNITARIO"))), QStringLiteral("0,13"));
}

TEST_F(GridPaginas, PagesFollowTheValuesTheStatementOrdersOn)
{
    const Caso casos[] = {
        // Columns the select list re-labels, in the statement's order and the operator's.
        {"SELECT UPPER(A) AS A, B FROM T ORDER BY A", "", 0, "SELECT UPPER(A) AS A, B, ID FROM T ORDER BY A, ID", false},
        {"SELECT UPPER(A) AS A, B FROM T", "A", 2, "SELECT UPPER(A) AS A, ID FROM T ORDER BY UPPER(A) DESC, ID", false},
        {"SELECT A AS B, B AS A FROM T ORDER BY A", "", 0, "SELECT B AS A, ID FROM T ORDER BY B, ID", false},
        {"SELECT A AS B, B AS A FROM T", "A", 1, "SELECT B, ID FROM T ORDER BY B, ID", false},
        {"SELECT A AS B, B AS A FROM T", "B", 2, "SELECT A, ID FROM T ORDER BY A DESC, ID", false},
        {"SELECT A, C FROM T", "C", 1, "SELECT ID FROM T ORDER BY C, ID", false},
        {"SELECT A, C FROM T ORDER BY C DESC", "", 0, "SELECT ID FROM T ORDER BY C DESC, ID", false},
        {"SELECT A, M FROM T", "M", 2, "SELECT ID FROM T ORDER BY M DESC, ID", false},
        // Statements that name their table or give it an alias.
        {"SELECT A, B FROM T WHERE T.B >= 1", "", 0, "SELECT ID FROM T WHERE T.B >= 1 ORDER BY ID", false},
        {"SELECT A, B FROM T WHERE T.B >= 1", "A", 1, "SELECT ID FROM T WHERE T.B >= 1 ORDER BY A, ID", false},
        {"SELECT x.A, B FROM T x WHERE x.B >= 1 ORDER BY x.A", "", 0,
         "SELECT ID FROM T x WHERE x.B >= 1 ORDER BY x.A, ID", false},
        {"SELECT A, B FROM T AS x WHERE x.B >= 1 ORDER BY x.A DESC", "B", 2,
         "SELECT ID FROM T x WHERE x.B >= 1 ORDER BY B DESC, ID", false},
        {"SELECT A, B FROM T WHERE EXISTS (SELECT 1 FROM T U WHERE U.B = T.B + 1) ORDER BY A", "", 0,
         "SELECT ID FROM T WHERE EXISTS (SELECT 1 FROM T U WHERE U.B = T.B + 1) ORDER BY A, ID", false},
        // An order by position: the position in the select list.
        {"SELECT A, B FROM T ORDER BY 2", "", 0, "SELECT A, B, ID FROM T ORDER BY 2, ID", false},
        {"SELECT A, C FROM T ORDER BY 2 DESC, 1", "", 0, "SELECT ID FROM T ORDER BY C DESC, A, ID", false},
        // Aggregates over the whole table: one row, or the whole result on one page.
        {"SELECT COUNT(*) AS n FROM T", "", 0, "SELECT COUNT(*) FROM T", true},
        {"SELECT MAX(C) AS m FROM T", "", 0, "SELECT MAX(C) FROM T", true},
        {"SELECT MAX(B) AS m FROM T HAVING MAX(B) > 0", "", 0, "SELECT MAX(B) FROM T", true},
        {"SELECT A, COUNT(*) OVER () AS n FROM T", "", 0, "SELECT 60 FROM T", true},
    };
    for (const Caso& c : casos)
        Comparar(c, 4);
}

TEST_F(GridPaginas, EveryStatementShapePagesAsItsOwnOrderReadsIt)
{
    // A column full of NULLs and ties, a second table that names its columns as T does,
    // and names with blanks, accents and a closing bracket.
    Ejecutar(QStringLiteral(
        "ALTER TABLE T ADD COLUMN N INT; UPDATE T SET N = CASE WHEN ID % 3 = 0 THEN NULL ELSE ID % 2 END;"
        "ALTER TABLE T ADD COLUMN F DATETIME;"
        "UPDATE T SET F = printf('2024-03-%02d %s', 1 + ID % 5, CASE WHEN ID % 2 = 0 THEN '00:00:00' ELSE '10:30:00' END);"
        "CREATE TABLE U (ID INTEGER PRIMARY KEY, TID INT, A VARCHAR(20));"
        "INSERT INTO U SELECT ID + 100, ID, 'u' || (ID % 3) FROM T WHERE ID % 2 = 0;"
        "CREATE TABLE \"Tabla Ñ\" (ID INTEGER PRIMARY KEY, \"Cód igo\" VARCHAR(10), \"a]b\" INT);"
        "INSERT INTO \"Tabla Ñ\" SELECT ID, 'c' || (ID % 6), ID % 4 FROM T;"));
    const Forma formas[] = {
        // Shapes the grid runs as written, whole.
        {{"SELECT DISTINCT B, B + 100 AS ID FROM T", "", 0, "SELECT DISTINCT B + 100 FROM T", true}},
        {{"SELECT B, COUNT(*) AS n, B + 100 AS ID FROM T GROUP BY B", "", 0,
          "SELECT B + 100 FROM T GROUP BY B", true}},
        {{"SELECT B, COUNT(*) AS n, B + 100 AS ID FROM T GROUP BY B", "", 0,
          "SELECT B + 100 FROM T WHERE B LIKE '%4%' GROUP BY B", true}, "B=4"},
        {{"SELECT B AS G, MAX(ID) AS ID FROM T GROUP BY B ORDER BY 2 DESC", "", 0,
          "SELECT MAX(ID) FROM T GROUP BY B ORDER BY 1 DESC", true}},
        {{"SELECT ID FROM T WHERE B = 1 UNION SELECT ID FROM T WHERE B = 2", "", 0,
          "SELECT ID FROM T WHERE B = 1 UNION SELECT ID FROM T WHERE B = 2", true}},
        {{"SELECT ID FROM T WHERE B = 1 UNION ALL SELECT ID FROM T WHERE B <= 2 ORDER BY 1", "", 0,
          "SELECT ID FROM T WHERE B = 1 UNION ALL SELECT ID FROM T WHERE B <= 2 ORDER BY 1", true}},
        {{"SELECT s.A, s.ID FROM (SELECT * FROM T WHERE B > 2) s ORDER BY s.ID", "", 0,
          "SELECT ID FROM T WHERE B > 2 ORDER BY ID", true}},
        {{"SELECT x.A, y.A AS A2, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID", "", 0,
          "SELECT ID FROM U ORDER BY ID", true}},
        {{"SELECT x.A, y.A, x.ID FROM T x INNER JOIN U y ON y.TID = x.ID ORDER BY x.ID", "", 0,
          "SELECT TID FROM U ORDER BY TID", true}},
        // A search on a JOIN or a UNION whose result names two columns alike: on the
        // column chosen, the other one, or every column.
        {{"SELECT x.A, y.A, x.ID FROM T x INNER JOIN U y ON y.TID = x.ID ORDER BY x.ID", "", 0,
          "SELECT TID FROM U WHERE A LIKE '%u1%' ORDER BY TID", true}, "A#2=u1"},
        {{"SELECT x.A, y.A, x.ID FROM T x INNER JOIN U y ON y.TID = x.ID ORDER BY x.ID", "", 0,
          "SELECT x.ID FROM T x JOIN U y ON y.TID = x.ID WHERE x.A LIKE '%a%' ORDER BY x.ID", true}, "A=a"},
        {{"SELECT x.A, y.A AS a, x.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY x.A DESC, 3", "", 0,
          "SELECT x.ID FROM T x JOIN U y ON y.TID = x.ID WHERE x.A LIKE '%1%' OR y.A LIKE '%1%' OR x.ID LIKE '%1%' "
          "ORDER BY x.A DESC, x.ID", true}, "Todos=1"},
        {{"SELECT A, B AS A, ID FROM T WHERE B = 1 UNION ALL SELECT A, TID, ID FROM U ORDER BY 3", "", 0,
          "SELECT ID FROM (SELECT A, B AS A2, ID FROM T WHERE B = 1 UNION ALL SELECT A, TID, ID FROM U) "
          "WHERE A2 LIKE '%2%' ORDER BY ID", true}, "A#2=2"},
        {{"SELECT TOP 10 A, B, ID FROM T ORDER BY A, ID", "", 0, "SELECT ID FROM T ORDER BY A, ID LIMIT 10", true}},
        {{"SELECT DISTINCT B + 100 AS ID FROM T", "", 0, "SELECT DISTINCT B + 100 FROM T WHERE (B + 100) LIKE '%10%'", true},
         "ID=10"},
        {{"SELECT TOP 10 A, B, ID FROM T", "", 0, "SELECT ID FROM T WHERE A LIKE '%b%' LIMIT 10", true}, "A=b"},
        // Orders on expressions, NULLs, collations.
        {{"SELECT A, B FROM T ORDER BY CASE WHEN B > 3 THEN 0 ELSE 1 END, A DESC", "", 0,
          "SELECT ID FROM T ORDER BY CASE WHEN B > 3 THEN 0 ELSE 1 END, A DESC, ID", false}},
        {{"SELECT A, N FROM T ORDER BY COALESCE(N, 5) DESC", "", 0,
          "SELECT ID FROM T ORDER BY COALESCE(N, 5) DESC, ID", false}},
        {{"SELECT A, B FROM T ORDER BY B * -1 + ID % 3, A", "", 0, "SELECT ID FROM T ORDER BY B * -1 + ID % 3, A, ID",
          false}},
        {{"SELECT A, N FROM T ORDER BY N DESC NULLS FIRST", "", 0,
          "SELECT ID FROM T ORDER BY N DESC NULLS FIRST, ID", false}},
        {{"SELECT A, N FROM T ORDER BY A COLLATE NOCASE", "", 0, "SELECT ID FROM T ORDER BY A COLLATE NOCASE, ID",
          false}},
        // NULL- and tie-heavy columns with the search filter on, and a further sort.
        {{"SELECT A, N FROM T", "N", 1, "SELECT ID FROM T WHERE A LIKE '%b%' ORDER BY N, ID", false}, "A=b"},
        {{"SELECT A, N FROM T", "N", 2, "SELECT ID FROM T WHERE A LIKE '%1%' OR N = 1 OR ID LIKE '%1%' ORDER BY N DESC, ID", false}, "Todos=1"},
        {{"SELECT A, N, B FROM T ORDER BY A", "N", 1, "SELECT ID FROM T ORDER BY N, B, ID", false}, "", "B"},
        {{"SELECT A, N, B FROM T", "B", 2, "SELECT ID FROM T WHERE A LIKE '%a%' ORDER BY B DESC, N, ID", false},
         "A=a", "N"},
        // Literals that read as keywords, and comments.
        {{"SELECT A, B FROM T WHERE A <> 'ORDER BY' AND A <> 'FROM x' AND B >= 1 ORDER BY A", "", 0,
          "SELECT ID FROM T WHERE B >= 1 ORDER BY A, ID", false}},
        {{"SELECT A, B FROM T WHERE A <> 'x GROUP BY y' ORDER BY B", "B", 2, "SELECT ID FROM T ORDER BY B DESC, ID",
          false}},
        {{"SELECT A, B /* FROM U */ FROM T -- ORDER BY ID\nWHERE B >= 2 ORDER BY A", "", 0,
          "SELECT ID FROM T WHERE B >= 2 ORDER BY A, ID", false}},
        {{"SELECT A, B FROM T WHERE B >= 2 -- only some\n", "A", 1,
          "SELECT ID FROM T WHERE B >= 2 AND A LIKE '%b%' ORDER BY A, ID", false}, "A=b"},
        {{"SELECT A, B FROM T WHERE B >= 2 -- only some\nORDER BY A", "", 0,
          "SELECT ID FROM T WHERE B >= 2 AND A LIKE '%b%' ORDER BY A, ID", false}, "A=b"},
        {{"SELECT A, B FROM T ORDER BY B DESC -- by group", "", 0, "SELECT ID FROM T ORDER BY B DESC, ID", false}},
        {{"SELECT DISTINCT B + 100 AS ID FROM T -- groups", "", 0, "SELECT DISTINCT B + 100 FROM T", true}},
        // Dates with and without a time.
        {{"SELECT A, F FROM T", "F", 1, "SELECT ID FROM T ORDER BY F, ID", false}},
        {{"SELECT A, F FROM T ORDER BY F DESC", "", 0, "SELECT ID FROM T ORDER BY F DESC, ID", false}},
        // Names with blanks, accents and a closing bracket.
        {{"SELECT [Cód igo], [a]]b] FROM [Tabla Ñ]", "a]b", 2, "SELECT ID FROM [Tabla Ñ] ORDER BY [a]]b] DESC, ID",
          false}},
        {{"SELECT [Cód igo] AS [Cód]]go], [a]]b] FROM [Tabla Ñ] t ORDER BY t.[Cód igo] DESC", "a]b", 1,
          "SELECT ID FROM [Tabla Ñ] WHERE [Cód igo] LIKE '%c1%' ORDER BY [a]]b], ID", false}, "Cód]go=c1",
         "Cód]go"},
        {{"SELECT A AS X, B FROM T x ORDER BY x.A", "", 0,
          "SELECT ID FROM T WHERE A LIKE '%b%' ORDER BY A, ID", false}, "X=b"},
        {{"SELECT A AS X, B FROM T ORDER BY A", "", 0,
          "SELECT ID FROM T WHERE A LIKE '%b%' ORDER BY A, ID", false}, "X=b"},
        // Columns under names of their own, sorted and searched by the operator.
        {{"SELECT A, (SELECT COUNT(*) FROM U WHERE U.TID = T.ID) AS n FROM T", "n", 2,
          "SELECT ID FROM T ORDER BY (SELECT COUNT(*) FROM U WHERE U.TID = T.ID) DESC, ID", false}},
        {{"SELECT A, CASE WHEN B > 3 THEN 'alto' ELSE 'bajo' END AS Nivel FROM T", "Nivel", 2,
          "SELECT ID FROM T WHERE A LIKE '%b%' ORDER BY CASE WHEN B > 3 THEN 'alto' ELSE 'bajo' END DESC, ID", false},
         "A=b"},
        {{"SELECT COALESCE(N, -1) AS N2, A FROM T", "N2", 1,
          "SELECT ID FROM T WHERE COALESCE(N, -1) LIKE '%1%' ORDER BY COALESCE(N, -1), ID", false}, "N2=1"},
        {{"SELECT A, B * 2 - ID % 3 AS P FROM T WHERE B IN (1, 2, 5) OR B BETWEEN 3 AND 4", "P", 1,
          "SELECT ID FROM T WHERE B IN (1, 2, 5) OR B BETWEEN 3 AND 4 ORDER BY B * 2 - ID % 3, A, ID", false}, "",
         "A"},
        {{"SELECT A, F AS Fecha FROM T", "Fecha", 2,
          "SELECT ID FROM T WHERE date(F) = '2024-03-02' ORDER BY F DESC, ID", false}, "Fecha=02/03/2024"},
        // The last column shown is the last of the table (F, shown as a date).
        {{"SELECT * FROM T", "A", 1, "SELECT strftime('%d/%m/%Y', F) FROM T WHERE B = 1 OR N = 1 OR ID LIKE '%1%' "
          "OR A LIKE '%1%' OR C LIKE '%1%' OR M LIKE '%1%' OR strftime('%d/%m/%Y', F) LIKE '%1%' ORDER BY A, ID", false},
         "Todos=1"},
        {{"SELECT x.*, x.B * 2 AS D FROM T x WHERE x.A LIKE N'%b%'", "D", 2,
          "SELECT B * 2 FROM T WHERE A LIKE '%b%' ORDER BY B DESC, ID", false}},
        {{"SELECT ID FROM T WHERE B = 1 UNION SELECT ID FROM T WHERE B = 2", "", 0,
          "SELECT ID FROM T WHERE B = 1 AND ID LIKE '%1%' UNION SELECT ID FROM T WHERE B = 2 AND ID LIKE '%1%'", true},
         "ID=1"},
        {{"SELECT A, B + 100 AS K FROM T WHERE B = 1 UNION ALL SELECT A, TID FROM U ORDER BY 2", "", 0,
          "SELECT K FROM (SELECT A, B + 100 AS K FROM T WHERE B = 1 UNION ALL SELECT A, TID FROM U) "
          "WHERE A LIKE '%b%' ORDER BY 1", true}, "A=b"},
        // Aliases written without AS, as a literal and in double quotes.
        {{"SELECT UPPER(A) Nombre, B FROM T", "Nombre", 2,
          "SELECT ID FROM T WHERE UPPER(A) LIKE '%b%' ORDER BY UPPER(A) DESC, ID", false}, "Nombre=b"},
        {{"SELECT UPPER(A) 'Nom bre', B FROM T ORDER BY 1 DESC", "", 0, "SELECT ID FROM T ORDER BY UPPER(A) DESC, B, ID",
          false}, "", "B"},
        {{"SELECT UPPER(A) AS \"Nom bre\", B FROM T", "Nom bre", 1,
          "SELECT ID FROM T WHERE UPPER(A) LIKE '%B%' ORDER BY UPPER(A), ID", false}, "Nom bre=B"},
        {{"SELECT A [Nom bre], B Grupo, ID FROM T", "Grupo", 2,
          "SELECT ID FROM T WHERE A LIKE '%a%' ORDER BY B DESC, A, ID", false}, "Nom bre=a", "Nom bre"},
        // A column with no name of its own: the statement as written, whole.
        {{"SELECT A, CASE WHEN B > 3 THEN 'x' ELSE 'y' END, ID FROM T WHERE B > 4", "", 0,
          "SELECT ID FROM T WHERE B > 4", true}},
        {{"SELECT T.A, T.B FROM T ORDER BY T.A DESC", "", 0, "SELECT ID FROM T ORDER BY A DESC, B, ID", false}, "", "B"},
        {{"SELECT TOP 100 PERCENT A, ID FROM T ORDER BY A, ID", "", 0, "SELECT ID FROM T ORDER BY A, ID", true}},
        {{"SELECT TOP (5) A, ID FROM T ORDER BY A DESC, ID", "", 0, "SELECT ID FROM T ORDER BY A DESC, ID LIMIT 5",
          true}},
    };
    for (const Forma& f : formas)
        Comparar(f, 4);
}

TEST_F(GridPaginas, ChequeBookListsPageOnEveryColumnSortedAndSearched)
{
    // Books with tied accounts, missing descriptions, loading dates with and without a
    // time, amounts that tie after rounding, some voided.
    Ejecutar(QStringLiteral(
        "DELETE FROM V_MV_BONOS;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 23) "
        "INSERT INTO V_MV_BONOS (ID, IDBONO, IDTIPOBONO, CUENTA, DESCRIPCIONCUENTA, DESDE, HASTA, UNITARIO, TOTAL, "
        "FECHACARGA, DIASVENCIMIENTO, ANULADO) SELECT i, 100 - i, '   1', 'CTA' || (i % 3), "
        "CASE WHEN i % 4 = 0 THEN NULL ELSE 'Cuenta ' || (i % 5) END, i * 10, i * 10 + 9, 0.125 + (i % 3) / 1000.0, "
        "(0.125 + (i % 3) / 1000.0) * 10, printf('2024-05-%02d %s', 1 + i % 4, CASE WHEN i % 2 = 0 THEN '00:00:00' "
        "ELSE '08:15:00' END), 30 + i % 2, CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END FROM n;"));
    const char* vigentes = "SELECT IDBONO AS [Nro Chequera],Cuenta,DescripcionCuenta as Descripcion,DESDE,HASTA,"
                           "UNITARIO,TOTAL, (FECHACARGA)as FECHACARGA,DIASVENCIMIENTO FROM v_mv_bonos where "
                           "anulado=0  order by idbono";
    const char* todas = "SELECT IDBONO AS [Nro Chequera],Cuenta,DescripcionCuenta as Descripcion,DESDE,HASTA,"
                        "UNITARIO,TOTAL, FECHACARGA,DIASVENCIMIENTO, ANULADO FROM v_mv_bonos order by idbono";
    const Forma formas[] = {
        {{vigentes, "", 0, "SELECT ID FROM V_MV_BONOS WHERE ANULADO = 0 ORDER BY IDBONO", false}},
        {{vigentes, "Nro Chequera", 2, "SELECT ID FROM V_MV_BONOS WHERE ANULADO = 0 ORDER BY IDBONO DESC", false}},
        {{vigentes, "FECHACARGA", 1, "SELECT ID FROM V_MV_BONOS WHERE ANULADO = 0 ORDER BY FECHACARGA, ID", false}},
        {{vigentes, "Descripcion", 2,
          "SELECT ID FROM V_MV_BONOS WHERE ANULADO = 0 ORDER BY DESCRIPCIONCUENTA DESC, ID", false}},
        {{vigentes, "TOTAL", 1, "SELECT ID FROM V_MV_BONOS WHERE ANULADO = 0 ORDER BY TOTAL, ID", false}},
        {{vigentes, "Cuenta", 1,
          "SELECT ID FROM V_MV_BONOS WHERE ANULADO = 0 ORDER BY CUENTA, FECHACARGA, ID", false}, "", "FECHACARGA"},
        {{vigentes, "Cuenta", 2,
          "SELECT ID FROM V_MV_BONOS WHERE ANULADO = 0 AND DESCRIPCIONCUENTA LIKE '%cuenta%' "
          "ORDER BY CUENTA DESC, UNITARIO, ID", false}, "Descripcion=cuenta", "UNITARIO"},
        {{todas, "DIASVENCIMIENTO", 2, "SELECT ID FROM V_MV_BONOS ORDER BY DIASVENCIMIENTO DESC, ID", false}},
        {{todas, "ANULADO", 1, "SELECT ID FROM V_MV_BONOS WHERE CUENTA LIKE '%1%' ORDER BY ANULADO, ID", false},
         "Cuenta=1"},
        {{todas, "FECHACARGA", 2,
          "SELECT ID FROM V_MV_BONOS ORDER BY FECHACARGA DESC, IDBONO, ID", false}, "", "Nro Chequera"},
        // Shapes hosts write: hints, an owner before the table, lower case, a closing semicolon.
        {{"SELECT A, B FROM T WITH (NOLOCK) WHERE B > 1 ORDER BY A", "", 0,
          "SELECT ID FROM T WHERE B > 1 ORDER BY A, ID", false}},
        {{"SELECT A, B FROM dbo.T WHERE B > 1", "B", 2, "SELECT ID FROM T WHERE B > 1 ORDER BY B DESC, ID", false}},
        {{"select a, b from t where b > 1 order by a desc", "", 0,
          "SELECT ID FROM T WHERE B > 1 AND A LIKE '%b%' ORDER BY A DESC, ID", false}, "a=b"},
        {{"SELECT A, B FROM T ORDER BY A;", "", 0, "SELECT ID FROM T ORDER BY A, ID", false}},
    };
    for (const Forma& f : formas)
        Comparar(f, 3);
}

TEST_F(GridPaginas, ChosenColumnsPageAsTheStatementOrdersThem)
{
    const Forma formas[] = {
        {{"SELECT UPPER(A) AS A, B, C, M FROM T ORDER BY A", "", 0, "SELECT ID FROM T ORDER BY UPPER(A), ID", false},
         "", "", "C|A"},
        {{"SELECT UPPER(A) AS A, B, C, M FROM T", "C", 2, "SELECT ID FROM T ORDER BY C DESC, ID", false}, "", "", "M|C"},
        {{"SELECT A AS B, B AS A, C FROM T x WHERE x.B > 1", "A", 1, "SELECT ID FROM T WHERE B > 1 AND B LIKE '%3%' ORDER BY B, ID",
          false}, "A=3", "", "A|B"},
    };
    for (const Forma& f : formas)
        Comparar(f, 4);
}

TEST_F(GridPaginas, ShapesOnceRewrittenArePagedRightOrShownWhole)
{
    Ejecutar(QStringLiteral(
        "CREATE TABLE U (ID INTEGER PRIMARY KEY, TID INT, A VARCHAR(20));"
        "INSERT INTO U SELECT ID + 100, ID, 'u' || (ID % 3) FROM T WHERE ID % 2 = 0;"));
    const Forma formas[] = {
        // Names with the owner before the table.
        {{"SELECT ID, A FROM dbo.T WHERE dbo.T.ID > 3", "", 0, "SELECT A FROM T WHERE ID > 3 ORDER BY ID", false}},
        {{"SELECT ID, A FROM dbo.T ORDER BY dbo.T.A DESC", "", 0, "SELECT A FROM T ORDER BY A DESC, ID", false}},
        {{"SELECT ID, A, B FROM dbo.T WHERE dbo.T.ID > 3", "B", 2, "SELECT B FROM T WHERE ID > 3 ORDER BY B DESC, ID",
          false}},
        // The host's own order, then a multi-column sort on one of its columns.
        {{"SELECT A, B FROM T ORDER BY [A] DESC, B", "", 0, "SELECT ID FROM T ORDER BY B, A, ID", false}, "", "A"},
        {{"SELECT A, B FROM T x ORDER BY x.A DESC", "", 0, "SELECT ID FROM T ORDER BY A, ID", false}, "", "A"},
        {{"SELECT A, B FROM T ORDER BY T.A DESC, B", "", 0, "SELECT ID FROM T ORDER BY B, A, ID", false}, "", "A"},
        {{"SELECT A, B FROM dbo.T ORDER BY dbo.T.A DESC", "", 0, "SELECT ID FROM T ORDER BY A, ID", false}, "", "A"},
        // Positions with NULLS or COLLATE: the list's columns, not the table's.
        {{"SELECT A, B FROM T ORDER BY 2 DESC NULLS FIRST", "", 0, "SELECT ID FROM T ORDER BY B DESC, ID", false}},
        {{"SELECT B, C, A FROM T ORDER BY 3 COLLATE NOCASE DESC", "", 0,
          "SELECT ID FROM T ORDER BY A COLLATE NOCASE DESC, ID", false}},
        // A position after "*", which stands for columns the text does not name.
        {{"SELECT *, B * 2 AS Doble FROM T ORDER BY 2", "", 0, "SELECT *, B * 2 AS Doble FROM T ORDER BY 2", true}},
        // A column that is not the key under the key's caption.
        {{"SELECT A, B AS ID FROM T", "", 0, "SELECT B FROM T", true}},
        // A table function with its arguments, and a table with its hints.
        {{"SELECT value AS V, id FROM dbo.json_each('[5,3,9,1,7,3,8,2,6,4]')", "V", 2,
          "SELECT id FROM json_each('[5,3,9,1,7,3,8,2,6,4]') ORDER BY value DESC, id", false}},
        {{"SELECT A, B FROM T x WITH (NOLOCK) WHERE x.B > 1", "A", 2,
          "SELECT ID FROM T WHERE B > 1 AND A LIKE '%a%' ORDER BY A DESC, ID", false}, "A=a"},
        // A search on a JOIN over a name both tables have.
        {{"SELECT x.A, x.B, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID", "", 0,
          "SELECT y.ID FROM T x JOIN U y ON y.TID = x.ID WHERE x.A LIKE '%a%' ORDER BY y.ID", true}, "A=a"},
    };
    for (const Forma& f : formas)
        Comparar(f, 4);
}

TEST_F(GridPaginas, TwoColumnsUnderOneCaptionEachShowSortAndSearchTheirOwn)
{
    Ejecutar(QStringLiteral("CREATE TABLE R (ID INTEGER PRIMARY KEY, A VARCHAR(20), B INT);"
                            "INSERT INTO R SELECT ID, A, B FROM T;"));
    const Forma formas[] = {
        {{"SELECT A, B AS A FROM T", "", 0, "SELECT ID FROM T ORDER BY ID", false}},
        {{"SELECT A, B AS A FROM T", "A", 2, "SELECT ID FROM T ORDER BY A DESC, ID", false}},
        {{"SELECT A, B AS A FROM T", "A#2", 1, "SELECT ID FROM T WHERE A LIKE '%b%' ORDER BY B, ID", false}, "A=b"},
        {{"SELECT A, B AS A FROM T", "A", 1, "SELECT ID FROM T WHERE B LIKE '%3%' ORDER BY A, ID", false}, "A#2=3"},
        {{"SELECT UPPER(A) AS A, A FROM T", "A#2", 2, "SELECT ID FROM T ORDER BY A DESC, ID", false}},
        {{"SELECT UPPER(A) AS A, A FROM T", "A", 1, "SELECT ID FROM T ORDER BY UPPER(A), A, ID", false}, "", "A#2"},
        // A "*" spans the table's columns: the alias after it is the fifth column.
        {{"SELECT *, B AS A FROM R", "A#2", 2, "SELECT B FROM R WHERE A LIKE '%a%' ORDER BY B DESC, ID", false},
         "A=a"},
        {{"SELECT *, B AS A FROM R", "A", 1, "SELECT B FROM R ORDER BY A, ID", false}},
    };
    for (const Forma& f : formas)
        Comparar(f, 4);
    // Each column shows its own values, page after page.
    const std::pair<const char*, const char*> valores[] = {
        {"SELECT A, B AS A FROM T", "SELECT A, B, ID FROM T ORDER BY ID"},
        {"SELECT UPPER(A) AS A, A FROM T", "SELECT UPPER(A), A, ID FROM T ORDER BY ID"},
        {"SELECT *, B AS A FROM R", "SELECT ID, A, B, B FROM R ORDER BY ID"},
    };
    for (const auto& [sql, referencia] : valores) {
        SCOPED_TRACE(sql);
        auto g = Grid(QString::fromUtf8(sql), 4);
        int uno = 1;
        g->CargarPagina(uno);
        QStringList todas = FilasDe(*g);
        while (g->PaginaActual() < g->UltimaPagina()) {
            g->cmdSiguiente_Click();
            todas << FilasDe(*g);
        }
        EXPECT_EQ(todas.join(QLatin1Char('\n')).toStdString(), Filas(QString::fromUtf8(referencia)).join(QLatin1Char('\n')).toStdString());
    }
    SinMensajes();
}

TEST_F(GridPaginas, AStatementIsPagedOnlyOnAKeyItsTableHoldsOnceAndNeverNull)
{
    Ejecutar(QStringLiteral(
        "CREATE TABLE W (ID INT, X VARCHAR(10)); INSERT INTO W SELECT ID % 20, A || '-' || ID FROM T;"
        "CREATE TABLE V (K INT, X VARCHAR(10)); INSERT INTO V SELECT ID, A FROM T;"
        "CREATE TABLE IU (ID INT NOT NULL, X VARCHAR(10)); CREATE UNIQUE INDEX UX_IU ON IU (ID);"
        "INSERT INTO IU SELECT ID, A FROM T;"
        "CREATE TABLE INU (ID INT, X VARCHAR(10)); CREATE UNIQUE INDEX UX_INU ON INU (ID);"
        "INSERT INTO INU SELECT ID, A FROM T;"
        "CREATE VIEW VT AS SELECT * FROM T WHERE B > 0;"
        "CREATE VIEW VD AS SELECT ID, A FROM T UNION ALL SELECT ID, A FROM T WHERE B = 1;"
        "CREATE VIEW VN AS SELECT CASE WHEN B = 1 THEN NULL ELSE ID END AS ID, A FROM T;"
        // Keys another station is about to repeat or free: in views, and in tables whose
        // unique index goes or comes.
        "CREATE TABLE P (ID INTEGER PRIMARY KEY, A VARCHAR(20), B INT);"
        "INSERT INTO P SELECT ID, printf('a%02d', (ID * 7) % 30), ID % 5 FROM T WHERE ID <= 30;"
        "CREATE TABLE X (ID INT, A VARCHAR(20), B INT);"
        "CREATE VIEW VX AS SELECT ID, A, B FROM P UNION ALL SELECT ID, A, B FROM X;"
        "CREATE TABLE Y (ID INT, A VARCHAR(20), B INT); INSERT INTO Y VALUES (5, 'dup', 9);"
        "CREATE VIEW VY AS SELECT ID, A, B FROM P UNION ALL SELECT ID, A, B FROM Y;"
        "CREATE TABLE SU (ID INT NOT NULL, A VARCHAR(20), B INT); CREATE UNIQUE INDEX USU ON SU (ID);"
        "INSERT INTO SU SELECT * FROM P;"
        "CREATE TABLE SN (ID INT NOT NULL, A VARCHAR(20), B INT); INSERT INTO SN SELECT * FROM P;"
        // Keys unique only as another collation compares them.
        "CREATE TABLE P5 (ID TEXT NOT NULL COLLATE NOCASE, A TEXT); CREATE UNIQUE INDEX U5 ON P5 (ID COLLATE BINARY);"
        "CREATE TABLE P6 (ID TEXT NOT NULL COLLATE NOCASE, A TEXT); CREATE UNIQUE INDEX U6 ON P6 (ID);"
        "CREATE TABLE P7 (ID TEXT NOT NULL COLLATE NOCASE, A TEXT, PRIMARY KEY (ID COLLATE BINARY));"
        "CREATE TABLE P8 (ID TEXT NOT NULL COLLATE NOCASE, A TEXT, PRIMARY KEY (ID COLLATE BINARY)) WITHOUT ROWID;"
        "INSERT INTO P6 SELECT printf('K%02d', ID), 'a' || ID FROM T WHERE ID <= 10;"
        "INSERT INTO P5 SELECT * FROM P6; INSERT INTO P5 VALUES ('k10', 'otra');"
        "INSERT INTO P7 SELECT * FROM P5; INSERT INTO P8 SELECT * FROM P5;"));
    const Forma formas[] = {
        // No key, or a key that may hold NULLs: the statement as written, whole.
        {{"SELECT X, ID FROM W ORDER BY X", "", 0, "SELECT ID FROM W ORDER BY X", true}},
        {{"SELECT X, ID FROM W ORDER BY X", "", 0, "SELECT ID FROM W WHERE X LIKE '%b%' ORDER BY X", true}, "X=b"},
        {{"SELECT K, X FROM V", "", 0, "SELECT X FROM V", true}},
        {{"SELECT K, X FROM V", "", 0, "SELECT X FROM V WHERE X LIKE '%b%'", true}, "X=b"},
        {{"SELECT X FROM INU", "", 0, "SELECT X FROM INU", true}},
        // A unique index on the key alone, NOT NULL.
        {{"SELECT X FROM IU", "X", 2, "SELECT ID FROM IU ORDER BY X DESC, ID", false}},
        // A view whose rows hold each key once is paged on it; one that repeats a key or
        // holds a NULL one is shown whole.
        {{"SELECT A, B FROM VT", "A", 1, "SELECT ID FROM T WHERE B > 0 ORDER BY A, ID", false}},
        {{"SELECT A FROM VD WHERE A <> 'x'", "", 0, "SELECT A FROM VD WHERE A <> 'x'", true}},
        {{"SELECT A FROM VN", "", 0, "SELECT A FROM VN", true}},
        // A key judged on the rows is judged again once they may have changed; one the store
        // declares, once its schema may have.
        {{"SELECT A, B, ID FROM VX", "A", 1, "SELECT ID FROM VX ORDER BY A, ID", false}, "", "", "",
         "INSERT INTO X VALUES (5, 'dup', 9), (6, 'dup2', 9)", "SELECT ID FROM VX ORDER BY A", true},
        {{"SELECT A, B, ID FROM VY", "A", 1, "SELECT ID FROM VY ORDER BY A", true}, "", "", "", "DELETE FROM Y",
         "SELECT ID FROM VY ORDER BY A, ID", false},
        {{"SELECT A, B, ID FROM SU", "A", 2, "SELECT ID FROM SU ORDER BY A DESC, ID", false}, "", "", "",
         "DROP INDEX USU; INSERT INTO SU VALUES (5, 'dup', 9)", "SELECT ID FROM SU ORDER BY A DESC", true},
        {{"SELECT A, B, ID FROM SN", "A", 2, "SELECT ID FROM SN ORDER BY A DESC", true}, "", "", "",
         "CREATE UNIQUE INDEX USN ON SN (ID)", "SELECT ID FROM SN ORDER BY A DESC, ID", false},
        // A unique index or primary key is the key only where it compares as the column does.
        {{"SELECT A, ID FROM P5 ORDER BY ID", "", 0, "SELECT ID FROM P5 ORDER BY ID", true}},
        {{"SELECT A, ID FROM P6 ORDER BY ID", "", 0, "SELECT ID FROM P6 ORDER BY ID", false}},
        {{"SELECT A, ID FROM P7 ORDER BY ID", "", 0, "SELECT ID FROM P7 ORDER BY ID", true}},
        {{"SELECT A, ID FROM P8 ORDER BY ID", "", 0, "SELECT ID FROM P8 ORDER BY ID", true}},
    };
    for (const Forma& f : formas)
        Comparar(f, 4);
    // What the Excel button exports after a search is the statement's own columns.
    auto g = Grid(QStringLiteral("SELECT K, X FROM V"), 4);
    g->CboFiltroCampo->setCurrentIndex(g->CboFiltroCampo->findText(QStringLiteral("X")));
    g->txtBuscar->setText(QStringLiteral("b"));
    g->Buscar();
    EXPECT_EQ(Filas(g->UltimaConsulta()), Filas(QStringLiteral("SELECT K, X FROM V WHERE X LIKE '%b%'")));
    SinMensajes();
}

// A user who is no administrator reads the restricted view in place of the table: the
// key is judged on what that view holds.
TEST_F(GridPaginas, ARestrictedUserIsPagedOnTheViewTheStoreReads)
{
    Ejecutar(QStringLiteral("INSERT INTO V_TA_CAJAS (IdCaja, Descripcion) SELECT printf('%04d', ID), A FROM T;"
                            "DROP VIEW SS_V_TA_CAJAS;"
                            "CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_CAJAS UNION ALL "
                            "SELECT * FROM V_TA_CAJAS WHERE IdCaja < '0005';"));
    for (const bool admin : {true, false}) {
        SCOPED_TRACE(admin ? "administrator" : "restricted");
        gDB().gEsAdmin = admin;
        auto g = std::make_unique<ZbDbGrid>();
        g->setPageSize(4);
        g->setPrimaryKey(QStringLiteral("IdCaja"));
        g->setSQL(QStringLiteral("SELECT Descripcion, IdCaja FROM V_TA_CAJAS"));
        g->show();
        g->LoadZbDBGrid();
        const QString tabla = admin ? QStringLiteral("V_TA_CAJAS ORDER BY IdCaja") : QStringLiteral("SS_V_TA_CAJAS");
        EXPECT_EQ(g->UltimaPagina(), admin ? 15 : 1);
        EXPECT_EQ(Recorrer(*g), Ultimas(QStringLiteral("SELECT IdCaja FROM ") + tabla));
    }
    SinMensajes();
}

TEST_F(GridPaginas, AStatementShownWholeIsSortedAndSearchedAroundIt)
{
    Ejecutar(QStringLiteral(
        "CREATE TABLE U (ID INTEGER PRIMARY KEY, TID INT, A VARCHAR(20));"
        "INSERT INTO U SELECT ID + 100, ID, 'u' || (ID + 100) FROM T WHERE ID % 2 = 0;"
        "CREATE TABLE W (ID INT, X VARCHAR(10)); INSERT INTO W SELECT ID % 20, A || '-' || ID FROM T;"));
    const Forma formas[] = {
        // Sorted by the operator: joins, unions, DISTINCT, windows, groupings, TOP, a table
        // without a key; captions given twice by their positions.
        {{"SELECT x.A, y.A AS A2, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID", "ID", 2,
          "SELECT ID FROM U ORDER BY ID DESC", true}},
        {{"SELECT x.A, y.A AS A2, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID", "A2", 1,
          "SELECT ID FROM U WHERE A LIKE '%2%' ORDER BY A", true}, "A2=2"},
        {{"SELECT x.A, y.A, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY 3", "A#2", 2,
          "SELECT ID FROM U ORDER BY A DESC", true}},
        {{"SELECT x.A, y.A, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY 3", "A#2", 1,
          "SELECT y.ID FROM T x JOIN U y ON y.TID = x.ID WHERE x.A LIKE '%a%' ORDER BY y.A", true}, "A=a"},
        {{"SELECT ID FROM T WHERE B = 1 UNION SELECT ID FROM T WHERE B = 2", "ID", 2,
          "SELECT ID FROM T WHERE B IN (1, 2) ORDER BY ID DESC", true}},
        {{"SELECT DISTINCT B, B + 100 AS ID FROM T", "B", 2, "SELECT DISTINCT B + 100 FROM T ORDER BY B DESC", true}},
        {{"SELECT A, COUNT(*) OVER () AS n, ID FROM T", "ID", 2, "SELECT ID FROM T ORDER BY ID DESC", true}},
        {{"SELECT TOP 10 A, B, ID FROM T ORDER BY A, ID", "ID", 2,
          "SELECT ID FROM (SELECT ID FROM T ORDER BY A, ID LIMIT 10) ORDER BY ID DESC", true}},
        {{"SELECT X, ID FROM W ORDER BY X", "X", 2, "SELECT ID FROM W ORDER BY X DESC", true}},
        {{"SELECT ID, X FROM W ORDER BY X", "ID", 2, "SELECT X FROM W WHERE X LIKE '%a%' ORDER BY ID DESC, X", true},
         "X=a", "X"},
        // A TOP takes its rows by its own order before they are searched around it.
        {{"SELECT TOP 5 x.A, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID DESC", "", 0,
          "SELECT ID FROM (SELECT x.A, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID DESC LIMIT 5) "
          "WHERE A LIKE '%a%' ORDER BY ID DESC", true}, "A=a"},
        {{"SELECT TOP 5 x.A, y.A, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY 3 DESC", "A#2", 1,
          "SELECT ID FROM (SELECT y.A, y.ID FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID DESC LIMIT 5) "
          "WHERE A LIKE '%5%' ORDER BY A", true}, "A#2=5"},
        // Aggregates searched on what the list shows of them, around the statement.
        {{"SELECT B, COUNT(*) AS n, B + 100 AS ID FROM T GROUP BY B", "ID", 2,
          "SELECT B + 100 FROM T GROUP BY B HAVING COUNT(*) LIKE '%9%' ORDER BY B DESC", true}, "n=9"},
        {{"SELECT B, COUNT(*) AS n, B + 100 AS ID FROM T GROUP BY B", "", 0,
          "SELECT B + 100 FROM T GROUP BY B HAVING B LIKE '%8%' OR COUNT(*) LIKE '%8%' OR B + 100 LIKE '%8%'", true},
         "Todos=8"},
        {{"SELECT A, COUNT(*) OVER () AS n, ID FROM T", "", 0, "SELECT ID FROM T", true}, "n=60"},
        {{"SELECT A, COUNT(*) OVER () AS n, ID FROM T", "", 0, "SELECT ID FROM T WHERE A LIKE '%b%'", true}, "A=b"},
        {{"SELECT MAX(C) AS m FROM T", "", 0, "SELECT MAX(C) FROM T", true}, "m=0,159"},
    };
    for (const Forma& f : formas)
        Comparar(f, 4);

    // What cannot be read around the statement (a "*" hides which columns share a name)
    // keeps its rows and the order the panel reads; a sort kept from the statement before
    // is not claimed.
    const QString junta = QStringLiteral("SELECT x.*, y.A FROM T x JOIN U y ON y.TID = x.ID ORDER BY y.ID");
    auto g = Grid(junta, 4);
    const QString panel = g->panelOrden->text();
    const QStringList filas = FilasDe(*g);
    EXPECT_EQ(panel.trimmed().toStdString(), "Orden:  ORDER BY y.ID");
    g->setRowCol(1, ColumnaDe(*g, QStringLiteral("B")));
    g->ImgOrdenDesc_Click();
    EXPECT_EQ(g->panelOrden->text(), panel);
    EXPECT_EQ(FilasDe(*g), filas);
    g->setSQL(QStringLiteral("SELECT A, B, ID FROM T"));
    g->LoadZbDBGrid();
    g->setRowCol(1, ColumnaDe(*g, QStringLiteral("B")));
    g->ImgOrdenDesc_Click();
    g->setSQL(junta);
    g->LoadZbDBGrid();
    EXPECT_EQ(g->panelOrden->text(), panel);
    EXPECT_EQ(FilasDe(*g), filas);
    SinMensajes();
    // Around a grouping, a column without a name of its own cannot be searched: said so.
    auto h = Grid(QStringLiteral("SELECT B, COUNT(*) FROM T GROUP BY B"), 4);
    h->setFind(2);
    prompter.answerMsgBox(plat::mb::IdOK);
    h->txtBuscar->setText(QStringLiteral("9"));
    h->Buscar();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].prompt, QStringLiteral("No se puede buscar en todas las páginas: la consulta muestra una "
                                                       "columna sin nombre. Puede buscar en la página actual."));
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_TRUE(h->FiltroBusqueda().isEmpty());
    EXPECT_EQ(h->TotalRegistros(), 7);
}

// Every text the list shows of an amount, typed into the search, finds exactly the rows
// that show it: on the column and on "Todos", whatever the column's kind and scale, its
// alias or expression, and around a join or a grouping.
TEST_F(GridPaginas, AnAmountIsFoundByTheTextTheListShowsOfIt)
{
    Ejecutar(QStringLiteral(
        "CREATE TABLE D (ID INTEGER PRIMARY KEY, C DECIMAL(18,4), Z DECIMAL(18,0), M MONEY, F FLOAT, N NUMERIC(12,3));"
        "INSERT INTO D VALUES (1, 0.128, 5, 1000, 0.1, 7.25), (2, 1000, 12, 0.128, 1000, 1000),"
        "(3, 2.675, NULL, NULL, 2.5, NULL), (4, -0.5, -3, 2.675, -1.25, 0.0005), (5, 0, 0, 0, 0, 0);"
        "DELETE FROM V_MV_BONOS;"
        "INSERT INTO V_MV_BONOS (ID, IDBONO, IDTIPOBONO, DESDE, HASTA, UNITARIO, TOTAL, ANULADO) VALUES "
        "(1, 1, '   1', 1, 10, 0.128, 1.28, 0), (2, 2, '   1', 11, 20, 100, 1000, 0),"
        "(3, 3, '   1', 21, 30, 0.5, 5, 0);"));
    const char* sentencias[] = {
        "SELECT C, Z, M, F, N FROM D",
        "SELECT C AS C1, Z AS Z1, M AS M1, F AS F1, N AS N1, ID FROM D",
        "SELECT C * 1 AS C2, M + 0 AS M2, F * 2 AS F2 FROM D",
        "SELECT x.C, x.M, y.ID FROM D x JOIN D y ON y.ID = x.ID",
        "SELECT Z, SUM(M) AS S, MAX(C) AS X, Z + 100 AS ID FROM D GROUP BY Z",
        "SELECT IDBONO AS [Nro Chequera],UNITARIO,TOTAL FROM v_mv_bonos where anulado=0  order by idbono",
    };
    for (const char* sql : sentencias) {
        SCOPED_TRACE(sql);
        auto g = Grid(QString::fromUtf8(sql), 50);
        BuscarCadaTexto(*g);
    }
    SinMensajes();
}

// An amount shows the same text in every list that shows it, rounded half away from zero
// on its decimal text (not as its double lies), and the search finds it by that text.
TEST_F(GridPaginas, AnAmountReadsOneWayInEveryList)
{
    struct Caso {
        int id;
        const char* valor;
        const char* muestra;
    };
    const Caso casos[] = {
        {1, "2.675", "2,68"}, {2, "1.005", "1,01"}, {3, "1.115", "1,12"}, {4, "0.285", "0,29"},
        {5, "-2.675", "-2,68"}, {6, "-1.005", "-1,01"}, {7, "99.995", "100,00"}, {8, "-0.001", "0,00"},
        {9, "2.5", "2,50"}, {10, "0.1 + 0.2", "0,30"}, {11, "90993.12499999999", "90993,13"},
        {12, "123456789012.345", "123456789012,35"}, {13, "1000000000000000.125", "1000000000000000,10"},
        {14, "4503599627370497", "4503599627370497,00"}, {15, "1e20", "100000000000000000000,00"},
        // A tie reached by arithmetic (3.0149999999999997), digits a large amount needs.
        {16, "21 * 1.005 / 7", "3,02"}, {17, "12345678901234.56", "12345678901234,56"},
        {18, "10000000000000.045", "10000000000000,05"},
    };
    QString cambios;
    for (const Caso& c : casos)
        cambios += QStringLiteral("UPDATE GRID_PRUEBA SET Importe = %1 WHERE ID = %2;").arg(c.valor).arg(c.id);
    // Many decimals shown: none the double does not hold.
    const Caso largos[] = {{1, "450.27", "450,27000000000000000"}, {2, "0.31303", "0,31303000000000000"},
                           {3, "1.21 * 3.3", "3,99300000000000000"}};
    cambios += QStringLiteral("CREATE TABLE LARGOS (ID INTEGER PRIMARY KEY, P DECIMAL(38,17));");
    for (const Caso& c : largos)
        cambios += QStringLiteral("INSERT INTO LARGOS VALUES (%1, %2);").arg(c.id).arg(c.valor);
    Ejecutar(cambios);
    const std::pair<const char*, std::span<const Caso>> sentencias[] = {
        {"SELECT Codigo, Importe AS Imp, ID FROM GRID_PRUEBA", casos},
        {"SELECT Codigo, Importe, ID FROM GRID_PRUEBA", casos},
        {"SELECT x.Codigo, x.Importe, y.ID FROM GRID_PRUEBA x JOIN GRID_PRUEBA y ON y.ID = x.ID", casos},
        {"SELECT P AS P1, ID FROM LARGOS", largos},
    };
    for (const auto& [sql, esperados] : sentencias) {
        SCOPED_TRACE(sql);
        auto g = Grid(QString::fromUtf8(sql), 50);
        QHash<QString, QString> porClave;
        for (const QString& f : FilasDe(*g))
            porClave.insert(f.section(QLatin1Char('|'), -1), f.section(QLatin1Char('|'), -2, -2));
        for (const Caso& c : esperados)
            EXPECT_EQ(porClave.value(QString::number(c.id)).toStdString(), c.muestra) << c.valor;
        BuscarCadaTexto(*g);
    }
    SinMensajes();
}

TEST_F(GridPaginas, ClausesTheStoreDoesNotRunAreSentAsWrittenOnOnePage)
{
    // The store knows none of these clauses: its refusal of the statement as written is
    // the one box each load may bring.
    int negativas = 0;
    const auto previo = plat::ScriptedPrompter::SetUnscriptedHandler([&](const plat::ScriptedPrompter::Shown& s) {
        if (s.prompt.contains(QLatin1String("syntax error")))
            ++negativas;
        else
            ADD_FAILURE() << s.prompt.toStdString();
    });
    struct Caso {
        const char* sql;
        const char* buscado;   // the statement after a search for "C1" on Codigo; empty: none
    };
    const Caso casos[] = {
        {"SELECT Codigo, Nombre FROM GRID_PRUEBA ORDER BY Codigo OFFSET 0 ROWS FETCH NEXT 10 ROWS ONLY", ""},
        {"SELECT Codigo, Nombre FROM GRID_PRUEBA WHERE ID > 3 OPTION (RECOMPILE)",
         "SELECT * FROM (SELECT Codigo, Nombre FROM GRID_PRUEBA WHERE ID > 3) Busqueda WHERE "
         "(CONVERT(NVARCHAR(MAX),[Codigo]) LIKE '%C1%') OPTION (RECOMPILE)"},
        {"SELECT Codigo, Nombre FROM GRID_PRUEBA FOR XML AUTO", "SELECT Codigo, Nombre FROM GRID_PRUEBA FOR XML AUTO"},
        {"SELECT Codigo, Nombre FROM GRID_PRUEBA WHERE ID > 3 FOR BROWSE",
         "SELECT Codigo, Nombre FROM GRID_PRUEBA WHERE ID > 3 FOR BROWSE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        negativas = 0;
        auto g = Grid(QString::fromUtf8(c.sql), 4);
        EXPECT_EQ(g->UltimaSentencia().trimmed(), QString::fromUtf8(c.sql));
        EXPECT_EQ(g->UltimaPagina(), 1);
        EXPECT_GT(negativas, 0);
        if (*c.buscado) {
            g->CboFiltroCampo->setCurrentIndex(g->CboFiltroCampo->findText(QStringLiteral("Codigo")));
            g->txtBuscar->setText(QStringLiteral("C1"));
            g->Buscar();
            EXPECT_EQ(g->UltimaSentencia().trimmed(), QString::fromUtf8(c.buscado));
        }
    }
    plat::ScriptedPrompter::SetUnscriptedHandler(previo);
}
