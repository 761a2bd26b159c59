// The data layer on a real embedded store (and through ODBC on the same kind of file).
#include "platform/Ado.h"
#include "platform/Settings.h"
#include "tests/support/AdoFixture.h"
#include "tests/support/QtPrint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

using namespace ado;
using testing_support::TestStore;

namespace {

// Columns are declared with SQL Server type names, which the recordset reads back as field types;
// NOCASE makes codes and names compare without case. Row '   1' fills every column, row '   2'
// holds Nulls and an empty NOTA; HIJOS adds a foreign key and a CHECK, and the view serves the
// schema tests.
const char* kFixture = R"SQL(
CREATE TABLE CLIENTES (
  CODIGO VARCHAR(6) COLLATE NOCASE NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(30) COLLATE NOCASE NOT NULL,
  ALTA DATETIME NULL,
  SALDO MONEY NULL,
  ACTIVO BIT NULL,
  CUPO NUMERIC(12,2) NULL,
  VISITAS INT NULL,
  NOTA VARCHAR(10) COLLATE NOCASE NULL
);
INSERT INTO CLIENTES VALUES ('   1', 'ÑANDÚ SA', '2024-03-05 00:00:00', 10.5, 1, 100.25, 3, NULL);
INSERT INTO CLIENTES VALUES ('   2', 'alfa', NULL, NULL, 0, NULL, NULL, '');
CREATE TABLE HIJOS (ID INTEGER PRIMARY KEY, CODIGO VARCHAR(6) COLLATE NOCASE NOT NULL REFERENCES CLIENTES(CODIGO),
  CANT INT CHECK (CANT > 0));
CREATE VIEW V_CLIENTES AS SELECT CODIGO, NOMBRE FROM CLIENTES;
)SQL";

// Each test gets a store built from kFixture and an open connection cn, plus store for writing
// around it.
struct AdoTest : testing_support::AdoFixture {
    AdoTest() : AdoFixture(kFixture) {}
    // Runs a statement, swallows the AppError it raises and returns the first collected native
    // error number, or 0 when the collection is empty.
    long nativeAfter(const QString& sql)
    {
        try {
            cn.Execute(sql);
        } catch (const AppError&) {
        }
        return cn.Errors().Count() ? cn.Errors()[0].NativeError : 0;
    }
};

TEST_F(AdoTest, RecordsetReadsRowsWithTypesFromDeclaredColumns)
{
    Recordset rs;
    // A static read-only cursor counts both rows up front and starts on the first, at position 1.
    rs.Open(QStringLiteral("SELECT * FROM CLIENTES ORDER BY CODIGO"), &cn, adOpenStatic, adLockReadOnly);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    // Field lookup ignores case.
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).Value.toString(), QStringLiteral("   1"));
    EXPECT_EQ(rs.Fields(QStringLiteral("CODIGO")).Type, adVarChar);
    // DefinedSize comes from VARCHAR(6).
    EXPECT_EQ(rs.Fields(QStringLiteral("CODIGO")).DefinedSize, 6);
    // Types follow the declarations: DATETIME, MONEY, BIT, NUMERIC and INT map to the timestamp,
    // currency, boolean, numeric and integer kinds.
    EXPECT_EQ(rs.Fields(QStringLiteral("ALTA")).Type, adDBTimeStamp);
    EXPECT_EQ(rs.Fields(QStringLiteral("ALTA")).Value.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(rs.Fields(QStringLiteral("SALDO")).Type, adCurrency);
    EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("SALDO")).Value.toDouble(), 10.5);
    EXPECT_EQ(rs.Fields(QStringLiteral("ACTIVO")).Type, adBoolean);
    EXPECT_EQ(rs.Fields(QStringLiteral("ACTIVO")).Value, QVariant(true));
    EXPECT_EQ(rs.Fields(QStringLiteral("CUPO")).Type, adNumeric);
    EXPECT_EQ(rs.Fields(QStringLiteral("VISITAS")).Type, adInteger);
    EXPECT_TRUE(rs.Fields(QStringLiteral("NOTA")).isNull());
    rs.MoveNext();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_FALSE(rs.Fields(QStringLiteral("NOTA")).isNull());   // empty text is not Null
    EXPECT_EQ(rs.Fields(QStringLiteral("NOTA")).Value.toString(), QString());
    EXPECT_EQ(rs.Fields(QStringLiteral("ACTIVO")).Value, QVariant(false));
    rs.MoveNext();
    // Past the last row EOF_ is set and a further MoveNext throws.
    EXPECT_TRUE(rs.EOF_());
    EXPECT_THROW(rs.MoveNext(), AppError);
    rs.MoveFirst();
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_THROW(rs.Fields(QStringLiteral("NOEXISTE")), AppError);
    try {
        // Opening a recordset that is already open raises 3705, and closing one already closed
        // raises 3704; neither is passed over quietly.
        rs.Open(QStringLiteral("SELECT 1"), &cn);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 3705);
    }
    rs.Close();
    EXPECT_EQ(rs.State(), adStateClosed);
    try {
        rs.Close();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 3704);
    }
}

