// The grid's statement texts, built without a window or a database.
#include "controls/GridQuery.h"
#include "data/OracleDialect.h"
#include "tests/controls/GridFixture.h"
#include <gtest/gtest.h>

using namespace controls;

namespace {

// A grid query as LoadZbDBGrid leaves it: the host statement with the property's
// blank and the load's blank, the alias table parsed.
GridQuery Consulta(const QString& sql, const QString& campos = QStringLiteral("[Codigo], [Nombre], ID"))
{
    // Each query starts from a default-built GridQuery, so any state another case leaves behind
    // cannot leak into the statements checked.
    GridQuery q;
    q.SQL = sql + QStringLiteral("  ");
    q.Campos = campos;
    // Every page number below turns into row counts through this size: page 3 skips (3 - 1) * 15 =
    // 30 keys and takes the next 15.
    q.PageSize = 15;
    // The alias table has to be filled before any order or column list is built, since those steps
    // map captions back to the expressions they stand for.
    q.ParsearAlias();
    return q;
}

// The order goes first, then the WHERE, and the page text last, because SentenciaPagina reads both
// OrderBy and ClausulaWhere; an empty caption leaves the host's own order in place.
QString Pagina(GridQuery& q, long pagina, DialectoGrid d, const QString& caption = {})
{
    q.ArmarOrderBy(caption);
    q.ArmarWhere();
    return q.SentenciaPagina(pagina, d);
}

} // namespace

// Three nested reads are expected: the innermost TOP 30 lists the keys of pages 1 and 2, the
// middle TOP 15 takes the next rows whose key is not among them, and the outer select puts the
// grid's columns on top.
TEST(GridQuery, PagingTextSqlServerWithHostWhereAndOrder)
{
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes WHERE activo=1 ORDER BY Codigo"));
    // Each read repeats the host condition in parentheses and ends the order with ", ID", so rows
    // that tie on Codigo still fall on one fixed page.
    EXPECT_EQ(Pagina(q, 3, DialectoGrid::SqlServer),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT TOP 15 *  FROM clientes WHERE ID NOT IN "
                             "(SELECT TOP 30 ID FROM clientes WHERE (activo=1)   ORDER BY Codigo, ID)  and (activo=1)  "
                             "ORDER BY Codigo, ID) AS Paginacion WHERE (activo=1)   ORDER BY Codigo, ID"));
    // The stored clause keeps only the host condition with its trailing blank; the key and the
    // paging are added when each statement is written.
    EXPECT_EQ(q.ClausulaWhere, QStringLiteral("WHERE (activo=1) "));
    // OrderBy holds the host order and the padding blanks, without the key, so the tie-breaker is
    // named only once per statement.
    EXPECT_EQ(q.OrderBy, QStringLiteral(" ORDER BY Codigo  "));
}

// Oracle takes ROWNUM limits where SQL Server takes TOP, and it names the derived table with no AS
// keyword.
TEST(GridQuery, PagingTextOracle)
{
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes WHERE activo=1 ORDER BY Codigo"));
    EXPECT_EQ(Pagina(q, 3, DialectoGrid::Oracle),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT *  FROM clientes WHERE ROWNUM<=15 AND ID NOT IN "
                             "(SELECT ID FROM clientes WHERE (activo=1)  AND  ROWNUM<=30  ORDER BY Codigo, ID)  and (activo=1)  "
                             "ORDER BY Codigo, ID)  Paginacion WHERE (activo=1)   ORDER BY Codigo, ID"));
    // Without a host WHERE, the inner read has to open its own WHERE just to hold the ROWNUM
    // limit.
    GridQuery sinWhere = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes"));
    // Page 1 skips (1 - 1) * 15 = 0 rows, so the inner read lists no keys at all and NOT IN
    // excludes nothing.
    EXPECT_EQ(Pagina(sinWhere, 1, DialectoGrid::Oracle),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT *  FROM clientes WHERE ROWNUM<=15 AND ID NOT IN "
                             "(SELECT ID FROM clientes  WHERE  ROWNUM<=0  ORDER BY ID)   ORDER BY ID)  Paginacion   ORDER BY ID"));
}

// Page 1 with SQL Server gives TOP 0, so the NOT IN list is empty and the middle read starts at
// the first row.
TEST(GridQuery, FirstPageWithoutWhereAndEmptyKey)
{
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes"));
    // The key is cleared to check what the build does when no key is set.
    q.PrimaryKey.clear();
    EXPECT_EQ(Pagina(q, 1, DialectoGrid::SqlServer),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT TOP 15 *  FROM clientes WHERE ID NOT IN "
                             "(SELECT TOP 0 ID FROM clientes   ORDER BY ID)   ORDER BY ID) AS Paginacion   ORDER BY ID"));
    // Building the page put the key back to "ID", so an empty key falls back to that name rather
    // than producing an empty NOT IN.
    EXPECT_EQ(q.PrimaryKey, QStringLiteral("ID"));
    // No negative TOP for a page below 1.
    EXPECT_TRUE(q.SentenciaPagina(0, DialectoGrid::SqlServer).contains(QStringLiteral("SELECT TOP 0 ID")));
}

// A search filter has to reach all three reads, or the skipped keys would be counted from rows the
// page itself never shows.
TEST(GridQuery, FilterInEveryPlaceWhateverFind)
{
    // In the inner and outer reads the host condition comes first and is ANDed with the filter.
    // The middle read appends the filter before the host condition, each in its own parentheses.
    const QString esperado = QStringLiteral(
        "SELECT  [Codigo], [Nombre], ID  FROM (SELECT TOP 15 *  FROM clientes WHERE ID NOT IN (SELECT TOP 15 ID FROM clientes "
        "WHERE (activo=1 OR baja=0) AND (CONVERT(NVARCHAR(MAX),[Nombre]) LIKE '%ab%')   ORDER BY ID)  and "
        "(CONVERT(NVARCHAR(MAX),[Nombre]) LIKE '%ab%') and (activo=1 OR baja=0)  ORDER BY ID) AS Paginacion WHERE "
        "(activo=1 OR baja=0) AND (CONVERT(NVARCHAR(MAX),[Nombre]) LIKE '%ab%')   ORDER BY ID");
    // Find 1 and Find 2 are both expected to give exactly the same text, so the value of Find does
    // not change where the filter goes.
    for (int find : {1, 2}) {
        GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes WHERE activo=1 OR baja=0"));
        q.Find = find;
        // A text search wraps the column in CONVERT to NVARCHAR(MAX) and looks for the typed text
        // anywhere in it, between % signs.
        q.AgregarFiltro(GridQuery::CondicionColumna(QStringLiteral("[Nombre]"), QStringLiteral("ab"),
                                                    ClaseBusqueda::Texto, DialectoGrid::SqlServer));
        EXPECT_EQ(Pagina(q, 2, DialectoGrid::SqlServer), esperado) << "Find " << find;
    }
    // Without a host WHERE the filter gets one of its own.
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes ORDER BY Nombre"));
    // Two filters added in turn are joined with " and " inside one pair of parentheses.
    q.AgregarFiltro(QStringLiteral(" x=1"));
    q.AgregarFiltro(QStringLiteral(" y=2"));
    // With no host WHERE, the filter opens a lowercase "where" of its own, and the host's ORDER BY
    // Nombre still gets the key as its last term.
    EXPECT_EQ(Pagina(q, 1, DialectoGrid::SqlServer),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT TOP 15 *  FROM clientes WHERE ID NOT IN "
                             "(SELECT TOP 0 ID FROM clientes  where (x=1 and  y=2)  ORDER BY Nombre, ID)  and (x=1 and  y=2)  "
                             "ORDER BY Nombre, ID) AS Paginacion  where (x=1 and  y=2)  ORDER BY Nombre, ID"));
}

