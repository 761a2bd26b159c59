// The SQL Server -> SQLite bridge: text in, text out; and text in, rows out on a
// small store made here with the sqlite3 API and the bridge's functions.
#include "platform/AppError.h"
#include "platform/SqlBridge.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace plat::bridge;

namespace {

// Runs of blanks outside literals become one blank, so expectations need not
// count the blanks a removed hint leaves behind.
QString squeeze(const QString& sql)
{
    // inLiteral flips on every quote, so a doubled quote flips twice and leaves the state as it
    // was.
    QString out;
    bool inLiteral = false;
    bool blank = false;
    for (const QChar c : sql) {
        if (c == u'\'')
            inLiteral = !inLiteral;
        if (!inLiteral && c.isSpace()) {
            blank = true;
            continue;
        }
        // A blank is written only before a following character, so leading and trailing blanks
        // vanish and an inner run becomes one.
        if (blank && !out.isEmpty())
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

// Date columns are lower case, some with a space in the name; textScale gives saldo and cabimporte
// two decimals, which the CONVERT of cabimporte shows as printf('%.2f').
SchemaHints fixtureHints()
{
    SchemaHints h;
    h.dateColumns = {QStringLiteral("alta"), QStringLiteral("fecha"), QStringLiteral("fecha desde"),
                     QStringLiteral("fecha hasta"), QStringLiteral("fechacarga")};
    h.textScale.insert(QStringLiteral("saldo"), 2);
    h.textScale.insert(QStringLiteral("cabimporte"), 2);
    return h;
}

struct RewriteCase {
    const char* in;
    const char* out;
};

void checkRewrites(const std::vector<RewriteCase>& cases)
{
    const SchemaHints hints = fixtureHints();
    for (const RewriteCase& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        // Only the rewrite's output is squeezed; each expected text is written already squeezed.
        EXPECT_EQ(squeeze(Rewrite(in, hints)).toStdString(), std::string(c.out)) << "for: " << c.in;
    }
}

} // namespace

TEST(SqlBridgeRewrite, TopHintsOwnerAndDelete)
{
    // TOP n moves to the end of its own level as LIMIT n, before a final ';' and inside each
    // parenthesised sub-query, while TOP 100 PERCENT simply goes; every lock hint and the dbo
    // owner are dropped; DELETE gains FROM, ALTER TABLE ADD gains COLUMN, and a comment goes with
    // its text. Beside a function result or expression, a text literal gets COLLATE NOCASE, on the
    // literal's side of =, IN or each bound of BETWEEN.
    checkRewrites({
        {"SELECT TOP 1  * FROM TA_USUARIOS with(nolock)  WHERE Nombre = 'pepe'",
         "SELECT * FROM TA_USUARIOS WHERE Nombre = 'pepe' LIMIT 1"},
        {"select  top 1 * from AUX_ERR  with(nolock) ", "select * from AUX_ERR LIMIT 1"},
        {"SELECT TOP (5) a FROM t ORDER BY a DESC;", "SELECT a FROM t ORDER BY a DESC LIMIT 5;"},
        {"SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
         "SELECT RAZON_SOCIAL,CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL LIMIT 1000"},
        {"SELECT TOP 1 DISTINCT a FROM t", "SELECT DISTINCT a FROM t LIMIT 1"},
        {"SELECT TOP 0 * FROM t", "SELECT * FROM t LIMIT 0"},
        // Sub-queries: the LIMIT closes its own level.
        {"SELECT     TOP 100 PERCENT IdFamilia, (SELECT     TOP 1 idfamilia FROM v_ta_familias a  "
         " Where a.IdFamilia < b.IdFamilia  ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b "
         "Where IdFamilia<>'' ORDER BY IdFamilia",
         "SELECT IdFamilia, (SELECT idfamilia FROM v_ta_familias a Where a.IdFamilia < b.IdFamilia ORDER BY "
         "idfamilia DESC LIMIT 1) AS [relative] FROM V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia"},
        {"SELECT Codigo FROM (SELECT TOP 15 *  FROM clientes WHERE ID NOT IN (SELECT TOP 30 ID FROM clientes WHERE "
         "activo=1   ORDER BY Codigo  )  and activo=1   ORDER BY Codigo  ) AS Paginacion",
         "SELECT Codigo FROM (SELECT * FROM clientes WHERE ID NOT IN (SELECT ID FROM clientes WHERE activo=1 ORDER BY "
         "Codigo LIMIT 30) and activo=1 ORDER BY Codigo LIMIT 15) AS Paginacion"},
        {"SELECT a FROM t WHERE EXISTS (SELECT TOP 1 * FROM u WHERE u.id = t.id)",
         "SELECT a FROM t WHERE EXISTS (SELECT * FROM u WHERE u.id = t.id LIMIT 1)"},
        // Every spelling of the hint, after an alias too, and the old form without WITH.
        {"SELECT * FROM t a WITH (NOLOCK) INNER JOIN u b (NOLOCK) ON a.id = b.id JOIN v WITH(NOLOCK, READPAST) ON 1=1",
         "SELECT * FROM t a INNER JOIN u b ON a.id = b.id JOIN v ON 1=1"},
        {"SELECT * FROM vt_clientes  with (nolock)  WHERE CODIGO = 'x'",
         "SELECT * FROM vt_clientes WHERE CODIGO = 'x'"},
        {"ALTER TABLE dbo.X ADD c int Null ", "ALTER TABLE X ADD COLUMN c int Null"},
        {"SELECT * FROM [dbo].[Tabla Rara]", "SELECT * FROM [Tabla Rara]"},
        {"DELETE V_MV_CTROL_CPTE WHERE TC = '  FC' AND SUCURSAL = '0001'",
         "DELETE FROM V_MV_CTROL_CPTE WHERE TC = '  FC' AND SUCURSAL = '0001'"},
        // Function results and expressions have no collation in SQLite: the literal brings it.
        {"SELECT TOP 1  * FROM t with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='c1' AND 'X' = UPPER(b) AND a + b = 'y' "
         "AND CASE WHEN c = 1 THEN d END <> 'z' AND SUBSTRING(e,1,4)= '0001' AND LTRIM(f) IN ('a', 'b') AND "
         "LTRIM(g) BETWEEN 'a' AND 'b'",
         "SELECT * FROM t WHERE LTRIM(RTRIM(Codigo)) ='c1' COLLATE NOCASE AND 'X' COLLATE NOCASE = UPPER(b) AND a + b = "
         "'y' COLLATE NOCASE AND CASE WHEN c = 1 THEN d END <> 'z' COLLATE NOCASE AND substr(e,1,4)= '0001' COLLATE "
         "NOCASE AND LTRIM(f) COLLATE NOCASE IN ('a', 'b') AND LTRIM(g) BETWEEN 'a' COLLATE NOCASE AND 'b' COLLATE NOCASE "
         "LIMIT 1"},
        {"DELETE FROM t WHERE a = 1", "DELETE FROM t WHERE a = 1"},
        {"SELECT a FROM t -- TOP 5 in a comment\r\nORDER BY a", "SELECT a FROM t ORDER BY a"},
    });
}

TEST(SqlBridgeRewrite, Functions)
{
    // LEN becomes length(rtrim(...)), so trailing blanks are not counted; two-argument CHARINDEX
    // becomes instr with its arguments swapped; CONVERT style 103 becomes strftime, and style 3
    // takes the last two digits of the year through substr. A prefix LIKE is bounded by raising
    // its last letter by one: 'Gaz%' gives >= 'gaz' and < 'ga{', 'a9%x' gives < 'a:'; a
    // digits-only prefix, NOT LIKE, a leading %, a blank, a function operand, ESCAPE or a
    // non-ASCII letter leave it alone.
    checkRewrites({
        {"select  getDate() as fecha", "select datetime('now','localtime') as fecha"},
        {"SELECT ISNULL(a, 0), SUBSTRING(c,1,4), LEN(d), LEN(LTRIM(RTRIM(e))) FROM t",
         "SELECT ifnull(a, 0), substr(c,1,4), length(rtrim(d)), length(rtrim(LTRIM(RTRIM(e)))) FROM t"},
        {"SELECT CHARINDEX('x', b), CHARINDEX(LEN(a), b, 3) FROM t",
         "SELECT instr(b, 'x'), dorv_charindex(length(rtrim(a)), b, 3) FROM t"},
        {"SELECT TOP 1 CONVERT(INT,hasta) AS numero FROM V_MV_BONOS where idtipobono='   1' ORDER BY hasta DESC",
         "SELECT CAST(hasta AS INTEGER) AS numero FROM V_MV_BONOS where idtipobono='   1' ORDER BY hasta DESC LIMIT 1"},
        {" CONVERT(NVARCHAR,[FECHACARGA],103) AS [FECHACARGA], CONVERT(Decimal(10,2),[TOTAL]) AS [TOTAL]",
         "strftime('%d/%m/%Y', [FECHACARGA]) AS [FECHACARGA], ROUND(CAST([TOTAL] AS REAL), 2) AS [TOTAL]"},
        {"SELECT convert(nvarchar,f,3), CONVERT(varchar(5), w), CONVERT(money, m), CONVERT(decimal(9,0), d) FROM t",
         "SELECT strftime('%d/%m/', f) || substr(strftime('%Y', f), 3, 2), substr(CAST(w AS TEXT), 1, 5), "
         "ROUND(CAST(m AS REAL), 4), CAST(ROUND(CAST(d AS REAL)) AS INTEGER) FROM t"},
        {"SELECT CONVERT(datetime, '31/12/2024', 103), CONVERT(date, x), CAST(y AS decimal(10,2)), CAST(z AS int)",
         "SELECT '2024-12-31 00:00:00', date(dorv_todate(x, 0)), ROUND(CAST(y AS REAL), 2), CAST(z AS int)"},
        {"SELECT DATEADD(day, 3, f), DATEDIFF(month, a, b), YEAR(f), RIGHT(c, 2), LEFT(c, 2) FROM t",
         "SELECT dorv_dateadd('day', 3, f), dorv_datediff('month', a, b), CAST(strftime('%Y', f) AS INTEGER), "
         "dorv_right(c, 2), substr(c, 1, 2) FROM t"},
        {"SELECT a FROM t LEFT JOIN u ON t.id = u.id", "SELECT a FROM t LEFT JOIN u ON t.id = u.id"},
        // "+" becomes "||" in a chain that holds a text operand, and only there.
        {"UPDATE MV_ASIENTOS SET Importe = 0, Detalle = 'Anulado ***' + Detalle + ' Importe Anterior: ' +  "
         "Convert(nvarchar,cabimporte) WHERE TC = 'FC'",
         "UPDATE MV_ASIENTOS SET Importe = 0, Detalle = 'Anulado ***' || Detalle || ' Importe Anterior: ' || "
         "printf('%.2f', cabimporte) WHERE TC = 'FC'"},
        {"SELECT (a + 'x') + b, c + d, 1 + 2, LTRIM(a) + b, 'a' + CASE WHEN x = 1 THEN 'y' ELSE 'z' END, N'ñ' + a FROM t",
         "SELECT (a || 'x') || b, c + d, 1 + 2, LTRIM(a) || b, 'a' || CASE WHEN x = 1 THEN 'y' ELSE 'z' END, 'ñ' || a FROM t"},
        {"SELECT a FROM t WHERE b = +1 AND c = 2 + 3", "SELECT a FROM t WHERE b = +1 AND c = 2 + 3"},
        // A prefix search bounds its column; other patterns and operands are left alone.
        {"SELECT a FROM t WHERE x.RAZON_SOCIAL like 'Gaz%' ORDER BY a",
         "SELECT a FROM t WHERE (x.RAZON_SOCIAL like 'Gaz%' AND x.RAZON_SOCIAL >= 'gaz' COLLATE NOCASE AND "
         "x.RAZON_SOCIAL < 'ga{' COLLATE NOCASE) ORDER BY a"},
        {"SELECT a FROM t WHERE b LIKE 'a9%x'", "SELECT a FROM t WHERE (b LIKE 'a9%x' AND b >= 'a9' COLLATE NOCASE AND "
                                                "b < 'a:' COLLATE NOCASE)"},
        {"SELECT a FROM t WHERE n LIKE '12%'", "SELECT a FROM t WHERE n LIKE '12%'"},
        {"SELECT a FROM t WHERE b NOT LIKE 'a%' OR b LIKE '%a%' OR b LIKE 'a %' OR LTRIM(b) LIKE 'a%' OR b LIKE 'a%' "
         "ESCAPE '!' OR b LIKE 'ñ%'",
         "SELECT a FROM t WHERE b NOT LIKE 'a%' OR b LIKE '%a%' OR b LIKE 'a %' OR LTRIM(b) LIKE 'a%' OR b LIKE 'a%' "
         "ESCAPE '!' OR b LIKE 'ñ%'"},
    });
}

TEST(SqlBridgeRewrite, LiteralsStayAsWritten)
{
    // Inside quotes, brackets or double quotes nothing changes; only the + between the literal
    // 'getdate()' and a becomes ||.
    checkRewrites({
        {"SELECT 'TOP 5 with(nolock) -- + [x] it''s', 'dbo.t', 'getdate()' + a FROM t WHERE b = 'a + b /* c */'",
         "SELECT 'TOP 5 with(nolock) -- + [x] it''s', 'dbo.t', 'getdate()' || a FROM t WHERE b = 'a + b /* c */'"},
        {"SELECT [a + b], \"TOP 1\" FROM t WHERE [with(nolock)] LIKE '[a-c]%'",
         "SELECT [a + b], \"TOP 1\" FROM t WHERE [with(nolock)] LIKE '[a-c]%'"},
        {"INSERT INTO t (a) VALUES ('x;y')", "INSERT INTO t (a) VALUES ('x;y')"},
    });
}

TEST(SqlBridgeRewrite, DatesOnlyOnDateColumns)
{
    // A day-first literal beside a date column, in a comparison, an assignment, IN, BETWEEN or an
    // INSERT value under that column, becomes ISO with a time; the same literal beside another
    // column keeps its text, and a compact '20240203' is read as well.
    checkRewrites({
        {"Select * from MV_EJERCICIOS  with(nolock)  where [FECHA DESDE] <= '05/03/2024' and [FECHA HASTA] >= '5/3/2024'",
         "Select * from MV_EJERCICIOS where [FECHA DESDE] <= '2024-03-05 00:00:00' and [FECHA HASTA] >= "
         "'2024-03-05 00:00:00'"},
        {"INSERT INTO V_MV_CPTE (FECHA,TC,Observaciones) VALUES ('05/03/2024 14:30','FC','05/03/2024')",
         "INSERT INTO V_MV_CPTE (FECHA,TC,Observaciones) VALUES ('2024-03-05 14:30:00','FC','05/03/2024')"},
        {"UPDATE B SET FECHACARGA = '31/12/2024 10:30:15', Detalle='31/12/2024' WHERE b.fechacarga BETWEEN '01/12/2024' "
         "AND '31/12/2024' AND Nota = '31/12/2024'",
         "UPDATE B SET FECHACARGA = '2024-12-31 10:30:15', Detalle='31/12/2024' WHERE b.fechacarga BETWEEN "
         "'2024-12-01 00:00:00' AND '2024-12-31 00:00:00' AND Nota = '31/12/2024'"},
        {"SELECT * FROM t WHERE '01/02/2024' < Fecha AND fecha IN ('01/02/2024', '20240203') AND Fecha = '2024-02-04'",
         "SELECT * FROM t WHERE '2024-02-01 00:00:00' < Fecha AND fecha IN ('2024-02-01 00:00:00', "
         "'2024-02-03 00:00:00') AND Fecha = '2024-02-04 00:00:00'"},
        // Not a date, or not a whole operand: left alone.
        {"SELECT * FROM t WHERE Fecha = '31/02/2024' OR Fecha = '05/03/2024' + 'x'",
         "SELECT * FROM t WHERE Fecha = '31/02/2024' OR Fecha = '05/03/2024' || 'x'"},
    });
}

// INSERT column lists resolved once under one set of hints give what resolving them
// on every statement gives: dates on date columns, too-long texts reported.
TEST(SqlBridgeRewrite, RememberedColumnListsRewriteAsFreshOnes)
{
    // Only fecha is a date column; in table t nombre may hold 5 characters.
    SchemaHints hints;
    hints.dateColumns = {QStringLiteral("fecha")};
    hints.textLengths[QStringLiteral("t")] = {{QStringLiteral("nombre"), 5}, {QStringLiteral("[a b]"), 2}};
    // The texts cover a too-long value, a doubled quote, the owner prefix, reversed columns, an
    // expression in the list, another table and two rows of values.
    const char* const textos[] = {
        "INSERT INTO t (Fecha, Nombre) VALUES ('05/03/2024', 'abc')",
        "INSERT INTO t (Fecha, Nombre) VALUES ('06/03/2024', 'ab''cd')",
        "INSERT INTO t (Fecha, Nombre) VALUES ('07/03/2024', 'abcdef')",
        "INSERT INTO dbo.t (Fecha, Nombre) VALUES ('08/03/2024', 'x')",
        "INSERT INTO t (Nombre, Fecha) VALUES ('05/03/2024', '05/03/2024')",
        "INSERT INTO t (Fecha, UPPER(x)) VALUES ('05/03/2024', 'abcdefgh')",
        "INSERT INTO u (Fecha, Nombre) VALUES ('05/03/2024', 'abcdefgh')",
        "INSERT INTO t (Fecha, Nombre) VALUES ('05/03/2024', 'abc'), ('09/03/2024', 'abcdefg')",
    };
    // The memo is shared by both rounds, so the second round works from remembered lists and must
    // still match a fresh translation with no memo.
    ColumnListMemo memo;
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        for (const char* texto : textos) {
            const plat::sql::BatchPiece pieza{QString::fromUtf8(texto), {}};
            const Statement recordada = Translate(pieza, hints, &memo), nueva = Translate(pieza, hints);
            EXPECT_EQ(recordada.sql, nueva.sql) << texto;
            EXPECT_EQ(recordada.tooLong, nueva.tooLong) << texto;
        }
    }
    // 'abcdef' has 6 characters against nombre's 5, so tooLong names the column.
    EXPECT_EQ(Translate({QString::fromUtf8(textos[2]), {}}, hints, &memo).tooLong, QStringLiteral("nombre"));
    // 'ab''cd' is the 5 characters ab'cd once the doubled quote counts as one, so nothing is too
    // long.
    EXPECT_TRUE(Translate({QString::fromUtf8(textos[1]), {}}, hints, &memo).tooLong.isEmpty());
    EXPECT_TRUE(Translate({QString::fromUtf8(textos[0]), {}}, hints, &memo).sql.contains(u"'2024-03-05 00:00:00'"));
    // The eight texts hold five distinct table-and-column lists, dbo.t counting apart from t and
    // the two-row insert reusing t's first list.
    EXPECT_EQ(memo.entries.size(), 5u) << "one entry per distinct list";
}

TEST(SqlBridgeRewrite, AlterTableAddColumn)
{
    // A varchar column gets COLLATE NOCASE before its Null; an int column does not; ADD CONSTRAINT
    // is not a column and gains no COLUMN.
    checkRewrites({
        {"ALTER TABLE dbo.TA_X ADD Campo int Not Null  CONSTRAINT DF_TA_X_Campo DEFAULT (0)",
         "ALTER TABLE TA_X ADD COLUMN Campo int Not Null CONSTRAINT DF_TA_X_Campo DEFAULT (0)"},
        {"ALTER TABLE TA_X ADD Nombre varchar(20) Null ", "ALTER TABLE TA_X ADD COLUMN Nombre varchar(20) COLLATE NOCASE Null"},
        {"ALTER TABLE TA_X ADD CONSTRAINT PK_X PRIMARY KEY (a)", "ALTER TABLE TA_X ADD CONSTRAINT PK_X PRIMARY KEY (a)"},
    });
}

TEST(SqlBridgeTranslate, StatementKinds)
{
    struct Case {
        const char* in;
        Statement::Kind kind;
        const char* sql;
        bool negate;
        const char* then;
    };
    // Transaction statements carry only their kind and no SQL; SET, GO, USE and a text that is
    // only a comment do nothing; SAVE TRANSACTION becomes SAVEPOINT. IF [NOT] EXISTS splits into
    // the probe query, negate for NOT, and the then statement, with BEGIN and END around the body
    // dropped.
    const std::vector<Case> cases = {
        {"BEGIN TRANSACTION ", Statement::Begin, "", false, nullptr},
        {"begin tran Alta", Statement::Begin, "", false, nullptr},
        {"COMMIT TRANSACTION", Statement::Commit, "", false, nullptr},
        {"COMMIT", Statement::Commit, "", false, nullptr},
        {"ROLLBACK TRAN", Statement::Rollback, "", false, nullptr},
        {"SET NOCOUNT ON", Statement::Nothing, "", false, nullptr},
        {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", Statement::Nothing, "", false, nullptr},
        {"GO", Statement::Nothing, "", false, nullptr},
        {"USE ZB_ESTADISTICAS", Statement::Nothing, "", false, nullptr},
        {"-- only a comment", Statement::Nothing, "", false, nullptr},
        {"SAVE TRANSACTION punto", Statement::Sql, "SAVEPOINT punto", false, nullptr},
        {"IF NOT EXISTS (SELECT TOP 1 * FROM t WHERE a = 'x') INSERT INTO t (a) VALUES ('x')", Statement::IfExists,
         "SELECT * FROM t WHERE a = 'x' LIMIT 1", true, "INSERT INTO t (a) VALUES ('x')"},
        {"IF EXISTS(SELECT * FROM t with(nolock))\r\nBEGIN\r\n DELETE t WHERE a = 1\r\nEND", Statement::IfExists,
         "SELECT * FROM t", false, "DELETE FROM t WHERE a = 1"},
        {"SELECT 1", Statement::Sql, "SELECT 1", false, nullptr},
    };
    for (const Case& c : cases) {
        const Statement st = Translate(QString::fromUtf8(c.in));
        EXPECT_EQ(st.kind, c.kind) << c.in;
        EXPECT_EQ(squeeze(st.sql).toStdString(), std::string(c.sql)) << c.in;
        EXPECT_EQ(st.negate, c.negate) << c.in;
        // Only an IfExists statement carries a then statement, and that one is always plain Sql.
        if (c.then) {
            ASSERT_TRUE(st.then) << c.in;
            EXPECT_EQ(st.then->kind, Statement::Sql) << c.in;
            EXPECT_EQ(squeeze(st.then->sql).toStdString(), std::string(c.then)) << c.in;
        } else {
            EXPECT_FALSE(st.then) << c.in;
        }
    }
}

TEST(SqlBridgeTranslate, UnclosedTextIsASyntaxError)
{
    // Each text leaves a quote, bracket, double quote or block comment open, and Translate must
    // throw plat::AppError with ProviderSyntax rather than pass it on.
    for (const char* in : {"SELECT 'abc FROM t", "SELECT * FROM t WHERE a = 'it''s", "SELECT [abc FROM t",
                           "SELECT \"abc FROM t", "SELECT 1 /* note", "IF EXISTS (SELECT 1) INSERT INTO t VALUES ('x)"}) {
        try {
            Translate(QString::fromUtf8(in));
            ADD_FAILURE() << "no error for: " << in;
        } catch (const plat::AppError& e) {
            EXPECT_EQ(e.Number(), plat::err::ProviderSyntax) << in;
        }
    }
}

TEST(SqlBridgeSplit, Batches)
{
    struct Case {
        const char* in;
        QStringList out;
    };
    // A new piece starts where a line begins with a statement keyword or after a ';', and blank
    // pieces go; GO lines, with a count or without, are dropped; IF keeps its body up to the next
    // statement line, or to its END; DROP COLUMN and UNION ALL continue the statement above; a
    // keyword inside quotes, comments or parentheses starts nothing; a ';' inside parentheses
    // still cuts.
    const std::vector<Case> cases = {
        {"BEGIN TRANSACTION \r\r INSERT INTO a VALUES (1)\r INSERT INTO b VALUES ('x\r\nINSERT INTO c')\r",
         {"BEGIN TRANSACTION", "INSERT INTO a VALUES (1)", "INSERT INTO b VALUES ('x\r\nINSERT INTO c')"}},
        {"BEGIN TRANSACTION\r\n\r\n UPDATE t\r\n SET a = 1\r\n WHERE b = 2\r\n\r\nINSERT INTO t (a)\r\nSELECT a FROM u\r\n",
         {"BEGIN TRANSACTION", "UPDATE t\r\n SET a = 1\r\n WHERE b = 2", "INSERT INTO t (a)\r\nSELECT a FROM u"}},
        {"UPDATE t SET a = 1\nSET NOCOUNT OFF", {"UPDATE t SET a = 1", "SET NOCOUNT OFF"}},
        {"SELECT 1; SELECT 'a;b' ;; ", {"SELECT 1", "SELECT 'a;b'"}},
        {"CREATE TABLE x (a int)\nGO\nINSERT INTO x VALUES (1)\ngo 2\n", {"CREATE TABLE x (a int)", "INSERT INTO x VALUES (1)"}},
        {"IF NOT EXISTS (SELECT * FROM t WHERE a = 1)\r\n INSERT INTO t VALUES (1)\r\nDELETE t WHERE a = 2",
         {"IF NOT EXISTS (SELECT * FROM t WHERE a = 1)\r\n INSERT INTO t VALUES (1)", "DELETE t WHERE a = 2"}},
        {"IF EXISTS (SELECT 1 FROM t)\r\n UPDATE t\r\n SET a = 1\r\nUPDATE u SET b = 2",
         {"IF EXISTS (SELECT 1 FROM t)\r\n UPDATE t\r\n SET a = 1", "UPDATE u SET b = 2"}},
        {"IF EXISTS (SELECT 1 FROM t)\nBEGIN\nDELETE FROM t\nEND\nINSERT INTO t VALUES (2)",
         {"IF EXISTS (SELECT 1 FROM t)\nBEGIN\nDELETE FROM t\nEND", "INSERT INTO t VALUES (2)"}},
        {"ALTER TABLE t\r\nDROP COLUMN c\r\nDROP TABLE u", {"ALTER TABLE t\r\nDROP COLUMN c", "DROP TABLE u"}},
        {"INSERT INTO t VALUES (1) /* see\r\nDELETE */\r\n-- DELETE\r\nCOMMIT TRANSACTION",
         {"INSERT INTO t VALUES (1) /* see\r\nDELETE */\r\n-- DELETE", "COMMIT TRANSACTION"}},
        {"DELETE FROM t\nSELECT a FROM t\r\nUNION ALL\r\nSELECT b FROM u\nSELECT c\nFROM v",
         {"DELETE FROM t", "SELECT a FROM t\r\nUNION ALL\r\nSELECT b FROM u", "SELECT c\nFROM v"}},
        {"SELECT a,\n b FROM t WHERE c = (SELECT d\nFROM u)", {"SELECT a,\n b FROM t WHERE c = (SELECT d\nFROM u)"}},
        {"  GO  ", {}},
        {" UPDATE V_MV_BONOS SET ANULADO=1 WHERE IdBONO=5 ", {"UPDATE V_MV_BONOS SET ANULADO=1 WHERE IdBONO=5"}},
        {"INSERT INTO t VALUES ('unclosed\nDELETE FROM t", {"INSERT INTO t VALUES ('unclosed\nDELETE FROM t"}},
        {"SELECT (1; 2) FROM t;/* c */ SELECT (3)", {"SELECT (1", "2) FROM t", "/* c */ SELECT (3)"}},
    };
    // The pieces handed on with their tokens: the same texts, and the tokens that
    // reading each text alone gives (every field the rewriter reads).
    auto mismo = [](const plat::sql::Tok& a, const plat::sql::Tok& b) {
        // mismo compares every token field the rewriter reads, so a piece's borrowed tokens must
        // match field by field.
        return a.kind == b.kind && a.kw == b.kw && a.gapComment == b.gapComment && a.pos == b.pos && a.len == b.len
            && a.gap == b.gap && a.match == b.match && a.parent == b.parent && a.depth == b.depth;
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(SplitBatch(in), c.out) << c.in;
        QStringList textos;
        for (const plat::sql::BatchPiece& p : SplitBatchPieces(in)) {
            textos << p.text;
            // A piece without tokens carries none to compare; that happens when it was cut inside
            // parentheses.
            if (p.toks.empty())
                continue;
            std::vector<plat::sql::Tok> solo;
            // Reading the piece's text alone gives the tokens its own tokens must equal.
            plat::sql::tokenize(p.text, solo, false);
            ASSERT_EQ(p.toks.size(), solo.size()) << qPrintable(p.text);
            for (size_t i = 0; i < solo.size(); ++i)
                EXPECT_TRUE(mismo(p.toks[i], solo[i])) << qPrintable(p.text) << " token " << i;
        }
        EXPECT_EQ(textos, c.out) << c.in;
        // Split on the caller's reading of the batch: the same pieces and tokens.
        std::vector<plat::sql::Tok> leidos;
        plat::sql::tokenize(in, leidos, false);
        // Splitting with the caller's tokens passed in must give the same pieces and tokens as
        // splitting on the text alone.
        const std::vector<plat::sql::BatchPiece> propias = SplitBatchPieces(in), prestadas = SplitBatchPieces(in, &leidos);
        ASSERT_EQ(prestadas.size(), propias.size()) << c.in;
        for (size_t k = 0; k < propias.size(); ++k) {
            EXPECT_EQ(prestadas[k].text, propias[k].text) << c.in;
            ASSERT_EQ(prestadas[k].toks.size(), propias[k].toks.size()) << c.in;
            for (size_t i = 0; i < propias[k].toks.size(); ++i)
                EXPECT_TRUE(mismo(prestadas[k].toks[i], propias[k].toks[i])) << c.in << " token " << i;
        }
    }
    // A script's statements keep their tokens; a piece cut inside parentheses does not.
    for (const plat::sql::BatchPiece& p : SplitBatchPieces(QString::fromUtf8(cases[1].in)))
        EXPECT_FALSE(p.toks.empty()) << qPrintable(p.text);
    // "SELECT (1" is cut inside parentheses, so that piece carries no tokens.
    EXPECT_TRUE(SplitBatchPieces(QStringLiteral("SELECT (1; 2)")).front().toks.empty());
}

TEST(SqlBridgeDates, DayFirstToIso)
{
    // The time is kept, a fraction of a second is dropped, and a 12-hour mark, "p. m." included,
    // is applied (12 AM gives hour 00); an impossible date or hour, an ISO or dashed text, or
    // trailing characters give an empty result.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"05/03/2024", "2024-03-05 00:00:00"},
        {"5/3/2024", "2024-03-05 00:00:00"},
        {" 31/12/2024 23:59 ", "2024-12-31 23:59:00"},
        {"29/02/2024 08:05:09", "2024-02-29 08:05:09"},
        {"29/02/2024 08:05:09.123", "2024-02-29 08:05:09"},
        {"01/02/2024 02:30:00 p. m.", "2024-02-01 14:30:00"},
        {"01/02/2024 12:10 AM", "2024-02-01 00:10:00"},
        {"05/03/24 10:00", "2024-03-05 10:00:00"},
        {"29/02/2023", ""},
        {"13/13/2024", ""},
        {"05/03/2024 25:00", ""},
        {"2024-03-05", ""},
        {"05-03-2024", ""},
        {"05/03/2024x", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DayFirstToIso(QString::fromUtf8(in)).toStdString(), std::string(out)) << in;
}

// ---- text in, rows out ------------------------------------------------------------

class SqlBridgeStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RegisterFunctions must run on the handle before any translated SQL; the collation test
        // counts on the NOCASE it installs there.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_TRUE(RegisterFunctions(db));
        exec("CREATE TABLE CUENTAS (Codigo VARCHAR(20) COLLATE NOCASE PRIMARY KEY, Nombre VARCHAR(50) COLLATE NOCASE, "
             "Saldo MONEY, Alta DATETIME, Nota VARCHAR(30) COLLATE NOCASE, Nro INTEGER)");
        // The rows hold trailing blanks, accents, codes in mixed case, NULLs in Saldo and Nota,
        // and a day-first text in Nota, which is not a date column.
        exec("INSERT INTO CUENTAS VALUES ('C001', 'Ñandú SA  ', 1000, '2024-03-05 00:00:00', '05/03/2024', 12), "
             "('c002', 'árbol srl', 250.5, '2024-12-31 10:30:00', 'nota', 7), "
             "('B003', 'Banco', NULL, '2023-01-15 00:00:00', NULL, 3), "
             "('a004', 'avion', 10, '2024-02-29 00:00:00', 'x', 25)");
    }
    void TearDown() override { sqlite3_close(db); }

