// A forward-only, read-only recordset on a server-side cursor reads the embedded
// store row by row: the same rows and kinds as the buffered read, the cursor's own
// rules, and a statement that holds nothing once it is closed or read to the end.
#include "platform/Ado.h"
#include "tests/support/AdoFixture.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using testing_support::TestStore;

namespace {

// Three CLIENTES rows cover each column kind with and without a value: nulls, an empty NOTA, a
// negative SALDO, VISITAS past 32 bits (9000000000) and a blob. Codes are padded with leading
// spaces, so ORDER BY CODIGO yields '   1', '   2', '   3'. HIJOS starts empty and takes the
// writes made by later tests.
const char* kFixture = R"SQL(
CREATE TABLE CLIENTES (
  CODIGO VARCHAR(6) COLLATE NOCASE NOT NULL PRIMARY KEY,
  NOMBRE VARCHAR(30) COLLATE NOCASE NOT NULL,
  ALTA DATETIME NULL,
  SALDO MONEY NULL,
  ACTIVO BIT NULL,
  CUPO NUMERIC(12,2) NULL,
  VISITAS INT NULL,
  NOTA VARCHAR(10) COLLATE NOCASE NULL,
  FOTO VARBINARY(20) NULL
);
INSERT INTO CLIENTES VALUES ('   1', 'ÑANDÚ SA', '2024-03-05 00:00:00', 10.5, 1, 100.25, 3, NULL, x'00ff');
INSERT INTO CLIENTES VALUES ('   2', 'alfa', NULL, NULL, 0, NULL, NULL, '', NULL);
INSERT INTO CLIENTES VALUES ('   3', 'beta larga', '2025-12-31 23:59:59', -3, NULL, 7, 9000000000, 'x', NULL);
CREATE TABLE HIJOS (ID INTEGER PRIMARY KEY, CODIGO VARCHAR(6) NOT NULL, CANT INT);
)SQL";

// Snapshot of a recordset: its field descriptions, then each row's values in column order.
struct Leido {
    std::vector<Field> campos;
    std::vector<QVariantList> filas;
};

// Takes the field descriptions before moving, then steps with MoveNext until EOF. On a
// forward-only set this consumes every remaining row and leaves the recordset at EOF.
Leido leer(Recordset& rs)
{
    Leido l;
    for (int c = 0; c < rs.FieldCount(); ++c)
        l.campos.push_back(rs.Fields(c));
    for (; !rs.EOF_(); rs.MoveNext()) {
        QVariantList fila;
        for (int c = 0; c < rs.FieldCount(); ++c)
            fila << rs.Fields(c).Value;
        l.filas.push_back(fila);
    }
    return l;
}

