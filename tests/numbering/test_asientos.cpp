// Register type, next accounting-entry number and the operative date window.
#include "NumeracionFixture.h"
#include "tests/support/OtraEstacion.h"
#include "platform/Vb.h"

using ast::EstadoNumeracion;

namespace {

struct AsientosTest : NumeracionFixture {
    void SetUp() override
    {
        NumeracionFixture::SetUp();
        abrir();
    }
    void asiento(int mes, const QString& tipoReg, int periodo, int numero)
    {
        exec(QStringLiteral("INSERT INTO MV_ASIENTOS (Mes_Operativo, TIPO_REG, Periodo, [NUMERO ASIENTO]) "
                            "VALUES (%1, '%2', %3, %4);")
                 .arg(mes)
                 .arg(tipoReg)
                 .arg(periodo)
                 .arg(numero));
    }
    void ccosto(int mes, const QString& tipoReg, int periodo, int numero)
    {
        exec(QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (MES_OPERATIVO, TIPO_REG, PERIODO, [NUMERO ASIENTO]) "
                            "VALUES (%1, '%2', %3, %4);")
                 .arg(mes)
                 .arg(tipoReg)
                 .arg(periodo)
                 .arg(numero));
    }
};

TEST_F(AsientosTest, NextEntryNumberFollowsBothTablesForTheMonthTypeAndPeriod)
{
    struct Caso {
        const char* nombre;
        std::vector<int> asientos;   // numbers in MV_ASIENTOS for month 3, VT, 2024
        std::vector<int> ccostos;    // numbers in MV_ASIENTOSCCOSTO for the same key
        long esperado;
    };
    const Caso casos[] = {
        {"nothing yet", {}, {}, 1},
        {"41 in the entries, 42 free in the cost centres", {40, 41}, {12, 41}, 42},
        {"42 taken in the cost centres, their highest 57", {41}, {42, 57}, 58},
        {"the cost centres' highest whatever the entries hold", {41, 90}, {91, 57}, 92},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        exec(QStringLiteral("DELETE FROM MV_ASIENTOS; DELETE FROM MV_ASIENTOSCCOSTO;"));
        // Other months, register types and periods never count.
        asiento(4, QStringLiteral("VT"), 2024, 500);
        asiento(3, QStringLiteral("CP"), 2024, 600);
        asiento(3, QStringLiteral("VT"), 2023, 700);
        ccosto(3, QStringLiteral("VT"), 2025, 800);
        for (int n : c.asientos)
            asiento(3, QStringLiteral("VT"), 2024, n);
        for (int n : c.ccostos)
            ccosto(3, QStringLiteral("VT"), 2024, n);
        EstadoNumeracion estado = EstadoNumeracion::Fallo;
        EXPECT_EQ(ast::ValidaTCRegistraciones(3, 2024, QStringLiteral("VT"), &estado), c.esperado);
        EXPECT_EQ(estado, EstadoNumeracion::Propuesto);
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AsientosTest, BlankRegisterTypeFindsEntriesStoredBlankOrWithTheMark)
{
    const QString marca = QString(QChar(0x00FF)) + QStringLiteral("RS");
    asiento(3, QStringLiteral("    "), 2024, 10);
    asiento(3, marca, 2024, 12);
    asiento(3, QStringLiteral("RS"), 2024, 30);   // plain RS is a register type of its own
    EXPECT_EQ(ast::ValidaTCRegistraciones(3, 2024), 13);
    EXPECT_EQ(ast::ValidaTCRegistraciones(3, 2024, QStringLiteral("    ")), 13);
    EXPECT_EQ(ast::ValidaTCRegistraciones(QStringLiteral("3"), QStringLiteral("2024"), QStringLiteral(" RS ")), 31);
    // A period text that does not start with a number is period 0.
    asiento(3, QStringLiteral("VT"), 0, 5);
    EXPECT_EQ(ast::ValidaTCRegistraciones(3, QStringLiteral("x24"), QStringLiteral("VT")), 6);
    EXPECT_EQ(ast::ValidaTCRegistraciones(3, QStringLiteral("2024abc"), QStringLiteral("VT")), 1);
}

TEST_F(AsientosTest, RegisterTypeIsReadOnTheBaseTablesForRestrictedUsers)
{
    // A user limited to the restricted view must not be handed a number already used.
    ReleaseGDB();
    gConfidencialidad = true;
    exec(QStringLiteral("DROP VIEW SS_MV_ASIENTOS; CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS WHERE 0;"));
    abrir(false);
    asiento(3, QStringLiteral("VT"), 2024, 41);
    EXPECT_EQ(ast::ValidaTCRegistraciones(3, 2024, QStringLiteral("VT")), 42);
}

TEST_F(AsientosTest, FailedEntryNumberReadIsNeverAUsableNumber)
{
    // A month that is not a whole number never reaches the statement.
    EstadoNumeracion estado = EstadoNumeracion::Propuesto;
    prompts.answerMsgBox(plat::mb::IdAbort);
    EXPECT_EQ(ast::ValidaTCRegistraciones(QStringLiteral("3 OR 1=1"), 2024, QStringLiteral("VT"), &estado), 0);
    EXPECT_EQ(estado, EstadoNumeracion::Fallo);
    EXPECT_EQ(informes(QStringLiteral("ValidaTCRegistraciones")), 1);

    // A register type with an apostrophe stays a value.
    estado = EstadoNumeracion::Fallo;
    EXPECT_EQ(ast::ValidaTCRegistraciones(3, 2024, QStringLiteral("V'T"), &estado), 1);
    EXPECT_EQ(estado, EstadoNumeracion::Propuesto);

    // The cost-centre table is missing: the read fails and no number comes back,
    // even when the operator answers "ignore".
    exec(QStringLiteral("DROP TABLE MV_ASIENTOSCCOSTO;"));
    prompts.answerMsgBox(plat::mb::IdIgnore);
    prompts.answerMsgBox(plat::mb::IdIgnore);
    EXPECT_EQ(ast::ValidaTCRegistraciones(3, 2024, QStringLiteral("VT"), &estado), 0);
    EXPECT_EQ(estado, EstadoNumeracion::Fallo);
}

TEST_F(AsientosTest, RegisterTypeOfAVoucherType)
{
    exec(QStringLiteral("INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('  FC', 'VT'), ('  NC', 'ZZ'), "
                        "('  ND', NULL);"
                        "INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('VT', 'Ventas');"));
    EXPECT_EQ(ast::ObtieneTipoRegCont(QStringLiteral("FC")), QStringLiteral("VT"));
    EXPECT_EQ(ast::ObtieneTipoRegCont(QStringLiteral(" fc ")), QStringLiteral("VT"));
    EXPECT_EQ(ast::ObtieneTipoRegCont(QStringLiteral("PR")), QStringLiteral("    "));   // no mapping
    EXPECT_EQ(ast::ObtieneTipoRegCont(QStringLiteral("NC")), QStringLiteral("    "));   // no such journal
    EXPECT_EQ(ast::ObtieneTipoRegCont(QStringLiteral("F'C")), QStringLiteral("    "));
    EXPECT_TRUE(prompts.shown.empty());

    // A Null journal code is a reported failure; leaving gives empty text.
    prompts.answerMsgBox(plat::mb::IdAbort);
    EXPECT_EQ(ast::ObtieneTipoRegCont(QStringLiteral("ND")), QString());
    EXPECT_EQ(informes(QStringLiteral("ObtieneTipoRegCont$")), 1);
}

struct FechaCaso {
    const char* fecha;
    bool dentro;
};

// Whether the date is inside the operative window; every bound read.
bool Dentro(const QDateTime& fecha)
{
    bool leido = false;
    const bool dentro = ast::FechaOperativaValida(fecha, leido);
    EXPECT_TRUE(leido);
    return dentro;
}

TEST_F(AsientosTest, OperativeWindowIncludesBothEndsReadDayFirst)
{
    cfg(QStringLiteral("FECHAOPERDESDE"), QStringLiteral("05/01/2024"));
    cfg(QStringLiteral("FECHAOPERHASTA"), QStringLiteral("31/12/2024"));
    const FechaCaso casos[] = {
        {"05/01/2024 00:00:00", true},    // the lower end (5 January, not 1 May)
        {"04/01/2024 23:59:59", false},
        {"03/02/2024 00:00:00", true},    // read month-first it would fall before 1 May
        {"31/12/2024 00:00:00", true},    // the upper end
        {"31/12/2024 10:00:00", false},   // later that day is outside
        {"01/01/2025 00:00:00", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fecha);
        EXPECT_EQ(Dentro(vb::ParseDate(QString::fromLatin1(c.fecha))), c.dentro);
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AsientosTest, OperativeWindowWithABadSettingWarnsAndShutsEverythingOut)
{
    cfg(QStringLiteral("FECHAOPERDESDE"), QStringLiteral("01/01/2024"));
    cfg(QStringLiteral("FECHAOPERHASTA"), QStringLiteral("31/13/2024"));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(Dentro(vb::ParseDate(QStringLiteral("01/06/2024"))));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("Verifique la configuración FECHA HASTA en Fechas Operativas Posibles"));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(prompts.shown[0].buttons, plat::mb::Critical);

    // Both keys missing: two messages; only the zero date itself is inside.
    exec(QStringLiteral("DELETE FROM TA_CONFIGURACION;"));
    prompts.shown.clear();
    prompts.answerMsgBoxes(plat::mb::IdOK, 4);
    EXPECT_FALSE(Dentro(vb::ParseDate(QStringLiteral("01/06/2024"))));
    EXPECT_TRUE(Dentro(vb::ZeroDate()));
    EXPECT_EQ(mensajes().count(QStringLiteral("Verifique la configuración FECHA DESDE en Fechas Operativas Posibles")), 2);
}

// A bound that cannot be read is not a bound left unset: no date is inside, and the
// reader's own report is the only message.
TEST_F(AsientosTest, OperativeWindowWithAnUnreadableBoundShutsEverythingOut)
{
    cfg(QStringLiteral("FECHAOPERDESDE"), QStringLiteral("01/01/2024"));
    cfg(QStringLiteral("FECHAOPERHASTA"), QStringLiteral("31/12/2024"));
    for (const char* clave : {"FECHAOPERDESDE", "FECHAOPERHASTA"}) {
        SCOPED_TRACE(clave);
        testing_support::SentenciasObservadas observadas([&](const QString& sql) {
            if (sql.contains(QLatin1String(clave)))
                testing_support::SentenciasObservadas::Fallar();
        });
        prompts.shown.clear();
        prompts.msgAnswers.clear();
        prompts.answerMsgBoxes(plat::mb::IdIgnore, 2);
        bool leido = true;
        EXPECT_FALSE(ast::FechaOperativaValida(vb::ParseDate(QStringLiteral("01/06/2024")), leido));
        EXPECT_FALSE(leido);
        EXPECT_FALSE(prompts.shown.empty());
        for (const QString& m : mensajes())
            EXPECT_FALSE(m.startsWith(QStringLiteral("Verifique la configuración"))) << m.toStdString();
    }
}

} // namespace
