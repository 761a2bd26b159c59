// Storing and voiding cheque books on a real store: the rows of a book with its
// accounting entry, the checks repeated inside the transaction against a second
// station, atomicity, and voiding by the book's own voucher key.
#include "app/ModGlobal.h"
#include "chequebooks/Bonos.h"
#include "chequebooks/BonosGrabacion.h"
#include "data/DataGlobals.h"
#include "platform/Prompter.h"
#include "tests/chequebooks/BonosFixture.h"
#include "tests/chequebooks/Estaciones.h"
#include "tests/support/DiscoQueFalla.h"
#include "tests/support/OtraEstacion.h"
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace bonos;
using fixture::Filas;
using fixture::Valor;

namespace {

class GrabacionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ReiniciarGlobales();
        plat::SetPrompter(&prompts);
        store = bonosfx::CrearStore();
        bonosfx::Iniciar(*store);
    }
    void TearDown() override { fixture::Detener(); }

    static LibroNuevo Libro8(const QString& cuenta = QStringLiteral("1135001"))
    {
        LibroNuevo l;
        l.idBono = QStringLiteral("00000008");
        l.cuenta = cuenta;
        l.descripcionCuenta = QStringLiteral("CLIENTE BONOS SA");
        l.desde = QStringLiteral("501");
        l.unitario = QStringLiteral("100");
        l.total = QStringLiteral("1000");
        l.fechaCarga = QStringLiteral("15/03/2024");
        l.dias = QStringLiteral("30");
        l.cuentaDebito = QStringLiteral("1135999");
        l.cuentaCredito = QStringLiteral("2150001");
        return l;
    }
    QVariant valor(const char* sql) const { return Valor(*store, QString::fromUtf8(sql)); }
    int cuenta(const char* sql) const { return valor(sql).toInt(); }

    // A fresh store with the run's services started on it.
    void OtroStore()
    {
        fixture::Detener();
        store = bonosfx::CrearStore();
        bonosfx::Iniciar(*store);
        plat::SetPrompter(&prompts);
    }

    // Another station stores a book (number `id`) without waiting: SQLITE_OK unless this
    // station still holds the store.
    int OtraEstacionGraba(int id) const
    {
        return store->execSinEsperar(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, "
                                                    "HASTA, ANULADO, IMPRESO) VALUES (%1, '   1', %2, %3, 0, 0); COMMIT")
                                         .arg(id)
                                         .arg(id * 1000)
                                         .arg(id * 1000 + 9));
    }

    std::unique_ptr<testing_support::TestStore> store;
    plat::ScriptedPrompter prompts;
};

} // namespace

TEST_F(GrabacionTest, StoresTheBookItsVouchersAndItsEntryInOneTransaction)
{
    ASSERT_TRUE(GrabarLibro(Libro8()));
    EXPECT_TRUE(prompts.shown.empty());
    const auto libro = Filas(*store, QStringLiteral("SELECT IDBONO, DESDE, HASTA, UNITARIO, TOTAL, TC, IDCOMPROBANTE, ANULADO, "
                                                    "IMPRESO, FECHACARGA, USUARIO FROM V_MV_BONOS WHERE IDBONO = 8"));
    ASSERT_EQ(libro.size(), 1);
    EXPECT_EQ(libro[0], (QVariantList{8, 501, 510, 100, 1000, QStringLiteral("  CH"), QStringLiteral("000100000001X"), 0, 0,
                                      QStringLiteral("2024-03-15 00:00:00"), QStringLiteral("ANA")}));
    const auto detalle = Filas(*store, QStringLiteral("SELECT NUMERO, EAN13 FROM V_MV_BONOS_DETALLE WHERE IDBONO = 8 ORDER BY NUMERO"));
    ASSERT_EQ(detalle.size(), 10);
    EXPECT_EQ(detalle.front()[1], QStringLiteral("0000000005012"));
    EXPECT_EQ(detalle.back()[1], QStringLiteral("0000000005104"));
    const auto lineas = Filas(*store, QStringLiteral("SELECT [NUMERO ASIENTO], Secuencia, [Debe-Haber], Cuenta, Importe, CabImporte, "
                                                     "Detalle, TC, Numero, Periodo, Mes_Operativo FROM MV_ASIENTOS ORDER BY Secuencia"));
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0], (QVariantList{1, 1, QStringLiteral("D"), QStringLiteral("1135001"), 1000, 1000,
                                       QStringLiteral("Por emisión de Chequera Nro 00000008"), QStringLiteral("  CH"),
                                       QStringLiteral("00000001"), 2024, 3}));
    EXPECT_EQ(lineas[1][2], QStringLiteral("H"));
    EXPECT_EQ(lineas[1][3], QStringLiteral("2150001"));
    EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 2);
    EXPECT_EQ(Filas(*store, QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA FROM V_MV_CTROL_CPTE")),
              (QList<QVariantList>{{QStringLiteral("  CH"), QStringLiteral("0001"), QStringLiteral("00000001"), QStringLiteral("X")}}));
}

