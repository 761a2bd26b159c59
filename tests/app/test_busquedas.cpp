// Account, period and server-date lookups on a seeded store.
#include "tests/app/AppFixture.h"
#include "tests/support/OtraEstacion.h"
#include <functional>

namespace {

// Rows are written straight to the store file before Conectar opens gDB on it. Account '2002' has
// the optional code '1001X', which begins with another account's code. Salesperson ids and the
// final-consumer key are padded with spaces, one balance is NULL, and the two periods run from
// July to June with inclusive bounds.
class BusquedasTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        store->exec(QStringLiteral(
            "INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion) VALUES ('1001', 'A1', 'Cliente uno');"
            "INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion) VALUES ('2002', '1001X', 'Cliente dos');"
            "INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion) VALUES ('O''K', NULL, 'Apostrofo');"
            "INSERT INTO MA_CUENTASSUC (CODIGO, SUCURSAL, CODIGOOPCIONAL) VALUES ('1001', 3, NULL);"
            "INSERT INTO VT_CLIENTES (CODIGO, CODIGOOPCIONAL, RAZON_SOCIAL) VALUES ('C1', 'OPC1', 'Uno SA');"
            "INSERT INTO Ve_SaldosCta (Cuenta, Saldo) VALUES ('1001', 150.25), ('2002', NULL);"
            "INSERT INTO VE_CPTES_IMPAGOS (Cuenta, IdVendedor, SALDO) VALUES ('1001', '   7', 100), ('1001', '   7', 50),"
            " ('1001', '   8', 999);"
            "INSERT INTO VE_CPTES_CREDITOS_PENDIENTES (Cuenta, IdVendedor, SALDO) VALUES ('1001', '   7', 30);"
            "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('CuentaConsunmidorFinal', ' 9999 ');"
            "INSERT INTO MV_EJERCICIOS (Periodo, [FECHA DESDE], [FECHA HASTA]) VALUES"
            " (2023, '2023-07-01 00:00:00', '2024-06-30 00:00:00'),"
            " (2024, '2024-07-01 00:00:00', '2025-06-30 00:00:00');"
            "INSERT INTO TA_USUARIOS (Nombre, UNegocio) VALUES ('ana', '   2');"));
        Conectar();
    }
};

TEST_F(BusquedasTest, BuscarCuenta)
{
    // The code and the flag go in and come back changed: BuscarCuenta writes the found account's
    // code into the code and sets the flag when the match came through the optional code.
    struct {
        const char* codigo;
        bool porOpcional;
        bool resultado;
        const char* codigoFinal;
        bool opcionalFinal;
    } casos[] = {
        {"1001", false, true, "1001", false},
        {"A1", false, true, "1001", true},       // only by optional code
        {"1001X", true, true, "2002", true},     // optional code first
        {"1001", true, true, "1001", true},      // flag set, found by code
        {"nada", false, false, "nada", false},
        {"O'K", false, true, "O'K", false},
        {"x' OR '1'='1", false, false, "x' OR '1'='1", false},
    };
    // Traces: "A1" is no code, so it matches by optional code, the code becomes "1001" and the
    // flag turns on. "1001X" with the flag set searches optional codes first and lands on 2002.
    // "1001" with the flag set finds no optional code, falls back to the code and keeps the flag.
    // The quoted injection text is matched as a literal, so it finds nothing and is left
    // unchanged.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        QString codigo = QString::fromUtf8(c.codigo);
        bool porOpcional = c.porOpcional;
        ado::RecordsetPtr rs;
        EXPECT_EQ(BuscarCuenta(codigo, rs, true, porOpcional), c.resultado);
        EXPECT_EQ(codigo, QString::fromUtf8(c.codigoFinal));
        EXPECT_EQ(porOpcional, c.opcionalFinal);
        // On success the recordset is left open on the found row, so its Codigo equals the code
        // that was written back.
        if (c.resultado) {
            EXPECT_EQ(rs->Fields(QStringLiteral("Codigo")).Value.toString(), codigo == QStringLiteral("1001") && c.porOpcional
                                                                                  ? QStringLiteral("1001")
                                                                                  : codigo);
        }
    }
    QString codigo = QStringLiteral("A1");
    ado::RecordsetPtr rs;
    // The flag is a temporary here, so the update to it is lost, but the found code still reaches
    // codigo.
    EXPECT_TRUE(BuscarCuenta(codigo, rs, true, false));   // a literal flag
    EXPECT_EQ(codigo, QStringLiteral("1001"));
}