// The embedded-store form uses LIMIT and OFFSET. The total row count, 100 here, lets it choose
// which end to read a page from.
TEST(GridQuery, EmbeddedStoreForm)
{
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes WHERE activo=1 ORDER BY Codigo DESC"));
    q.ArmarOrderBy({});
    q.ArmarWhere();
    // Page 2 in order: skip (2 - 1) * 15 = 15 rows and take 15.
    EXPECT_EQ(q.ArmarFromPaginado(2, DialectoGrid::Sqlite, 100),
              QStringLiteral(" FROM (SELECT * FROM clientes WHERE (activo=1)   ORDER BY Codigo DESC, ID LIMIT 15 OFFSET 15) AS Paginacion "));
    // A page in the second half is read from the end: page 6 of 100 rows holds rows 76..90.
    EXPECT_EQ(q.ArmarFromPaginado(6, DialectoGrid::Sqlite, 100),
              QStringLiteral(" FROM (SELECT * FROM clientes WHERE (activo=1)   ORDER BY Codigo ASC, ID DESC LIMIT 15 OFFSET 10) AS Paginacion "));
    // Page 7 is the last of ceil(100 / 15) = 7 and holds only 100 - 90 = 10 rows. Reading in
    // reverse, it is LIMIT 10 at OFFSET 0, and every term flips direction, with DESC becoming ASC
    // and the key becoming ID DESC.
    EXPECT_EQ(q.ArmarFromPaginado(7, DialectoGrid::Sqlite, 100),
              QStringLiteral(" FROM (SELECT * FROM clientes WHERE (activo=1)   ORDER BY Codigo ASC, ID DESC LIMIT 10 OFFSET 0) AS Paginacion "));
}

// A page on the embedded store is read in steps: PlanificarAlmacen decides what to look up first,
// FijarNulos and FijarClaves pass back what was read, and ArmarFromPaginado then writes the page.
TEST(GridQuery, EmbeddedStorePlansEachPageFromWhatItKnows)
{
    using Paso = GridQuery::PasoAlmacen;
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes WHERE activo=1 ORDER BY Codigo DESC"));
    q.ArmarOrderBy({});
    q.ArmarWhere();
    // Counts are remembered under a stamp string. Only the same stamp gets the count back, and any
    // other stamp gets -1.
    const QString s1 = QStringLiteral("1:1:1:");
    q.RecordarConteo(s1, 100);
    EXPECT_EQ(q.ConteoConocido(s1), 100);
    EXPECT_EQ(q.ConteoConocido(QStringLiteral("2:1:1:")), -1);
    auto from = [&](long p) { return q.ArmarFromPaginado(p, DialectoGrid::Sqlite, 100); };
    // The first page in order; the last one from the end while the count holds.
    EXPECT_EQ(q.PlanificarAlmacen(1, 100, s1).tipo, Paso::Ninguno);
    EXPECT_EQ(from(1), QStringLiteral(" FROM (SELECT * FROM clientes WHERE (activo=1)   ORDER BY Codigo DESC, ID LIMIT 15 OFFSET 0) AS Paginacion "));
    // The last page also needs no lookup, because the remembered count for s1 lets it be read from
    // the end.
    EXPECT_EQ(q.PlanificarAlmacen(7, 100, s1).tipo, Paso::Ninguno);
    EXPECT_EQ(from(7), QStringLiteral(" FROM (SELECT * FROM clientes WHERE (activo=1)   ORDER BY Codigo ASC, ID DESC LIMIT 10 OFFSET 0) AS Paginacion "));
    // Another page: its keys, from the nearer end while the count holds, else from the start.
    struct Salto {
        long pagina;
        const char* sello;
        const char* orden;
        long saltar, tomar;
    };
    // Each case gives a page, a stamp, the order its keys are read in, and the skip and take
    // expected. Page 3 skips 30 from the start. Page 6 under s1 skips 100 - 90 = 10 from the end.
    // Under an unknown stamp, or an empty one, page 6 skips 75 and page 7 skips 90 from the start.
    for (const Salto& c : {Salto{3, "1:1:1:", "ORDER BY Codigo DESC, ID", 30, 15},
                           Salto{6, "1:1:1:", "ORDER BY Codigo ASC, ID DESC", 10, 15},
                           Salto{6, "2:1:1:", "ORDER BY Codigo DESC, ID", 75, 15},
                           Salto{7, "", "ORDER BY Codigo DESC, ID", 90, 15}}) {
        // The 100 passed here is used only while the stamp's remembered count agrees with it;
        // otherwise the planner counts from the start.
        const Paso p = q.PlanificarAlmacen(c.pagina, 100, QString::fromLatin1(c.sello));
        EXPECT_EQ(p.tipo, Paso::Claves) << c.pagina;
        // The keys statement has no LIMIT or OFFSET; the skip and take travel in the step instead,
        // so the caller cuts the key list itself.
        EXPECT_EQ(p.sentencias, QStringList{QStringLiteral("SELECT ID FROM clientes WHERE (activo=1)   ") + QString::fromLatin1(c.orden)});
        EXPECT_EQ(p.saltar, c.saltar) << c.pagina << c.sello;
        EXPECT_EQ(p.tomar, c.tomar) << c.pagina << c.sello;
    }
    // The plan is made again before the keys are handed over, so FijarClaves applies to page 3.
    q.PlanificarAlmacen(3, 100, s1);
    const QVariantList claves{QVariant(7), QVariant(qlonglong(9)), QVariant(12.0), QVariant(QStringLiteral("O'Hara"))};
    q.FijarClaves(&claves);
    // With every key known, the page is read by an IN list. The double 12.0 is written as 12, the
    // two integers as numbers, and the apostrophe in the text is doubled.
    EXPECT_EQ(from(3), QStringLiteral(" FROM (SELECT * FROM clientes WHERE ID IN (7, 9, 12, 'O''Hara')) AS Paginacion "));
    // A key that cannot be written exactly: the page is read by offset.
    for (const QVariant& v : {QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QVariant(2.5), QVariant()}) {
        q.PlanificarAlmacen(3, 100, s1);
        const QVariantList una{v};
        q.FijarClaves(&una);
        EXPECT_TRUE(from(3).contains(QLatin1String("LIMIT 15 OFFSET 30"))) << v.toString().toStdString();
    }
    // None of the reads above left a seek open.
    EXPECT_FALSE(q.PaginaBuscada());

    // Next to the page on show: the keys that follow its edge row, whose values are read
    // by its key; the NULLs, last going down, only while the page is not full.
    q.RecordarPagina(3, s1, QVariant(40), QVariant(41));
    const QString v41 = QStringLiteral("(SELECT Codigo FROM clientes WHERE ID = 41)");
    const QString v40 = QStringLiteral("(SELECT Codigo FROM clientes WHERE ID = 40)");
    const QString base = QStringLiteral("SELECT ID FROM clientes WHERE (activo=1)  AND ");
    const QString abajo = QStringLiteral("  ORDER BY Codigo DESC, ID LIMIT 15");
    const QString arriba = QStringLiteral("  ORDER BY Codigo ASC, ID DESC LIMIT 15");
    // Before seeking, the planner asks which order values of the edge row with key 41 are NULL,
    // one CASE for each term: Codigo, then the key.
    Paso p = q.PlanificarAlmacen(4, 100, s1);
    EXPECT_EQ(p.tipo, Paso::Nulos);
    EXPECT_EQ(p.sentencias, QStringList{QStringLiteral("SELECT CASE WHEN Codigo IS NULL THEN 1 ELSE 0 END AS N0, CASE WHEN ID "
                                                       "IS NULL THEN 1 ELSE 0 END AS N1 FROM clientes WHERE ID = 41")});
    // A seek is now open, waiting for the NULL flags.
    EXPECT_TRUE(q.PaginaBuscada());
    const QList<bool> ningunNulo{false, false};
    // With no NULLs, the next page starts right after row 41: skip 0, take 15.
    p = q.FijarNulos(&ningunNulo);
    EXPECT_EQ(p.tipo, Paso::Claves);
    EXPECT_EQ(p.saltar, 0);
    EXPECT_EQ(p.tomar, 15);
    // The key is negated so one row comparison can hold both directions. Under Codigo DESC, ID
    // ascending, "after" means a smaller Codigo, or the same Codigo with a larger ID, and the
    // larger ID gives a smaller 0 - ID.
    EXPECT_EQ(p.sentencias, (QStringList{base + QStringLiteral("(Codigo, 0 - ID) < (") + v41 + QStringLiteral(", 0 - 41)") + abajo,
                                         base + QStringLiteral("Codigo IS NULL") + abajo}));
    // The page before, from its first row: the reverse order, NULLs last going back.
    EXPECT_EQ(q.PlanificarAlmacen(2, 100, s1).tipo, Paso::Nulos);
    // When Codigo is NULL on row 40, the rows before it are the NULL rows with a smaller key and
    // then every row with a Codigo, both read in the reversed order.
    const QList<bool> codigoNulo{true, false};
    EXPECT_EQ(q.FijarNulos(&codigoNulo).sentencias,
              (QStringList{base + QStringLiteral("Codigo IS NULL AND ID < 40") + arriba,
                           base + QStringLiteral("Codigo IS NOT NULL") + arriba}));
    // The plan is made again so that different NULL flags can be handed in for the same page.
    q.PlanificarAlmacen(2, 100, s1);
    // With no NULLs on row 40, going back needs one statement only. The NULL rows come after row
    // 40 in this order, so none of them can be on the page before.
    EXPECT_EQ(q.FijarNulos(&ningunNulo).sentencias,
              QStringList{base + QStringLiteral("(Codigo, 0 - ID) > (") + v40 + QStringLiteral(", 0 - 40)") + arriba});
    // The page on show again: from its first row on.
    q.PlanificarAlmacen(3, 100, s1);
    // Reading the shown page again starts at its own first row, hence <= instead of <.
    EXPECT_EQ(q.FijarNulos(&ningunNulo).sentencias,
              (QStringList{base + QStringLiteral("(Codigo, 0 - ID) <= (") + v40 + QStringLiteral(", 0 - 40)") + abajo,
                           base + QStringLiteral("Codigo IS NULL") + abajo}));
    // The edge row gone: the page is found as any other.
    q.PlanificarAlmacen(4, 100, s1);
    // A null pointer means the edge row was not found; the planner falls back to reading keys by
    // offset and closes the seek.
    EXPECT_EQ(q.FijarNulos(nullptr).tipo, Paso::Claves);
    EXPECT_FALSE(q.PaginaBuscada());
    // What the page on show was read for no longer holds: rows changed, another page size.
    q.RecordarPagina(3, s1, QVariant(40), QVariant(41));
    // A different stamp on the next page means the recorded page no longer applies, so keys are
    // read by offset.
    EXPECT_EQ(q.PlanificarAlmacen(4, 100, QStringLiteral("1:2:1:")).tipo, Paso::Claves);
    q.PageSize = 20;
    // A page size other than the 15 the page was recorded with also drops the seek.
    EXPECT_EQ(q.PlanificarAlmacen(4, 100, s1).tipo, Paso::Claves);
    q.PageSize = 15;
    q.AgregarFiltro(QStringLiteral(" x=1"));
    q.ArmarWhere();
    // A new filter with a rebuilt WHERE changes the rows, so the seek is dropped once more.
    EXPECT_EQ(q.PlanificarAlmacen(4, 100, s1).tipo, Paso::Claves);
    // The count remembered for s1 was dropped along with the old WHERE.
    EXPECT_EQ(q.ConteoConocido(s1), -1);

    // The key alone orders the rows: no value to read.
    GridQuery k = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes"));
    // With no host order, the key is the only term, so the edge key is compared directly, with no
    // value subquery and no NULL step.
    k.ArmarOrderBy({});
    k.ArmarWhere();
    k.RecordarPagina(2, s1, QVariant(16), QVariant(30));
    // Page 2's recorded last key is 30, so page 3 starts at ID > 30.
    EXPECT_EQ(k.PlanificarAlmacen(3, 100, s1).sentencias,
              QStringList{QStringLiteral("SELECT ID FROM clientes  WHERE ID > 30  ORDER BY ID LIMIT 15")});
    // Page 1 still needs no step, even with a page recorded.
    EXPECT_EQ(k.PlanificarAlmacen(1, 100, s1).tipo, Paso::Ninguno);
    // Rereading page 2 starts at its recorded first key, 16, inclusive.
    EXPECT_EQ(k.PlanificarAlmacen(2, 100, s1).sentencias,
              QStringList{QStringLiteral("SELECT ID FROM clientes  WHERE ID >= 16  ORDER BY ID LIMIT 15")});
    // Terms going both ways, and a text key: compared term after term.
    GridQuery m = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes ORDER BY Codigo DESC, Nombre"));
    // The key is set by hand before the order is built, so the order and the seek both use Clave.
    m.PrimaryKey = QStringLiteral("Clave");
    m.ArmarOrderBy({});
    m.ArmarWhere();
    // The edge keys are text, so they are written quoted, as 'B'.
    m.RecordarPagina(2, s1, QVariant(QStringLiteral("A")), QVariant(QStringLiteral("B")));
    m.PlanificarAlmacen(3, 100, s1);
    // One NULL flag is given for each order term: Codigo, Nombre and Clave.
    const QList<bool> tres{false, false, false};
    const QString vc = QStringLiteral("(SELECT Codigo FROM clientes WHERE Clave = 'B')");
    const QString vn = QStringLiteral("(SELECT Nombre FROM clientes WHERE Clave = 'B')");
    // With mixed directions and a text key, there is no single negation that fits, so the
    // comparison is spelled out term by term. Codigo may not rise, and where it holds equal,
    // Nombre must go up, with Clave breaking the last tie.
    EXPECT_EQ(m.FijarNulos(&tres).sentencias,
              (QStringList{QStringLiteral("SELECT Clave FROM clientes  WHERE Codigo <= ") + vc + QStringLiteral(" AND (Codigo < ")
                               + vc + QStringLiteral(" OR (Nombre > ") + vn + QStringLiteral(" OR Nombre = ") + vn
                               + QStringLiteral(" AND Clave > 'B'))  ORDER BY Codigo DESC, Nombre, Clave LIMIT 15"),
                           QStringLiteral("SELECT Clave FROM clientes  WHERE Codigo IS NULL  ORDER BY Codigo DESC, Nombre, "
                                          "Clave LIMIT 15")}));
    // An order that cannot be sought (NULLS LAST) is read by offset.
    GridQuery n = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes ORDER BY Nombre NULLS LAST"));
    n.ArmarOrderBy({});
    n.ArmarWhere();
    n.RecordarPagina(2, s1, QVariant(16), QVariant(30));
    EXPECT_EQ(n.PlanificarAlmacen(3, 100, s1).tipo, Paso::Ninguno);
    EXPECT_TRUE(n.ArmarFromPaginado(3, DialectoGrid::Sqlite, 100).contains(QLatin1String("LIMIT 15 OFFSET 30")));
}

