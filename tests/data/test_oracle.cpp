/*
 * Checks the rewrite of SQL Server style SQL into Oracle SQL, which connections get it, and how a
 * script is split into steps. oracle::Reescribir translates single tokens or whole statements.
 * DB_Dll::ORACLE_Dicc rewrites or passes text through depending on the connection string.
 * oracle::PlanScript turns a script into a list of steps: begin, commit, rollback, execute and
 * conditional execute. oracle::NoSeEjecuta flags statements that are not run as written. The
 * table-driven tests print the failing input beside the mismatch.
 */
#include "data/DB_Dll.h"
#include "data/OracleDialect.h"
#include "tests/support/QtPrint.h"
#include <gtest/gtest.h>

TEST(Oracle, Reescritura)
{
    // Outputs are compared exactly, spacing included: "A = ''" must become "A  IS NULL ", keeping
    // the blank before the operator and adding one after.
    struct Caso { QString entrada, salida; };
    // A lone token such as "LEN" is mapped in any case, while "Codigo" passes untouched. TOP n
    // wraps the whole inner statement, ORDER BY included, in an outer ROWNUM <= n filter, inside
    // subqueries too. Empty-string equality turns into IS NULL only for "=", never for ">=", and
    // never in an UPDATE's SET.
    const Caso casos[] = {
        {QStringLiteral("LEN"), QStringLiteral("LENGTH")},
        {QStringLiteral("len"), QStringLiteral("LENGTH")},
        {QStringLiteral("Codigo"), QStringLiteral("Codigo")},
        // table hint removed; TOP as an outer limit around the ordered query
        {QStringLiteral("SELECT TOP 10 * FROM T with(nolock) WHERE A=1 ORDER BY B"),
         QStringLiteral("SELECT * FROM (SELECT * FROM T WHERE A=1 ORDER BY B) WHERE ROWNUM <= 10")},
        {QStringLiteral("SELECT TOP 1 Codigo FROM T"), QStringLiteral("SELECT * FROM (SELECT Codigo FROM T) WHERE ROWNUM <= 1")},
        {QStringLiteral("select distinct top (5) a, count(*) from t group by a order by a"),
         QStringLiteral("SELECT * FROM (SELECT DISTINCT a, count(*) from t group by a order by a) WHERE ROWNUM <= 5")},
        {QStringLiteral("SELECT X FROM T WHERE Y IN (SELECT TOP 1 Y FROM U ORDER BY Z)"),
         QStringLiteral("SELECT X FROM T WHERE Y IN (SELECT * FROM (SELECT Y FROM U ORDER BY Z) WHERE ROWNUM <= 1)")},
        // "top" elsewhere is no keyword
        {QStringLiteral("SELECT topes, 'TOP 3' FROM laptop WHERE a = 'x'"),
         QStringLiteral("SELECT topes, 'TOP 3' FROM laptop WHERE a = 'x'")},
        {QStringLiteral("SELECT LEN(a), LEN  (b), XLEN(c) FROM [Mi Tabla]"),
         QStringLiteral("SELECT LENGTH(a), LENGTH(b), XLEN(c) FROM \"Mi Tabla\"")},
        // strict date literals only, both occurrences, time kept, TO_DATE not doubled
        {QStringLiteral("SELECT * FROM T WHERE F >= '01/02/2020' AND F < '01/02/2020' OR G = '5/3/2024 10:30'"),
         QStringLiteral("SELECT * FROM T WHERE F >= TO_DATE('01/02/2020','DD/MM/YYYY') AND F < "
                        "TO_DATE('01/02/2020','DD/MM/YYYY') OR G = TO_DATE('05/03/2024 10:30:00','DD/MM/YYYY HH24:MI:SS')")},
        {QStringLiteral("SELECT * FROM T WHERE A = 'ABC' AND B = 'DD/MM/YYYY' AND C = '31/02/2020' AND D = '10:30'"),
         QStringLiteral("SELECT * FROM T WHERE A = 'ABC' AND B = 'DD/MM/YYYY' AND C = '31/02/2020' AND D = '10:30'")},
        {QStringLiteral("SELECT * FROM T WHERE F = TO_DATE('01/02/2020','DD/MM/YYYY')"),
         QStringLiteral("SELECT * FROM T WHERE F = TO_DATE('01/02/2020','DD/MM/YYYY')")},
        // CHARINDEX's arguments swapped
        {QStringLiteral("SELECT CHARINDEX('-', Codigo) FROM T"), QStringLiteral("SELECT InStr(Codigo, '-') FROM T")},
        {QStringLiteral("SELECT charindex(',', SUBSTRING(a, 1, 3), 2) FROM T"),
         QStringLiteral("SELECT InStr(SUBSTR(a, 1, 3), ',', 2) FROM T")},
        {QStringLiteral("SELECT CONVERT(NVARCHAR,Fecha,103), CONVERT(INT,Numero) FROM T WHERE N = 103"),
         QStringLiteral("SELECT TO_CHAR(Fecha,'DD/MM/YYYY'), TO_NUMBER(Numero) FROM T WHERE N = 103")},
        {QStringLiteral("SELECT * FROM T WHERE A = '' AND B='' AND C >= '' AND D = 'x'"),
         QStringLiteral("SELECT * FROM T WHERE A  IS NULL  AND B IS NULL  AND C >= '' AND D = 'x'")},
        {QStringLiteral("UPDATE T SET A = '' WHERE B = ''"), QStringLiteral("UPDATE T SET A = '' WHERE B  IS NULL ")},
        {QStringLiteral("SELECT ISNULL(a, 0), SUBSTRING(b, 1, 2) FROM T WHERE c = 'ISNULL('"),
         QStringLiteral("SELECT NVL(a, 0), SUBSTR(b, 1, 2) FROM T WHERE c = 'ISNULL('")},
        // two-digit years are not read as dates on Oracle; names with "]]" and comments stay sound
        {QStringLiteral("SELECT * FROM T WHERE F = '05/03/24' AND G = N'05/03/2024'"),
         QStringLiteral("SELECT * FROM T WHERE F = '05/03/24' AND G = TO_DATE('05/03/2024','DD/MM/YYYY')")},
        {QStringLiteral("SELECT [a]]b] FROM T -- it's [x]\nWHERE A = ''"),
         QStringLiteral("SELECT \"a]b\" FROM T -- it's [x]\nWHERE A  IS NULL ")},
        {QStringLiteral("SELECT TO_CHAR(ISNULL(F, G), 103) FROM T"),
         QStringLiteral("SELECT TO_CHAR(NVL(F, G), 'DD/MM/YYYY') FROM T")},
    };
    // Streaming the input names the failing case, since several expected outputs differ from their
    // inputs by a few characters.
    for (const auto& c : casos)
        EXPECT_EQ(oracle::Reescribir(c.entrada), c.salida) << c.entrada.toStdString();
    // An unterminated literal is an error, so no partial rewrite can come back.
    EXPECT_THROW(oracle::Reescribir(QStringLiteral("SELECT * FROM T WHERE A = 'abierto")), plat::AppError);
}