TEST_F(GrabacionTest, BookOutsideThePrefixHasNoEntryAndApostrophesAreKept)
{
    LibroNuevo l = Libro8(QStringLiteral("2110001"));
    l.descripcionCuenta = QStringLiteral("D'ANGELO");
    ASSERT_TRUE(GrabarLibro(l));
    EXPECT_EQ(Filas(*store, QStringLiteral("SELECT TC, IDCOMPROBANTE, DESCRIPCIONCUENTA FROM V_MV_BONOS WHERE IDBONO = 8")),
              (QList<QVariantList>{{QVariant(), QVariant(), QStringLiteral("D'ANGELO")}}));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
    EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 0);
}

TEST_F(GrabacionTest, RefusesWhatWouldStoreAnEmptyOrUnlinkedBook)
{
    struct Caso {
        const char* campo;
        const char* valor;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"unitario", "0", "El Precio Unitario debe ser mayor que cero"},
        {"total", "-1000", "El Total debe ser mayor que cero"},
        {"fecha", "", "Debe informar la Fecha Carga"},
        {"desde", "", "Debe informar el Número Desde"},
        {"id", "abc", "Debe ingresar un Numero de Chequera"},
        {"id", "3000000000", "El Número de Chequera no puede superar 2.147.483.647"},
        {"desde", "abc", "Debe informar el Número Desde"},
        {"unitario", "1e-9", "El Precio Unitario debe ser mayor que cero"},
        {"total", "100000000", "La cantidad de bonos de una chequera no puede superar los 100.000"},
    };
    for (const Caso& c : casos) {
        LibroNuevo l = Libro8();
        const QString v = QString::fromLatin1(c.valor);
        if (QByteArray(c.campo) == "unitario") l.unitario = v;
        if (QByteArray(c.campo) == "total") l.total = v;
        if (QByteArray(c.campo) == "fecha") l.fechaCarga = v;
        if (QByteArray(c.campo) == "desde") l.desde = v;
        if (QByteArray(c.campo) == "id") l.idBono = v;
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_FALSE(GrabarLibro(l)) << c.campo;
        ASSERT_EQ(prompts.shown.size(), 1u) << c.campo;
        EXPECT_EQ(prompts.shown[0].prompt, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al operador..."));
    }
    // An entry is due but its voucher type is not configured, or has no book: nothing stored.
    store->exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = 'BONOS_TC'"));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(GrabarLibro(Libro8()));
    store->exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '  CH' WHERE CLAVE = 'BONOS_TC'; DELETE FROM V_TA_CPTE"));
    prompts.shown.clear();
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(GrabarLibro(Libro8()));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("No se pudo obtener la numeración del comprobante CH del asiento."));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
}

TEST_F(GrabacionTest, TheLargestAmountsAreWrittenAsTyped)
{
    // Through a double the book's amounts and its entry lines would pass the money type's
    // maximum on a server.
    LibroNuevo l = Libro8();
    l.unitario = l.total = QStringLiteral("922.337.203.685.477,58");
    Asiento a;
    a.tc = QStringLiteral("  CH");
    a.numero = 1;
    a.sucursal = QStringLiteral("0001");
    a.numeroCpte = QStringLiteral("00000001");
    a.letra = QStringLiteral("X");
    const QString script = ScriptCabecera(l, 501, 501, &a).join(QLatin1Char('\n'));
    EXPECT_EQ(script.count(QStringLiteral("922337203685477.58")), 6) << script.toStdString();
    EXPECT_FALSE(script.contains(QStringLiteral("922337203685477.6")));
}

