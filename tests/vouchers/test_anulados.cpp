// The voided-voucher work that needs no window: header checks on a real store, the
// list of numbers, and the exact statements that store and delete a row.
#include "app/ModGlobal.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"
#include "tests/support/OtraEstacion.h"
#include "tests/vouchers/Fixture.h"
#include "vouchers/Anulados.h"
#include <QLocale>
#include <vector>
#include <gtest/gtest.h>

using namespace anulados;

namespace {

// Each test gets a fresh store holding the rows of fixture::kFilas, with the run's services
// started on it. Lookups of business units and customers therefore read real tables.
class ValidacionCabecera : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is built before Iniciar, because Iniciar starts the services on this store's
        // file and folder.
        store = fixture::CrearStore();
        // Replaces the end-of-program action with one that does nothing, so a path that asks to
        // end cannot stop the test process. TearDown hands back an empty handler.
        plat::SetEndProgramHandler([](int) {});
        fixture::Iniciar(*store);
    }
    void TearDown() override
    {
        // The services stop here, while the store member still exists. The store member is
        // destroyed only after TearDown returns.
        fixture::Detener();
        plat::SetEndProgramHandler({});
    }
    // Declared before scoped. Members are built in declaration order and destroyed in reverse, so
    // the prompter outlives the ScopedPrompter that points at it.
    plat::ScriptedPrompter prompter;
    // While this object lives, message boxes go to prompter. The prompter records each box in
    // shown and answers it from its queue.
    plat::ScopedPrompter scoped{&prompter};
    std::unique_ptr<testing_support::TestStore> store;
};

} // namespace

TEST(TiposComprobante, ItemsCarryTheirCodeFromCharacter100)
{
    // Four entries in this order: FC, NC, ND, TKFC. The codes list below relies on that order.
    const auto tipos = TiposComprobante();
    ASSERT_EQ(tipos.size(), 4);
    const QStringList codigos{"FC", "NC", "ND", "TKFC"};
    for (int i = 0; i < 4; ++i) {
        // The item text starts with the description and carries the code from character 100 on.
        // CodigoDeItem reads the code back from there, and the form reads the same spot with
        // mid(99).
        const QString item = TextoItemTipo(tipos[i]);
        EXPECT_TRUE(item.startsWith(tipos[i].descripcion));
        EXPECT_EQ(CodigoDeItem(item), codigos[i]);
    }
    EXPECT_EQ(tipos[1].descripcion, QStringLiteral("NOTA DE CRÉDITO"));
}