TEST(GridQuery, DateColumnsSortAsDatesOutside)
{
    // The grid shows Fecha as text converted with CONVERT, so sorting on that text would not give
    // date order.
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Fecha FROM t"),
                           QStringLiteral("[Codigo], CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], ID"));
    // Date columns are looked up by lowercase name.
    q.nombresFecha.insert(QStringLiteral("fecha"));
    // OrdenSent 2 gives a descending term, as the Desc in the expected text shows.
    q.OrdenSent = 2;
    const QString s = Pagina(q, 1, DialectoGrid::SqlServer, QStringLiteral("Fecha"));
    // The outer order names Paginacion.[Fecha], the derived table's column, instead of the
    // converted text alias in the outer select list.
    EXPECT_TRUE(s.contains(QStringLiteral("AS Paginacion   Order by Paginacion.[Fecha] Desc, ID"))) << s.toStdString();
    // The inner read sorts on the plain column as well.
    EXPECT_TRUE(s.contains(QStringLiteral("FROM t   Order by [Fecha] Desc, ID)"))) << s.toStdString();
}

TEST(GridQuery, AliasTable)
{
    // Each case pairs a statement with the expression and alias pairs expected in the alias table,
    // in select-list order.
    struct Caso {
        const char* sql;
        std::vector<std::pair<const char*, const char*>> pares;
    };
    const Caso casos[] = {
        {"SELECT IDBONO AS [Nro Chequera],Cuenta,DescripcionCuenta as Descripcion FROM v_mv_bonos",
         {{"[IDBONO]", "[Nro Chequera]"}, {"[DescripcionCuenta]", "[Descripcion]"}}},
        {"SELECT isnull(x,0) as y, a + b as total FROM t", {{"isnull(x,0)", "[y]"}, {"a + b", "[total]"}}},
        {"SELECT (FECHACARGA)as FECHACARGA, FECHACARGA as Fecha FROM t", {{"[FECHACARGA]", "[Fecha]"}}},
        {"SELECT a  as   b FROM t", {{"[a]", "[b]"}}},
        {"SELECT CAST(x AS INT) AS n, 'a as b' AS lit, c FROM t WHERE d = 'e as f'",
         {{"CAST(x AS INT)", "[n]"}, {"'a as b'", "[lit]"}}},
        {"SELECT * FROM t", {}},
    };
    // The cases cover: bare names written in brackets, expressions kept as written, and an alias
    // equal to its own column left out. An AS inside CAST or inside a quoted literal is not taken
    // as an alias.
    for (const Caso& c : casos) {
        GridQuery q;
        q.SQL = QString::fromUtf8(c.sql);
        q.ParsearAlias();
        // The table always holds one more entry than there are aliases, and that last entry has an
        // empty alias, even for SELECT *.
        ASSERT_EQ(q.TablaAlias.size(), c.pares.size() + 1) << c.sql;
        for (size_t i = 0; i < c.pares.size(); ++i) {
            EXPECT_EQ(q.TablaAlias[i].Expresion, QString::fromUtf8(c.pares[i].first)) << c.sql;
            EXPECT_EQ(q.TablaAlias[i].Alias, QString::fromUtf8(c.pares[i].second)) << c.sql;
        }
        EXPECT_TRUE(q.TablaAlias.back().Alias.isEmpty());
    }
}