TEST_F(GrabacionTest, LoadDatesAndExpiryDaysAreStoredAsTheStoreReadsThem)
{
    // Every form the date check accepts is one day in the store, in the book and in the
    // entry lines; the days to expiry are the whole number typed.
    struct Caso {
        const char* fecha;
        const char* dias;
        int guardados;
    };
    const Caso casos[] = {
        {"15/03/2024", "30", 30},       {"15-03-2024", "0", 0}, {"15.03.2024", "007", 7},
        {"15/3/24", " 45 ", 45},        {"2024-03-15", "2147483647", 2147483647}, {"15/03/2024 10:30", "2", 2},
    };
    int id = 20;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fecha);
        LibroNuevo l = Libro8();
        l.idBono = QString::number(++id);
        l.desde = QString::number(id * 100);
        l.fechaCarga = QString::fromLatin1(c.fecha);
        l.dias = QString::fromLatin1(c.dias);
        ASSERT_TRUE(GrabarLibro(l));
        EXPECT_EQ(Filas(*store, QStringLiteral("SELECT FECHACARGA, DIASVENCIMIENTO, typeof(DIASVENCIMIENTO) FROM V_MV_BONOS "
                                               "WHERE IDBONO = %1").arg(id)),
                  (QList<QVariantList>{{QStringLiteral("2024-03-15 00:00:00"), c.guardados, QStringLiteral("integer")}}));
        const auto lineas = Filas(*store, QStringLiteral("SELECT Fecha, FechaSubDiario, VENCIMIENTO, Mes_Operativo, Periodo FROM "
                                                         "MV_ASIENTOS WHERE Detalle LIKE '%Nro %1'").arg(id));
        ASSERT_EQ(lineas.size(), 2);
        for (const auto& linea : lineas)
            EXPECT_EQ(linea, (QVariantList{QStringLiteral("2024-03-15 00:00:00"), QStringLiteral("2024-03-15 00:00:00"),
                                           QStringLiteral("2024-03-15 00:00:00"), 3, 2024}));
    }
    // Read back by the program as dates: a query by day finds every book and line.
    ado::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM V_MV_BONOS WHERE FECHACARGA = '15/03/2024'"), rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Value(QStringLiteral("N")).toInt(), 6);
    gDB().CierraRecordset(rs);
    gDB().AbrirRecordset(
        QStringLiteral("SELECT VENCIMIENTO FROM MV_ASIENTOS WHERE Fecha BETWEEN '01/03/2024' AND '31/03/2024'"), rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 12);
    EXPECT_EQ(rs.Value(QStringLiteral("VENCIMIENTO")).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    gDB().CierraRecordset(rs);
    EXPECT_TRUE(prompts.shown.empty());

    // Days that are no whole number from 0 up are refused here too, and nothing is stored.
    for (const char* dias : {"abc", "-5", "1.5", "", "2147483648"}) {
        SCOPED_TRACE(dias);
        LibroNuevo l = Libro8();
        l.idBono = QStringLiteral("40");
        l.desde = QStringLiteral("4000");
        l.dias = QString::fromLatin1(dias);
        prompts.answerMsgBox(plat::mb::IdOK);
        ASSERT_FALSE(GrabarLibro(l));
        ASSERT_FALSE(prompts.shown.empty());
        EXPECT_TRUE(prompts.shown.back().prompt.contains(QStringLiteral("Días de Vencimiento")));
    }
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 40"), 0);
}

TEST_F(GrabacionTest, ABooksVouchersReachTheStoreInLotsWithoutGapsOrRepeats)
{
    // 1,234 vouchers: three lots, the numbers crossing from five digits to six.
    LibroNuevo l = Libro8(QStringLiteral("2110001"));
    l.desde = QStringLiteral("99001");
    l.unitario = QStringLiteral("1");
    l.total = QStringLiteral("1234");
    ASSERT_TRUE(GrabarLibro(l));
    const auto filas = Filas(*store, QStringLiteral("SELECT NUMERO, EAN13 FROM V_MV_BONOS_DETALLE WHERE IDBONO = 8 ORDER BY NUMERO"));
    ASSERT_EQ(filas.size(), 1234);
    for (int k = 0; k < filas.size(); ++k) {
        ASSERT_EQ(filas[k][0].toLongLong(), 99001 + k);
        ASSERT_EQ(filas[k][1].toString(), CodigoEan13(99001 + k)) << k;
    }
    EXPECT_EQ(cuenta("SELECT HASTA FROM V_MV_BONOS WHERE IDBONO = 8"), 100234);
}

TEST_F(GrabacionTest, AFailingCommitLeavesNothingOfTheBook)
{
    // The disk refuses every write while the book is stored: nothing reaches it before
    // the commit, and the commit fails.
    {
        testing_support::DiscoQueFalla disco;
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_FALSE(GrabarLibro(Libro8()));
    }
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_CTROL_CPTE"), 0);
    EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 0);

    // The disk back, the same book is stored with the numbers it would have had.
    prompts.shown.clear();
    ASSERT_TRUE(GrabarLibro(Libro8()));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(valor("SELECT IDCOMPROBANTE FROM V_MV_BONOS WHERE IDBONO = 8").toString(), QStringLiteral("000100000001X"));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 10);
}

TEST_F(GrabacionTest, AVoucherKeyStillTakenAfterTheTriesIsToldInTheProgramsOwnWords)
{
    // A book that holds the voucher the numbering gives, without entry lines to tell it:
    // every try meets the key, and the operator is told without the store's text.
    store->exec(QStringLiteral("INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, TC, IDCOMPROBANTE) VALUES (99, '   1', '  CH', "
                               "'000100000001X')"));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(GrabarLibro(Libro8()));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(
        QStringLiteral("La chequera no se grabó: el número de asiento o de comprobante que le correspondía ya estaba en uso, "
                       "aun después de 5 intentos.")))
        << prompts.shown[0].prompt.toStdString();
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM AUX_ERR"), kIntentosLibro);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
    EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 0);
}

