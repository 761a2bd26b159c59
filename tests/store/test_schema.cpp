// The store's schema and demo rows, read with the plain SQLite library: the keys
// that protect the data, the restricted views, the columns the program writes and
// the demo rows the program needs to start and store.
#include "tests/support/TestStore.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::TestStore;

namespace {

// Read-only access to a store file for the checks below.
class Db {
public:
    // Opens the file read-only, so none of the checks can change the store they inspect. A file
    // that cannot be opened throws, which stops the test with that message instead of querying a
    // bad handle.
    explicit Db(const QString& file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open store");
    }
    ~Db() { sqlite3_close(db_); }
    // Copying is deleted because each Db owns its handle and its destructor closes it; a copy
    // would close the same handle a second time.
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Compiles the first statement in the text and steps through it, turning every column of every
    // row into a string. For example, SELECT COUNT(*) on a table of three rows gives one row
    // holding "3".
    std::vector<QStringList> rows(const QString& sql) const
    {
        sqlite3_stmt* st = nullptr;
        // A misspelt table or column fails here, and the thrown text carries SQLite's message and
        // the query so the failing check can be found.
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db_) + " in " + sql.toStdString());
        std::vector<QStringList> out;
        // Stepping ends on SQLITE_DONE or on any error code; either way the rows read so far are
        // returned.
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // SQLite converts integer and real values to text here. A NULL value gives a null
                // pointer, which becomes a null QString rather than the text "NULL".
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row << (text ? QString::fromUtf8(text) : QString());
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    // First column of the first row. No rows, or a first value that is NULL, both give a null
    // QString, so callers test isEmpty() to mean "nothing found".
    QString scalar(const QString& sql) const
    {
        const auto r = rows(sql);
        return r.empty() || r.front().isEmpty() ? QString() : r.front().front();
    }
    // Exposes the raw handle for calls that Db does not wrap, such as the column metadata lookup
    // below.
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Runs text that must fail and returns the error SQLite gave.
std::string failureOf(const TestStore& store, const QString& sql)
{
    // Returns the runtime_error's text. If the statement unexpectedly succeeds it returns an empty
    // string; find("UNIQUE") on that gives npos, so the EXPECT_NE checks fail as they should.
    // Other exception types are not caught.
    try {
        store.exec(sql);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

// One voided voucher row as the program writes it (dates already in ISO form).
QString voidedVoucher(const QString& numero, const QString& complemento = QStringLiteral("0"))
{
    // numero fills both %1 places in one pass, so numero "00000001" gives IdComprobante
    // '000200000001A' and NUMERO '00000001'. complemento goes into IdComplemento, and the pair is
    // what the uniqueness check below relies on.
    return QStringLiteral(
               "INSERT INTO V_MV_CPTE (FECHA,TC,IdComprobante,IdComplemento,Cuenta,Nombre,Observaciones,CondicionIva,"
               "Importe,Importe_S_IVA,AlicIva,ImporteIVA,NetoGravado,NetoNoGravado,USUARIO,UNEGOCIO,SUCURSAL,NUMERO,LETRA,"
               "ANULADA) VALUES ('2024-03-05 00:00:00','FC','0002%1A','%2','C002','** Anulado **','Dorvamex','   3',"
               "0,0,21,0,0,0,'ana','   1','0002','%1','A',1)")
        .arg(numero, complemento);
}

// One accounting-entry line as the program writes it.
QString entryLine(int numero, int periodo = 2024, const QString& tipoReg = QStringLiteral("VT"), int secuencia = 1,
                  int mes = 3)
{
    // Each chained arg() replaces the lowest remaining placeholder: numero goes to %1, periodo to
    // %2, tipoReg to %3, secuencia to %4 and mes to %5. entryLine(42) therefore writes entry 42,
    // Periodo '2024', TIPO_REG 'VT', Secuencia 1 and Mes_Operativo '3'. Period and month are
    // written quoted as text on purpose.
    return QStringLiteral(
               "INSERT INTO MV_ASIENTOS (Fecha,FechaSubDiario,Mes_Operativo,[NUMERO ASIENTO],Cuenta,Secuencia,CabImporte,"
               "[Debe-Haber],Importe,Periodo,TC,Sucursal,Numero,LETRA,TIPO_REG,Detalle,CabCuenta,CabNombre,CabCuit,LIVA_TIPO,"
               "LIVA_TOTAL,LIVA_IMPNETOGRAV,LIVA_IMPNETONGRAV,LIVA_IMPIVA,LIVA_IMPIVA2,LIVA_IMPIVA3,LIVA_IMPIVA4,"
               "LIVA_ALICIVA,USUARIO_LOGEADO,Unegocio,FechaHora_Grabacion,Moneda,Cotizacion) VALUES ("
               "'2024-03-05 00:00:00','2024-03-05 00:00:00','%5',%1,'C002',%4,0,'D',0,'%2','FC','0002','00000001','A','%3',"
               "'Dorvamex','C002','** Anulado **','20-12345678-9','Ventas',0,0,0,0,0,0,0,21,'ana','   1',"
               "'2024-03-05 10:00:00','   1',1)")
        .arg(numero)
        .arg(periodo)
        .arg(tipoReg)
        .arg(secuencia)
        .arg(mes);
}

} // namespace

TEST(StoreSchema, VoidedVoucherIsStoredOnlyOnce)
{
    TestStore store;
    ASSERT_NO_THROW(store.exec(voidedVoucher(QStringLiteral("00000001"))));
    ASSERT_NO_THROW(store.exec(voidedVoucher(QStringLiteral("00000002"))));
    // The same number with the same complement repeats the key, and the store's message names a
    // UNIQUE constraint.
    EXPECT_NE(failureOf(store, voidedVoucher(QStringLiteral("00000001"))).find("UNIQUE"), std::string::npos);
    // Another complement of the same voucher is another row.
    EXPECT_NO_THROW(store.exec(voidedVoucher(QStringLiteral("00000001"), QStringLiteral("1"))));

    Db db(store.file());
    // Three rows: the two numbers plus the second complement of 00000001. The rejected duplicate
    // added nothing.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE")), QStringLiteral("3"));
    // Numbers written as quoted text land as numbers where the column is numeric.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(ANULADA) || typeof(AlicIva) || typeof(IdComprobante) FROM V_MV_CPTE LIMIT 1")),
              QStringLiteral("integerintegertext"));
}

TEST(StoreSchema, EntryLineIsUniqueByEntryLineAndPeriod)
{
    TestStore store;
    ASSERT_NO_THROW(store.exec(entryLine(42)));
    EXPECT_NE(failureOf(store, entryLine(42)).find("UNIQUE"), std::string::npos);
    // The same entry number with another line, in another period, month or
    // register type is a different line.
    EXPECT_NO_THROW(store.exec(entryLine(42, 2024, QStringLiteral("VT"), 2)));
    EXPECT_NO_THROW(store.exec(entryLine(42, 2025)));
    EXPECT_NO_THROW(store.exec(entryLine(42, 2024, QStringLiteral("VT"), 1, 4)));
    // A register type of four spaces is still a distinct value from 'VT', so this line is accepted
    // too.
    EXPECT_NO_THROW(store.exec(entryLine(42, 2024, QStringLiteral("    "))));

    // Only the lines with Secuencia 1 and 2 match month 3, 'VT' and 2024, so MAX gives 42. The
    // lowercase 'vt' in the query matches the stored 'VT' because the text columns compare without
    // case.
    Db db(store.file());
    // Month, number and period written as text are kept as numbers, so MAX and
    // unquoted comparisons work as on the server.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS WHERE MES_OPERATIVO = 3 "
                                       "AND TIPO_REG = 'vt' AND PERIODO = 2024")),
              QStringLiteral("42"));
    // The concatenation shows both stored types at once. "integerinteger" means the quoted '3' and
    // '2024' were turned into integers by the columns' numeric affinity.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(Mes_Operativo) || typeof(Periodo) FROM MV_ASIENTOS LIMIT 1")),
              QStringLiteral("integerinteger"));
}