TEST(Oracle, SoloEnConexionesOracle)
{
    // Only gConnString is set, so the rewrite decision rests on the connection string alone.
    DB_Dll db;
    const QString sql = QStringLiteral("SELECT TOP 1 LEN(a) FROM T with(nolock)");
    // The server path and database name say oracle but the provider is SQLOLEDB, so both the
    // statement and the bare token must come back unchanged.
    db.gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=file:/tmp/oracle;Database =ORACLE;UId=sa;Pwd=;");
    EXPECT_EQ(db.ORACLE_Dicc(sql), sql);
    EXPECT_EQ(db.ORACLE_Dicc(QStringLiteral("LEN")), QStringLiteral("LEN"));
    // With the OraOLEDB provider the same statement loses its table hint, gets LENGTH and is
    // wrapped in the ROWNUM filter.
    db.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=X;User Id=u;Password=p;");
    EXPECT_EQ(db.ORACLE_Dicc(sql), QStringLiteral("SELECT * FROM (SELECT LENGTH(a) FROM T) WHERE ROWNUM <= 1"));
}

TEST(Oracle, PlanDelScript)
{
    using P = oracle::Paso;
    // Renders a plan as " | "-joined tokens so a whole plan compares as one string, e.g. an IF NOT
    // EXISTS step prints "if not(cond):sql".
    auto texto = [](const std::vector<P>& pasos) {
        QStringList r;
        for (const auto& p : pasos) {
            switch (p.tipo) {
            case P::Iniciar: r << QStringLiteral("begin"); break;
            case P::Confirmar: r << QStringLiteral("commit"); break;
            case P::Deshacer: r << QStringLiteral("rollback"); break;
            case P::Ejecutar: r << QStringLiteral("exec:") + p.sql; break;
            case P::SiExiste:
                // condicion holds the query inside the EXISTS parentheses without them; negar adds
                // " not".
                r << QStringLiteral("if%1(%2):%3").arg(p.negar ? QStringLiteral(" not") : QString(), p.condicion, p.sql);
                break;
            }
        }
        return r.join(QStringLiteral(" | "));
    };
    struct Caso { QString script, plan; };
    // GO lines and SET NOCOUNT ON yield no step, so a script holding only the latter yields an
    // empty plan. BEGIN, COMMIT and ROLLBACK, spelt TRAN or TRANSACTION, become control steps. A
    // leading comment line is dropped. Line breaks and ";" end statements, except inside a
    // literal.
    const Caso casos[] = {
        {QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO T VALUES (1)\r\nUPDATE T SET A = 2\r\nCOMMIT TRANSACTION"),
         QStringLiteral("begin | exec:INSERT INTO T VALUES (1) | exec:UPDATE T SET A = 2 | commit")},
        {QStringLiteral("SET NOCOUNT ON"), QString()},
        {QStringLiteral("SET NOCOUNT ON\r\nGO\r\nDELETE FROM T\r\nGO\r\nROLLBACK TRAN"),
         QStringLiteral("exec:DELETE FROM T | rollback")},
        // keywords inside literals or parentheses do not cut
        {QStringLiteral("INSERT INTO T (A) VALUES ('DELETE FROM X; UPDATE Y')"),
         QStringLiteral("exec:INSERT INTO T (A) VALUES ('DELETE FROM X; UPDATE Y')")},
        {QStringLiteral("IF NOT EXISTS (SELECT * FROM T WHERE A = 'INSERT ') INSERT INTO T (A) VALUES ('x')"),
         QStringLiteral("if not(SELECT * FROM T WHERE A = 'INSERT '):INSERT INTO T (A) VALUES ('x')")},
        {QStringLiteral("IF EXISTS (SELECT 1 FROM T)\r\nDELETE FROM T"), QStringLiteral("if(SELECT 1 FROM T):DELETE FROM T")},
        {QStringLiteral("  -- nada\r\nGRANT SELECT ON T TO U"), QStringLiteral("exec:GRANT SELECT ON T TO U")},
        // one splitter for both dialects: ";" ends a statement, a literal never does
        {QStringLiteral("DELETE FROM T; INSERT INTO T VALUES ('a;\r\nCOMMIT')\r\nCOMMIT"),
         QStringLiteral("exec:DELETE FROM T | exec:INSERT INTO T VALUES ('a;\r\nCOMMIT') | commit")},
    };
    // Each script's rendered plan must equal the expected text, which is an empty string when no
    // step results.
    for (const auto& c : casos)
        EXPECT_EQ(texto(oracle::PlanScript(c.script)), c.plan) << c.script.toStdString();
}

TEST(Oracle, SentenciasQueNoSeEjecutan)
{
    // Lower case and doubled blanks are still recognised.
    EXPECT_TRUE(oracle::NoSeEjecuta(QStringLiteral("set  nocount on")));
    // A guarded IF NOT EXISTS insert is reported as not run as written, whereas the IF EXISTS
    // delete below is not.
    EXPECT_TRUE(oracle::NoSeEjecuta(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM T) INSERT INTO T VALUES (1)")));
    // the words inside a literal are data: the statement runs
    EXPECT_FALSE(oracle::NoSeEjecuta(QStringLiteral("INSERT INTO T (A) VALUES ('SET NOCOUNT ON')")));
    // The same test on the IF EXISTS form with a delete, which must come back false, unlike the IF
    // NOT EXISTS insert.
    EXPECT_FALSE(oracle::NoSeEjecuta(QStringLiteral("IF EXISTS (SELECT 1 FROM T) DELETE FROM T")));
}