    void exec(const char* sql)
    {
        char* msg = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    }

    // Rows as "a|b;c|d"; NULL as "NULL"; a failure as "ERROR: ...".
    QString query(const QString& sql, bool* hasRows = nullptr)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        // A failure comes back as text instead of failing the test, so run can add the piece that
        // caused it.
        if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
        QStringList rows;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // A NULL column is written as "NULL"; any other value comes back as SQLite's text
                // form.
                const auto* v = sqlite3_column_text(st, c);
                cols << (v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QStringLiteral("NULL"));
            }
            rows << cols.join(QLatin1Char('|'));
        }
        // hasRows depends on the column count, so a SELECT that finds nothing still gives rows (an
        // empty text), while INSERT and UPDATE do not.
        if (hasRows)
            *hasRows = sqlite3_column_count(st) > 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
        return rows.join(QLatin1Char(';'));
    }

    QString runStatement(const Statement& s, bool* hasRows)
    {
        switch (s.kind) {
        case Statement::Begin: return query(QStringLiteral("BEGIN"), hasRows);
        case Statement::Commit: return query(QStringLiteral("COMMIT"), hasRows);
        case Statement::Rollback: return query(QStringLiteral("ROLLBACK"), hasRows);
        case Statement::Nothing: return {};
        case Statement::IfExists: {
            // The probe's rows, joined, are non-empty exactly when the row exists.
            const QString probe = query(s.sql);
            if (probe.startsWith(QLatin1String("ERROR")))
                return probe;
            // The then statement runs when "exists" differs from negate: IF NOT EXISTS with an
            // empty probe gives false != true, so it runs.
            if (!probe.isEmpty() != s.negate && s.then)
                return runStatement(*s.then, hasRows);
            return {};
        }
        default:
            return query(s.sql, hasRows);
        }
    }

    // SQL Server text in (one statement or a batch), the rows of the last statement that gave any.
    QString run(const char* serverText)
    {
        // Each piece is translated with fixtureHints and run; the first error stops the batch with
        // the piece appended, and the result is the rows of the last statement that had columns.
        QString last;
        for (const QString& piece : SplitBatch(QString::fromUtf8(serverText))) {
            bool hasRows = false;
            const QString r = runStatement(Translate(piece, fixtureHints()), &hasRows);
            if (r.startsWith(QLatin1String("ERROR")))
                return r + QStringLiteral(" in: ") + piece;
            if (hasRows)
                last = r;
        }
        return last;
    }

    sqlite3* db = nullptr;
};