TEST(StoreSchema, RestrictedViewsAnswerWithTheirTablesRows)
{
    TestStore store(QStringLiteral("PRUEBA"), TestStore::SchemaAndDemo);
    // The demo rows leave these two tables empty, so they are filled here to keep the non-zero
    // check below meaningful for their views.
    store.exec(QStringLiteral("INSERT INTO AC_CUENTASDIARIO (Cuenta, Descripcion) VALUES ('1.1.01', 'CAJA');"
                              "INSERT INTO AC_CUENTASDIARIO_CCOSTO (Cuenta, CCosto) VALUES ('1.1.01', 'ADM');"));
    Db db(store.file());
    const struct {
        const char* view;
        const char* table;
    } pairs[] = {
        {"SS_MA_CUENTAS", "MA_CUENTAS"},
        {"SS_V_TA_DEPOSITO", "V_TA_DEPOSITO"},
        {"SS_MV_ASIENTOS", "MV_ASIENTOS"},
        {"SS_V_TA_FAMILIAS", "V_TA_FAMILIAS"},
        {"SS_V_TA_CAJAS", "V_TA_CAJAS"},
        {"SS_AC_CUENTASDIARIO", "AC_CUENTASDIARIO"},
        {"SS_AC_CUENTAS_DIARIO_CCOSTO", "AC_CUENTASDIARIO_CCOSTO"},
    };
    // Each name must be a view, not a table, and must return as many rows as its table. The
    // non-zero check stops an empty view and an empty table from passing as 0 equals 0.
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.view);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(p.view))),
                  QStringLiteral("view"));
        const QString inView = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(p.view)));
        EXPECT_EQ(inView, db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(p.table))));
        EXPECT_NE(inView, QStringLiteral("0"));
    }
    // Columns read through a view keep the table's declared types.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT type FROM pragma_table_info('SS_MV_ASIENTOS') WHERE name = 'Fecha'")),
              QStringLiteral("DATETIME"));
}