TEST(GridQuery, AliasesAppliedToLists)
{
    GridQuery q;
    q.SQL = QStringLiteral("SELECT IDBONO AS [Nro Chequera], Cuenta, FECHACARGA as Fecha, isnull(x,0) as y FROM v ");
    q.ParsearAlias();
    // With false, EquiCampo maps an alias to its expression. The name is matched without spaces,
    // so [NroChequera] finds [Nro Chequera].
    EXPECT_EQ(q.EquiCampo(QStringLiteral("[Nro Chequera]"), false), QStringLiteral("[IDBONO]"));
    EXPECT_EQ(q.EquiCampo(QStringLiteral("[NroChequera]"), false), QStringLiteral("[IDBONO]"));
    // With true, it maps the other way, from expression to alias.
    EXPECT_EQ(q.EquiCampo(QStringLiteral("[IDBONO]"), true), QStringLiteral("[Nro Chequera]"));
    // A column with no alias comes back unchanged.
    EXPECT_EQ(q.EquiCampo(QStringLiteral("[Cuenta]"), false), QStringLiteral("[Cuenta]"));
    // AplicarAlias writes each aliased name as "expression as [alias]", including inside CONVERT.
    // A bare alias of an expression becomes that expression, and the '|' before ID becomes a
    // comma.
    EXPECT_EQ(q.AplicarAlias(QStringLiteral("[Nro Chequera], [Cuenta], CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], [y]|ID")),
              QStringLiteral("[IDBONO] as [Nro Chequera], [Cuenta], CONVERT(NVARCHAR,[FECHACARGA],103) AS [Fecha], "
                             "isnull(x,0) as [y], ID"));
}

TEST(GridQuery, OrderBySequence)
{
    GridQuery q = Consulta(QStringLiteral("SELECT A, B FROM t order by idbono"));
    // With OrdenSent 0, the host's ORDER BY text is kept as written.
    q.OrdenSent = 0;
    q.ArmarOrderBy({});
    EXPECT_EQ(q.OrderBy, QStringLiteral(" order by idbono  "));
    // The statement's own names for its aliases and positions become what they stand for.
    GridQuery h = Consulta(QStringLiteral("SELECT IDBONO AS [Nro Chequera], UPPER(b) AS B, c FROM t "
                                          "ORDER BY [Nro Chequera] DESC, 2, c, 1 + 1"));
    // Alias names and list positions in the host order are replaced by what they stand for: [Nro
    // Chequera] becomes [IDBONO] and 2 becomes UPPER(b). The expression 1 + 1 is not a position
    // and stays as written.
    h.ArmarOrderBy({});
    EXPECT_EQ(h.OrderBy, QStringLiteral(" ORDER BY [IDBONO] DESC, UPPER(b), c, 1 + 1  "));
    // With Order 2, each new column joins the order and the earlier terms are kept.
    q.Order = 2;
    q.OrderBy.clear();
    q.OrdenSent = 1;
    q.ArmarOrderBy(QStringLiteral("A"));
    // OrdenSent 1 adds the clicked column ascending.
    EXPECT_EQ(q.OrderBy, QStringLiteral(" Order by [A] Asc "));
    q.ArmarOrderBy(QStringLiteral("B"));
    EXPECT_EQ(q.OrderBy, QStringLiteral(" Order by [A] Asc , [B] Asc "));
    q.OrdenSent = 2;
    q.ArmarOrderBy(QStringLiteral("A"));
    // Clicking A again with OrdenSent 2 takes A out of its place and adds it again at the end,
    // descending.
    EXPECT_EQ(q.OrderBy, QStringLiteral(" Order by  [B] Asc , [A] Desc "));
    q.OrdenSent = 3;
    q.ArmarOrderBy(QStringLiteral("B"));
    // OrdenSent 3 on B leaves the order text exactly as it was.
    EXPECT_EQ(q.OrderBy, QStringLiteral(" Order by  [B] Asc , [A] Desc "));
    q.Order = 1;
    q.OrdenSent = 1;
    q.ArmarOrderBy(QStringLiteral("B"));
    // With Order 1, a click replaces the whole order with the one column.
    EXPECT_EQ(q.OrderBy, QStringLiteral(" Order by [B] Asc "));
    // The key breaks the ties once: it is added only when no term names it already.
    const std::pair<const char*, const char*> casos[] = {
        {" ORDER BY ID DESC ", " ORDER BY ID DESC"},
        {" Order by [ID] Asc , [Nombre] Asc ", " Order by [ID] Asc , [Nombre] Asc"},
        {" ORDER BY ID DESC, Codigo", " ORDER BY ID DESC, Codigo"},
        {" ORDER BY t.[id], Codigo", " ORDER BY t.[id], Codigo"},
        {" ORDER BY \"Id\" asc", " ORDER BY \"Id\" asc"},
        {" ORDER BY IDBONO, Codigo", " ORDER BY IDBONO, Codigo, ID"},
        {" ORDER BY [I D]", " ORDER BY [I D], ID"},
        {" ORDER BY ID + 0", " ORDER BY ID + 0, ID"},
        {"", " ORDER BY ID"},
    };
    // A key term is recognized when it is bracketed, quoted, qualified by a table, or in any
    // letter case. IDBONO, [I D] and ID + 0 do not count as the key, so ID is added after them; an
    // empty order becomes just " ORDER BY ID", and trailing blanks are trimmed.
    for (const auto& [orden, esperado] : casos) {
        q.OrderBy = QString::fromUtf8(orden);
        EXPECT_EQ(q.OrderByConClave(false), QString::fromUtf8(esperado)) << orden;
    }
}

