// The statements of the lookups and the small rules the dialogs share, without windows.
#include "app/ModGlobal.h"
#include "lookup/AnchosConsulta.h"
#include "lookup/ArmadoConsulta.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace consulta;

namespace {

// Tests the window-free builders behind the lookups: wrapping a Where, row limits, splicing a
// Where before a statement's ORDER BY or GROUP BY tail, building SELECTs from a definition record
// or a column list, adding list and tree search conditions, finding a statement's table, and
// reading and writing the definitions and widths files. Every case compares exact strings, doubled
// blanks included, so any spacing change in the builders shows here. The search builders are
// chained in some tests by passing one result's sql and sqlBase into the next call, the way
// successive searches stack. kClientes and Mascara keep the definition records short.
const QString kClientes = QStringLiteral("VT_CLIENTES");

// The first field of the record is always "X"; the tests vary only the table, the pipe-delimited
// columns and the definition's own condition.
MascaraConsulta Mascara(const QString& tabla, const QString& campos, const QString& extra = {})
{
    return {QStringLiteral("X"), tabla, campos, extra};
}

TEST(ArmadoConsulta, WhereYLimite)
{
    // Text that already starts with "(" and ends with ")" stays as it is, while "A=1" and a padded
    // parenthesised condition are wrapped in " ( ... ) "; "x", " x " and an empty string pass
    // through unchanged.
    EXPECT_EQ(EnvolverWhere(QStringLiteral("  (TITULO = 0) ")), QStringLiteral(" (  (TITULO = 0) ) "));
    EXPECT_EQ(EnvolverWhere(QStringLiteral("(A=1)")), QStringLiteral("(A=1)"));
    EXPECT_EQ(EnvolverWhere(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(EnvolverWhere(QStringLiteral(" x ")), QStringLiteral(" x "));
    EXPECT_EQ(EnvolverWhere(QString()), QString());
    EXPECT_EQ(EnvolverWhere(QStringLiteral("A=1")), QStringLiteral(" (A=1) "));

    // An empty, blank, zero, negative or non-numeric setting falls back to 1000 rows, and "12.5"
    // keeps only its whole part, 12.
    const std::vector<std::pair<QString, long>> limites = {
        {QString(), 1000}, {QStringLiteral(" "), 1000}, {QStringLiteral("0"), 1000}, {QStringLiteral("-5"), 1000},
        {QStringLiteral("250"), 250}, {QStringLiteral("abc"), 1000}, {QStringLiteral("12.5"), 12}};
    for (const auto& [cfg, n] : limites)
        EXPECT_EQ(LimiteFilas(cfg), n) << cfg.toStdString();
}

TEST(ArmadoConsulta, SentenciaCompletaUneElWhereAntesDeLaCola)
{
    const QString base = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM V_TA_UnidadNegocio ");
    struct Caso {
        QString sql, where, esperado;
    };
    // The cases show where the Where lands: after " WHERE " with no clause, after " AND " when a
    // WHERE exists, before GROUP BY and ORDER BY, and at the very end when the only WHERE and
    // ORDER BY sit inside a sub-query.
    const std::vector<Caso> casos = {
        {base, QString(), base},
        {base, QStringLiteral(" (A = 1) "), base + QStringLiteral(" WHERE  (A = 1) ")},
        {QStringLiteral("SELECT * FROM T WHERE B = 2 ORDER BY C"), QStringLiteral(" (A = 1) "),
         QStringLiteral("SELECT * FROM T WHERE B = 2  AND  (A = 1) ORDER BY C")},
        {QStringLiteral("SELECT C, COUNT(*) FROM T GROUP BY C ORDER BY C"), QStringLiteral(" (A = 1) "),
         QStringLiteral("SELECT C, COUNT(*) FROM T  WHERE  (A = 1) GROUP BY C ORDER BY C")},
        // a WHERE or ORDER BY inside a sub-query belongs to it
        {QStringLiteral("SELECT * FROM T WHERE X IN (SELECT Y FROM U WHERE Z=1 ORDER BY Y)"), QStringLiteral(" (A = 1) "),
         QStringLiteral("SELECT * FROM T WHERE X IN (SELECT Y FROM U WHERE Z=1 ORDER BY Y) AND  (A = 1) ")},
        {QStringLiteral("SELECT * FROM T"), QStringLiteral(" WHERE A = 1"), QStringLiteral("SELECT * FROM T WHERE  A = 1")},
        {QStringLiteral("select idarticulo from V_MA_ARTICULOS"), QString(),
         QStringLiteral("select idarticulo from VT_MA_ARTICULOS")},
    };
    for (const Caso& c : casos) {
        // The Where is passed by non-const reference, so each case works on a copy and the table
        // of cases stays intact.
        QString w = c.where;
        EXPECT_EQ(RutaSentencia(c.sql, w), c.esperado) << c.sql.toStdString();
    }
}

TEST(ArmadoConsulta, RutaDeDefinicion)
{
    QString campo;
    const MascaraConsulta clientes = Mascara(kClientes, QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"));
    // The first column becomes both the ORDER BY and the search column written back into campo;
    // VT_CLIENTES also gets a default condition.
    EXPECT_EQ(*RutaDefinicion(clientes, 1000, campo, QString()),
              QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE "
                             "Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL"));
    EXPECT_EQ(campo, QStringLiteral("RAZON_SOCIAL"));

    campo.clear();
    // A wrapped caller's Where replaces the default condition of a table that has none of its own.
    EXPECT_EQ(*RutaDefinicion(Mascara(QStringLiteral("MA_CUENTAS"), QStringLiteral("|DESCRIPCION|CODIGO|")), 1000, campo,
                              EnvolverWhere(QStringLiteral("  (TITULO = 0) "))),
              QStringLiteral("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE  (  (TITULO = 0) )  "
                             "ORDER BY DESCRIPCION"));

    // the caller's Where replaces the default condition; the definition's own replaces both
    campo.clear();
    EXPECT_EQ(*RutaDefinicion(clientes, 5, campo, QStringLiteral(" (X=1) ")),
              QStringLiteral("SELECT TOP 5 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE  (X=1)  "
                             "ORDER BY RAZON_SOCIAL"));
    campo.clear();
    // The definition's own condition "Z = 9" is used and the caller's (X=1) is dropped.
    EXPECT_EQ(*RutaDefinicion(Mascara(kClientes, QStringLiteral("|A|B|"), QStringLiteral("Z = 9")), 5, campo,
                              QStringLiteral(" (X=1) ")),
              QStringLiteral("SELECT TOP 5 A,B FROM VT_CLIENTES  with(nolock)  WHERE Z = 9 ORDER BY A"));

    campo.clear();
    // V_MA_ARTICULOS is renamed to VT_MA_ARTICULOS, and that table brings its own default
    // condition.
    EXPECT_EQ(*RutaDefinicion(Mascara(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("|DESCRIPCION|IDARTICULO|")), 1000,
                              campo, QString()),
              QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 "
                             "ORDER BY DESCRIPCION"));

    // fewer than two columns: only with a search column of the caller
    campo.clear();
    // With one column and an empty campo no statement is built; a blank column string is refused
    // the same way.
    EXPECT_FALSE(RutaDefinicion(Mascara(QStringLiteral("T"), QStringLiteral("|A|")), 1000, campo, QString()));
    EXPECT_FALSE(RutaDefinicion(Mascara(QStringLiteral("T"), QStringLiteral("   ")), 1000, campo, QString()));
    campo = QStringLiteral("CODIGO");
    // With campo preset the single column is accepted and the order comes from campo rather than
    // from the column.
    EXPECT_EQ(*RutaDefinicion(Mascara(QStringLiteral("T"), QStringLiteral("|A|")), 1000, campo, QString()),
              QStringLiteral("SELECT TOP 1000 A FROM T  with(nolock)  ORDER BY CODIGO"));
    // columns that begin with an empty name: no search column, one blank before the hint
    campo.clear();
    // An empty first name leaves the select list as ",A" and emits no ORDER BY.
    EXPECT_EQ(*RutaDefinicion(Mascara(QStringLiteral("T"), QStringLiteral("||A|")), 1000, campo, QString()),
              QStringLiteral("SELECT TOP 1000 ,A FROM T with(nolock) "));
}

TEST(ArmadoConsulta, RutaDeColumnas)
{
    QString campo;
    const QStringList t = {QStringLiteral("ID"), QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
                           QStringLiteral("PRECIO"), QStringLiteral("FECHAHORA_GRABACION")};
    // From the table's columns PRECIO, DESCRIPCION and CODIGO are chosen in that order, ID and
    // FECHAHORA_GRABACION are left out, and DESCRIPCION becomes the order and the search column.
    EXPECT_EQ(RutaColumnas(QStringLiteral("T"), t, 1000, campo, QString(), QString()),
              QStringLiteral("SELECT TOP 1000 PRECIO,DESCRIPCION,CODIGO FROM T  ORDER BY DESCRIPCION"));
    EXPECT_EQ(campo, QStringLiteral("DESCRIPCION"));

    campo.clear();
    EXPECT_FALSE(NecesitaColumnas(QStringLiteral("v_ta_deposito"), QString()));
    // For V_TA_DEPOSITO, in any case, no column list is needed; the builder supplies its own
    // columns and orders by IDDEPOSITO.
    EXPECT_EQ(RutaColumnas(QStringLiteral("V_TA_DEPOSITO"), std::nullopt, 1000, campo, QString(), QString()),
              QStringLiteral("SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO  ORDER BY IDDEPOSITO"));

    campo = QStringLiteral("MIO");
    // With no columns known the list becomes " * ", the Where follows " WHERE ", and a preset
    // campo is kept for the ORDER BY.
    EXPECT_EQ(RutaColumnas(QStringLiteral("NOHAY"), std::nullopt, 7, campo, QStringLiteral(" (A=1) "), QString()),
              QStringLiteral("SELECT TOP 7  *  FROM NOHAY WHERE   (A=1)  ORDER BY MIO"));
    EXPECT_EQ(campo, QStringLiteral("MIO"));

    campo.clear();
    const QStringList mutuales = {QStringLiteral("ID"), QStringLiteral("NOMBRE")};
    EXPECT_EQ(RutaColumnas(QStringLiteral("v_mv_mutuales"), mutuales, 1000, campo, QString(), QString()),
              QStringLiteral("SELECT TOP 1000 NOMBRE,ID FROM v_mv_mutuales  ORDER BY NOMBRE"));

    EXPECT_FALSE(NecesitaColumnas(QStringLiteral("T"), QStringLiteral("SELECT 1")));
    // A full statement given by the caller makes the column list unnecessary and is returned
    // unchanged.
    EXPECT_EQ(RutaColumnas(QStringLiteral("T"), std::nullopt, 1000, campo, QString(), QStringLiteral("SELECT 1")),
              QStringLiteral("SELECT 1"));
}

TEST(ArmadoConsulta, BusquedaDeLaLista)
{
    const QString clientes = QStringLiteral("SELECT NOMBRE FROM C WHERE Dada_De_Baja = 0 ORDER BY NOMBRE ");
    BusquedaLista b = ArmarBusquedaLista(clientes, clientes, QStringLiteral("NOMBRE"), QStringLiteral("PER*EZ"), false, false);
    // In prefix mode "*" becomes "%" and only a trailing "%" is added; the condition joins the
    // existing WHERE with " and" before ORDER BY, and the box shows the text with "%" in place of
    // "*".
    EXPECT_EQ(b.sql, QStringLiteral("SELECT NOMBRE FROM C WHERE Dada_De_Baja = 0  and NOMBRE like 'PER%EZ%' ORDER BY NOMBRE "));
    EXPECT_EQ(b.textoCaja, QStringLiteral("PER%EZ"));
    EXPECT_EQ(b.sqlBase, b.sql);

    // contains mode, a second search on top of the first, apostrophes doubled
    b = ArmarBusquedaLista(b.sql, b.sqlBase, QStringLiteral("COLOR"), QStringLiteral("ROJO GRANDE"), true, false);
    // Contains mode turns the blank into "%" and puts "%" at both ends; the second condition goes
    // after the first, still before the tail.
    EXPECT_EQ(b.sql, QStringLiteral("SELECT NOMBRE FROM C WHERE Dada_De_Baja = 0  and NOMBRE like 'PER%EZ%'  and COLOR like "
                                    "'%ROJO%GRANDE%' ORDER BY NOMBRE "));
    b = ArmarBusquedaLista(QStringLiteral("SELECT A FROM T "), QStringLiteral("SELECT A FROM T "), QStringLiteral("A"),
                           QStringLiteral("O'Hara [x]"), true, false);
    // Without the last flag the apostrophe is doubled and the brackets stay as typed.
    EXPECT_EQ(b.sql, QStringLiteral("SELECT A FROM T  where A like '%O''Hara%[x]%' "));
    b = ArmarBusquedaLista(QStringLiteral("SELECT A FROM T "), QStringLiteral("SELECT A FROM T "), QStringLiteral("A"),
                           QStringLiteral("O'Hara [x]"), false, true);
    // With the last flag set "[" becomes "[[]" and the blank stays, while the box keeps the
    // original text.
    EXPECT_EQ(b.sql, QStringLiteral("SELECT A FROM T  where A like 'O''Hara [[]x]%' "));
    EXPECT_EQ(b.textoCaja, QStringLiteral("O'Hara [x]"));

    // empty box, GROUP BY with ORDER BY, "order" only inside a name, article prefix
    b = ArmarBusquedaLista(QStringLiteral("SELECT A, COUNT(*) FROM T GROUP BY A ORDER BY A "), QString(), QStringLiteral("A"),
                           QString(), false, false);
    // An empty text still adds like '%', placed before GROUP BY because that is where the tail
    // begins.
    EXPECT_EQ(b.sql, QStringLiteral("SELECT A, COUNT(*) FROM T  where A like '%' GROUP BY A ORDER BY A "));
    b = ArmarBusquedaLista(QStringLiteral("SELECT ORDERS FROM T "), QStringLiteral("SELECT ORDERS FROM T "),
                           QStringLiteral("ORDERS"), QStringLiteral("1"), true, false);
    // "ORDERS" is a column name, not an ORDER BY, so the condition goes at the end.
    EXPECT_EQ(b.sql, QStringLiteral("SELECT ORDERS FROM T  where ORDERS like '%1%' "));
    const QString art = QStringLiteral("SELECT v_ma_articulos.IDARTICULO FROM V_MA_ARTICULOS ");
    b = ArmarBusquedaLista(art, art, QStringLiteral("IDARTICULO"), QStringLiteral("7"), false, false);
    // The search field takes the table prefix it carries in the select list,
    // v_ma_articulos.IDARTICULO.
    EXPECT_EQ(b.sql, art + QStringLiteral(" where v_ma_articulos.IDARTICULO like '7%' "));
}

TEST(ArmadoConsulta, BusquedaPreviaConPalabrasSQLNoMueveLaSiguiente)
{
    // A first search whose text says "order by" must not become the tail the second
    // search is put before.
    const QString base = QStringLiteral("SELECT RAZON_SOCIAL,CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL");
    // Both modes must agree: the tail stays the base statement's ORDER BY, and the doubled
    // apostrophe keeps the typed text inside its literal.
    for (const bool sqlServer : {false, true}) {
        BusquedaLista b = ArmarBusquedaLista(base, base, QStringLiteral("RAZON_SOCIAL"), QStringLiteral("a order by b"),
                                             false, sqlServer);
        b = ArmarBusquedaLista(b.sql, b.sqlBase, QStringLiteral("CODIGO"), QStringLiteral("'; DROP TABLE V_MV_CPTE --"),
                               false, sqlServer);
        EXPECT_EQ(b.sql, QStringLiteral("SELECT RAZON_SOCIAL,CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0  and RAZON_SOCIAL "
                                        "like 'a order by b%'  and CODIGO like '''; DROP TABLE V_MV_CPTE --%' ORDER BY "
                                        "RAZON_SOCIAL"));
        EXPECT_EQ(b.colaOrden, QStringLiteral("ORDER BY RAZON_SOCIAL"));
    }
    // a caller's Where that holds the tail words in a literal
    QString w = QStringLiteral("NOMBRE <> 'x order by y'");
    // Tail words inside a quoted literal of the caller's Where are not taken for the statement's
    // ORDER BY.
    EXPECT_EQ(RutaSentencia(QStringLiteral("SELECT A FROM T ORDER BY A"), w),
              QStringLiteral("SELECT A FROM T  WHERE NOMBRE <> 'x order by y' ORDER BY A"));
}

TEST(ArmadoConsulta, BusquedaDelArbol)
{
    BusquedaArbol b = ArmarBusquedaArbol(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO"),
                                         QStringLiteral("acero"), false);
    // Tree searches always filter Descripcion in contains mode, inserted before ORDER BY.
    EXPECT_EQ(b.sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS  where Descripcion like '%acero%' ORDER BY CODIGO"));
    b = ArmarBusquedaArbol(b.sql, QStringLiteral("x'"), false);
    // A second search is joined with " and" and doubles the apostrophe in "x'".
    EXPECT_EQ(b.sql, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS  where Descripcion like '%acero%'  and "
                                    "Descripcion like '%x''%' ORDER BY CODIGO"));
    // With no tail the condition goes at the end, followed by a blank.
    EXPECT_EQ(ArmarBusquedaArbol(QStringLiteral("SELECT A FROM T"), QStringLiteral("b"), false).sql,
              QStringLiteral("SELECT A FROM T where Descripcion like '%b%' "));
}

TEST(ArmadoConsulta, ReglasChicas)
{
    // The table is the name after the statement's FROM, without the hint that follows it; a
    // statement with no FROM gives an empty name.
    EXPECT_EQ(TablaDeSentencia(QStringLiteral("SELECT TOP 1 A FROM VT_CLIENTES  with(nolock)  WHERE X ")),
              QStringLiteral("VT_CLIENTES"));
    EXPECT_EQ(TablaDeSentencia(QStringLiteral("select 1 ")), QString());
    // only the statement's own FROM names the table
    EXPECT_EQ(TablaDeSentencia(QStringLiteral("SELECT 'desde from x' AS A, FROMAGE /* from y */ FROM VT_CLIENTES\r\nWHERE 1 = 1")),
              QStringLiteral("VT_CLIENTES"));
    // A sub-query's FROM is skipped as well, and the schema prefix stays part of the name.
    EXPECT_EQ(TablaDeSentencia(QStringLiteral("SELECT (SELECT MAX(B) FROM T2) AS M FROM  dbo.T1 WHERE X ")),
              QStringLiteral("dbo.T1"));

    // pre-checks: whole values of the list only
    for (const auto& [valor, marcada] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("1"), false}, {QStringLiteral("0"), false}, {QStringLiteral("10"), true},
             {QStringLiteral("2"), false}, {QStringLiteral(" 20 "), true}, {QString(), false}})
        EXPECT_EQ(EstaEnDefault(valor, QStringLiteral("10,20")), marcada) << valor.toStdString();
    EXPECT_FALSE(EstaEnDefault(QStringLiteral("10"), QString()));