TEST(StoreSchema, EveryTextColumnComparesWithoutCase)
{
    TestStore store;
    Db db(store.file());
    const auto tables = db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                               "AND name NOT LIKE 'sqlite%'"));
    // The minimum table count keeps the loop from passing with no work done on a store whose
    // schema failed to load.
    ASSERT_GT(tables.size(), 30u);
    for (const auto& t : tables) {
        const QString table = t.front();
        for (const auto& c : db.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table))) {
            // Matching by substring covers CHAR, VARCHAR, NCHAR, NVARCHAR and TEXT declarations
            // alike. Every other type is skipped.
            const QString type = c.at(1).toUpper();
            if (!type.contains(QLatin1String("CHAR")) && !type.contains(QLatin1String("TEXT")))
                continue;
            const char* declared = nullptr;
            const char* collation = nullptr;
            // A null database name makes SQLite search every attached database for the table. The
            // call reports the collation declared for the column.
            ASSERT_EQ(sqlite3_table_column_metadata(db.handle(), nullptr, table.toUtf8().constData(),
                                                    c.at(0).toUtf8().constData(), &declared, &collation, nullptr,
                                                    nullptr, nullptr),
                      SQLITE_OK);
            EXPECT_STREQ(collation, "NOCASE") << table.toStdString() << "." << c.at(0).toStdString();
        }
    }
}

TEST(StoreSchema, DemoRowsLetTheProgramStartAndStore)
{
    TestStore store(QStringLiteral("DEMO"), TestStore::SchemaAndDemo);
    store.createSibling(QStringLiteral("ZB_ESTADISTICAS"));
    // Codes here are space-padded as the program stores them ('  FC', '   1'). A query with an
    // unpadded code would find nothing and fail as a missing row.
    Db db(store.file());

    // The configured final consumer is a customer.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT c.RAZON_SOCIAL FROM TA_CONFIGURACION k JOIN VT_CLIENTES c "
                                       "ON c.CODIGO = k.VALOR WHERE k.CLAVE = 'CUENTACONSUNMIDORFINAL'")),
              QStringLiteral("CONSUMIDOR FINAL"));
    // The demo user is an administrator of business unit '   1', which exists.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT u.Administrador || '|' || n.DESCRIPCION FROM TA_USUARIOS u "
                                       "JOIN V_TA_UnidadNegocio n ON n.CODIGO = u.UNegocio WHERE u.Nombre = 'DEMO'")),
              QStringLiteral("1|CASA CENTRAL"));
    // Every voucher type the form lists has a book.
    for (const char* tc : {"  FC", "  NC", "  ND", "TKFC"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) > 0 FROM V_TA_CPTE WHERE CODIGO = '%1'").arg(QLatin1String(tc))),
                  QStringLiteral("1"))
            << tc;
    // FC posts to an existing register type.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT s.CODIGO FROM MA_SUBDIARIOSCOMPROBANTES m JOIN MA_SUBDIARIOS s "
                                       "ON s.CODIGO = m.Subdiario WHERE m.TC = '  FC'")),
              QStringLiteral("VT"));
    // Fiscal years cover 2024 to 2027 without gaps.
    for (const char* day : {"2024-03-05", "2025-01-01", "2026-06-30", "2027-12-31"})
        EXPECT_FALSE(db.scalar(QStringLiteral("SELECT Periodo FROM MV_EJERCICIOS WHERE [FECHA DESDE] <= '%1 00:00:00' "
                                              "AND [FECHA HASTA] >= '%1 00:00:00'")
                                   .arg(QLatin1String(day)))
                         .isEmpty())
            << day;
    // March 2024's sales journal holds entry 41, so a store there starts at 42.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) FROM MV_ASIENTOS WHERE MES_OPERATIVO = 3 "
                                       "AND TIPO_REG = 'VT' AND PERIODO = 2024")),
              QStringLiteral("41"));

    // The statistics store is made from the same schema.
    Db stats(store.folder() + QStringLiteral("/ZB_ESTADISTICAS.sqlite"));
    // Zero rows shows the sibling store has the schema's table but none of the demo rows. A
    // missing table would instead make rows() throw at prepare.
    EXPECT_EQ(stats.scalar(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")), QStringLiteral("0"));
}

TEST(StoreSchema, AccessLogNumbersItsRows)
{
    TestStore store;
    // ID is not given in either insert, so the store must assign it itself.
    store.exec(QStringLiteral("INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) "
                              "VALUES ('PC1','ANA','DORVAMEX','','05/03/24 10:00','ana');"
                              "INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) "
                              "VALUES ('PC1','ANA','DORVAMEX','','05/03/24 11:00','ana');"));
    Db db(store.file());
    // ifnull is needed because ID || ':' || NULL is NULL, and group_concat skips NULLs; without it
    // an unset EGRESO would vanish from the result instead of showing as "null".
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(ID || ':' || ifnull(EGRESO, 'null')) FROM CONTROL_ACCESO")),
              QStringLiteral("1:null,2:null"));
}