TEST_F(SqlBridgeStore, QueriesGiveTheRowsSqlServerGives)
{
    // Comparisons ignore case and trailing blanks but keep accents, so 'nandu sa' finds nothing;
    // LEN(Nombre) is 8 because the two trailing blanks are not counted; Saldo 1000 converts to
    // "1000.00" from textScale; DATEADD of one month on 31/01/2024 stops at the month's last day,
    // 2024-02-29.
    const std::vector<std::pair<const char*, const char*>> cases = {
        // Comparison ignores case (accented letters too) and trailing blanks, keeps accents.
        {"SELECT TOP 1 Codigo FROM CUENTAS with(nolock) WHERE LTRIM(RTRIM(Codigo)) = 'C002'", "c002"},
        {"SELECT Codigo FROM CUENTAS WHERE Nombre = 'ÑANDÚ SA'", "C001"},
        {"SELECT Codigo FROM CUENTAS WHERE Nombre = 'nandu sa'", ""},
        {"SELECT COUNT(*) FROM CUENTAS WHERE Nombre = 'ÁRBOL SRL   ' AND Nombre <> 'arbol srl'", "1"},
        {"SELECT Codigo FROM CUENTAS WHERE SUBSTRING(Codigo,1,1) = 'c' ORDER BY Codigo", "C001;c002"},
        {"SELECT Codigo FROM CUENTAS WHERE Nombre LIKE '%ÁRBOL%'", "c002"},
        {"SELECT Codigo FROM CUENTAS WHERE Nombre LIKE 'ñ%SA'", "C001"},
        {"SELECT Codigo FROM CUENTAS WHERE Nombre LIKE '[a-b]%' ORDER BY Codigo", "a004;B003;c002"},
        {"SELECT Codigo FROM CUENTAS WHERE Nombre LIKE '[^a-b]%'", "C001"},
        // a prefix search also bounds the column, so an index serves it
        {"SELECT Codigo FROM CUENTAS WHERE Nombre LIKE 'BAN%'", "B003"},
        {"SELECT Codigo FROM CUENTAS WHERE NOT Nombre LIKE 'a%' ORDER BY Codigo", "B003;C001;c002"},
        {"SELECT Codigo FROM CUENTAS WHERE Nombre LIKE 'a%' OR Codigo = 'C001' ORDER BY Codigo", "a004;C001"},
        {"SELECT Codigo FROM CUENTAS WHERE Nro LIKE '1%' OR Nro LIKE '2%' ORDER BY Codigo", "a004;C001"},
        // Order, MIN/MAX and TOP: á sorts with a, ñ after n.
        {"SELECT TOP 2 Codigo FROM CUENTAS ORDER BY Nombre", "c002;a004"},
        {"SELECT MAX(Nombre), MIN(Codigo) FROM CUENTAS", "Ñandú SA  |a004"},
        {"SELECT Codigo FROM CUENTAS WHERE Codigo IN (SELECT TOP 1 Codigo FROM CUENTAS ORDER BY Nro DESC)", "a004"},
        {"SELECT Codigo FROM (SELECT TOP 3 * FROM CUENTAS ORDER BY Codigo) AS P WHERE Codigo NOT IN "
         "(SELECT TOP 1 Codigo FROM CUENTAS ORDER BY Codigo) ORDER BY Codigo",
         "B003;C001"},
        // Day-first literals on the date column; the text column keeps its text.
        {"SELECT Codigo FROM CUENTAS WHERE Alta BETWEEN '01/03/2024' AND '31/12/2024' ORDER BY Alta", "C001"},
        {"SELECT Codigo FROM CUENTAS WHERE Alta >= '29/02/2024' ORDER BY Codigo", "a004;C001;c002"},
        {"SELECT Codigo FROM CUENTAS WHERE Nota = '05/03/2024'", "C001"},
        // Functions.
        {"SELECT 'Cta ' + Codigo + ': ' + CONVERT(NVARCHAR, Saldo) FROM CUENTAS WHERE Codigo = 'c001'",
         "Cta C001: 1000.00"},
        {"SELECT CONVERT(NVARCHAR, Alta, 103), LEN(Nombre), ISNULL(Nota, '-'), CHARINDEX('sa', Nombre) FROM CUENTAS "
         "WHERE Codigo = 'C001'",
         "05/03/2024|8|05/03/2024|7"},
        {"SELECT ISNULL(Nota, '-'), CHARINDEX('a', Nombre, 3) FROM CUENTAS WHERE Codigo = 'B003'", "-|0"},
        {"SELECT COUNT(*) FROM CUENTAS WHERE Nro = '12'", "1"},
        {"SELECT CONVERT(INT, '  12') + 1, CONVERT(decimal(10,2), '2.345')", "13|2.35"},
        {"SELECT RIGHT(Codigo, 3), LEFT(Codigo, 1), UPPER(Nombre) FROM CUENTAS WHERE Codigo = 'c002'",
         "002|c|ÁRBOL SRL"},
        {"SELECT DATEDIFF(day, '2024-02-28', Alta), DATEADD(month, 1, '31/01/2024') FROM CUENTAS WHERE Codigo='a004'",
         "1|2024-02-29 00:00:00"},
        {"SELECT DATEADD(month, 1, Alta), DATEPART(month, Alta), YEAR(Alta) FROM CUENTAS WHERE Codigo = 'c002'",
         "2025-01-31 10:30:00|12|2024"},
        {"SELECT CONVERT(datetime, '31/12/2024 10:30', 103), CONVERT(date, Alta) FROM CUENTAS WHERE Codigo = 'c002'",
         "2024-12-31 10:30:00|2024-12-31"},
        // Literal safety: nothing inside the literal is rewritten.
        {"SELECT 'TOP 5 with(nolock) -- + [x] it''s' FROM CUENTAS WHERE Codigo = 'a004'", "TOP 5 with(nolock) -- + [x] it's"},
    };
    // Each case goes through run: split, translated, executed; an empty expected text means the
    // last SELECT found no rows.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(run(in).toStdString(), std::string(out)) << in;
}

