// The cheque-book form's checks that need no window: proposals, the range of a book,
// the overlap rule, account admission and the credit warning, on a real store.
#include "app/ModGlobal.h"
#include "chequebooks/Bonos.h"
#include "tests/chequebooks/BonosFixture.h"
#include "tests/support/OtraEstacion.h"
#include <functional>
#include <gtest/gtest.h>

using namespace bonos;

namespace {

// Each test gets reset globals, a freshly filled cheque-book store and the services started as
// ANA; TearDown stops the services.
class BonosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ReiniciarGlobales();
        store = bonosfx::CrearStore();
        bonosfx::Iniciar(*store);
    }
    void TearDown() override { fixture::Detener(); }
    std::unique_ptr<testing_support::TestStore> store;
};

} // namespace

TEST_F(BonosTest, ProposesNextBookOverAllTypesAndFirstNumberOfTheBookType)
{
    // Stored book 7 covers numbers 1 to 500: the next id is the highest id plus one, padded to
    // eight digits, and the first number proposed is 501.
    EXPECT_EQ(SiguienteIdBono(), QStringLiteral("00000008"));
    EXPECT_EQ(PrimerNumeroPropuesto(), 501);
    // Book 12 is of type '   2': the id counts every type and becomes 13, while the first number
    // looks only at the book type and stays 501.
    store->exec(QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA) VALUES (12, '   2', 800, 900)"));
    EXPECT_EQ(SiguienteIdBono(), QStringLiteral("00000013"));
    EXPECT_EQ(PrimerNumeroPropuesto(), 501);
    store->exec(QStringLiteral("DELETE FROM V_MV_BONOS"));
    // With no books at all both proposals start at 1.
    EXPECT_EQ(SiguienteIdBono(), QStringLiteral("00000001"));
    EXPECT_EQ(PrimerNumeroPropuesto(), 1);
}

TEST_F(BonosTest, RangeOfABook)
{
    struct Caso {
        const char *desde, *unitario, *total;
        // The expected message is matched as a prefix, so a division detail after it need not be
        // listed.
        long long hasta;   // 0: refused
        const char* mensaje;
    };
    // 501 with 100 into 1000 gives ten books ending at 510; 2147483548 plus 100 books ends at
    // 2147483647, the largest 32-bit value, and one more would end past it; a total written with
    // dot grouping and decimal comma is read too.
    const Caso casos[] = {
        {"501", "100", "1000", 510, ""},
        {"501", "300", "1000", 0, "La División entre total y unitario no es entera "},
        {"501", "100", "1000.3", 510, ""},
        {"501", "0", "1000", 0, "El Precio Unitario debe ser mayor que cero"},
        {"501", "-5", "1000", 0, "El Precio Unitario debe ser mayor que cero"},
        {"501", "100", "0", 0, "El Total debe ser mayor que cero"},
        {"501", "100", "-100", 0, "El Total debe ser mayor que cero"},
        {"1", "100", "10", 0, "La División entre total y unitario no es entera "},
        {"7", "1", "1", 7, ""},
        // Amounts read as currency: one that reads as 0 there is refused like 0.
        {"501", "1e-9", "1000", 0, "El Precio Unitario debe ser mayor que cero"},
        {"501", "100", "0.00001", 0, "El Total debe ser mayor que cero"},
        // A first number of 0 would overlap book 1: it is asked for instead.
        {"0", "100", "1000", 0, "Debe informar el Número Desde"},
        {"abc", "100", "1000", 0, "Debe informar el Número Desde"},
        {"", "100", "1000", 0, "Debe informar el Número Desde"},
        // The size of a book, also where the count would pass 2^31.
        {"1", "1", "100000", 100000, ""},
        {"1", "1", "100001", 0, "La cantidad de bonos de una chequera no puede superar los 100.000"},
        {"1", "10", "100000000", 0, "La cantidad de bonos de una chequera no puede superar los 100.000"},
        {"1", "0.01", "30000000", 0, "La cantidad de bonos de una chequera no puede superar los 100.000"},
        // The last number and the amounts up to their columns' limits, and one past.
        {"2147483548", "1", "100", 2147483647, ""},
        {"2147483549", "1", "100", 0, "La chequera terminaría en el número 2.147.483.648"},
        {"1", "922337203685477.58", "922.337.203.685.477,58", 1, ""},
        {"1", "0.0001", "922337203685477.58", 0, "La cantidad de bonos de una chequera no puede superar los 100.000"},
        {"1", "100", "922337203685477.59", 0, "El Total no puede superar 922.337.203.685.477,58"},
        // A quotient that is not whole never reads as whole, however large.
        {"1", "7", "922337203685477.58", 0,
         "La División entre total y unitario no es entera \r\n922337203685477,58 / 7 = 131762457669353,94"},
        // Each number with the decimal comma of the operator's desktop, no digit grouping.
        {"1", "0.4", "2.5", 0, "La División entre total y unitario no es entera \r\n2,5 / 0,4 = 6,25"},
        {"1", "4", "1234.5", 0, "La División entre total y unitario no es entera \r\n1234,5 / 4 = 308,625"},
    };
    for (const Caso& c : casos) {
        const Rango r = CalcularRango(QString::fromLatin1(c.desde), QString::fromLatin1(c.unitario),
                                      QString::fromLatin1(c.total));
        SCOPED_TRACE(std::string(c.desde) + " " + c.unitario + " " + c.total);
        EXPECT_EQ(r.hasta, c.hasta);
        // An empty message must match an empty expected text; otherwise only the start of the
        // message is compared.
        EXPECT_TRUE(r.mensaje.isEmpty() ? !*c.mensaje : r.mensaje.startsWith(QString::fromUtf8(c.mensaje)));
    }
    const Rango r = CalcularRango(QStringLiteral("501"), QStringLiteral("100"), QStringLiteral("1000"));
    EXPECT_EQ(r.cantidad, 10);
    EXPECT_EQ(r.textoCantidad, QStringLiteral("10"));
    // The full message shows the quotient 1000 / 300 with fourteen decimals and a decimal comma.
    EXPECT_EQ(CalcularRango(QStringLiteral("1"), QStringLiteral("300"), QStringLiteral("1000")).mensaje,
              QStringLiteral("La División entre total y unitario no es entera \r\n1000 / 300 = 3,33333333333333"));
}