TEST_F(AdoTest, StoredDatesReadBackToTheMillisecond)
{
    // Fractions are cut to milliseconds, not rounded: .0456789 s is 45.6789 ms and reads as 45; .1
    // reads as 100 ms, and a bare date reads as midnight.
    const struct {
        const char* stored;
        QTime time;
    } cases[] = {
        {"2024-03-15 10:20:30.123", QTime(10, 20, 30, 123)},
        {"2024-03-15 10:20:30.1", QTime(10, 20, 30, 100)},
        {"2024-03-15T10:20:30.0456789", QTime(10, 20, 30, 45)},
        {"2024-03-15 10:20:30", QTime(10, 20, 30)},
        {"2024-03-15", QTime(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.exec(QStringLiteral("UPDATE CLIENTES SET ALTA = '%1' WHERE CODIGO = '   1';").arg(QLatin1String(c.stored)));
        // read whole and row by row
        for (const int location : {adUseClient, adUseServer}) {
            Recordset rs;
            rs.setCursorLocation(location);
            rs.Open(QStringLiteral("SELECT ALTA FROM CLIENTES WHERE CODIGO = '   1'"), &cn);
            ASSERT_FALSE(rs.EOF_());
            // Comparing ISO text with milliseconds makes a lost fraction visible in the failure
            // message.
            EXPECT_EQ(rs.Fields(0).Value.toDateTime().toString(Qt::ISODateWithMs),
                      QDateTime(QDate(2024, 3, 15), c.time).toString(Qt::ISODateWithMs));
        }
    }
}

TEST_F(AdoTest, ComputedColumnsCarryTheServersTypesAndNamesComeBackAsWritten)
{
    Recordset rs;
    // Each item shows a rule: a name comes back as written, without brackets or the alias prefix,
    // and an alias may come without AS; converted and cast items take the precision and scale they
    // name, MONEY reads as currency of 19,4, integer arithmetic stays integer and a decimal plus a
    // number becomes double.
    rs.Open(QStringLiteral("SELECT TOP 1 codigo, [Nombre], c.SALDO, CONVERT(decimal(10,2), CUPO) AS CUPO2, "
                           "CONVERT(Decimal(10, 2), VISITAS * 1.5) Mitad, GETDATE() AS HOY, DATEADD(day, 1, ALTA) AS [MAÑANA], "
                           "CONVERT(NVARCHAR, SALDO) AS TEXTO, CAST(VISITAS AS numeric(8,3)) AS V, VISITAS + 1 AS MAS, "
                           "CONVERT(decimal(10,2), CUPO) + 1 AS SUMA "
                           "FROM CLIENTES c WHERE CODIGO = '   1'"),
            &cn);
    ASSERT_EQ(rs.RecordCount(), 1);
    struct Want {
        const char* name;
        int type;
        int precision, scale;
    } want[] = {
        {"codigo", adVarChar, 0, 0}, {"Nombre", adVarChar, 0, 0}, {"SALDO", adCurrency, 19, 4},
        {"CUPO2", adNumeric, 10, 2}, {"Mitad", adNumeric, 10, 2}, {"HOY", adDBTimeStamp, 0, 0},
        {"MAÑANA", adDBTimeStamp, 0, 0}, {"TEXTO", adVarWChar, 0, 0}, {"V", adNumeric, 8, 3},
        {"MAS", adInteger, 0, 0}, {"SUMA", adDouble, 0, 0},
    };
    // One field per select item, eleven in all.
    ASSERT_EQ(rs.FieldCount(), int(std::size(want)));
    for (int i = 0; i < rs.FieldCount(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(rs.Fields(i).Name, QString::fromUtf8(want[i].name));
        EXPECT_EQ(rs.Fields(i).Type, want[i].type);
        // Precision and scale are checked only for numeric fields.
        if (want[i].type == adNumeric) {
            EXPECT_EQ(rs.Fields(i).Precision, want[i].precision);
            EXPECT_EQ(rs.Fields(i).NumericScale, want[i].scale);
        }
    }
    EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("CUPO2")).Value.toDouble(), 100.25);
    // VISITAS is 3, so 3 * 1.5 gives 4.5.
    EXPECT_DOUBLE_EQ(rs.Fields(QStringLiteral("Mitad")).Value.toDouble(), 4.5);
    EXPECT_EQ(rs.Fields(QStringLiteral("HOY")).Value.typeId(), QMetaType::QDateTime);
    // ALTA of 2024-03-05 plus one day.
    EXPECT_EQ(rs.Fields(QStringLiteral("MAÑANA")).Value.toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    EXPECT_EQ(rs.Fields(QStringLiteral("TEXTO")).Value.typeId(), QMetaType::QString);
    // SALDO 10.5 converts to text with two decimals.
    EXPECT_EQ(rs.Fields(QStringLiteral("TEXTO")).Value.toString(), QStringLiteral("10.50"));

    // items after a "*" are counted from the end
    rs.Close();
    // Here c.* expands to the table's eight columns between one item before it and two after, so
    // the last items are found from the end: n - 2 is DESPUES and n - 1 is nombre.
    rs.Open(QStringLiteral("SELECT GETDATE() AS ANTES, c.*, CONVERT(decimal(6,1), CUPO) AS DESPUES, nombre "
                           "FROM CLIENTES c ORDER BY CODIGO"),
            &cn);
    const int n = rs.FieldCount();
    EXPECT_EQ(rs.Fields(0).Type, adDBTimeStamp);
    EXPECT_EQ(rs.Fields(QStringLiteral("ALTA")).Type, adDBTimeStamp);
    EXPECT_EQ(rs.Fields(n - 2).Type, adNumeric);
    EXPECT_EQ(rs.Fields(n - 2).NumericScale, 1);
    EXPECT_EQ(rs.Fields(n - 1).Name, QStringLiteral("nombre"));
    EXPECT_EQ(rs.Fields(2).Name, QStringLiteral("NOMBRE"));   // the table's spelling under the "*"
}

TEST_F(AdoTest, EmptyResultIsBothBofAndEof)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM CLIENTES WHERE CODIGO = 'X'"), &cn);
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.EOF_());
    EXPECT_EQ(rs.RecordCount(), 0);
    // The eight columns are known even with no row.
    EXPECT_EQ(rs.FieldCount(), 8);
}