TEST_F(SqlBridgeStore, BatchesAndSchemaChangesRun)
{
    // '01/07/2024' + '' is not a whole date operand, so Alta keeps that text; 'd005' and 'D005 '
    // still find D005 through case and trailing blanks.
    EXPECT_EQ(run("BEGIN TRANSACTION\r\n INSERT INTO CUENTAS (Codigo, Nombre, Alta) VALUES ('D005', 'Dato', "
                  "'15/06/2024 08:05')\r\n UPDATE CUENTAS\r\n SET Alta = '01/07/2024' + '' WHERE Codigo = 'd005'\r\n"
                  " UPDATE dbo.CUENTAS SET Nota = 'Nota ' + Codigo WHERE Codigo = 'D005 '\r\nCOMMIT TRANSACTION\r\n"
                  "SELECT Alta, Nota FROM CUENTAS WHERE Codigo = 'D005'")
                  .toStdString(),
              "01/07/2024|Nota D005");
    // IF NOT EXISTS runs its statement once.
    const char* once = "IF NOT EXISTS (SELECT * FROM CUENTAS WHERE Codigo = 'e006')\r\n"
                       " INSERT INTO CUENTAS (Codigo, Alta) VALUES ('E006', '02/01/2025')";
    // The second run finds E006 through 'e006', so nothing is inserted again and the count stays
    // 1.
    run(once);
    run(once);
    EXPECT_EQ(run("SELECT COUNT(*), MAX(Alta) FROM CUENTAS WHERE Codigo = 'E006'").toStdString(), "1|2025-01-02 00:00:00");
    // Five rows are left: the four from SetUp and D005.
    EXPECT_EQ(run("DELETE CUENTAS WHERE Codigo = 'e006'\nSELECT COUNT(*) FROM CUENTAS").toStdString(), "5");
    // A NOT NULL column with a constant default, and a text column that compares as the others do.
    EXPECT_EQ(run("ALTER TABLE dbo.CUENTAS ADD Activo bit Not Null  CONSTRAINT DF_CUENTAS_Activo DEFAULT (1)\r\n"
                  "ALTER TABLE dbo.CUENTAS ADD Alias varchar(10) Null \r\n"
                  "UPDATE CUENTAS SET Alias = 'Ñu' WHERE Codigo = 'B003'\r\n"
                  "SELECT SUM(Activo), MAX(Codigo) FROM CUENTAS WHERE Alias = 'ñU  '")
                  .toStdString(),
              "1|B003");
    // Every row, old ones included, takes the column's default of 1.
    EXPECT_EQ(run("SELECT COUNT(*) FROM CUENTAS WHERE Activo = 1").toStdString(), "5");
}