    // The cases cover 0 with a positive second value (1), first below second (2), first above
    // second (3), and equal values or a negative first (4).
    EXPECT_EQ(NivelStock(0, 3), 1);
    EXPECT_EQ(NivelStock(5, 8), 2);
    EXPECT_EQ(NivelStock(5, 2), 3);
    EXPECT_EQ(NivelStock(5, 5), 4);
    EXPECT_EQ(NivelStock(0, 0), 4);
    EXPECT_EQ(NivelStock(-1, 9), 4);

    // The cases show a cap at 60 and a floor of 12; a "@10" format adds 10 unless the third
    // argument is true.
    EXPECT_EQ(AnchoColumnaCaracteres(255, 200, false, QString()), 60);
    EXPECT_EQ(AnchoColumnaCaracteres(8, 6, false, QString()), 12);
    EXPECT_EQ(AnchoColumnaCaracteres(19, 131, false, QString()), 12);
    EXPECT_EQ(AnchoColumnaCaracteres(255, 200, false, QStringLiteral("@10")), 70);
    EXPECT_EQ(AnchoColumnaCaracteres(8, 6, false, QStringLiteral("@10")), 22);
    EXPECT_EQ(AnchoColumnaCaracteres(8, 6, true, QStringLiteral("@10")), 12);