TEST_F(AdoTest, FailuresCarrySqlServerNumbersAndOnlyTheLatestCall)
{
    struct Case { const char* sql; long native; };
    // Each statement fails one way: duplicate key 2627, a missing NOT NULL value 515, the CHECK on
    // CANT 547, an unknown column 207, an unknown table 208, a text longer than its column 8152.
    // Length counts the value as stored: 'ab''cdef' is the seven letters ab'cdef in a six-wide
    // CODIGO, 'it''s too long' twelve in a ten-wide NOTA, and the check holds through dbo.,
    // brackets and column lists.
    const Case cases[] = {
        {"INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('   1', 'otro')", 2627},
        {"INSERT INTO CLIENTES (CODIGO) VALUES ('   9')", 515},
        {"INSERT INTO HIJOS (CODIGO, CANT) VALUES ('   1', 0)", 547},
        {"SELECT NOEXISTE FROM CLIENTES", 207},
        {"SELECT * FROM NOEXISTE", 208},
        {"INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('1234567', 'x')", 8152},
        {"UPDATE CLIENTES SET NOTA = 'demasiado largo' WHERE CODIGO = '   2'", 8152},
        {"UPDATE dbo.CLIENTES SET NOMBRE = 'x', [NOTA] = 'it''s too long' WHERE CODIGO = '   2'", 8152},
        {"INSERT INTO [CLIENTES] ([CODIGO], NOMBRE) VALUES ('   9', 'un nombre de más de treinta letras')", 8152},
        {"INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('ab''cdef', 'x')", 8152},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nativeAfter(QString::fromUtf8(c.sql)), c.native) << c.sql;
        // Only the latest call's errors are kept: one each time.
        EXPECT_EQ(cn.Errors().Count(), 1) << c.sql;
    }
    // A successful call empties the collection.
    cn.Execute(QStringLiteral("SELECT 1"));
    EXPECT_EQ(cn.Errors().Count(), 0);
    // a doubled apostrophe is one letter of the value: six letters fit
    cn.Execute(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('ab''cde', 'x')"));
    EXPECT_EQ(cn.Errors().Count(), 0);
    // the truncated value was not stored
    Recordset rs;
    // Row '   2' still holds its empty NOTA after the refused updates.
    rs.Open(QStringLiteral("SELECT NOTA FROM CLIENTES WHERE CODIGO = '   2'"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toString(), QString());
}

// A view whose table is gone cannot be read; the tables' declared lengths still hold.
TEST(AdoHints, AViewThatCannotBeReadLeavesTheTablesDeclarationsInForce)
{
    // The store adds to the fixture a view left pointing at a dropped table.
    TestStore store{QStringLiteral("PRUEBA"), TestStore::Empty};
    store.exec(QString::fromUtf8(kFixture)
               + QStringLiteral("CREATE TABLE VIEJA (X INT); CREATE VIEW V_VIEJA AS SELECT X FROM VIEJA; DROP TABLE VIEJA;"));
    Connection cn;
    // Reading the declarations must not stop at the broken view: the CLIENTES lengths still give
    // 8152 and the join through V_CLIENTES still types ALTA as a timestamp.
    testing_support::AbrirTablasPropias(cn, store);
    try {
        cn.Execute(QStringLiteral("UPDATE CLIENTES SET NOTA = 'demasiado largo' WHERE CODIGO = '   2'"));
        FAIL() << "a text longer than its column was stored";
    } catch (const AppError&) {
        ASSERT_EQ(cn.Errors().Count(), 1);
        EXPECT_EQ(cn.Errors()[0].NativeError, 8152);
    }
    Recordset rs;
    rs.Open(QStringLiteral("SELECT ALTA FROM V_CLIENTES JOIN CLIENTES USING (CODIGO) WHERE CODIGO = '   1'"), &cn);
    EXPECT_EQ(rs.Fields(0).Type, adDBTimeStamp);
}

TEST_F(AdoTest, BatchRunsEveryStatementAndCollectsEachError)
{
    // Statements are split on \r and blank lines are skipped; the duplicate fails, yet '   4'
    // still runs, and that failure is the only error collected.
    const QString batch = QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('   3', 'tres')\r"
                                         "INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('   1', 'dup')\r"
                                         "INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('   4', 'cuatro')\r");
    EXPECT_THROW(cn.Execute(batch), AppError);
    ASSERT_EQ(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors()[0].NativeError, 2627);
    // The rollback undoes '   3' and '   4', leaving the two fixture rows.
    cn.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) AS N FROM CLIENTES"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 2);   // the rows of the rolled-back unit are gone

    cn.Execute(QStringLiteral("BEGIN TRANSACTION"));
    cn.Execute(QStringLiteral("BEGIN TRANSACTION"));   // nested: only counted
    cn.Execute(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('   5', 'cinco')"));
    cn.Execute(QStringLiteral("COMMIT TRANSACTION"));
    cn.Execute(QStringLiteral("COMMIT TRANSACTION"));
    // After two begins and two commits no transaction is open, so a third commit raises 3902.
    EXPECT_THROW(cn.Execute(QStringLiteral("COMMIT TRANSACTION")), AppError);
    EXPECT_EQ(cn.Errors()[0].NativeError, 3902);
    rs.Close();
    rs.Open(QStringLiteral("SELECT COUNT(*) AS N FROM CLIENTES"), &cn);
    // The committed '   5' joins the two fixture rows.
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 3);
}