TEST_F(BusquedasTest, BuscarCuentaSucursal)
{
    ado::RecordsetPtr rs;
    QString codigo = QStringLiteral(" OPC1 ");
    // The code is trimmed before matching, so " OPC1 " meets the client's optional code and
    // becomes that client's code.
    EXPECT_TRUE(BuscarCuentaSucursal(QStringLiteral("vt_clientes"), codigo, rs, true, 0));
    EXPECT_EQ(codigo, QStringLiteral("C1"));
    codigo = QStringLiteral("1001");
    // A branch other than 0 reads MA_CUENTASSUC by code and branch: branch 3 has a row for 1001
    // and branch 4 has none.
    EXPECT_TRUE(BuscarCuentaSucursal(QStringLiteral("vt_clientes"), codigo, rs, true, 3));   // the branch table
    EXPECT_FALSE(BuscarCuentaSucursal(QStringLiteral("vt_clientes"), codigo, rs, true, 4));
    codigo = QStringLiteral("A1");
    // Any mixed-case spelling of this table name with branch 0 reads MA_CUENTAS itself, so the
    // optional-code path applies as in BuscarCuenta.
    EXPECT_TRUE(BuscarCuentaSucursal(QStringLiteral("ma_cuentasSUC"), codigo, rs, true, 0));   // reads MA_CUENTAS
    EXPECT_EQ(codigo, QStringLiteral("1001"));
    codigo = QStringLiteral("nada");
    EXPECT_FALSE(BuscarCuentaSucursal(QStringLiteral("MA_CUENTAS"), codigo, rs, true, 0));
}

TEST_F(BusquedasTest, SaldoCuenta)
{
    // An empty salesperson reads the account's row in Ve_SaldosCta. A salesperson sums that
    // seller's unpaid documents and subtracts the seller's pending credits, matching the seeded
    // ids padded to width four.
    auto saldo = [](const char* cuenta, const char* vendedor = "") {
        bool leido = false;
        const double s = SaldoCuenta(QString::fromLatin1(cuenta), QString::fromLatin1(vendedor), leido);
        EXPECT_TRUE(leido) << cuenta;
        return s;
    };
    EXPECT_DOUBLE_EQ(saldo("1001"), 150.25);
    EXPECT_DOUBLE_EQ(saldo("2002"), 0);   // null balance
    EXPECT_DOUBLE_EQ(saldo("3003"), 0);   // no row
    // The unpaid rows for seller 7 are 100 and 50 and the credit is 30, so 150 - 30 = 120. Seller
    // 8's 999 row is left out of this sum.
    EXPECT_DOUBLE_EQ(saldo("1001", "7"), 120);   // 150 - 30
    EXPECT_DOUBLE_EQ(saldo("1001", "8"), 999);   // no credits
    // the final-consumer account reads nothing: no balance even with rows
    store->exec(QStringLiteral("INSERT INTO Ve_SaldosCta (Cuenta, Saldo) VALUES ('9999', 5);"));
    // The account is compared with the trimmed configuration value ' 9999 ', so the final-consumer
    // account is treated as having no balance.
    EXPECT_DOUBLE_EQ(saldo("9999"), 0);
}

TEST_F(BusquedasTest, ObtenerPeriodo)
{
    struct {
        QDate fecha;
        int periodo;
    } casos[] = {
        {QDate(2023, 7, 1), 2023},  {QDate(2024, 6, 30), 2023}, {QDate(2024, 1, 5), 2023},
        {QDate(2024, 7, 1), 2024},  {QDate(2024, 12, 3), 2024}, {QDate(2023, 6, 30), 0},
        {QDate(2025, 7, 1), 0},
    };
    bool leido = false;
    // A period matches when the date falls within its desde and hasta bounds, both inclusive.
    // Dates before the first period or after the last give 0, and a miss still counts as a
    // successful read.
    for (const auto& c : casos) {
        EXPECT_EQ(ObtenerPeriodo(c.fecha, leido), c.periodo) << c.fecha.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(leido);
    }
    // The text form reads the date day first: 05/01/2024 is 5 January, which falls in period 2023.
    // Text that is not a date gives 0 without any read failing.
    EXPECT_EQ(ObtenerPeriodo(QStringLiteral("05/01/2024"), leido), 2023);
    EXPECT_EQ(ObtenerPeriodo(QStringLiteral("no es fecha"), leido), 0);
    EXPECT_TRUE(leido);
}