TEST(GridQuery, KeyAlreadyInTheOrderIsNotNamedTwice)
{
    // The host's order starts with the key.
    GridQuery h = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes ORDER BY ID DESC, Codigo"));
    // Because the host order already starts with ID DESC, none of the three reads adds ", ID".
    EXPECT_EQ(Pagina(h, 2, DialectoGrid::SqlServer),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT TOP 15 *  FROM clientes WHERE ID NOT IN "
                             "(SELECT TOP 15 ID FROM clientes   ORDER BY ID DESC, Codigo)   ORDER BY ID DESC, Codigo) "
                             "AS Paginacion   ORDER BY ID DESC, Codigo"));
    EXPECT_EQ(Pagina(h, 2, DialectoGrid::Oracle),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT *  FROM clientes WHERE ROWNUM<=15 AND ID NOT IN "
                             "(SELECT ID FROM clientes  WHERE  ROWNUM<=15  ORDER BY ID DESC, Codigo)   "
                             "ORDER BY ID DESC, Codigo)  Paginacion   ORDER BY ID DESC, Codigo"));
    // A multi-column sort whose first key is the ID column.
    GridQuery m = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes"), QStringLiteral("[ID], [Nombre]"));
    // Order 2 with OrdenSent 1 builds a two-column ascending sort: ID first, then the caption
    // passed to Pagina.
    m.Order = 2;
    m.OrdenSent = 1;
    m.ArmarOrderBy(QStringLiteral("ID"));
    // The [ID] term is taken as the key in every read, so the key is not appended again.
    EXPECT_EQ(Pagina(m, 3, DialectoGrid::SqlServer, QStringLiteral("Nombre")),
              QStringLiteral("SELECT  [ID], [Nombre]  FROM (SELECT TOP 15 *  FROM clientes WHERE ID NOT IN "
                             "(SELECT TOP 30 ID FROM clientes   Order by [ID] Asc , [Nombre] Asc)   "
                             "Order by [ID] Asc , [Nombre] Asc) AS Paginacion   Order by [ID] Asc , [Nombre] Asc"));
    EXPECT_EQ(Pagina(m, 3, DialectoGrid::Oracle, QStringLiteral("Nombre")),
              QStringLiteral("SELECT  [ID], [Nombre]  FROM (SELECT *  FROM clientes WHERE ROWNUM<=15 AND ID NOT IN "
                             "(SELECT ID FROM clientes  WHERE  ROWNUM<=30  Order by [ID] Asc , [Nombre] Asc)   "
                             "Order by [ID] Asc , [Nombre] Asc)  Paginacion   Order by [ID] Asc , [Nombre] Asc"));
}

TEST(GridQuery, StatementShapes)
{
    // Each case gives a statement, whether it can be paged, and the table TablaSQL should report
    // for it.
    struct Caso {
        const char* sql;
        bool paginable;
        const char* tabla;
    };
    const Caso casos[] = {
        {"SELECT a FROM t WHERE x = ' join ' ORDER BY a", true, "t"},
        {"SELECT a FROM dbo.t with(nolock) WHERE x = 1", true, "dbo.t"},
        {"SELECT a FROM [v mv] where b = 'group by'", true, "[v mv]"},
        {"SELECT a FROM t JOIN u ON t.id = u.id", false, "t"},
        {"SELECT a, COUNT(*) AS n FROM t GROUP BY a", false, "t"},
        {"SELECT DISTINCT a FROM t", false, "t"},
        {"SELECT TOP 10 a FROM t", false, "t"},
        {"SELECT a FROM t UNION SELECT a FROM u", false, "t"},
        {"SELECT a FROM t, u WHERE t.x = u.x", false, "t"},
        {"EXEC sp_lista 1", false, ""},
        {"SELECT a, (SELECT MAX(b) FROM u WHERE u.k = t.k ORDER BY 1) AS m FROM t", true, "t"},
        // Aggregates over the whole result and positions the list cannot resolve: one page.
        {"SELECT COUNT(*) AS n FROM t", false, "t"},
        {"SELECT a, SUM(b) OVER () AS s FROM t", false, "t"},
        {"SELECT MAX(b) AS m FROM t HAVING MAX(b) > 0", false, "t"},
        {"SELECT MAX(a, b) AS m FROM t", true, "t"},
        {"SELECT * FROM t ORDER BY 2", false, "t"},
        {"SELECT a, b FROM t ORDER BY 3", false, "t"},
        {"SELECT a, b FROM t x ORDER BY 2", true, "t"},
    };
    // Joins, GROUP BY, DISTINCT, TOP, UNION, comma lists of tables, and EXEC cannot be paged.
    // Keywords inside literals, and an ORDER BY inside a subquery, do not count. MAX with two
    // arguments is not an aggregate. ORDER BY 2 is refused after "*" or beyond the select list.
    for (const Caso& c : casos) {
        GridQuery q;
        q.SQL = QString::fromUtf8(c.sql);
        EXPECT_EQ(q.Paginable(), c.paginable) << c.sql;
        // TablaSQL keeps the owner and the brackets, drops hints, and returns empty for EXEC.
        EXPECT_EQ(q.TablaSQL(), QString::fromUtf8(c.tabla)) << c.sql;
    }
    // What the page's inner reads select from, and the name of the page's derived table.
    const std::tuple<const char*, const char*, const char*> origenes[] = {
        {"SELECT a FROM t", "t", "Paginacion"},
        {"SELECT a FROM t WHERE b = 't.c'", "t", "Paginacion"},
        {"SELECT a FROM t x WHERE x.b = 1", "t x", "x"},
        {"SELECT a FROM dbo.t AS [v w] ORDER BY a", "dbo.t AS [v w]", "[v w]"},
        {"SELECT a FROM dbo.t with(nolock) WHERE t.b = 1", "dbo.t", "t"},
        {"SELECT a FROM t (nolock) WHERE EXISTS (SELECT 1 FROM u WHERE u.k = [T].k)", "t", "t"},
    };
    // OrigenSQL keeps a table alias or an AS name but drops a hint in either form. Derivada takes
    // the alias if there is one, else the table name when a column is qualified with it, in any
    // case. Otherwise it is Paginacion, and a qualifier inside a literal does not count.
    for (const auto& [sql, origen, derivada] : origenes) {
        GridQuery q;
        q.SQL = QString::fromUtf8(sql);
        EXPECT_EQ(q.OrigenSQL(), QString::fromUtf8(origen)) << sql;
        EXPECT_EQ(q.Derivada(), QString::fromUtf8(derivada)) << sql;
    }
    GridQuery q;
    q.SQL = QStringLiteral("SELECT a FROM t WHERE x = 'ORDER BY' ");
    // An ORDER BY inside a literal is not found, so orderPos is -1.
    EXPECT_EQ(LeerSentencia(q.SQL).orderPos, -1);
    // The probe puts TOP 1 straight after SELECT.
    EXPECT_EQ(q.SentenciaSondeo(), QStringLiteral("SELECT TOP 1 a FROM t WHERE x = 'ORDER BY' "));
    q.SQL = QStringLiteral("SELECT DISTINCT a FROM t ORDER BY a");
    // After DISTINCT, TOP 1 follows that word, and the host ORDER BY is dropped.
    EXPECT_EQ(q.SentenciaSondeo(), QStringLiteral("SELECT DISTINCT TOP 1 a FROM t "));
}

TEST(GridQuery, CountStatements)
{
    GridQuery q = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes WHERE activo=1 ORDER BY Codigo"));
    // ConsultaConteo also stores the query it returns in UltimaConsulta.
    const QString consulta = q.ConsultaConteo();
    EXPECT_EQ(q.UltimaConsulta, q.SQL);
    // The count replaces the select list with COUNT(*) and drops the ORDER BY.
    EXPECT_EQ(q.SentenciaConteo(consulta), QStringLiteral("SELECT COUNT(*) FROM clientes WHERE activo=1 "));
    // With a filter and no ORDER BY the query is rebuilt from the grid's columns.
    GridQuery f = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM clientes"));
    f.AgregarFiltro(QStringLiteral(" [Nombre] LIKE '%a|b%'"));
    // With a filter and no ORDER BY, the query is written from Campos plus a WHERE. The '|' inside
    // the literal is kept as written.
    EXPECT_EQ(f.ConsultaConteo(),
              QStringLiteral("SELECT [Codigo], [Nombre], ID FROM clientes WHERE ([Nombre] LIKE '%a|b%') "));
    EXPECT_EQ(f.UltimaConsulta, f.ConsultaConteo());
    // DISTINCT and HAVING change which rows exist, so the query is counted inside a derived table
    // named Conteo.
    EXPECT_EQ(q.SentenciaConteo(QStringLiteral("SELECT DISTINCT a FROM t")),
              QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT a FROM t) Conteo"));
    EXPECT_EQ(q.SentenciaConteo(QStringLiteral("SELECT MAX(a) AS m FROM t HAVING MAX(a) > 0")),
              QStringLiteral("SELECT COUNT(*) FROM (SELECT MAX(a) AS m FROM t HAVING MAX(a) > 0) Conteo"));
    // EXEC cannot be counted, so the count statement is empty.
    EXPECT_EQ(q.SentenciaConteo(QStringLiteral("EXEC sp_x")), QString());
    EXPECT_EQ(ConTop(QStringLiteral("SELECT DISTINCT a FROM t"), 15), QStringLiteral("SELECT DISTINCT TOP 15 a FROM t"));
    // Paginas rounds up and never returns less than 1: 31 / 15 = 2.07 gives 3, 1000000 / 15 =
    // 66666.7 gives 66667, and both 0 rows and a page size of 0 give 1.
    for (auto [total, tam, paginas] : {std::tuple{0L, 15L, 1L}, {1L, 15L, 1L}, {15L, 15L, 1L}, {16L, 15L, 2L},
                                       {31L, 15L, 3L}, {1000000L, 15L, 66667L}, {5L, 0L, 1L}})
        EXPECT_EQ(GridQuery::Paginas(total, tam), paginas) << total << "/" << tam;
}