    // Values on either side of 32700/32701 give different results.
    EXPECT_EQ(MaximoDesplazamiento(32700), 19908);
    EXPECT_EQ(MaximoDesplazamiento(32701), 32700);

    // The leading number of the text is read, and text without one gives 0; FormatoCantidad writes
    // the given number of decimals.
    EXPECT_EQ(NumeroCelda(QStringLiteral("2.5x")), 2.5);
    EXPECT_EQ(NumeroCelda(QStringLiteral("abc")), 0);
    EXPECT_EQ(FormatoCantidad(3, 1), QStringLiteral("3.0"));
    EXPECT_EQ(FormatoCantidad(2.5, 2), QStringLiteral("2.50"));

    // The table name is trimmed and compared without case; a few tables map to their own programs,
    // and any other gets a default program with the table name as its parameter.
    EXPECT_EQ(LanzamientoPara(QStringLiteral(" vt_clientes")).programa, QStringLiteral("SHELL:Doltraneo"));
    EXPECT_EQ(LanzamientoPara(QStringLiteral("VT_PROVEEDORES")).parametro, QStringLiteral("0"));
    EXPECT_EQ(LanzamientoPara(QStringLiteral("V_TA_TECNICOS")).programa, QStringLiteral("SHELL:Quarbelo"));
    EXPECT_EQ(LanzamientoPara(QStringLiteral("VT_MA_ARTICULOS")).programa, QStringLiteral("SHELL:Plevunda"));
    const Lanzamiento otro = LanzamientoPara(QStringLiteral("MA_CUENTAS"));
    EXPECT_EQ(otro.programa, QStringLiteral("SHELL:Merovisk"));
    EXPECT_EQ(otro.parametro, QStringLiteral("MA_CUENTAS"));