TEST_F(BonosTest, OverlappingRangesNameTheStoredBookVoidedOrNot)
{
    // Book 9 spans 1001 to 1100 and the four ranges below overlap it partly, inside or around it.
    store->exec(QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA) VALUES (9, '   1', 1001, 1100)"));
    bool leido = false;
    for (bool anulado : {false, true}) {
        store->exec(QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = %1 WHERE IDBONO = 9").arg(anulado ? 1 : 0));
        for (auto [d, h] : {std::pair{1050, 1150}, {950, 1050}, {1020, 1080}, {950, 1200}})
            EXPECT_EQ(LibroSuperpuesto(d, h, leido), QStringLiteral("9")) << d << "-" << h;
        // Ranges that only touch book 9's ends from outside, or book 7's from above, overlap
        // nothing.
        EXPECT_EQ(LibroSuperpuesto(1101, 1200, leido), QString());
        EXPECT_EQ(LibroSuperpuesto(501, 1000, leido), QString());
        // The leido flag passed by reference is expected true after these calls.
        EXPECT_TRUE(leido);
    }
}

TEST_F(BonosTest, CustomerAccountAdmission)
{
    Configuracion cfg = Configuracion::Leer();
    struct Caso {
        const char* texto;
        const char* mensaje;
        const char* codigo;
    };
    // "cb1" matches the optional code case-insensitively and returns the main code; 2110001 has
    // kind XX but starts with supplier prefix 211; 1110001 is refused as a means of payment;
    // quoted text is looked up as a plain code and found nowhere.
    const Caso casos[] = {
        {"1135001", "", "1135001"},
        {"cb1", "", "1135001"},                      // optional code: the box gets the main code
        {"2110001", "", "2110001"},                  // kind not listed, supplier prefix
        {"9990001", "La cuenta debe empezar con :", ""},
        {"1110001", "No puede ingresar un medio de pago.", ""},
        {"x' OR '1'='1", "La cuenta ingresada es inexistente.", ""},
        {"", "Debe informar la Cuenta", ""},
    };
    for (const Caso& c : casos) {
        const Cuenta r = ValidarCuentaCliente(QString::fromLatin1(c.texto), cfg);
        EXPECT_TRUE(r.mensaje.isEmpty() ? !*c.mensaje : r.mensaje.startsWith(QString::fromLatin1(c.mensaje))) << c.texto << " " << r.mensaje.toStdString();
        EXPECT_EQ(r.codigo, QString::fromLatin1(c.codigo)) << c.texto;
    }
    // Every prefix missing: only the kind list admits; one prefix empty admits every account.
    cfg.tituloClientes = cfg.tituloProveedores = cfg.tituloPersonal = cfg.tituloClientesBonos =
        cfg.tituloClientesMutuales = QStringLiteral(" ");
    // With every prefix missing, kind XX is not listed and 2110001 is refused, while kind CB still
    // admits 1135001.
    EXPECT_FALSE(ValidarCuentaCliente(QStringLiteral("2110001"), cfg).valida());
    EXPECT_TRUE(ValidarCuentaCliente(QStringLiteral("1135001"), cfg).valida());
    cfg.tituloPersonal = QString();
    EXPECT_TRUE(ValidarCuentaCliente(QStringLiteral("9990001"), cfg).valida());

    // A prefix that cannot be read is not an empty one: the prefixes admit nothing then.
    {
        plat::ScriptedPrompter prompts;
        plat::ScopedPrompter instalado(&prompts);
        // The statement reading tituloPersonal fails; answers for up to two reports are queued
        // before the configuration is read again.
        testing_support::SentenciasObservadas observadas([](const QString& sql) {
            if (sql.contains(QLatin1String("'tituloPersonal'")))
                testing_support::SentenciasObservadas::Fallar();
        });
        prompts.answerMsgBoxes(plat::mb::IdIgnore, 2);
        cfg = Configuracion::Leer();
        EXPECT_FALSE(prompts.shown.empty());
    }
    // A failed read leaves prefijosLeidos false, and then 9990001 and 2110001 are refused while
    // 1135001 still passes by its kind.
    EXPECT_FALSE(cfg.prefijosLeidos);
    EXPECT_FALSE(ValidarCuentaCliente(QStringLiteral("9990001"), cfg).valida());
    EXPECT_FALSE(ValidarCuentaCliente(QStringLiteral("2110001"), cfg).valida());
    EXPECT_TRUE(ValidarCuentaCliente(QStringLiteral("1135001"), cfg).valida());

    // A found account returns its description; an empty code with false asks for the account to
    // debit; an unknown code reports it does not exist.
    EXPECT_EQ(ValidarCuentaContable(QStringLiteral("2150001"), true).descripcion, QStringLiteral("BONOS EMITIDOS"));
    EXPECT_EQ(ValidarCuentaContable(QString(), false).mensaje, QStringLiteral("Debe informar la Cuenta Contable a Debitar"));
    EXPECT_EQ(ValidarCuentaContable(QStringLiteral("nada"), true).mensaje, QStringLiteral("La cuenta ingresada es inexistente."));
}

// An account that cannot be read is refused for that, after the reader's one report, not
// taken for an account that does not exist.
TEST_F(BonosTest, AnAccountThatCannotBeReadIsRefusedForThat)
{
    const Configuracion cfg = Configuracion::Leer();
    const std::function<Cuenta()> validaciones[] = {
        [&] { return ValidarCuentaCliente(QStringLiteral("1135001"), cfg); },
        [] { return ValidarCuentaContable(QStringLiteral("2150001"), true); },
        [] { return ValidarCuentaContable(QStringLiteral("2150001"), false); },
    };
    plat::ScriptedPrompter prompts;
    plat::ScopedPrompter instalado(&prompts);
    // Any statement naming MA_CUENTAS, in any letter case, fails, so each validation below hits a
    // read error.
    testing_support::SentenciasObservadas observadas([](const QString& sql) {
        if (sql.contains(QLatin1String("MA_CUENTAS"), Qt::CaseInsensitive))
            testing_support::SentenciasObservadas::Fallar();
    });
    // Each validation gets one Abort answer and must show exactly one report and return the
    // read-failure message.
    for (const auto& validar : validaciones) {
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdAbort);
        const Cuenta r = validar();
        EXPECT_EQ(r.mensaje, QStringLiteral("No se pudo leer la cuenta ingresada."));
        EXPECT_EQ(prompts.shown.size(), 1u);
    }
}