TEST_F(GrabacionTest, TwoStationsStoringAtOnceShareNoNumberAndVoidOnlyTheirOwnLines)
{
    // The other station runs as a process of its own on the same store file; both store
    // their books at the same moment, in the same month and in different months, with
    // and without an accounting entry.
    QProcess otra;
    otra.start(QStringLiteral(ESTACION_BONOS), {store->folder(), bonosfx::LineaComando(*store)});
    ASSERT_TRUE(otra.waitForStarted(10000));
    ASSERT_TRUE(otra.waitForReadyRead(60000)) << otra.readAllStandardError().toStdString();
    ASSERT_EQ(otra.readLine().trimmed(), QByteArray("listo")) << otra.readAllStandardError().toStdString();
    otra.write("ya\n");
    ASSERT_TRUE(otra.waitForBytesWritten(10000));
    for (int i = 0; i < bonosfx::kLibrosPorEstacion; ++i)
        EXPECT_TRUE(GrabarLibro(bonosfx::LibroDeEstacion(1, i))) << i;
    ASSERT_TRUE(otra.waitForFinished(120000));
    EXPECT_EQ(otra.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(otra.exitCode(), 0) << otra.readAllStandardError().toStdString();
    EXPECT_TRUE(prompts.shown.empty());

    // Every book stored; each book with an entry has a voucher and an entry number of its
    // own, and its two lines carry both.
    const int conAsiento = 2 * (bonosfx::kLibrosPorEstacion - bonosfx::kLibrosPorEstacion / 3);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 1 + 2 * bonosfx::kLibrosPorEstacion);
    EXPECT_EQ(cuenta("SELECT COUNT(DISTINCT TC || IDCOMPROBANTE) FROM V_MV_BONOS"), conAsiento);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 2 * conAsiento);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM (SELECT 1 FROM MV_ASIENTOS GROUP BY TC, Sucursal, Numero, LETRA "
                     "HAVING COUNT(*) <> 2 OR COUNT(DISTINCT Detalle) <> 1)"),
              0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM (SELECT 1 FROM MV_ASIENTOS GROUP BY Periodo, Mes_Operativo, TIPO_REG, "
                     "[NUMERO ASIENTO] HAVING COUNT(*) <> 2 OR COUNT(DISTINCT Detalle) <> 1)"),
              0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS b WHERE IDCOMPROBANTE IS NOT NULL AND (SELECT COUNT(*) FROM "
                     "MV_ASIENTOS a WHERE a.TC = b.TC AND a.Sucursal || a.Numero || a.LETRA = b.IDCOMPROBANTE AND "
                     "a.Detalle = 'Por emisión de Chequera Nro ' || b.IDBONO) <> 2"),
              0);
    EXPECT_EQ(cuenta("SELECT COUNT(DISTINCT Mes_Operativo) FROM MV_ASIENTOS"), 2);

    // Voiding a book of each station (April, March) zeroes its own lines only.
    for (int libro : {200, 101}) {
        SCOPED_TRACE(libro);
        const QString otras = QStringLiteral("SELECT ID, Importe, CabImporte, Detalle FROM MV_ASIENTOS WHERE Detalle NOT "
                                             "LIKE '%Nro %1%' ORDER BY ID")
                                  .arg(libro);
        const auto antes = Filas(*store, otras);
        ASSERT_TRUE(AnularLibro(libro));
        EXPECT_EQ(Filas(*store, otras), antes);
        EXPECT_EQ(Valor(*store, QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Importe = 0 AND Detalle LIKE "
                                               "'Anulado ***Por emisión de Chequera Nro %1 %'")
                                    .arg(libro))
                      .toInt(),
                  2);
    }
}

TEST_F(GrabacionTest, AnotherStationsBookIsCheckedAgainInsideTheTransaction)
{
    // The form validated book 8 with 501-510; meanwhile another station stored these.
    struct Caso {
        const char* otro;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA, ANULADO) VALUES (8, '   1', 900, 910, 1)",
         "El número de chequera ya está grabado: 00000008"},
        {"INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA, ANULADO) VALUES (9, '   1', 505, 520, 1)",
         "El rango de numeración se superpone con la chequera: 9"},
    };
    for (const Caso& c : casos) {
        store->exec(QString::fromLatin1(c.otro));
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_FALSE(GrabarLibro(Libro8()));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
        store->exec(QStringLiteral("DELETE FROM V_MV_BONOS WHERE IDBONO <> 7"));
    }
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM AUX_ERR"), 0);
}

TEST_F(GrabacionTest, TheChecksRunUnderTheWriteLock)
{
    ado::Transaccion t(gDB());
    ASSERT_TRUE(TomarBloqueo(t));
    testing_support::OtraEstacion otra(store->file());
    EXPECT_EQ(otra.Tomar(), SQLITE_BUSY);
    t.Deshacer();
    EXPECT_EQ(otra.Tomar(), SQLITE_OK);
}