TEST_F(ValidacionCabecera, EachFieldAsATableOfCases)
{
    // One case per row: the field, the typed value, whether it passes, and what the box, the
    // message and the label must hold afterwards.
    struct Caso {
        const char* campo;
        QString valor;
        bool valido;
        QString texto;     // the box afterwards ("" = unchanged)
        QString mensaje;   // "" = none
        QString etiqueta;  // "" = not touched
        // The first number of the range, used only by NRO_HASTA cases.
        QString desde = {};
    };
    const QString sinCambio;
    // Boxes are normalised when valid: the branch is padded to 4 digits ("12" and "00012" both
    // give "0012"), numbers to 8, and letters upper-cased. Field names match in any case. Range
    // limit: desde 00000001 to hasta 100000 is 100000 numbers and passes; 100001 is one too many.
    // 99900000 to 99999999 is again 100000 and passes. An unknown field passes untouched.
    const std::vector<Caso> casos = {
        {"SUCURSAL", "12", true, "0012", {}, {}},
        {"sucursal", " 2 ", true, "0002", {}, {}},
        {"SUCURSAL", "", false, {}, "Debe Informar la Sucursal!!!", {}},
        {"SUCURSAL", "1a", false, {}, QStringLiteral("La Sucursal informada es incorrecta, debe tener hasta 4 dígitos!!!"), {}},
        {"SUCURSAL", "12345", false, {}, QStringLiteral("La Sucursal informada es incorrecta, debe tener hasta 4 dígitos!!!"), {}},
        {"SUCURSAL", "00012", true, "0012", {}, {}},
        {"NRO_DESDE", "7", true, "00000007", {}, {}},
        {"NRO_DESDE", "", false, {}, "Debe Informar el Numero Desde de los Comprobantes!!!", {}},
        {"NRO_DESDE", "-3", false, {}, QStringLiteral("El Numero Desde informado es incorrecto, debe tener hasta 8 dígitos!!!"), {}},
        {"NRO_DESDE", "1.5", false, {}, QStringLiteral("El Numero Desde informado es incorrecto, debe tener hasta 8 dígitos!!!"), {}},
        {"NRO_HASTA", "3", true, "00000003", {}, {}, "00000001"},
        {"NRO_HASTA", "", false, {}, "Debe Informar el Numero Hasta de los Comprobantes!!!", {}},
        {"NRO_HASTA", "2", false, {}, "El Numero Hasta no puede ser menor que el Numero Desde!!!", {}, "00000005"},
        {"NRO_HASTA", "5", true, "00000005", {}, {}, "00000005"},
        {"NRO_HASTA", "100000", true, "00100000", {}, {}, "00000001"},
        {"NRO_HASTA", "100001", false, {}, QStringLiteral("El rango informado no puede superar los 100.000 comprobantes!!!"), {}, "00000001"},
        {"NRO_HASTA", "99999999", false, {}, QStringLiteral("El rango informado no puede superar los 100.000 comprobantes!!!"), {}, "00000001"},
        {"NRO_HASTA", "99999999", true, "99999999", {}, {}, "99900000"},
        {"LETRA", "a", true, "A", {}, {}},
        {"LETRA", "m", true, "M", {}, {}},
        {"LETRA", "", false, {}, "Debe Informar la Letra del Comprobante!!!", {}},
        {"LETRA", "Z", false, {}, "La Letra informada es incorrecta, debe ser A, B, C, E, R, X o M!!!", {}},
        {"FECHA", "05/03/2024", true, {}, {}, {}},
        {"FECHA", "31/02/2024", false, {}, "La fecha informada es incorrecta!!!", {}},
        {"FECHA", "", false, {}, "La fecha informada es incorrecta!!!", {}},
        {"UNEGOCIO", "1", true, {}, {}, {}},
        {"UNEGOCIO", "   2", true, {}, {}, {}},
        {"UNEGOCIO", "9", false, {}, "La Unidad de Negocio Informada es incorrecta!!!", {}},
        {"UNEGOCIO", "", false, {}, "Debe informar el campo Unidad de Negocio!!!", {}},
        {"UNEGOCIO", "1' OR '1'='1", false, {}, "La Unidad de Negocio Informada es incorrecta!!!", {}},
        {"CUENTA", "C002", true, {}, {}, "CLIENTE DOS"},
        {"CUENTA", "c002", true, {}, {}, "CLIENTE DOS"},
        {"CUENTA", "ZZZ", false, {}, "El cliente informado es incorrecto!!!", "..."},
        {"CUENTA", "", false, {}, "Debe Informar el Cliente!!!", "..."},
        {"CUENTA", "x' OR '1'='1", false, {}, "El cliente informado es incorrecto!!!", "..."},
        {"OTRO", "lo que sea", true, {}, {}, {}},
    };
    for (const Caso& c : casos) {
        // Names the field and value in any failure message, so the failing row of the table is
        // visible.
        SCOPED_TRACE(std::string(c.campo) + " <" + c.valor.toStdString() + ">");
        // ValidarCampo only returns the outcome. texto and etiqueta are empty optionals when the
        // box or the label is to stay as it is, hence value_or on both.
        const ResultadoCampo r = ValidarCampo(QString::fromLatin1(c.campo), c.valor, c.desde);
        EXPECT_EQ(r.valido, c.valido);
        EXPECT_EQ(r.mensaje, c.mensaje);
        EXPECT_EQ(r.texto.value_or(QString()), c.texto);
        EXPECT_EQ(r.etiqueta.value_or(QString()), c.etiqueta);
    }
    // Messages are for the caller to show, so nothing may have reached the prompter during the
    // whole table.
    EXPECT_TRUE(prompter.shown.empty()) << "validation itself shows nothing";
}