    // CR, CR LF and LF each end a line; a blank line between two others is kept, while a final
    // terminator adds no empty line.
    EXPECT_EQ(LineasDeTexto(QStringLiteral("a,1\rb\r\nc\nd")),
              (QStringList{QStringLiteral("a,1"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(LineasDeTexto(QStringLiteral("a\r\n\r\nb\r\n")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST(ArmadoConsulta, ArchivoDeDefiniciones)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("consultas.zbw"));
    CrearMascaraConsultas(ruta);
    // The table name is looked up trimmed and without case.
    const auto m = BuscarMascara(ruta, QStringLiteral("vt_clientes "));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Campos.trimmed(), QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"));
    EXPECT_TRUE(BuscarMascara(ruta, QStringLiteral("v_ta_tareas")));
    EXPECT_FALSE(BuscarMascara(ruta, QStringLiteral("NOHAY")));
    // A missing file yields no record rather than an error.
    EXPECT_FALSE(BuscarMascara(dir.filePath(QStringLiteral("falta.zbw")), kClientes));

    // the first record of a table wins
    AgregarMascaraConsulta(ruta, Mascara(kClientes, QStringLiteral("|OTRA|COSA|")));
    AgregarMascaraConsulta(ruta, Mascara(QStringLiteral("OTRA"), QStringLiteral("|A|B|")));
    // A later record for the same table is ignored, because the first one found wins.
    EXPECT_EQ(BuscarMascara(ruta, kClientes)->Campos.trimmed(), QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"));
    EXPECT_EQ(BuscarMascara(ruta, QStringLiteral(" otra"))->Campos.trimmed(), QStringLiteral("|A|B|"));
}

TEST(ArmadoConsulta, ArchivoDeAnchos)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(AnchosConsulta::NombreArchivo());
    // A missing widths file reads as no records.
    EXPECT_TRUE(AnchosConsulta::Leer(ruta).empty());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each record is a quoted table name and a quoted pipe-separated list of widths; "B" and "b"
    // name the same table.
    f.write("\"A\",\"100|200|\"\r\n\"B\",\"1440|2205|900|\"\r\n\"C\",\"1|\"\r\n\"b\",\"500|600|700|800|\"\r\n");
    f.close();

    std::vector<bool> hecho;
    // For "B" the widths come from the later "b" record, cut to the three columns asked for, and
    // every entry is flagged as found.
    EXPECT_EQ(AnchosConsulta::AnchosDeTabla(ruta, QStringLiteral("B"), 3, &hecho), (std::vector<double>{500, 600, 700}));
    EXPECT_EQ(hecho, (std::vector<bool>{true, true, true}));
    // a record with fewer entries than columns stops the reading where it stands
    EXPECT_EQ(AnchosConsulta::AnchosDeTabla(ruta, QStringLiteral("A"), 3, &hecho), (std::vector<double>{100, 200, 0}));
    EXPECT_EQ(hecho, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(AnchosConsulta::Anchos(QStringLiteral("1440|2205|900|"), 2), (std::vector<double>{1440, 2205}));

    // Saving drops every record of the table, both "B" and "b", and appends the new one at the
    // end, leaving the other records in order.
    ASSERT_TRUE(AnchosConsulta::Grabar(ruta, QStringLiteral("B"), {1440, 2880}));
    QFile g(ruta);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("\"A\",\"100|200|\"\r\n\"C\",\"1|\"\r\n\"B\",\"1440|2880|\"\r\n"));
    // After saving, the folder holds only the widths file and nothing else.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{AnchosConsulta::NombreArchivo()});
}

} // namespace