namespace {

// Books whose entry cannot be numbered, and the start of each message the refusal gives,
// in order.
struct NumeracionImposible {
    const char* nombre;
    const char* estropeo;
    std::vector<const char*> mensajes;
    bool antesDelBloqueo;   // seen before the write lock is asked for
};
const NumeracionImposible kNumeracionesImposibles[] = {
    {"every book used up", "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = X_NRO_HASTA",
     {"Todos los talonarios del comprobante", "No se pudo obtener la numeración del comprobante CH del asiento."}, true},
    {"no book", "DELETE FROM V_TA_CPTE", {"No se pudo obtener la numeración del comprobante CH del asiento."}, true},
    {"voucher type not configured", "UPDATE TA_CONFIGURACION SET VALOR = '' WHERE CLAVE = 'BONOS_TC'",
     {"No está configurado el comprobante del asiento de las chequeras"}, true},
    // found only under the lock: the entry number's read fails and is reported
    {"entry number unreadable", "DROP TABLE MV_ASIENTOSCCOSTO",
     {"Ha ocurrido el Siguiente Error", "No se pudo obtener el número de asiento de la chequera."}, false},
};

} // namespace

TEST_F(GrabacionTest, NoMessageOfAStoreKeepsAnotherStationWaiting)
{
    // Each message of a refused store is up while another station stores a book of its
    // own: that station is not kept waiting, whether the refusal was found before the
    // write lock or under it.
    int otro = 20;
    for (const NumeracionImposible& c : kNumeracionesImposibles) {
        SCOPED_TRACE(c.nombre);
        OtroStore();
        store->exec(QString::fromUtf8(c.estropeo));
        prompts.shown.clear();
        std::vector<int> otras;
        prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) { otras.push_back(OtraEstacionGraba(++otro)); };
        prompts.answerMsgBoxes(plat::mb::IdOK, int(c.mensajes.size()));
        EXPECT_FALSE(GrabarLibro(Libro8()));
        prompts.onShow = nullptr;
        ASSERT_EQ(prompts.shown.size(), c.mensajes.size());
        for (size_t i = 0; i < c.mensajes.size(); ++i) {
            EXPECT_TRUE(prompts.shown[i].prompt.startsWith(QString::fromUtf8(c.mensajes[i])))
                << prompts.shown[i].prompt.toStdString();
            EXPECT_EQ(otras[i], SQLITE_OK) << i;
        }
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 8"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO > 20"), int(c.mensajes.size()));
    }
}

TEST_F(GrabacionTest, ANumberingThatCannotBeTakenIsToldWithoutWaitingForAStationHoldingTheStore)
{
    // Another station holds the store while the book is stored: what the entry's
    // numbering lacks is told at once, with no wait for the store, while it still holds it.
    for (const NumeracionImposible& c : kNumeracionesImposibles) {
        if (!c.antesDelBloqueo)
            continue;
        SCOPED_TRACE(c.nombre);
        OtroStore();
        store->exec(QString::fromUtf8(c.estropeo));
        testing_support::OtraEstacion otra(store->file());
        ASSERT_EQ(otra.Tomar(), SQLITE_OK);
        // a wait lets the station go, so a refusal that came only after one does not last the time-out
        testing_support::EsperaObservada espera([&] { otra.Soltar(); });
        prompts.shown.clear();
        std::vector<bool> tomado;
        prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) { tomado.push_back(otra.Tiene()); };
        prompts.answerMsgBoxes(plat::mb::IdOK, int(c.mensajes.size()));
        EXPECT_FALSE(GrabarLibro(Libro8()));
        prompts.onShow = nullptr;
        EXPECT_EQ(espera.pausas(), 0);
        EXPECT_EQ(tomado, std::vector<bool>(c.mensajes.size(), true));
        ASSERT_EQ(prompts.shown.size(), c.mensajes.size());
        for (size_t i = 0; i < c.mensajes.size(); ++i)
            EXPECT_TRUE(prompts.shown[i].prompt.startsWith(QString::fromUtf8(c.mensajes[i])))
                << prompts.shown[i].prompt.toStdString();
        otra.Soltar();
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 8"), 0);
    }
}