// A lookup whose table cannot be read refuses the box for that, after the data layer's
// one report, whatever the operator answered there: it never calls the value wrong.
TEST_F(ValidacionCabecera, ABoxWhoseTableCannotBeReadIsRefusedForThat)
{
    // Each case names the table whose read is made to fail and the refusal expected for that
    // field.
    const struct {
        const char* campo;
        const char* valor;
        const char* tabla;
        const char* mensaje;
    } casos[] = {
        {"UNEGOCIO", "1", "v_ta_unidadnegocio", "No se pudo leer la Unidad de Negocio Informada!!!"},
        {"CUENTA", "C002", "VT_CLIENTES", "No se pudo leer el cliente informado!!!"},
    };
    for (const auto& c : casos) {
        // Both answers to the data layer's report must end the same way: the box is refused.
        for (const int respuesta : {plat::mb::IdAbort, plat::mb::IdIgnore}) {
            SCOPED_TRACE(std::string(c.campo) + " " + std::to_string(respuesta));
            // While sentencias lives, each statement text reaches this callback. A statement
            // naming the case's table is made to fail, so the lookup cannot read it.
            testing_support::SentenciasObservadas sentencias([&](const QString& texto) {
                if (texto.contains(QLatin1String(c.tabla), Qt::CaseInsensitive))
                    testing_support::SentenciasObservadas::Fallar();
            });
            // Each pass starts with no recorded boxes and queues one answer for the data layer's
            // report.
            prompter.shown.clear();
            prompter.answerMsgBox(respuesta);
            const ResultadoCampo r = ValidarCampo(QString::fromLatin1(c.campo), QString::fromLatin1(c.valor), {});
            EXPECT_FALSE(r.valido);
            EXPECT_EQ(r.mensaje, QString::fromLatin1(c.mensaje));
            // Exactly one box, the data layer's report. The refusal comes back in mensaje and is
            // not shown.
            EXPECT_EQ(prompter.shown.size(), 1u);
        }
    }
}

TEST(ListaDeNumeros, OneRowPerNumberWithTheVoucherKey)
{
    // Numbers 00000001 to 00000003 for branch 0002, letter A and customer C002 must give three
    // rows.
    Cabecera cab{"05/03/2024", "FC", "0002", "A", "00000001", "00000003", "C002", "1"};
    const auto filas = ArmarLista(cab, QStringLiteral("CLIENTE DOS"));
    ASSERT_EQ(filas.size(), 3);
    for (int k = 0; k < 3; ++k) {
        // Each row repeats the header cells with its own number padded to 8 digits. For example, k
        // = 0 gives "00000001".
        EXPECT_EQ(filas[k].celdas(), (QStringList{"05/03/2024", "FC", "0002", vb::ZeroPad(k + 1, 8), "A", "C002",
                                                  "CLIENTE DOS", "1"}));
        // The voucher key is branch, number and letter run together: "0002" + "00000001" + "A" =
        // "000200000001A".
        EXPECT_EQ(filas[k].idComprobante(), QStringLiteral("00020000000%1A").arg(k + 1));
    }

    // Equal first and last numbers list one row. A last number below the first lists nothing
    // instead of failing.
    cab.nroHasta = cab.nroDesde;
    EXPECT_EQ(ArmarLista(cab, {}).size(), 1);
    cab.nroDesde = "00000009";
    EXPECT_TRUE(ArmarLista(cab, {}).isEmpty()) << "a last number below the first lists nothing";

    // A date typed in another accepted form is listed in the program's day-first form.
    cab = {"5/3/24", "FC", "2", "A", "99999999", "99999999", "C002", "1"};
    // The short date "5/3/24" becomes "05/03/2024" and branch "2" becomes "0002". The top number
    // 99999999 lists just itself.
    const auto una = ArmarLista(cab, {});
    ASSERT_EQ(una.size(), 1);
    EXPECT_EQ(una[0].fecha, QStringLiteral("05/03/2024"));
    EXPECT_EQ(una[0].sucursal, QStringLiteral("0002"));
    EXPECT_EQ(una[0].numero, QStringLiteral("99999999"));
}