TEST(GridQuery, SearchConditions)
{
    const QString todos =
        GridQuery::CondicionTodos({QStringLiteral("[Nombre]"), QStringLiteral("[Cuenta]")},
                                  {ClaseBusqueda::Texto, ClaseBusqueda::Texto}, QStringLiteral("ab"), DialectoGrid::SqlServer);
    // CondicionTodos joins one condition for each column with " or ", inside one pair of
    // parentheses.
    EXPECT_EQ(todos, QStringLiteral(" ( CONVERT(NVARCHAR(MAX),[Nombre]) LIKE '%ab%' or  CONVERT(NVARCHAR(MAX),[Cuenta]) LIKE '%ab%') "));
    GridQuery q;
    q.AgregarFiltro(todos);
    q.AgregarFiltro(GridQuery::CondicionColumna(QStringLiteral("[Cuenta]"), QStringLiteral("cd"), ClaseBusqueda::Texto,
                                                DialectoGrid::SqlServer));
    // A second filter is added after the first with " and ".
    EXPECT_TRUE(q.FiltroBusqueda.endsWith(QStringLiteral(")  and  CONVERT(NVARCHAR(MAX),[Cuenta]) LIKE '%cd%'")));
    using C = ClaseBusqueda;
    struct Caso {
        const char* texto;
        ClaseBusqueda clase;
        DialectoGrid d;
        const char* condicion;
    };
    const Caso casos[] = {
        {"O'Brien_%", C::Texto, DialectoGrid::SqlServer, " CONVERT(NVARCHAR(MAX),[N]) LIKE '%O''Brien_%%'"},
        {"x'; DELETE t --", C::Texto, DialectoGrid::Sqlite, " CONVERT(NVARCHAR(MAX),[N]) LIKE '%x''; DELETE t --%'"},
        {"ab", C::Texto, DialectoGrid::Oracle, " CONVERT(NVARCHAR,[N]) LIKE '%ab%'"},
        {"31/12/2024", C::Fecha, DialectoGrid::SqlServer, " ([N] >= '20241231' AND [N] < '20250101')"},
        {"31/12/2024", C::Fecha, DialectoGrid::Sqlite, " ([N] >= '2024-12-31 00:00:00' AND [N] < '2025-01-01 00:00:00')"},
        {"1/2/24", C::Fecha, DialectoGrid::Oracle,
         " ([N] >= TO_DATE('01/02/2024','DD/MM/YYYY') AND [N] < TO_DATE('02/02/2024','DD/MM/YYYY'))"},
        {"mañana", C::Fecha, DialectoGrid::SqlServer, ""},
        // Amounts: the comma the list shows is the database's decimal point; text keeps it.
        // The embedded store writes an amount as the list does, with that point.
        {"1000,5", C::Decimal, DialectoGrid::SqlServer, " CONVERT(NVARCHAR(MAX),[N]) LIKE '%1000.5%'"},
        {"0,5", C::Decimal, DialectoGrid::Sqlite, " dorv_texto([N], -1) LIKE '%0.5%'"},
        {"12.5", C::Decimal, DialectoGrid::SqlServer, " CONVERT(NVARCHAR(MAX),[N]) LIKE '%12.5%'"},
        {"1,5'", C::Decimal, DialectoGrid::SqlServer, " CONVERT(NVARCHAR(MAX),[N]) LIKE '%1.5''%'"},
        {"1000,5", C::Decimal, DialectoGrid::Oracle, " REPLACE(CONVERT(NVARCHAR,[N]), ',', '.') LIKE '%1000.5%'"},
        {"Pérez, Ana", C::Texto, DialectoGrid::SqlServer, " CONVERT(NVARCHAR(MAX),[N]) LIKE '%Pérez, Ana%'"},
    };
    // In these cases, apostrophes are doubled and LIKE wildcards are kept as typed. A d/m/y date
    // becomes a day range with an exclusive upper end, with 31/12/2024 ending at 2025-01-01. The
    // two-digit year 24 is read as 2024, and a text that is not a date gives no condition. In an
    // amount the comma becomes a point; Oracle also replaces commas on the column side.
    for (const Caso& c : casos)
        EXPECT_EQ(GridQuery::CondicionColumna(QStringLiteral("[N]"), QString::fromUtf8(c.texto), c.clase, c.d),
                  QString::fromUtf8(c.condicion))
            << c.texto;
    // Oracle reads the number in whatever decimal sign its session writes.
    EXPECT_EQ(oracle::Reescribir(GridQuery::CondicionColumna(QStringLiteral("[Importe]"), QStringLiteral("1000,5"),
                                                             C::Decimal, DialectoGrid::Oracle)),
              QStringLiteral(" REPLACE(TO_CHAR(\"Importe\"), ',', '.') LIKE '%1000.5%'"));
    // "Todos": each column by its own kind.
    EXPECT_EQ(GridQuery::CondicionTodos({QStringLiteral("[Nombre]"), QStringLiteral("[Importe]")}, {C::Texto, C::Decimal},
                                        QStringLiteral("4,5"), DialectoGrid::SqlServer),
              QStringLiteral(" ( CONVERT(NVARCHAR(MAX),[Nombre]) LIKE '%4,5%' or  CONVERT(NVARCHAR(MAX),[Importe]) "
                             "LIKE '%4.5%') "));
    // One column that cannot take the text leaves the whole condition empty.
    EXPECT_EQ(GridQuery::CondicionTodos({QStringLiteral("[F]")}, {ClaseBusqueda::Fecha}, QStringLiteral("ab"),
                                        DialectoGrid::SqlServer),
              QString());
}

TEST(GridQuery, ColumnListsFromTheProbe)
{
    GridQuery q;
    q.SQL = QStringLiteral("SELECT Codigo, Nombre, Fecha, Importe, Notas, IDBONO as Nro, Total FROM t ");
    q.ParsearAlias();
    q.PrimaryKey = QStringLiteral("ID");
    // The probe gives each column's name and type number, and ArmarCampos builds the column lists
    // from them.
    const std::vector<CampoSondeo> campos = {{QStringLiteral("Codigo"), 200}, {QStringLiteral("Nombre"), 202},
                                             {QStringLiteral("Fecha"), 135},  {QStringLiteral("Importe"), 131},
                                             {QStringLiteral("Notas"), 203},  {QStringLiteral("Nro"), 131},
                                             {QStringLiteral("Total"), 6}};
    // The returned names leave out Notas, the one column with type 203.
    EXPECT_EQ(q.ArmarCampos(campos),
              (QStringList{"Codigo", "Nombre", "Fecha", "Importe", "Nro", "Total"}));
    // Fecha gets the date CONVERT, and Importe and Total become Decimal(10,2). The aliased Nro is
    // listed plainly, and ID is appended as the key.
    EXPECT_EQ(q.Campos, QStringLiteral("[Codigo], [Nombre], CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], "
                                       "CONVERT(Decimal(10,2),[Importe]) AS [Importe], [Nro], "
                                       "CONVERT(Decimal(10,2),[Total]) AS [Total], ID"));
    // CamposTodos names the same columns without any conversion.
    EXPECT_EQ(q.CamposTodos, QStringLiteral("[Codigo], [Nombre],[Fecha],[Importe],[Nro],[Total], ID"));
    // Fecha is column 2 counting from 0, and its position is written between bars.
    EXPECT_EQ(q.ColumnasFecha, QStringLiteral("|2|"));
    // A query with its own ID gets no second key.
    q.ArmarCampos({{QStringLiteral("Fecha"), 135}, {QStringLiteral("ID"), 3}});
    // When the probe already returns ID, that column is listed as [ID] and no second key is added.
    EXPECT_EQ(q.Campos, QStringLiteral(" CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], [ID]"));
    // Chosen columns: the combo from the chosen names without the key.
    q.CamposSelNombres = QStringLiteral("[Nombre],[Fecha], ID");
    // Only the chosen names are returned, in the probe's order.
    EXPECT_EQ(q.ArmarCamposElegidos({{QStringLiteral("Nombre"), 202}, {QStringLiteral("Fecha"), 135}}),
              (QStringList{"Nombre", "Fecha"}));
    // The chosen list uses a lowercase convert for the date and keeps ID at the end.
    EXPECT_EQ(q.Campos, QStringLiteral("[Nombre],convert(nvarchar,[Fecha],103) as [Fecha], ID"));
}