TEST_F(GrabacionTest, NumbersAreReadOnlyOnceAnotherStationHoldingTheStoreLetsGo)
{
    // The other station holds the write lock when the book is stored, takes what the
    // book would have taken, and lets go. Numbers read before it let go would collide
    // and leave an error row for a try over; numbers read after it are free at once.
    struct Caso {
        const char* nombre;
        const char* escritura;
        bool grabada;
        std::vector<const char*> mensajes;   // the start of each message of a refusal
    };
    const Caso casos[] = {
        {"entry and voucher number taken",
         "INSERT INTO MV_ASIENTOS (Mes_Operativo, Periodo, TIPO_REG, [NUMERO ASIENTO], Secuencia, TC, Sucursal, Numero, "
         "LETRA, Detalle) VALUES (3, 2024, 'VT', 1, 1, '  CH', '0001', '00000001', 'X', 'OTRA'); "
         "INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA, TC, IDCOMPROBANTE) VALUES (30, '   1', 3000, 3009, '  CH', "
         "'000100000001X'); UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 2",
         true, {}},
        {"book number taken", "INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, DESDE, HASTA) VALUES (8, '   1', 3000, 3009)",
         false, {"El número de chequera ya está grabado: 00000008"}},
        // the book had numbers left before the lock; under it, the book's end is told
        // once the transaction is rolled back
        {"last voucher number taken", "UPDATE V_TA_CPTE SET X_ULTIMO_NRO = X_NRO_HASTA", false,
         {"Todos los talonarios del comprobante", "No se pudo obtener la numeración del comprobante CH del asiento."}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        OtroStore();
        prompts.shown.clear();
        testing_support::OtraEstacion otra(store->file());
        ASSERT_EQ(otra.Tomar(), SQLITE_OK);
        // while the book waits for the store, the station writes and lets go
        testing_support::EsperaObservada espera([&] {
            if (otra.Tiene()) {
                EXPECT_EQ(otra.Ejecutar(QString::fromUtf8(c.escritura)), SQLITE_OK);
                EXPECT_EQ(otra.Ejecutar(QStringLiteral("COMMIT")), SQLITE_OK);
            }
        });
        prompts.answerMsgBoxes(plat::mb::IdOK, int(c.mensajes.size()));
        std::vector<int> otras;
        prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) {
            otras.push_back(OtraEstacionGraba(40 + int(otras.size())));
        };
        EXPECT_EQ(GrabarLibro(Libro8()), c.grabada);
        prompts.onShow = nullptr;
        EXPECT_FALSE(otra.Tiene());
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM AUX_ERR"), 0);
        if (c.grabada) {
            EXPECT_TRUE(prompts.shown.empty());
            EXPECT_EQ(valor("SELECT IDCOMPROBANTE FROM V_MV_BONOS WHERE IDBONO = 8").toString(), QStringLiteral("000100000002X"));
            EXPECT_EQ(Filas(*store, QStringLiteral("SELECT DISTINCT [NUMERO ASIENTO], Numero FROM MV_ASIENTOS WHERE Detalle "
                                                   "LIKE 'Por emisión%'")),
                      (QList<QVariantList>{{2, QStringLiteral("00000002")}}));
            EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 3);
        } else {
            ASSERT_EQ(prompts.shown.size(), c.mensajes.size());
            for (size_t i = 0; i < c.mensajes.size(); ++i)
                EXPECT_TRUE(prompts.shown[i].prompt.startsWith(QString::fromUtf8(c.mensajes[i])))
                    << prompts.shown[i].prompt.toStdString();
            // the first message was up with the store free: the other station's book went in
            EXPECT_EQ(otras.front(), SQLITE_OK);
            EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 0);
        }
    }
}