TEST(Sentencias, GoldenInsertsOfOneRow)
{
    // DeCeldas takes the cells in grid column order: date, type, branch, number, letter, customer,
    // name, unit.
    const FilaLista fila = FilaLista::DeCeldas({"05/03/2024", "FC", "0002", "00000001", "A", "C002", "CLIENTE DOS", "1"});
    // Run data fixed by hand so the statements can be compared text for text.
    DatosCorrida d;
    // The spaces around the document are dropped: CabCuit below holds '20-12345678-9'.
    d.cuit = QStringLiteral(" 20-12345678-9 ");
    d.tipoReg = QStringLiteral("VT");
    d.periodo = 2024;
    // The entry number goes unquoted into [NUMERO ASIENTO], while the period goes in quoted as
    // '2024'.
    d.nroAsiento = 42;
    d.usuario = QStringLiteral("ana");
    d.fechaHora = QStringLiteral("05/03/2024 14:07:09");
    // Five entries: a blank, the voucher insert, a blank, the entry-line insert, a blank.
    const QStringList script = ScriptGrabacion(fila, d);
    ASSERT_EQ(script.size(), 5);
    EXPECT_EQ(script[0], QString());
    EXPECT_EQ(script[2], QString());
    EXPECT_EQ(script[4], QString());
    // The voucher row replaces the name cell with '** Anulado **' and has IdComplemento '0'. It
    // carries zero amounts at rate 21, the marker 'Dorvamex' in Observaciones and ANULADA 1.
    EXPECT_EQ(script[1],
              QStringLiteral("INSERT INTO V_MV_CPTE (FECHA,TC,IdComprobante,IdComplemento,Cuenta,Nombre,Observaciones,"
                             "CondicionIva,Importe,Importe_S_IVA,AlicIva,ImporteIVA,NetoGravado,NetoNoGravado,USUARIO,"
                             "UNEGOCIO,SUCURSAL,NUMERO,LETRA,ANULADA) VALUES ('05/03/2024','FC','000200000001A','0',"
                             "'C002','** Anulado **','Dorvamex','   3',0,0,21,0,0,0,'ana','   1','0002','00000001','A',1)"));
    // One debit line, sequence 1, amount 0. Mes_Operativo '3' is the month of 05/03/2024. Fecha
    // and FechaSubDiario are both the voucher date, and FechaHora_Grabacion is d.fechaHora as
    // given.
    EXPECT_EQ(script[3],
              QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha,FechaSubDiario,Mes_Operativo,[NUMERO ASIENTO],Cuenta,"
                             "Secuencia,CabImporte,[Debe-Haber],Importe,Periodo,TC,Sucursal,Numero,LETRA,TIPO_REG,"
                             "Detalle,CabCuenta,CabNombre,CabCuit,LIVA_TIPO,LIVA_TOTAL,LIVA_IMPNETOGRAV,"
                             "LIVA_IMPNETONGRAV,LIVA_IMPIVA,LIVA_IMPIVA2,LIVA_IMPIVA3,LIVA_IMPIVA4,LIVA_ALICIVA,"
                             "USUARIO_LOGEADO,Unegocio,FechaHora_Grabacion,Moneda,Cotizacion) VALUES ('05/03/2024',"
                             "'05/03/2024','3',42,'C002',1,0,'D',0,'2024','FC','0002','00000001','A','VT','Dorvamex',"
                             "'C002','** Anulado **','20-12345678-9','Ventas',0,0,0,0,0,0,0,21,'ana','   1',"
                             "'05/03/2024 14:07:09','   1',1)"));
    // TextoScript puts CRLF after each of the five entries, blanks included. So a blank entry
    // gives a lone CRLF and the text ends with two.
    EXPECT_EQ(TextoScript(script), QStringLiteral("\r\n") + script[1] + QStringLiteral("\r\n\r\n") + script[3]
                                       + QStringLiteral("\r\n\r\n"));

    // Typed values cannot end a literal: the shared field list drops apostrophes.
    const FilaLista mala = FilaLista::DeCeldas({"05/03/2024", "FC", "0002", "00000001", "A", "x' OR '1'='1", "", "1"});
    // The customer cell x' OR '1'='1 comes out as 'x OR 1=1', with its apostrophes removed rather
    // than doubled.
    const QStringList s2 = ScriptGrabacion(mala, d);
    EXPECT_TRUE(s2[1].contains(QStringLiteral("'x OR 1=1'")));
}