// A lookup whose read fails is told by the data layer once, whatever the operator
// answered, and reaches the caller as a read that failed: no closed recordset is read,
// no value or "not found" stands in for it.
TEST_F(BusquedasTest, AReadThatFailsIsToldOnceAndNeverTakenForAValue)
{
    // Each case makes the first statement containing its text fail, with the match ignoring case,
    // and checks that the lookup reports failure. Lookups that return bool must also leave the
    // recordset closed, and balances and periods must return 0 with leido false.
    const struct {
        const char* lectura;   // what the statement that fails reads
        std::function<bool()> falla;   // the lookup, true when it told its caller the read failed
    } casos[] = {
        {"MA_CUENTAS", [] {
             QString codigo = QStringLiteral("1001");
             ado::RecordsetPtr rs;
             return !BuscarCuenta(codigo, rs, true, false) && rs->State() == ado::adStateClosed;
         }},
        {"CodigoOpcional", [] {   // the second read, by optional code
             // The read by code passes and finds nothing for "A1". Only the later optional-code
             // read fails, and the code must not be rewritten.
             QString codigo = QStringLiteral("A1");
             ado::RecordsetPtr rs;
             return !BuscarCuenta(codigo, rs, true, false) && rs->State() == ado::adStateClosed
                 && codigo == QStringLiteral("A1");
         }},
        {"vt_clientes", [] {
             QString codigo = QStringLiteral("C1");
             ado::RecordsetPtr rs;
             return !BuscarCuentaSucursal(QStringLiteral("vt_clientes"), codigo, rs, true, 0)
                 && rs->State() == ado::adStateClosed;
         }},
        {"ma_cuentassuc", [] {
             QString codigo = QStringLiteral("1001");
             ado::RecordsetPtr rs;
             return !BuscarCuentaSucursal(QStringLiteral("vt_clientes"), codigo, rs, true, 3)
                 && rs->State() == ado::adStateClosed;
         }},
        {"Ve_SaldosCta", [] {
             bool leido = true;
             return SaldoCuenta(QStringLiteral("1001"), QString(), leido) == 0 && !leido;
         }},
        {"VE_CPTES_CREDITOS_PENDIENTES", [] {
             bool leido = true;
             return SaldoCuenta(QStringLiteral("1001"), QStringLiteral("7"), leido) == 0 && !leido;
         }},
        {"CuentaConsunmidorFinal", [] {
             bool leido = true;
             return SaldoCuenta(QStringLiteral("9999"), QString(), leido) == 0 && !leido;
         }},
        {"MV_EJERCICIOS", [] {
             bool leido = true;
             return ObtenerPeriodo(QStringLiteral("05/01/2024"), leido) == 0 && !leido;
         }},
    };
    for (const auto& c : casos) {
        // Abort and Ignore are both tried, and neither may throw, turn into a value, or raise a
        // second box after the data layer's own one.
        for (const int respuesta : {plat::mb::IdAbort, plat::mb::IdIgnore}) {
            SCOPED_TRACE(std::string(c.lectura) + " " + std::to_string(respuesta));
            testing_support::SentenciasObservadas observadas([&](const QString& sql) {
                if (sql.contains(QLatin1String(c.lectura), Qt::CaseInsensitive))
                    testing_support::SentenciasObservadas::Fallar();
            });
            prompts.shown.clear();
            // Clearing msgAnswers stops an answer left unused by the previous pass from answering
            // this pass's box.
            prompts.msgAnswers.clear();
            prompts.answerMsgBox(respuesta);
            bool fallo = false;
            EXPECT_NO_THROW(fallo = c.falla());
            EXPECT_TRUE(fallo);
            EXPECT_EQ(prompts.shown.size(), 1u);
        }
    }
}