TEST_F(GrabacionTest, AStoreKeptByAnotherStationIsToldOnceInSpanish)
{
    // Another station keeps the store past the time-out while a book is stored or voided.
    gDB().gCnn().setCommandTimeout(1);
    testing_support::OtraEstacion otra(store->file());
    ASSERT_EQ(otra.Tomar(), SQLITE_OK);
    const std::function<bool()> acciones[] = {[] { return GrabarLibro(Libro8()); }, [] { return AnularLibro(7); }};
    for (const auto& accion : acciones) {
        prompts.shown.clear();
        prompts.answerMsgBox(plat::mb::IdOK);
        testing_support::EsperaObservada espera({}, testing_support::EsperaObservada::Pausa::Omitida);
        EXPECT_FALSE(accion());
        EXPECT_GT(espera.pausas(), 0);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].prompt, ado::BusyText());
    }
    otra.Soltar();
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 1);
    EXPECT_EQ(cuenta("SELECT ANULADO FROM V_MV_BONOS WHERE IDBONO = 7"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM AUX_ERR"), 0);
}

TEST_F(GrabacionTest, AFailedStoreLeavesNothingButTheErrorRow)
{
    // The store refuses the book's last voucher: the last INSERT fails.
    store->exec(QStringLiteral("CREATE TRIGGER proteger BEFORE INSERT ON V_MV_BONOS_DETALLE WHEN NEW.NUMERO = 510 "
                               "BEGIN SELECT RAISE(ABORT, 'bono protegido'); END;"));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(GrabarLibro(Libro8()));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
    EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM AUX_ERR"), 1);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().title, QStringLiteral("Aviso al Operador!"));
}

TEST_F(GrabacionTest, VoidingZeroesTheEntryFoundByTheBooksOwnKeyAndHappensOnce)
{
    // A voucher type configured without its 4-wide blanks is found all the same.
    store->exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'CH' WHERE CLAVE = 'BONOS_TC'"));
    ASSERT_TRUE(GrabarLibro(Libro8()));
    store->exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'OT' WHERE CLAVE = 'BONOS_TC'"));
    ASSERT_TRUE(AnularLibro(8));
    EXPECT_EQ(cuenta("SELECT ANULADO FROM V_MV_BONOS WHERE IDBONO = 8"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE WHERE IDBONO = 8 AND ANULADO = 1"), 10);
    const auto lineas = Filas(*store, QStringLiteral("SELECT Importe, CabImporte, Detalle FROM MV_ASIENTOS ORDER BY Secuencia"));
    ASSERT_EQ(lineas.size(), 2);
    for (const auto& l : lineas) {
        EXPECT_EQ(l[0], 0);
        EXPECT_EQ(l[1], 0);
        EXPECT_EQ(l[2], QStringLiteral("Anulado ***Por emisión de Chequera Nro 00000008 Importe Anterior: 1000.00"));
    }
    EXPECT_EQ(cuenta("SELECT ANULADO FROM V_MV_BONOS WHERE IDBONO = 7"), 0);

    prompts.shown.clear();
    prompts.answerMsgBoxes(plat::mb::IdOK, 2);
    EXPECT_FALSE(AnularLibro(8));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("La chequera está anulada."));
    EXPECT_TRUE(valor("SELECT Detalle FROM MV_ASIENTOS").toString().startsWith(QStringLiteral("Anulado ***Por")));
    EXPECT_FALSE(AnularLibro(55));
    EXPECT_EQ(prompts.shown.back().prompt, QStringLiteral("La chequera ingresada no está grabada."));
}

TEST_F(GrabacionTest, VoidingABookWithoutEntryLeavesTheLedgerAlone)
{
    store->exec(QStringLiteral("INSERT INTO MV_ASIENTOS (Mes_Operativo, [NUMERO ASIENTO], Periodo, Importe, TC, Detalle) "
                               "VALUES (3, 9, 2024, 50, '  CH', 'OTRO')"));
    ASSERT_TRUE(AnularLibro(7));
    EXPECT_EQ(Filas(*store, QStringLiteral("SELECT Importe, Detalle FROM MV_ASIENTOS")),
              (QList<QVariantList>{{50, QStringLiteral("OTRO")}}));
}

// A read of the entry's numbering that fails under the write lock rolls the whole book
// back before anything is told: the data layer's report (answered by the program, and
// logged so) and then the refusal, each while another station stores freely.
TEST_F(GrabacionTest, ANumberingReadThatFailsUnderTheLockStoresNothing)
{
    struct Caso {
        const char* nombre;
        const char* estropeo;
        const char* informe;   // the start of the data layer's report
        const char* rechazo;
    };
    const Caso casos[] = {
        {"register type Null", "UPDATE MA_SUBDIARIOSCOMPROBANTES SET Subdiario = NULL",
         "Ha ocurrido el Siguiente Error (94) Uso no válido de Null",
         "No se pudo obtener el tipo de registro contable del comprobante CH del asiento."},
        {"voucher book advance unreadable", "ALTER TABLE V_TA_CPTE DROP COLUMN Sistema", "Ha ocurrido el Siguiente Error (3265)",
         "No se pudo avanzar el talonario del comprobante CH del asiento."},
        {"used-number control row not removable",
         "INSERT INTO V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA) VALUES ('  CH', '0001', '00000001', 'X'); "
         "CREATE TRIGGER guardar BEFORE DELETE ON V_MV_CTROL_CPTE BEGIN SELECT RAISE(ABORT, 'fila de control'); END;",
         "Ha ocurrido el Siguiente Error", "No se pudo obtener la numeración del comprobante CH del asiento."},
        {"fiscal years unreadable", "DROP TABLE MV_EJERCICIOS", "Ha ocurrido el Siguiente Error",
         "No se pudo obtener el período contable de la fecha de carga."},
    };
    int otro = 20;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        OtroStore();
        store->exec(QString::fromUtf8(c.estropeo));
        const int control = cuenta("SELECT COUNT(*) FROM V_MV_CTROL_CPTE");
        QFile::remove(store->folder() + QStringLiteral("/ZBERR.LOG"));
        prompts.shown.clear();
        std::vector<int> otras;
        prompts.onShow = [&](const plat::ScriptedPrompter::Shown&) { otras.push_back(OtraEstacionGraba(++otro)); };
        prompts.answerMsgBoxes(plat::mb::IdOK, 2);
        EXPECT_FALSE(GrabarLibro(Libro8()));
        prompts.onShow = nullptr;
        ASSERT_EQ(prompts.shown.size(), 2u);
        EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QString::fromUtf8(c.informe))) << prompts.shown[0].prompt.toStdString();
        EXPECT_EQ(prompts.shown[0].buttons, plat::mb::OKOnly + plat::mb::Critical) << "shown after the rollback, with OK only";
        EXPECT_EQ(prompts.shown[1].prompt, QString::fromUtf8(c.rechazo));
        EXPECT_EQ(otras, (std::vector<int>{SQLITE_OK, SQLITE_OK}));
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 8"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
        EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_CTROL_CPTE"), control);
        // Nobody answered the report: the log says the program did.
        QFile log(store->folder() + QStringLiteral("/ZBERR.LOG"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString lineas = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(lineas.endsWith(QString::fromUtf8(" Respondió el programa : Abortar\r\n"))) << lineas.toStdString();
        EXPECT_FALSE(lineas.contains(QString::fromUtf8(" Respondió : ")));
    }
}

// The entry's voucher type read again under the lock fails: the book is refused for that,
// not for a voucher type left unconfigured.
TEST_F(GrabacionTest, AVoucherTypeUnreadableUnderTheLockIsNotTakenForOneLeftBlank)
{
    int lecturas = 0;
    testing_support::SentenciasObservadas observadas([&](const QString& sql) {
        if (sql.contains(QLatin1String("BONOS_TC")) && ++lecturas == 2)
            testing_support::SentenciasObservadas::Fallar();
    });
    // The data layer's report, held under the lock and shown after the rollback, then the
    // refusal: the reader does not report the closed recordset again.
    prompts.answerMsgBoxes(plat::mb::IdOK, 2);
    EXPECT_FALSE(GrabarLibro(Libro8()));
    EXPECT_GE(lecturas, 2);
    ASSERT_EQ(prompts.shown.size(), 2u) << qPrintable(prompts.shown.back().prompt);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error")))
        << prompts.shown[0].prompt.toStdString();
    EXPECT_EQ(prompts.shown[1].prompt,
              QStringLiteral("No se pudo leer el comprobante configurado para el asiento de las chequeras."));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 8"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
}

// A number of the range held by a voucher row that no book's range covers is refused in
// the operator's words, naming the number and its book; nothing is stored or logged.
TEST_F(GrabacionTest, AVoucherNumberAnotherBookHoldsIsToldInSpanish)
{
    store->exec(QStringLiteral("INSERT INTO V_MV_BONOS_DETALLE (IDBONO, IDTIPOBONO, NUMERO, EAN13) VALUES (99, '   1', 507, ''), "
                               "(99, '   1', 505, '')"));
    prompts.answerMsgBox(plat::mb::IdOK);
    EXPECT_FALSE(GrabarLibro(Libro8()));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("El número de bono 505 ya está en uso en la chequera: 99"));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS"), 1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM AUX_ERR"), 0);
}