TEST(StoreSchema, ChequeBookNumbersAndRangesAreStoredOnce)
{
    TestStore store;
    // Books default to type '   1'; each book covers numbers 1 to 2.
    auto libro = [](int id, const char* tipo = "   1") {
        return QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA) VALUES (%1, '%2', 1, 2)")
            .arg(id)
            .arg(QLatin1String(tipo));
    };
    auto numero = [](int id, int n) {
        return QStringLiteral("INSERT INTO V_MV_BONOS_DETALLE (IDBONO, IDTIPOBONO, NUMERO, EAN13) VALUES (%1, '   1', %2, '')")
            .arg(id)
            .arg(n);
    };
    ASSERT_NO_THROW(store.exec(libro(8)));
    EXPECT_NE(failureOf(store, libro(8)).find("UNIQUE"), std::string::npos);
    // The same book id with another type is accepted, so the book's key includes its type.
    EXPECT_NO_THROW(store.exec(libro(8, "   2")));
    ASSERT_NO_THROW(store.exec(numero(8, 501)));
    // A number already in one book cannot join another book of the same type.
    EXPECT_NE(failureOf(store, numero(9, 501)).find("UNIQUE"), std::string::npos);
    // A voucher key belongs to one book; books without a voucher share none.
    auto conComprobante = [](int id, const char* tc, const char* clave) {
        // tc and clave are inserted as given, so callers pass quoted literals or the bare word
        // NULL.
        return QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, TC, IDCOMPROBANTE) VALUES (%1, '   1', %2, %3)")
            .arg(id)
            .arg(QLatin1String(tc), QLatin1String(clave));
    };
    ASSERT_NO_THROW(store.exec(conComprobante(20, "'  CH'", "'000100000001X'")));
    EXPECT_NE(failureOf(store, conComprobante(21, "'  CH'", "'000100000001X'")).find("UNIQUE"), std::string::npos);
    EXPECT_NO_THROW(store.exec(conComprobante(22, "'  CH'", "'000100000002X'")));
    EXPECT_NO_THROW(store.exec(conComprobante(23, "NULL", "NULL")));
    // A second NULL/NULL row is accepted because SQLite's UNIQUE treats each NULL as distinct from
    // every other.
    EXPECT_NO_THROW(store.exec(conComprobante(24, "NULL", "NULL")));

    Db db(store.file());
    // ANULADO and IMPRESO were never written, so "00integer" shows both default to 0 and that the
    // id is stored as an integer.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ANULADO || IMPRESO || typeof(IDBONO) FROM V_MV_BONOS LIMIT 1")),
              QStringLiteral("00integer"));
    // Only number 501 is stored in the detail table, because the second insert failed. Its
    // unwritten ANULADO defaults to 0.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ANULADO FROM V_MV_BONOS_DETALLE")), QStringLiteral("0"));
}