TEST(Sentencias, DeletionMatchesTheMarkerAndEscapesCells)
{
    const FilaLista fila = FilaLista::DeCeldas({"05/03/2024", "FC", "0002", "00000001", "A", "C002", "", "1"});
    // Only voided rows match: vouchers by ANULADA=1 plus the marker in OBSERVACIONES, entry lines
    // by the marker in DETALLE. The two statements are joined by CRLF after a leading space.
    EXPECT_EQ(SentenciasEliminacion(fila),
              QStringLiteral(" DELETE FROM V_MV_CPTE WHERE TC='FC' AND IDCOMPROBANTE='000200000001A' AND OBSERVACIONES "
                             "LIKE 'Dorvamex' AND ANULADA=1\r\nDELETE FROM MV_ASIENTOS WHERE TC='FC' AND SUCURSAL='0002' "
                             "AND NUMERO='00000001' AND LETRA='A' AND DETALLE LIKE 'Dorvamex'"));

    // A type cell with apostrophes, used to check the deletion's escaping.
    const FilaLista mala = FilaLista::DeCeldas({"", "FC' OR '1'='1", "0002", "1", "A", "", "", ""});
    const QString s = SentenciasEliminacion(mala);
    // Here apostrophes are doubled inside the literal, unlike the insert's field list.
    EXPECT_TRUE(s.contains(QStringLiteral("TC='FC'' OR ''1''=''1'")));
}

TEST(Sentencias, RecordingTimeIsDayFirstWhateverTheLocale)
{
    // The default locale is kept so it can be restored for the tests that follow.
    const QLocale antes;
    // A US default would write the month first, yet the text must stay day/month/year.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TextoFechaHora(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), QStringLiteral("05/03/2024 14:07:09"));
    QLocale::setDefault(antes);
    // The month is read from the day-first text. Empty text gives 0.
    EXPECT_EQ(MesDeFecha(QStringLiteral("05/03/2024")), 3);
    EXPECT_EQ(MesDeFecha(QStringLiteral("31/12/2024")), 12);
    EXPECT_EQ(MesDeFecha(QString()), 0);
}

// The recording time is the server's start reading plus the elapsed time, to the
// second, whatever fraction of a second the start reading had.
TEST(Sentencias, RecordingClockCountsElapsedSecondsFromTheServerReading)
{
    // The server's start reading is 23:59:58.700 on the last day of 2024.
    RelojGrabacion reloj(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 700)));
    // 300 ms reaches 23:59:59.000, so 299 still shows :58. 1300 ms reaches midnight and the year
    // turns. 65299 ms is 00:01:03.999, shown as :03. Start plus elapsed, cut to the second.
    const std::vector<std::pair<qint64, const char*>> casos = {
        {0, "31/12/2024 23:59:58"},   {299, "31/12/2024 23:59:58"}, {300, "31/12/2024 23:59:59"},
        {1299, "31/12/2024 23:59:59"}, {1300, "01/01/2025 00:00:00"}, {65300, "01/01/2025 00:01:04"},
        {65299, "01/01/2025 00:01:03"},
    };
    for (const auto& [ms, esperado] : casos)
        EXPECT_EQ(reloj.Texto(ms), QString::fromLatin1(esperado)) << ms;
}

TEST(Mensajes, ClosingTextSaysSuccessOnlyWithoutErrors)
{
    // The first argument says whether errors happened, the second whether the run was a deletion.
    EXPECT_EQ(msg::Finalizado(false, false), QStringLiteral("Proceso Finalizado!!!\r\nGrabación con éxito!!!"));
    EXPECT_EQ(msg::Finalizado(false, true), QStringLiteral("Proceso Finalizado!!!\r\nEliminación con éxito!!!"));
    EXPECT_EQ(msg::Finalizado(true, false),
              QStringLiteral("Proceso Finalizado con Errores!!!\r\nAlgunos comprobantes no fueron grabados!!!"));
    EXPECT_EQ(msg::Finalizado(true, true),
              QStringLiteral("Proceso Finalizado con Errores!!!\r\nAlgunos comprobantes no fueron eliminados!!!"));
}