// A setting the book's entry depends on cannot be read: the prefix that asks for an entry,
// the entry's voucher type, the setting that maps that type onto another's numbering.
// Before the write lock the store stops at the failed read, whatever the operator
// answered; under the lock the book is rolled back whole and only then told.
TEST_F(GrabacionTest, AnUnreadableSettingOfTheEntryStoresNothing)
{
    const char* sinNumeracion = "No se pudo obtener la numeración del comprobante CH del asiento.";
    struct Caso {
        const char* nombre;
        const char* clave;
        int primeraFallida;   // the read of the key (1: before the lock) that starts to fail
        int respuesta;        // to the data layer's report of the failed read
        const char* rechazo;
    };
    const Caso casos[] = {
        {"entry prefix", "BONOSCuentaAsientoDirecto", 1, plat::mb::IdAbort,
         "No se pudo leer la cuenta que genera el asiento de las chequeras."},
        {"entry voucher type", "BONOS_TC", 1, plat::mb::IdIgnore,
         "No se pudo leer el comprobante configurado para el asiento de las chequeras."},
        {"shared numbering before the lock, aborted", "NUM_CH", 1, plat::mb::IdAbort, sinNumeracion},
        {"shared numbering before the lock, gone on", "NUM_CH", 1, plat::mb::IdIgnore, sinNumeracion},
        {"shared numbering under the lock", "NUM_CH", 2, plat::mb::IdOK, sinNumeracion},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        OtroStore();
        store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES ('NUM_CH', '  CH', '')"));
        const QString clave = QStringLiteral("'%1'").arg(QString::fromLatin1(c.clave));
        int lecturas = 0;
        testing_support::SentenciasObservadas observadas([&](const QString& sql) {
            if (sql.contains(clave) && ++lecturas >= c.primeraFallida)
                testing_support::SentenciasObservadas::Fallar();
        });
        prompts.shown.clear();
        prompts.msgAnswers.clear();
        prompts.answerMsgBox(c.respuesta);
        prompts.answerMsgBox(plat::mb::IdOK);
        EXPECT_FALSE(GrabarLibro(Libro8()));
        EXPECT_EQ(lecturas, c.primeraFallida);
        // one report of the read, never a second of the closed recordset, then the refusal
        EXPECT_EQ(prompts.shown.size(), 2u);
        if (prompts.shown.size() != 2u)
            continue;
        // under the lock the read's report is held and shown after the rollback, with OK only
        EXPECT_EQ(prompts.shown[0].buttons == plat::mb::OKOnly + plat::mb::Critical, c.primeraFallida == 2)
            << prompts.shown[0].prompt.toStdString();
        EXPECT_EQ(prompts.shown[1].prompt, QString::fromUtf8(c.rechazo));
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS WHERE IDBONO = 8"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_BONOS_DETALLE"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM MV_ASIENTOS"), 0);
        EXPECT_EQ(cuenta("SELECT X_ULTIMO_NRO FROM V_TA_CPTE"), 0);
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM V_MV_CTROL_CPTE"), 0);
    }
}