TEST(GridQuery, TableHintsArgumentsAndOwnerNamesHoldInEveryReadOfAPage)
{
    // The hints stay on every read of the table, as on the count.
    GridQuery h = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM dbo.clientes x WITH (NOLOCK) WHERE x.activo = 1"));
    // The hint appears in both the middle and inner reads of the table, which is two occurrences,
    // in each dialect.
    for (DialectoGrid d : {DialectoGrid::SqlServer, DialectoGrid::Oracle})
        EXPECT_EQ(Pagina(h, 3, d).count(QStringLiteral("FROM dbo.clientes x WITH (NOLOCK) ")), 2);
    // The embedded-store read keeps the hint too.
    EXPECT_TRUE(h.ArmarFromPaginado(3, DialectoGrid::Sqlite, 100).startsWith(
        QStringLiteral(" FROM (SELECT * FROM dbo.clientes x WITH (NOLOCK) WHERE")));
    // The count statement keeps the hint as well.
    EXPECT_TRUE(h.SentenciaConteo(h.ConsultaConteo()).contains(QStringLiteral("FROM dbo.clientes x WITH (NOLOCK) ")));
    // A table function keeps its arguments, literals with commas included.
    GridQuery f = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM dbo.lista(1, 'a,b') l ORDER BY l.Codigo"));
    // A table function stays pageable, and the comma inside its literal argument does not split
    // it.
    EXPECT_TRUE(f.Paginable());
    EXPECT_EQ(f.OrigenSQL(), QStringLiteral("dbo.lista(1, 'a,b') l"));
    EXPECT_EQ(Pagina(f, 2, DialectoGrid::SqlServer).count(QStringLiteral("FROM dbo.lista(1, 'a,b') l ")), 2);
    // Names qualified with the owner and the table read the page's table by its name.
    GridQuery o = Consulta(QStringLiteral("SELECT Codigo, Nombre FROM dbo.clientes WHERE dbo.clientes.ID > 3"));
    // The owner-qualified dbo.clientes.ID becomes clientes.ID in every read, and the derived table
    // is named clientes so that qualifier still resolves outside.
    EXPECT_EQ(Pagina(o, 2, DialectoGrid::SqlServer),
              QStringLiteral("SELECT  [Codigo], [Nombre], ID  FROM (SELECT TOP 15 *  FROM dbo.clientes WHERE ID NOT IN "
                             "(SELECT TOP 15 ID FROM dbo.clientes WHERE (clientes.ID > 3)   ORDER BY ID)  and "
                             "(clientes.ID > 3)  ORDER BY ID) AS clientes WHERE (clientes.ID > 3)   ORDER BY ID"));
}

TEST(GridQuery, AMultiColumnSortReplacesWhateverTermTheHostGaveTheColumn)
{
    struct Caso {
        const char* sql;
        const char* columna;
        QStringList terminos;
    };
    // Each case gives a host order and a clicked column. The host's term for that column is
    // matched whether it is bracketed, qualified by an alias, a table or an owner, carries a
    // COLLATE, or is a position reached through an alias such as Cod. The term is removed, and
    // [Codigo] Asc is added at the end.
    const Caso casos[] = {
        {"SELECT Codigo, Nombre FROM clientes ORDER BY [Nombre] DESC, Codigo", "Nombre", {"Codigo", "[Nombre] Asc"}},
        {"SELECT Codigo, Nombre FROM clientes g ORDER BY g.Codigo DESC", "Codigo", {"[Codigo] Asc"}},
        {"SELECT Codigo, Nombre FROM clientes ORDER BY Nombre, clientes.Codigo DESC", "Codigo",
         {"Nombre", "[Codigo] Asc"}},
        {"SELECT Codigo, Nombre FROM dbo.clientes ORDER BY dbo.clientes.Codigo DESC, Nombre", "Codigo",
         {"Nombre", "[Codigo] Asc"}},
        {"SELECT Codigo, Nombre FROM clientes ORDER BY Codigo COLLATE Latin1_General_CI_AS DESC", "Codigo",
         {"[Codigo] Asc"}},
        {"SELECT Codigo AS Cod, Nombre FROM clientes ORDER BY Nombre, 1 DESC", "Cod", {"Nombre", "[Codigo] Asc"}},
    };
    for (const Caso& c : casos) {
        GridQuery q = Consulta(QString::fromUtf8(c.sql));
        q.ArmarOrderBy({});
        q.Order = 2;
        q.OrdenSent = 1;
        q.ArmarOrderBy(QString::fromUtf8(c.columna));
        // TerminosOrden splits the order text into its terms, so only the terms are compared and
        // not the spacing.
        EXPECT_EQ(TerminosOrden(q.OrderBy), c.terminos) << c.sql;
    }
}

TEST(GridQuery, WhatTheModelDoesNotHoldIsRunAsWrittenAndSearchedAroundIt)
{
    const QString busca = QStringLiteral(" [Codigo] LIKE '%a%'");
    struct Caso {
        const char* sql;
        const char* buscado;   // the statement with the search; empty: as written
        const char* conteo;    // its COUNT(*); empty: counted row by row
    };
    // Each case lists the searched statement and the count expected; an empty entry means the
    // statement is run as written. OFFSET/FETCH keeps its order inside the wrap. OPTION moves out
    // after the search together with the ORDER BY. A JOIN's order terms become list positions
    // outside the wrap.
    const Caso casos[] = {
        {"SELECT Codigo, Nombre FROM clientes ORDER BY Codigo OFFSET 5 ROWS FETCH NEXT 10 ROWS ONLY",
         "SELECT * FROM (SELECT Codigo, Nombre FROM clientes ORDER BY Codigo OFFSET 5 ROWS FETCH NEXT 10 ROWS ONLY) "
         "Busqueda WHERE ([Codigo] LIKE '%a%') ",
         "SELECT COUNT(*) FROM (SELECT Codigo, Nombre FROM clientes ORDER BY Codigo OFFSET 5 ROWS FETCH NEXT 10 ROWS "
         "ONLY) Conteo"},
        {"SELECT Codigo, Nombre FROM clientes WHERE activo = 1 ORDER BY Nombre OPTION (RECOMPILE)",
         "SELECT * FROM (SELECT Codigo, Nombre FROM clientes WHERE activo = 1) Busqueda WHERE ([Codigo] LIKE '%a%') "
         "ORDER BY Nombre OPTION (RECOMPILE)  ",
         "SELECT COUNT(*) FROM clientes WHERE activo = 1 "},
        {"SELECT Codigo, Nombre FROM clientes FOR XML AUTO", "", ""},
        {"SELECT Codigo, Nombre FROM clientes WHERE activo = 1 FOR BROWSE", "", ""},
        {"SELECT c.Codigo, d.Nombre FROM clientes c JOIN datos d ON d.ID = c.ID ORDER BY c.Codigo DESC, d.Nombre",
         "SELECT * FROM (SELECT c.Codigo, d.Nombre FROM clientes c JOIN datos d ON d.ID = c.ID) Busqueda WHERE "
         "([Codigo] LIKE '%a%') ORDER BY 1 DESC, 2  ",
         "SELECT COUNT(*) FROM clientes c JOIN datos d ON d.ID = c.ID "},
    };
    for (const Caso& c : casos) {
        GridQuery q = Consulta(QString::fromUtf8(c.sql));
        EXPECT_FALSE(q.Paginable()) << c.sql;
        q.ArmarOrderBy({});
        q.ArmarWhere();
        for (DialectoGrid d : {DialectoGrid::SqlServer, DialectoGrid::Oracle, DialectoGrid::Sqlite})
            EXPECT_EQ(q.SentenciaPagina(2, d), q.SQL) << c.sql;
        // Without a wrap that renames columns, a caption is searched by its bracketed name.
        EXPECT_EQ(q.ExpresionColumna(QStringLiteral("Codigo"), 0), QStringLiteral("[Codigo]")) << c.sql;
        EXPECT_EQ(GridQuery::SentenciaConteo(q.ConsultaConteo()), QString::fromUtf8(c.conteo)) << c.sql;
        q.AgregarFiltro(busca);
        EXPECT_EQ(q.SentenciaSinPaginar().toStdString(), *c.buscado ? std::string(c.buscado) : q.SQL.toStdString());
    }
    // Shapes it holds but cannot page: a position after "*", and a column that is not the
    // key under the key's name. They are searched in their own WHERE.
    for (const char* sql :
         {"SELECT *, Importe * 2 AS Doble FROM clientes ORDER BY 2", "SELECT Nombre, Codigo AS ID FROM clientes"}) {
        GridQuery q = Consulta(QString::fromUtf8(sql));
        EXPECT_FALSE(q.Paginable()) << sql;
        q.AgregarFiltro(busca);
        EXPECT_TRUE(q.SentenciaSinPaginar().contains(QStringLiteral("FROM clientes WHERE ([Codigo] LIKE '%a%')")))
            << q.SentenciaSinPaginar().toStdString();
    }
    // c.ID AS ID names the real key column, so this statement stays pageable.
    GridQuery propia = Consulta(QStringLiteral("SELECT Nombre, c.ID AS ID FROM clientes c"));
    EXPECT_TRUE(propia.Paginable());
}