TEST_F(AdoTest, ABatchStopsWhenTheStoreEndsItsTransaction)
{
    // The trigger ends the whole transaction from inside the store on any insert into VETO.
    store.exec(QStringLiteral("CREATE TABLE VETO (X INT); CREATE TRIGGER VETO_I BEFORE INSERT ON VETO "
                              "BEGIN SELECT RAISE(ROLLBACK, 'vetado'); END;"));
    // A second connection, opened after the trigger exists, runs the batch.
    Connection other;
    testing_support::AbrirTablasPropias(other, store);
    const QString batch = QStringLiteral("BEGIN TRANSACTION \r\rINSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('   8', 'ocho')\r"
                                         "INSERT INTO VETO VALUES (1)\r"
                                         "INSERT INTO CLIENTES (CODIGO, NOMBRE) VALUES ('   9', 'nueve')\r");
    EXPECT_THROW(other.Execute(batch), AppError);
    // Two errors: the trigger's, then the note that the rest of the batch was skipped.
    ASSERT_EQ(other.Errors().Count(), 2);
    // the operator reads why the rest did not run in Spanish
    EXPECT_EQ(other.Errors()[1].Description,
              QStringLiteral("La base de datos terminó la transacción por su cuenta: el resto del lote no se ejecutó."));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CODIGO IN ('   8', '   9')"), &other);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 0);   // nothing of the unit was committed piecemeal
}

TEST_F(AdoTest, ExecuteReportsRecordsAffected)
{
    // Seeded with -1 so each call is seen to write the count: two rows updated, none deleted.
    long n = -1;
    cn.Execute(QStringLiteral("UPDATE CLIENTES SET NOTA = 'x'"), &n);
    EXPECT_EQ(n, 2);
    cn.Execute(QStringLiteral("DELETE FROM CLIENTES WHERE CODIGO = 'zz'"), &n);
    EXPECT_EQ(n, 0);
}