// A load date whose operative window cannot be read is refused for that, after the
// reader's one report, not called out of range.
TEST_F(BonosTest, ALoadDateWhoseWindowCannotBeReadIsRefusedForThat)
{
    plat::ScriptedPrompter prompts;
    plat::ScopedPrompter instalado(&prompts);
    testing_support::SentenciasObservadas observadas([](const QString& sql) {
        if (sql.contains(QLatin1String("FECHAOPERHASTA")))
            testing_support::SentenciasObservadas::Fallar();
    });
    // Whether the operator aborts or ignores, the date is refused with the same message after one
    // report.
    for (const int respuesta : {plat::mb::IdAbort, plat::mb::IdIgnore}) {
        SCOPED_TRACE(respuesta);
        prompts.shown.clear();
        prompts.answerMsgBox(respuesta);
        EXPECT_EQ(ValidarFechaCarga(QStringLiteral("15/03/2024")),
                  QStringLiteral("No se pudo leer el rango de fechas operativas posibles."));
        EXPECT_EQ(prompts.shown.size(), 1u);
    }
}

TEST_F(BonosTest, DirectEntryPrefixAndLoadDate)
{
    // The account must start with the prefix, compared case-insensitively; an empty or blank
    // prefix never generates an entry, nor does an account shorter than the prefix.
    EXPECT_TRUE(GeneraAsiento(QStringLiteral("1135001"), QStringLiteral("1135")));
    EXPECT_TRUE(GeneraAsiento(QStringLiteral("abc1"), QStringLiteral("ABC")));
    EXPECT_FALSE(GeneraAsiento(QStringLiteral("1135001"), QString()));
    EXPECT_FALSE(GeneraAsiento(QStringLiteral("1135001"), QStringLiteral(" ")));
    EXPECT_FALSE(GeneraAsiento(QStringLiteral("11"), QStringLiteral("1135")));

    // The operative window 01/01/2000 to 31/12/2099 includes both ends; 31/02/2024 is refused as a
    // format error before any range check.
    EXPECT_EQ(ValidarFechaCarga(QStringLiteral("15/03/2024")), QString());
    EXPECT_EQ(ValidarFechaCarga(QStringLiteral("01/01/2000")), QString());
    EXPECT_EQ(ValidarFechaCarga(QStringLiteral("31/12/2099")), QString());
    EXPECT_EQ(ValidarFechaCarga(QStringLiteral("  ")), QStringLiteral("Debe informar la Fecha Carga"));
    EXPECT_EQ(ValidarFechaCarga(QStringLiteral("31/02/2024")), QStringLiteral("Debe ingresar un formato de fecha valido."));
    EXPECT_EQ(ValidarFechaCarga(QStringLiteral("01/01/2100")), QStringLiteral("La Fecha Ingresada no esta dentro del Rango Posible"));
}