TEST_F(BusquedasTest, FechaServidor)
{
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
    // The server time is truncated to whole seconds and must lie within two seconds of the local
    // clock either way.
    const QDateTime f = FechaServidor();
    EXPECT_TRUE(f.isValid());
    EXPECT_GE(f, antes);
    EXPECT_LE(f, QDateTime::currentDateTime().addSecs(2));
    EXPECT_EQ(f.time().msec(), 0);

    // without a server value: the operative end date when the run uses it and it is a date
    EXPECT_GE(FechaDeRespaldo(), antes);
    // With the flag set but no FECHAOPERHASTA row, the fallback is still the current time.
    gUtilizarFechaDia = true;
    EXPECT_GE(FechaDeRespaldo(), antes);   // no such key
    store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('FECHAOPERHASTA', '31/12/2024');"));
    // A day-first date in FECHAOPERHASTA is used at midnight, but only while gUtilizarFechaDia is
    // on. A value that does not parse, like 'pronto', falls back to now.
    EXPECT_EQ(FechaDeRespaldo(), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    gUtilizarFechaDia = false;
    EXPECT_GE(FechaDeRespaldo(), antes);
    gUtilizarFechaDia = true;
    store->exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'pronto' WHERE CLAVE = 'FECHAOPERHASTA';"));
    EXPECT_GE(FechaDeRespaldo(), antes);
}

TEST_F(BusquedasTest, AbrirTabla)
{
    // The value is compared as a literal, so the quoted injection text matches no user.
    EXPECT_TRUE(AbrirTabla(QStringLiteral("TA_Usuarios"), QStringLiteral("ana"), QStringLiteral("Nombre")));
    EXPECT_FALSE(AbrirTabla(QStringLiteral("TA_Usuarios"), QStringLiteral("x' OR '1'='1"), QStringLiteral("Nombre")));
    ado::RecordsetPtr rs;
    EXPECT_TRUE(AbrirTabla(QStringLiteral("MV_EJERCICIOS"), QStringLiteral("2024"), QStringLiteral("Periodo"), &rs, 3));
    EXPECT_EQ(rs->Fields(QStringLiteral("Periodo")).Value.toInt(), 2024);
    // The text value is read day first against a date column, so 01/07/2024 meets the 2024
    // period's start.
    EXPECT_TRUE(AbrirTabla(QStringLiteral("MV_EJERCICIOS"), QStringLiteral("01/07/2024"), QStringLiteral("[FECHA DESDE]"), &rs, 7));
    EXPECT_EQ(rs->Fields(QStringLiteral("Periodo")).Value.toInt(), 2024);
    // With an empty value and field, the last argument alone filters the rows.
    EXPECT_TRUE(AbrirTabla(QStringLiteral("MA_CUENTAS"), QString(), QString(), &rs, 8, QStringLiteral("CodigoOpcional = 'A1'")));
    EXPECT_EQ(rs->Fields(QStringLiteral("Codigo")).Value.toString(), QStringLiteral("1001"));
    EXPECT_TRUE(prompts.shown.empty());
}

// Translation applies only when the connection string names the Oracle provider. LEN becomes
// LENGTH in any case, and TOP n is cut out with ROWNUM <= n added, joined with AND when there is
// already a WHERE. The spacing comes from the parts that are replaced.
TEST_F(BusquedasTest, TraducirSQL)
{
    EXPECT_EQ(TraducirSQL(QStringLiteral("LEN")), QStringLiteral("LEN"));
    EXPECT_EQ(TraducirSQL(QStringLiteral("SELECT TOP 1 * FROM T")), QStringLiteral("SELECT TOP 1 * FROM T"));
    gDB().gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=X;");
    EXPECT_EQ(TraducirSQL(QStringLiteral("len")), QStringLiteral("LENGTH"));
    EXPECT_EQ(TraducirSQL(QStringLiteral("SELECT TOP 1 * FROM T")), QStringLiteral("SELECT  *  FROM T WHERE ROWNUM <=  1 "));
    EXPECT_EQ(TraducirSQL(QStringLiteral("SELECT TOP 5 * FROM T WHERE A = 1")),
              QStringLiteral("SELECT  *  FROM T WHERE A = 1 AND ROWNUM <=  5 "));
    EXPECT_EQ(TraducirSQL(QStringLiteral("SELECT A FROM T")), QStringLiteral("SELECT A FROM T"));
    // only the statement's own TOP and "*" count
    EXPECT_EQ(TraducirSQL(QStringLiteral("SELECT STOP, A FROM T WHERE B = 'top * x'")),
              QStringLiteral("SELECT STOP, A FROM T WHERE B = 'top * x'"));
    // A TOP inside a quoted string, a comment or a longer word like STOP is left alone. Only the
    // real TOP 3 is rewritten.
    EXPECT_EQ(TraducirSQL(QStringLiteral("SELECT /* top */ A FROM T")), QStringLiteral("SELECT /* top */ A FROM T"));
    EXPECT_EQ(TraducirSQL(QStringLiteral("SELECT STOP, top 3 * FROM T WHERE B = 'top * x'")),
              QStringLiteral("SELECT STOP,  *  FROM T WHERE B = 'top * x' AND ROWNUM <=  3 "));
}

} // namespace