// NOCASE on a declared column is ours once RegisterFunctions ran on the handle.
TEST_F(SqlBridgeStore, NocaseCollationFollowsSqlServer)
{
    exec("CREATE TABLE N (v TEXT COLLATE NOCASE)");
    exec("INSERT INTO N VALUES ('ÑANDU  '), ('ñandu'), ('a'), ('á'), (' a')");
    // 'ÑANDU  ' and 'ñandu' are equal under case and trailing blanks; 'nandu' would not be.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM N WHERE v = 'ñandu'")).toStdString(), "2");
    // Only 'a' matches: the accent and the leading blank both count.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM N WHERE v = 'A'")).toStdString(), "1");   // not á, not ' a'
    // Five values, but the two ñandu spellings count as one.
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(DISTINCT v) FROM N")).toStdString(), "4");
    exec("CREATE TABLE O (v TEXT COLLATE NOCASE)");
    exec("INSERT INTO O VALUES ('o'), ('ñu'), ('Nz'), ('b'), ('á'), ('A'), ('az')");
    // á sorts right after A and before az, and ñu after Nz.
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(v, ';') FROM (SELECT v FROM O ORDER BY v)")).toStdString(),
              "A;á;az;b;Nz;ñu;o");
    EXPECT_EQ(query(QStringLiteral("SELECT MIN(v), MAX(v) FROM O")).toStdString(), "A|o");
    // With an index on v, the lookup must still ignore case and the trailing blank.
    exec("CREATE INDEX IX_O ON O (v)");
    EXPECT_EQ(query(QStringLiteral("SELECT v FROM O WHERE v = 'ÑU '")).toStdString(), "ñu");
    // The literal's own collation decides here: 'a' and 'á' differ (0), 'x ' and 'X' are equal
    // (1).
    EXPECT_EQ(query(QStringLiteral("SELECT 'a' = 'á' COLLATE NOCASE, 'x ' = 'X' COLLATE NOCASE")).toStdString(), "0|1");
    // long shared beginnings, and two accents that share their first byte
    exec("CREATE TABLE P (v TEXT COLLATE NOCASE)");
    exec("INSERT INTO P VALUES ('CALLE LARGA F'), ('calle larga e2'), ('calle larga é1'), ('calle larga è1')");
    // Base letters compare first, so '1' before '2' puts both accented forms ahead of e2; only
    // then does the accent break the tie between è1 and é1.
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(v, ';') FROM (SELECT v FROM P ORDER BY v)")).toStdString(),
              "calle larga è1;calle larga é1;calle larga e2;CALLE LARGA F");
}