TEST_F(BonosTest, CreditWarningOnlyStrictlyOverTheLimit)
{
    store->exec(QStringLiteral("UPDATE VT_CLIENTES SET LIMITE_CREDITO = 1000; UPDATE Ve_SaldosCta SET Saldo = 900"));
    struct Caso {
        const char* cuenta;
        const char* total;
        bool aviso;
    };
    // 900 plus 100 equals the 1000 limit and gives no warning, 100.01 goes over; CB1 is resolved
    // by its optional code; 2150001 has no customer row and never warns.
    for (const Caso& c : {Caso{"1135001", "100", false}, Caso{"1135001", "100.01", true}, Caso{"CB1", "5000", true},
                          Caso{"2150001", "99999", false}}) {
        QString cuenta = QString::fromLatin1(c.cuenta);
        EXPECT_EQ(CreditoExcedido(cuenta, QString::fromLatin1(c.total)).has_value(), c.aviso) << c.cuenta << " " << c.total;
    }
    QString cuenta = QStringLiteral("CB1");
    // Lines are separated by a bare carriage return, and the account passed by reference is
    // rewritten to the main code.
    EXPECT_EQ(CreditoExcedido(cuenta, QStringLiteral("1000")).value(),
              QStringLiteral("Credito Excedido, Limite establecido: 1000\r Saldo Actual: 900\r Total Bonos: 1000"));
    EXPECT_EQ(cuenta, QStringLiteral("1135001"));
    // A limit of 0 means no limit: even 100000 gives no warning.
    store->exec(QStringLiteral("UPDATE VT_CLIENTES SET LIMITE_CREDITO = 0"));
    cuenta = QStringLiteral("1135001");
    EXPECT_FALSE(CreditoExcedido(cuenta, QStringLiteral("100000")).has_value());
}