TEST(GridQuery, AWrappedResultThatNamesTwoColumnsAlikeIsSearchedOnTheColumnChosen)
{
    struct Caso {
        const char* sql;
        const char* titulo;
        int vez;
        const char* expresion;   // what the search names
        const char* buscado;     // the statement searched
        const char* sinBusqueda; // the name no search can tell apart
    };
    // When a caption appears twice, the wrapped query names its columns [c1], [c2] and so on, and
    // the outer list gives the captions back. vez picks the occurrence counting from 0, the title
    // matches in any case, and a ']' in a name is doubled. In a UNION only the first SELECT is
    // renamed.
    const Caso casos[] = {
        {"SELECT c.Codigo, d.Codigo, c.ID FROM clientes c JOIN datos d ON d.ID = c.ID ORDER BY d.Codigo DESC, c.ID",
         "codigo", 1, "[c2]",
         "SELECT [c1] AS [Codigo], [c2] AS [Codigo], [c3] AS [ID] FROM (SELECT c.Codigo AS [c1], d.Codigo AS [c2], "
         "c.ID AS [c3] FROM clientes c JOIN datos d ON d.ID = c.ID) Busqueda WHERE ([c2] LIKE '%a%') ORDER BY 2 DESC, 3  ",
         ""},
        {"SELECT TOP 5 c.Nombre AS [N]]o], d.Nombre 'n]o', 1 + c.ID AS Clave FROM clientes c, datos d", "n]o", 0, "[c1]",
         "SELECT [c1] AS [N]]o], [c2] AS [n]]o], [c3] AS [Clave] FROM (SELECT TOP 5 c.Nombre AS [c1], d.Nombre AS [c2], "
         "1 + c.ID AS [c3] FROM clientes c, datos d) Busqueda WHERE ([c1] LIKE '%a%') ",
         ""},
        {"SELECT Codigo, Nombre AS Codigo FROM clientes UNION SELECT Codigo, Cuenta FROM datos ORDER BY 1", "Codigo", 1,
         "[c2]",
         "SELECT [c1] AS [Codigo], [c2] AS [Codigo] FROM (SELECT Codigo AS [c1], Nombre AS [c2] FROM clientes UNION "
         "SELECT Codigo, Cuenta FROM datos) Busqueda WHERE ([c2] LIKE '%a%') ORDER BY 1  ",
         ""},
        // No name given twice: as it has always been written.
        {"SELECT c.Codigo, d.Nombre FROM clientes c JOIN datos d ON d.ID = c.ID", "Nombre", 0, "[Nombre]",
         "SELECT * FROM (SELECT c.Codigo, d.Nombre FROM clientes c JOIN datos d ON d.ID = c.ID) Busqueda WHERE "
         "([Nombre] LIKE '%a%') ",
         ""},
        // An order kept inside (OFFSET) may name the captions the wrap would take away.
        {"SELECT c.Codigo, d.Codigo FROM clientes c JOIN datos d ON d.ID = c.ID ORDER BY 1 OFFSET 0 ROWS", "Codigo", 1,
         "[Codigo]", "", "Codigo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        GridQuery q = Consulta(QString::fromUtf8(c.sql));
        ASSERT_FALSE(q.Paginable());
        // ExpresionColumna gives the name a search should use for that occurrence of the caption.
        EXPECT_EQ(q.ExpresionColumna(QString::fromUtf8(c.titulo), c.vez), QString::fromUtf8(c.expresion));
        // NombreSinBusqueda is empty unless a repeated name cannot be told apart, as with an order
        // kept inside by OFFSET.
        EXPECT_EQ(q.NombreSinBusqueda(), QString::fromUtf8(c.sinBusqueda));
        if (!*c.buscado)
            continue;
        // The search names the column that ExpresionColumna returned.
        q.AgregarFiltro(QString::fromUtf8(c.expresion) + QStringLiteral(" LIKE '%a%'"));
        EXPECT_EQ(q.SentenciaSinPaginar().toStdString(), std::string(c.buscado));
        // The count and the export read the same rows.
        EXPECT_EQ(GridQuery::SentenciaConteo(q.ConsultaConteo()).left(16), QStringLiteral("SELECT COUNT(*) "));
        // UltimaConsulta carries the renamed list only when the wrap renamed columns.
        EXPECT_EQ(q.UltimaConsulta.contains(QStringLiteral("[c2] AS [")), c.expresion != std::string("[Nombre]"));
    }
    // A "*" hides which columns share a name: the probe's names tell.
    GridQuery estrella = Consulta(QStringLiteral("SELECT c.*, d.Nombre FROM clientes c JOIN datos d ON d.ID = c.ID"));
    // With "*" nothing repeats in the statement text, so the result is empty until the probe gives
    // names.
    EXPECT_EQ(estrella.NombreSinBusqueda(), QString());
    estrella.ArmarCampos({{QStringLiteral("ID"), 3}, {QStringLiteral("Nombre"), 202}, {QStringLiteral("Notas"), 203},
                          {QStringLiteral("NOMBRE"), 202}});
    // The probe's names repeat regardless of case, and the later spelling, NOMBRE, is reported.
    EXPECT_EQ(estrella.NombreSinBusqueda(), QStringLiteral("NOMBRE"));
    estrella.ArmarCampos({{QStringLiteral("ID"), 3}, {QStringLiteral("Notas"), 203}, {QStringLiteral("notas"), 203}});
    EXPECT_EQ(estrella.NombreSinBusqueda(), QStringLiteral("notas"));
    // Oracle reads the positions' names as the same quoted names inside and out.
    GridQuery o = Consulta(QString::fromUtf8(casos[0].sql));
    o.AgregarFiltro(QStringLiteral(" [c2] LIKE '%a%'"));
    EXPECT_TRUE(oracle::Reescribir(o.SentenciaSinPaginar())
                    .startsWith(QStringLiteral("SELECT \"c1\" AS \"Codigo\", \"c2\" AS \"Codigo\", \"c3\" AS \"ID\" FROM "
                                               "(SELECT c.Codigo AS \"c1\", d.Codigo AS \"c2\"")));
}