// The other side of the store: a plain SQLite connection that checkpoints the log.
// A statement still stepping on the program's connection keeps an old snapshot, so
// a truncating checkpoint cannot finish while it lives.
bool checkpointCompletes(const TestStore& store)
{
    sqlite3* db = nullptr;
    // A separate connection on the same file, so it shares nothing with the program's connection
    // except the store on disk.
    sqlite3_open_v2(QFile::encodeName(store.file()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The write adds log content newer than a pending statement's snapshot, which gives the
    // truncating checkpoint something that reader can block.
    sqlite3_exec(db, "INSERT INTO HIJOS (CODIGO, CANT) VALUES ('   9', 1)", nullptr, nullptr, nullptr);
    int busy = -1, log = 0, done = 0;
    // A truncating checkpoint has to wait for every reader and then empty the log. Only rc is
    // inspected; log and done receive frame counts that are not used.
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done);
    busy = rc == SQLITE_BUSY ? 1 : 0;
    sqlite3_close(db);
    // Only SQLITE_BUSY counts as blocked; any other return code, an error included, reports the
    // checkpoint as completed.
    return busy == 0;
}

// Each test gets a store built from kFixture; cn and store used below come from AdoFixture.
struct AdoStreamTest : testing_support::AdoFixture {
    AdoStreamTest() : AdoFixture(kFixture) {}
    void abrirEnServidor(Recordset& rs, const QString& sql)
    {
        // The location has to be set before Open. Server location with a forward-only, read-only
        // open is the combination that streams; the forward-only test shows keyset, batch and
        // client opens still report a full RecordCount.
        rs.setCursorLocation(adUseServer);
        rs.Open(sql, &cn, adOpenForwardOnly, adLockReadOnly);
    }
};

TEST_F(AdoStreamTest, ReadsTheSameRowsAndKindsAsTheBufferedRead)
{
    // Covers a plain table, expressions whose kind comes from the values (one has a null in its
    // first row), conversion and date functions, aggregates, an empty result, and a leading
    // comment with TOP, an alias, a bracketed name and a dbo. prefix.
    const char* consultas[] = {
        "SELECT * FROM CLIENTES ORDER BY CODIGO",
        // expressions: the kind comes from the values, a null first row included
        "SELECT CODIGO, SALDO * 2 AS DOBLE, NOMBRE + '!' AS GRITO, NULL AS NADA, VISITAS + 1 AS MAS, "
        "CASE WHEN VISITAS IS NULL THEN 'sin datos' ELSE NULL END AS TEXTO FROM CLIENTES ORDER BY CODIGO DESC",
        "SELECT CONVERT(decimal(10,2), CUPO) AS C, ISNULL(NOTA, 'nada') AS N, GETDATE() AS HOY FROM CLIENTES",
        "SELECT COUNT(*) AS N, MAX(ALTA) AS ULTIMA FROM CLIENTES",
        "SELECT * FROM CLIENTES WHERE CODIGO = 'ninguno'",
        "-- with a comment first\nSELECT TOP 2 c.CODIGO, [NOMBRE] FROM dbo.CLIENTES c ORDER BY 1",
    };
    for (const char* sql : consultas) {
        SCOPED_TRACE(sql);
        Recordset buffered, streamed;
        // The static, buffered open is the reference that the stream must match.
        buffered.Open(QString::fromUtf8(sql), &cn, adOpenStatic, adLockReadOnly);
        abrirEnServidor(streamed, QString::fromUtf8(sql));
        // Rows are not counted ahead on a stream, so the count is -1.
        EXPECT_EQ(streamed.RecordCount(), -1);
        // BOF at open is true only for an empty result, so comparing it checks that both sides
        // agree on emptiness.
        EXPECT_EQ(streamed.BOF(), buffered.BOF());
        const Leido a = leer(buffered), b = leer(streamed);
        ASSERT_EQ(a.campos.size(), b.campos.size());
        for (size_t c = 0; c < a.campos.size(); ++c) {
            SCOPED_TRACE(a.campos[c].Name.toStdString());
            EXPECT_EQ(a.campos[c].Name, b.campos[c].Name);
            EXPECT_EQ(a.campos[c].Type, b.campos[c].Type);
            EXPECT_EQ(a.campos[c].DefinedSize, b.campos[c].DefinedSize);
            EXPECT_EQ(a.campos[c].Precision, b.campos[c].Precision);
            EXPECT_EQ(a.campos[c].NumericScale, b.campos[c].NumericScale);
            EXPECT_EQ(a.campos[c].BaseTable, b.campos[c].BaseTable);
        }
        ASSERT_EQ(a.filas.size(), b.filas.size());
        for (size_t r = 0; r < a.filas.size(); ++r)
            for (int c = 0; c < a.filas[r].size(); ++c) {
                // GETDATE() is evaluated on each open, so the two reads can differ. Its field
                // metadata is still compared above.
                if (a.campos[size_t(c)].Name == QLatin1String("HOY"))
                    continue;
                EXPECT_EQ(a.filas[r][c], b.filas[r][c]) << "row " << r << " column " << c;
                // QVariant equality can hold between different numeric kinds, so the kind is
                // checked on its own.
                EXPECT_EQ(a.filas[r][c].typeId(), b.filas[r][c].typeId()) << "row " << r << " column " << c;
            }
    }
}

TEST_F(AdoStreamTest, BehavesAsAForwardOnlyCursor)
{
    Recordset rs;
    abrirEnServidor(rs, QStringLiteral("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO"));
    EXPECT_FALSE(rs.BOF());
    EXPECT_FALSE(rs.EOF_());
    // A stream has no position, so AbsolutePosition reports -1.
    EXPECT_EQ(rs.AbsolutePosition(), -1);
    // MoveFirst is accepted while the cursor has not left the first row; after one MoveNext, every
    // backward or jump-to-end move throws.
    rs.MoveFirst();   // still on the first row
    EXPECT_EQ(rs.Fields(0).Value.toString(), QStringLiteral("   1"));
    rs.MoveNext();
    EXPECT_THROW(rs.MovePrevious(), AppError);
    EXPECT_THROW(rs.MoveFirst(), AppError);
    EXPECT_THROW(rs.MoveLast(), AppError);
    // From row '   2', one step lands on '   3'. The name lookup ignores case.
    rs.Move(1);
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).Value.toString(), QStringLiteral("   3"));
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF_());
    EXPECT_FALSE(rs.BOF());   // a set that had rows is not at BOF past its end
    // At EOF every field reads as null.
    EXPECT_TRUE(rs.Fields(0).Value.isNull());
    try {
        rs.MoveNext();
        ADD_FAILURE() << "MoveNext past the end";
    } catch (const AppError& e) {
        // Stepping past EOF throws AppError number 3021 rather than staying put.
        EXPECT_EQ(e.Number(), 3021);
    }
    // A read-only stream refuses new rows.
    EXPECT_THROW(rs.AddNew(), AppError);

    // Moving several rows at once passes over the ones between; past the end is EOF.
    Recordset salto;
    abrirEnServidor(salto, QStringLiteral("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO"));
    // Move(2) from the first row passes over '   2' without stopping on it.
    salto.Move(2);
    EXPECT_EQ(salto.Fields(0).Value.toString(), QStringLiteral("   3"));
    // The same Recordset object can be closed and reopened as a new stream.
    salto.Close();
    abrirEnServidor(salto, QStringLiteral("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO"));
    // Asking for more rows than remain ends at EOF without throwing.
    salto.Move(5);
    EXPECT_TRUE(salto.EOF_());
    EXPECT_TRUE(salto.Fields(0).Value.isNull());

    Recordset vacio;
    abrirEnServidor(vacio, QStringLiteral("SELECT CODIGO FROM CLIENTES WHERE 1 = 0"));
    // With no rows at all, BOF and EOF are both true from the start.
    EXPECT_TRUE(vacio.BOF());
    EXPECT_TRUE(vacio.EOF_());

    // Other cursors and statements that are not one plain read stay buffered.
    Recordset keyset, lote, escritura;
    keyset.setCursorLocation(adUseServer);
    keyset.Open(QStringLiteral("SELECT CODIGO FROM CLIENTES"), &cn, adOpenKeyset, adLockOptimistic);
    // A count of 3 instead of -1 shows these opens were buffered: a keyset cursor, a batch of two
    // SELECTs and a client-side open.
    EXPECT_EQ(keyset.RecordCount(), 3);
    abrirEnServidor(lote, QStringLiteral("SELECT 1 AS A\nSELECT CODIGO FROM CLIENTES"));
    EXPECT_EQ(lote.RecordCount(), 3);
    Recordset cliente;
    cliente.Open(QStringLiteral("SELECT CODIGO FROM CLIENTES"), &cn);
    EXPECT_EQ(cliente.RecordCount(), 3);
}