TEST_F(BonosTest, RightToVoidBooks)
{
    // ANA starts with 'SI' in AnulaBonos and may void books.
    EXPECT_TRUE(PuedeAnular());
    // Only "S", "1" and "VERDADERO" grant the right among these values; "0", "NO" and an empty
    // value deny it.
    for (const char* valor : {"S", "1", "VERDADERO", "0", "NO", ""}) {
        store->exec(QStringLiteral("UPDATE TA_USUARIOS SET AnulaBonos = '%1' WHERE Nombre = 'ANA'").arg(QLatin1String(valor)));
        const bool esperado = QByteArray(valor) == "S" || QByteArray(valor) == "1" || QByteArray(valor) == "VERDADERO";
        EXPECT_EQ(PuedeAnular(), esperado) << valor;
    }
    gUsuarioLogeado = QStringLiteral("O'Brien");   // no row: no right, and the name cannot break the lookup
    EXPECT_FALSE(PuedeAnular());
}

TEST_F(BonosTest, PrintRangeBoxesAndTheirFormulas)
{
    struct Caso {
        const char *desde, *hasta;
        bool requeridos;
        const char* mensaje;
        // With requeridos the detail selection is built; otherwise the certificates selection.
        const char* seleccion;   // certificates; detail when requeridos
    };
    // " 8 " is trimmed to 8; with required boxes an empty one is refused; text with trailing
    // words, zero and negatives are refused; for certificates an empty Desde drops the lower bound
    // and empty boxes leave only the printed filter.
    const Caso casos[] = {
        {"5", "9", true, "", " {V_MV_BONOS.IDBONO} >=5 AND  {V_MV_BONOS.IDBONO} <=9"},
        {" 8 ", "8", true, "", " {V_MV_BONOS.IDBONO} >=8 AND  {V_MV_BONOS.IDBONO} <=8"},
        {"", "9", true, "Debe informar la Chequera Desde y la Chequera Hasta", ""},
        {"5", "9 OR 1=1", true, "Los números de chequera deben ser enteros mayores que cero", ""},
        {"abc", "9", false, "Los números de chequera deben ser enteros mayores que cero", ""},
        {"0", "9", true, "Los números de chequera deben ser enteros mayores que cero", ""},
        {"-3", "9", true, "Los números de chequera deben ser enteros mayores que cero", ""},
        {"9", "5", false, "La Chequera Desde no puede ser mayor que la Chequera Hasta", ""},
        {"", "9", false, "", "{V_MV_BONOS.impreso} = true  AND {V_MV_BONOS.IDBONO} <=9"},
        {"", "", false, "", "{V_MV_BONOS.impreso} = true "},
        {"5", "9", false, "", "{V_MV_BONOS.impreso} = true  AND {V_MV_BONOS.IDBONO} >=5 AND {V_MV_BONOS.IDBONO} <=9"},
    };
    for (const Caso& c : casos) {
        const RangoImpresion r = LeerRangoImpresion(QString::fromLatin1(c.desde), QString::fromLatin1(c.hasta), c.requeridos);
        EXPECT_EQ(r.mensaje, QString::fromUtf8(c.mensaje)) << c.desde << "-" << c.hasta;
        // Only a valid range goes on to build a selection, so refused cases check just their
        // message.
        if (!r.valido())
            continue;
        const QString s = c.requeridos ? SeleccionDetalle(*r.desde, *r.hasta) : SeleccionCertificados(r);
        EXPECT_EQ(s, QString::fromLatin1(c.seleccion));
    }
    // Formulas come from the company settings: name, street and number followed by an empty floor,
    // which leaves the trailing space, the locality, and a fourth empty entry.
    EXPECT_EQ(FormulasCertificado(), (QStringList{QStringLiteral("NombreEmpresa = 'EMPRESA DEMO SA'"),
                                                  QStringLiteral("Direccion = 'SAN MARTIN 100 '"),
                                                  QStringLiteral("Localidad = 'ROSARIO'"), QString()}));
}