TEST_F(AdoTest, AddNewAndEditUpdateTheSourceTable)
{
    Recordset rs;
    // The statement's table is found past TOP and the lock hint, so AddNew and Update insert into
    // CLIENTES.
    rs.Open(QStringLiteral("select top 1 * from CLIENTES with(nolock) "), &cn, adOpenDynamic, adLockOptimistic);
    rs.AddNew();
    rs.Fields(QStringLiteral("CODIGO")).Value = QStringLiteral("   7");
    rs.Fields(QStringLiteral("NOMBRE")).Value = QStringLiteral("siete");
    rs.Fields(QStringLiteral("ALTA")).Value = QDateTime(QDate(2025, 1, 2), QTime(10, 0));
    rs.Update();
    rs.Close();
    rs.Open(QStringLiteral("SELECT * FROM CLIENTES WHERE CODIGO = '   7'"), &cn, adOpenDynamic, adLockOptimistic);
    EXPECT_EQ(rs.Fields(QStringLiteral("ALTA")).Value.toDateTime(), QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
    rs.Fields(QStringLiteral("NOMBRE")).Value = QStringLiteral("SIETE");
    // Assigning a field starts an edit, and Close refuses while it is pending.
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    EXPECT_THROW(rs.Close(), AppError);   // an edit is pending
    rs.Update();
    rs.Fields(QStringLiteral("NOTA")).Value = QStringLiteral("demasiado largo");
    try {
        // Fifteen letters exceed NOTA's ten, so Update raises 8152; CancelUpdate then drops the
        // change and the row keeps SIETE and a Null NOTA.
        rs.Update();
        FAIL();
    } catch (const AppError&) {
        EXPECT_EQ(cn.Errors()[0].NativeError, 8152);
    }
    rs.CancelUpdate();
    rs.Close();
    rs.Open(QStringLiteral("SELECT NOMBRE, NOTA FROM CLIENTES WHERE CODIGO = '   7'"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toString(), QStringLiteral("SIETE"));
    EXPECT_TRUE(rs.Fields(1).isNull());
}

// A row is found again by the values it was read with: a date stored with milliseconds
// is bound with them, so the row is written and the date left as it was stored; one
// written through the recordset keeps its milliseconds too.
TEST_F(AdoTest, UpdateFindsARowWhoseDateHoldsMilliseconds)
{
    // The forms a date may have been written in by hand or by other tools, too.
    for (const char* stored : {"2024-03-15 10:20:30.123", "2024-03-15 10:20:30.900", "2024-03-15 10:20:30",
                               "2024-03-15", "2024-03-15 10:20", "2024-03-15T10:20:30", "2024-03-15 10:20:30.1",
                               "2024-03-15 10:20:30.1234567"}) {
        // After Update the stored text must read back exactly as written (CAST AS TEXT), so the
        // row was matched by the date as read and the date was not rewritten.
        SCOPED_TRACE(stored);
        store.exec(QStringLiteral("UPDATE CLIENTES SET ALTA = '%1', NOMBRE = 'antes' WHERE CODIGO = '   1';")
                       .arg(QLatin1String(stored)));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM CLIENTES WHERE CODIGO = '   1'"), &cn, adOpenDynamic, adLockOptimistic);
        rs.Fields(QStringLiteral("NOMBRE")).Value = QStringLiteral("despues");
        EXPECT_NO_THROW(rs.Update()) << qPrintable(cn.Errors().Count() ? cn.Errors()[0].Description : QString());
        rs.Close();
        rs.Open(QStringLiteral("SELECT NOMBRE, CAST(ALTA AS TEXT) FROM CLIENTES WHERE CODIGO = '   1'"), &cn);
        EXPECT_EQ(rs.Fields(0).Value.toString(), QStringLiteral("despues"));
        EXPECT_EQ(rs.Fields(1).Value.toString(), QString::fromLatin1(stored));
    }
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM CLIENTES WHERE CODIGO = '   2'"), &cn, adOpenDynamic, adLockOptimistic);
    // A date with 45 ms written through the recordset must be found again by the next Update and
    // read back whole.
    rs.Fields(QStringLiteral("ALTA")).Value = QDateTime(QDate(2025, 1, 2), QTime(10, 0, 0, 45));
    rs.Update();
    rs.Fields(QStringLiteral("NOMBRE")).Value = QStringLiteral("otra vez");
    EXPECT_NO_THROW(rs.Update());
    rs.Close();
    rs.Open(QStringLiteral("SELECT NOMBRE, ALTA FROM CLIENTES WHERE CODIGO = '   2'"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toString(), QStringLiteral("otra vez"));
    EXPECT_EQ(rs.Fields(1).Value.toDateTime(), QDateTime(QDate(2025, 1, 2), QTime(10, 0, 0, 45)));
}

TEST_F(AdoTest, TheSourceTableIsTheStatementsOwnFrom)
{
    // "from" in a comment names no table to write to (nor in a literal or a sub-query)
    Recordset rs;
    // Comments before the real FROM, and the owner and brackets in [dbo].[CLIENTES], must not
    // change the target; the update lands on CLIENTES.
    rs.Open(QStringLiteral("SELECT CODIGO, NOMBRE /* from NOTAS */ -- from Y\nFROM [dbo].[CLIENTES] WHERE CODIGO = '   1'"),
            &cn, adOpenDynamic, adLockOptimistic);
    rs.Fields(QStringLiteral("NOMBRE")).Value = QStringLiteral("uno nuevo");
    rs.Update();
    rs.Close();
    rs.Open(QStringLiteral("SELECT NOMBRE FROM CLIENTES WHERE CODIGO = '   1'"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toString(), QStringLiteral("uno nuevo"));
}

TEST_F(AdoTest, SchemaListsTablesViewsAndColumns)
{
    // The table listing includes views.
    auto tables = cn.OpenSchema(adSchemaTables);
    QStringList names;
    for (tables->MoveFirst(); !tables->EOF_(); tables->MoveNext())
        names << tables->Fields(QStringLiteral("TABLE_NAME")).Value.toString();
    EXPECT_TRUE(names.contains(QStringLiteral("CLIENTES")));
    EXPECT_TRUE(names.contains(QStringLiteral("V_CLIENTES")));

    // The third restriction is the table name, matched without case; the fourth is the column,
    // returned with its declared spelling.
    auto one = cn.OpenSchema(adSchemaTables, {QVariant(), QVariant(), QStringLiteral("clientes")});
    EXPECT_EQ(one->RecordCount(), 1);

    auto cols = cn.OpenSchema(adSchemaColumns, {QVariant(), QVariant(), QStringLiteral("CLIENTES"), QStringLiteral("saldo")});
    ASSERT_EQ(cols->RecordCount(), 1);
    EXPECT_EQ(cols->Fields(QStringLiteral("COLUMN_NAME")).Value.toString(), QStringLiteral("SALDO"));
}

TEST_F(AdoTest, ClosedConnectionRaises3709AndReopens)
{
    // Executing on a closed connection raises 3709 and collects the error; closing again raises
    // 3704; the kept ConnectionString reopens it.
    cn.Close();
    try {
        cn.Execute(QStringLiteral("SELECT 1"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 3709);
    }
    EXPECT_GE(cn.Errors().Count(), 1);
    try {
        cn.Close();
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 3704);
    }
    cn.Open(cn.ConnectionString());
    EXPECT_EQ(cn.State(), adStateOpen);
}

TEST(AdoOpen, ConnectionTextSelectsTheStoreAndRejectsWhatCannotBeReached)
{
    TestStore store{QStringLiteral("OTRA"), TestStore::Empty};
    {
        // a folder with "oracle" in its name never switches the dialect
        const QString folder = store.folder() + QStringLiteral("/oracle");
        // A copy of the store under a folder named oracle, reached with Server=file:, still opens
        // as SQLite.
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(store.file(), folder + QStringLiteral("/OTRA.sqlite")));
        Connection cn;
        cn.setStoreTables({});
        cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=file:%1;Database =OTRA;UId=sa;Pwd=;").arg(folder));
        EXPECT_EQ(cn.backend(), Backend::Sqlite);
        cn.Execute(QStringLiteral("SELECT 1"));
    }
    {
        Connection cn;
        // A database that does not exist fails the open: the connection stays closed with one
        // error.
        EXPECT_THROW(cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =NOESTA;UId=sa;Pwd=;").arg(store.server())), AppError);
        EXPECT_EQ(cn.State(), adStateClosed);
        EXPECT_EQ(cn.Errors().Count(), 1);
    }
    {
        Connection cn;
        // A Jet provider selects the Jet backend even though the open fails.
        EXPECT_THROW(cn.Open(QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =x.mdb;")), AppError);
        EXPECT_EQ(cn.backend(), Backend::Jet);
    }
}

TEST(AdoValues, ConnectionTextParsingAndOdbcQuoting)
{
    // Keys ignore case and a blank before "=", and a value keeps any "=" after the first one, so
    // Pwd=a=b gives a=b.
    const auto v = ConnectionValues::parse(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv\\inst;Database =Ventas;UId=ana;Pwd=a=b;extra=1"));
    EXPECT_EQ(v.provider, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(v.server, QStringLiteral("srv\\inst"));
    EXPECT_EQ(v.database, QStringLiteral("Ventas"));
    EXPECT_EQ(v.user, QStringLiteral("ana"));
    EXPECT_EQ(v.password, QStringLiteral("a=b"));
    // Braces wrap the value and a closing brace is doubled: p;w}d becomes {p;w}}d}.
    EXPECT_EQ(odbcQuote(QStringLiteral("p;w}d")), QStringLiteral("{p;w}}d}"));
    // a ";" in a password cannot bring in a key that replaces the server or the database
    const auto w = ConnectionValues::parse(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =Ventas;UId=ana;Pwd=x;Server=otro;Database=otra;"));
    // The first Server and Database win; the repeated keys after Pwd are ignored.
    EXPECT_EQ(w.server, QStringLiteral("srv"));
    EXPECT_EQ(w.database, QStringLiteral("Ventas"));
}

// The ODBC path for real, through the SQLite ODBC driver on a store file.
TEST(AdoOdbc, RunsStatementsAndReportsErrorsThroughOdbc)
{
    TestStore store{QStringLiteral("ODBC"), TestStore::Empty};
    store.exec(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOMBRE VARCHAR(20), ALTA DATETIME);"
                              "INSERT INTO T VALUES (1, 'uno', '2024-01-02 00:00:00');"));
    // The variable is set only around Open and cleared at once, so later connections do not pick
    // the same driver.
    qputenv("DORVAMEX_SQLSERVERODBCDRIVER", "SQLite3");
    Connection cn;
    // a plain server value goes through ODBC; the SQLite ODBC driver finds the file in that folder
    cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =ODBC;UId=sa;Pwd=x;").arg(store.folder()));
    qunsetenv("DORVAMEX_SQLSERVERODBCDRIVER");
    // A plain Server value selects the SQL Server backend even with the SQLite driver behind it.
    EXPECT_EQ(cn.backend(), Backend::SqlServer);

    Recordset rs;
    rs.Open(QStringLiteral("SELECT TOP 1 ID, NOMBRE FROM T with(nolock) ORDER BY ID"), &cn);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(QStringLiteral("nombre")).Value.toString(), QStringLiteral("uno"));

    // an error in a later statement of a batch is not lost
    EXPECT_THROW(cn.Execute(QStringLiteral("INSERT INTO T (ID, NOMBRE) VALUES (2, 'dos')\r\nINSERT INTO T (ID, NOMBRE) VALUES (1, 'dup')\r\n")),
                 AppError);
    // The first insert of the batch succeeded and the duplicate second yields 2627; the final
    // count of 2 shows the first row stayed.
    ASSERT_EQ(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors()[0].NativeError, 2627);
    // the SQLSTATE is the driver's own, read from its handle: this driver's "S1000" is in
    // no text of the error
    EXPECT_THROW(cn.Execute(QStringLiteral("SELECT nofunc(1)")), AppError);
    ASSERT_EQ(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors()[0].SQLState, QStringLiteral("S1000"));
    rs.Close();
    rs.Open(QStringLiteral("SELECT COUNT(*) FROM T"), &cn);
    EXPECT_EQ(rs.Fields(0).Value.toInt(), 2);
}

} // namespace

namespace {

// Tables keyed every way the store declares a key, and some that only look keyed.
const char* kClaves = R"SQL(
CREATE TABLE ENTERA (ID INTEGER PRIMARY KEY, X INT);
CREATE TABLE DECLARADA (ID INT NOT NULL PRIMARY KEY, X INT);
CREATE TABLE NULA (ID INT PRIMARY KEY, X INT);
CREATE TABLE SINROWID (ID VARCHAR(10) PRIMARY KEY, X INT) WITHOUT ROWID;
CREATE TABLE INDICE (ID INT NOT NULL, X INT);
CREATE UNIQUE INDEX UX_INDICE ON INDICE (ID);
CREATE TABLE INDICENULO (ID INT, X INT);
CREATE UNIQUE INDEX UX_INDICENULO ON INDICENULO (ID);
CREATE TABLE PARCIAL (ID INT NOT NULL, X INT);
CREATE UNIQUE INDEX UX_PARCIAL ON PARCIAL (ID) WHERE X > 0;
CREATE TABLE DOBLE (ID INT NOT NULL, X INT NOT NULL, PRIMARY KEY (ID, X));
CREATE TABLE COMPUESTO (ID INT NOT NULL, X INT);
CREATE UNIQUE INDEX UX_COMPUESTO ON COMPUESTO (ID, X);
CREATE TABLE SUELTA (ID INT, X INT);
CREATE TABLE "Tabla Ñ" (ID INTEGER PRIMARY KEY, X INT);
CREATE VIEW VISTA AS SELECT * FROM ENTERA;
)SQL";

// tabla holds the name parts, owner first when there are two; lite is the answer on the embedded
// store, odbc the one through ODBC or none when unchecked.
struct Caso {
    QStringList tabla;
    const char* columna;
    Connection::KeyKind lite;
    std::optional<Connection::KeyKind> odbc;   // none: the SQLite ODBC driver reads no owners nor index filters
};

// Worked cases: ENTERA is keyed by ID under any case, owner dbo, brackets or quotes; NULA is NoKey
// on the embedded store and Key through ODBC; a nullable or partial unique index gives NoKey, as
// does a column of a two-column key; a view, a missing table or the owner otra gives NotATable.
std::vector<Caso> CasosDeClave()
{
    using K = Connection::KeyKind;
    // Builds a name list from UTF-8 literals, so names such as Tabla Ñ keep their letter.
    auto n = [](std::initializer_list<const char*> p) {
        QStringList l;
        for (const char* x : p)
            l << QString::fromUtf8(x);
        return l;
    };
    // ODBC reads a primary key as never NULL, as the servers keep it; the embedded store
    // lets a primary key that is no INTEGER rowid hold NULLs unless declared NOT NULL.
    return {
        {n({"ENTERA"}), "ID", K::Key, K::Key},
        {n({"entera"}), "id", K::Key, K::Key},
        {n({"dbo", "ENTERA"}), "ID", K::Key, K::Key},
        {n({"[ENTERA]"}), "ID", K::Key, K::Key},
        {n({"\"Tabla Ñ\""}), "ID", K::Key, K::Key},
        {n({"[Tabla Ñ]"}), "ID", K::Key, K::Key},
        {n({"ENTERA"}), "X", K::NoKey, K::NoKey},
        {n({"ENTERA"}), "NOEXISTE", K::NoKey, K::NoKey},
        {n({"DECLARADA"}), "ID", K::Key, K::Key},
        {n({"NULA"}), "ID", K::NoKey, K::Key},
        {n({"SINROWID"}), "ID", K::Key, K::Key},
        {n({"INDICE"}), "ID", K::Key, K::Key},
        {n({"INDICENULO"}), "ID", K::NoKey, K::NoKey},
        {n({"PARCIAL"}), "ID", K::NoKey, std::nullopt},
        {n({"DOBLE"}), "ID", K::NoKey, K::NoKey},
        {n({"COMPUESTO"}), "ID", K::NoKey, K::NoKey},
        {n({"SUELTA"}), "ID", K::NoKey, K::NoKey},
        {n({"VISTA"}), "ID", K::NotATable, K::NotATable},
        {n({"NOEXISTE"}), "ID", K::NotATable, K::NotATable},
        {n({"otra", "ENTERA"}), "ID", K::NotATable, std::nullopt},
    };
}

} // namespace

TEST(AdoClaves, TheStoreSaysWhichColumnAloneKeysItsTable)
{
    // One store file is read two ways: lite opens its own tables and odbc goes through the SQLite
    // ODBC driver.
    TestStore store{QStringLiteral("CLAVES"), TestStore::Empty};
    store.exec(QString::fromUtf8(kClaves));
    Connection lite;
    testing_support::AbrirTablasPropias(lite, store);
    qputenv("DORVAMEX_SQLSERVERODBCDRIVER", "SQLite3");
    Connection odbc;
    odbc.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =CLAVES;UId=sa;Pwd=x;").arg(store.folder()));
    qunsetenv("DORVAMEX_SQLSERVERODBCDRIVER");
    ASSERT_EQ(odbc.backend(), Backend::SqlServer);
    for (const Caso& c : CasosDeClave()) {
        SCOPED_TRACE(c.tabla.join(QLatin1Char('.')).toStdString() + " " + c.columna);
        EXPECT_EQ(lite.KeyOf(c.tabla, QString::fromUtf8(c.columna)), c.lite);
        // The ODBC check is skipped where the case gives no ODBC answer.
        if (c.odbc) {
            EXPECT_EQ(odbc.KeyOf(c.tabla, QString::fromUtf8(c.columna)), *c.odbc);
        }
    }
    // After Close every name reads as NotATable.
    lite.Close();
    EXPECT_EQ(lite.KeyOf({QStringLiteral("ENTERA")}, QStringLiteral("ID")), Connection::KeyKind::NotATable);
}