TEST_F(AdoStreamTest, TheStatementIsFinalizedOnCloseAndAtTheEnd)
{
    {
        Recordset rs;
        abrirEnServidor(rs, QStringLiteral("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO"));
        rs.MoveNext();
        // After one MoveNext the statement is still mid-read and keeps its snapshot, so the
        // checkpoint is blocked.
        EXPECT_FALSE(checkpointCompletes(store)) << "a pending read keeps its snapshot";
        rs.Close();
        // Close releases the statement, which lets the checkpoint finish.
        EXPECT_TRUE(checkpointCompletes(store));
    }
    Recordset rs;
    abrirEnServidor(rs, QStringLiteral("SELECT CODIGO FROM CLIENTES"));
    leer(rs);
    EXPECT_TRUE(checkpointCompletes(store)) << "read to the end, still open";
    // Reading to the end releases the statement but leaves the recordset itself open.
    EXPECT_EQ(rs.State(), adStateOpen);
}

TEST_F(AdoStreamTest, TheProgramWritesOnTheSameConnectionWhileAReadIsOpen)
{
    Recordset rs;
    abrirEnServidor(rs, QStringLiteral("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO"));
    ASSERT_FALSE(rs.EOF_());
    // Each write goes through the connection that is streaming, while the read is still pending.
    cn.Execute(QStringLiteral("INSERT INTO HIJOS (CODIGO, CANT) VALUES ('   1', 1)"));
    cn.Execute(QStringLiteral("BEGIN TRANSACTION\nINSERT INTO HIJOS (CODIGO, CANT) VALUES ('   2', 2)\n"
                              "UPDATE CLIENTES SET NOTA = 'visto' WHERE CODIGO = '   3'\nCOMMIT TRANSACTION"));
    // A batch that ends in COMMIT TRANSACTION leaves no transaction open on the connection.
    EXPECT_FALSE(cn.InTransaction());
    cn.Execute(QStringLiteral("BEGIN TRANSACTION\nINSERT INTO HIJOS (CODIGO, CANT) VALUES ('   4', 4)\n"
                              "ROLLBACK TRANSACTION"));
    QStringList codigos;
    for (; !rs.EOF_(); rs.MoveNext())
        codigos << rs.Fields(0).Value.toString();
    // The rows still pending come back unchanged and in order after the writes.
    EXPECT_EQ(codigos, (QStringList{QStringLiteral("   1"), QStringLiteral("   2"), QStringLiteral("   3")}));
    rs.Close();

    // What the program committed is in the file for everyone else.
    Connection otra;
    // A second connection on the same store sees only what was committed: the two HIJOS rows, not
    // the rolled-back '   4', plus the updated NOTA.
    testing_support::AbrirTablasPropias(otra, store);
    EXPECT_EQ(otra.Execute(QStringLiteral("SELECT COUNT(*) FROM HIJOS"))->Fields(0).Value.toInt(), 2);
    EXPECT_EQ(otra.Execute(QStringLiteral("SELECT NOTA FROM CLIENTES WHERE CODIGO = '   3'"))->Fields(0).Value,
              QVariant(QStringLiteral("visto")));
}

TEST_F(AdoStreamTest, AConnectionClosedUnderTheReadEndsIt)
{
    Recordset rs;
    abrirEnServidor(rs, QStringLiteral("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO"));
    // The connection is closed under a pending read.
    cn.Close();
    try {
        rs.MoveNext();
        ADD_FAILURE() << "a read on a closed connection";
    } catch (const AppError& e) {
        // The next move fails with AppError 3709.
        EXPECT_EQ(e.Number(), 3709);
    }
    // After the failure the recordset reads as EOF, and Close still succeeds.
    EXPECT_TRUE(rs.EOF_());
    rs.Close();
}

} // namespace