TEST(SqlBridgeTranslate, AStatementThatNeedsNoChangeComesBackAsIs)
{
    for (const char* in : {"SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'Clave150'",
                           "UPDATE T SET A = 1 WHERE B IN (1, 2)"}) {
        const QString sql = QString::fromUtf8(in);
        const Statement st = Translate(sql, fixtureHints());
        EXPECT_EQ(st.sql, sql);
        // The same string data comes back, not a copy, when nothing needed changing.
        EXPECT_EQ(st.sql.constData(), sql.constData()) << "copied: " << in;
    }
    // a comment or outer blanks are a change: the text goes out without them
    EXPECT_EQ(Translate(QStringLiteral(" SELECT 1 -- x")).sql, QStringLiteral("SELECT 1"));
}

TEST_F(SqlBridgeStore, LikeOnPlainTextMatchesAsOnAnyText)
{
    struct Case {
        const char* value;
        const char* pattern;
        int match;
    };
    // LIKE ignores case and the value's trailing blanks ("abc   " LIKE "abc" is 1) but keeps
    // accents ("García" is not LIKE "%cia"); [%] matches a literal %, and "!%" does under ESCAPE
    // '!'.
    const Case cases[] = {
        {"Garcia Hnos", "garcia%", 1}, {"Garcia Hnos", "%HNOS", 1}, {"Garcia Hnos", "%cia h%", 1},
        {"Garcia Hnos", "g%a%s", 1},   {"Garcia Hnos", "g%x%s", 0},  {"Garcia Hnos", "garcia", 0},
        {"aab", "a%ab", 1},            {"ab", "a%ab", 0},            {"abab", "%ab%ab%", 1},
        {"abc   ", "%bc", 1},          {"abc   ", "abc", 1},         {"", "", 1},
        {"", "%", 1},                  {"x", "", 0},                 {"García", "garc%", 1},
        {"García", "%CÍA", 1},         {"García", "%cia", 0},        {"50% off", "50!%%", 1},
        {"ab", "a_", 1},               {"a%b", "a[%]b", 1},
    };
    for (const Case& c : cases) {
        // Only a pattern that holds '!' gets the ESCAPE clause.
        const bool escaped = std::strchr(c.pattern, '!') != nullptr;
        const QString sql = QStringLiteral("SELECT '%1' LIKE '%2'%3")
                                .arg(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern),
                                     escaped ? QStringLiteral(" ESCAPE '!'") : QString());
        EXPECT_EQ(query(sql), QString::number(c.match)) << c.value << " LIKE " << c.pattern;
        // the same pattern over many rows, where it is compiled once
        const QString rows = QStringLiteral("WITH v(x) AS (VALUES ('%1'), ('%1')) SELECT COUNT(*) FROM v WHERE x LIKE '%2'%3")
                                 .arg(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern),
                                      escaped ? QStringLiteral(" ESCAPE '!'") : QString());
        // Two identical rows, so the count is twice the single answer: 0 or 2.
        EXPECT_EQ(query(rows), QString::number(2 * c.match)) << c.value << " LIKE " << c.pattern;
    }
}
