// Storing one listed row on a connection: a voucher already stored (a real one with its
// type padded, or a voided one stored earlier) refuses the row, and two stations that
// store into one store file at once lose no row to each other's entry numbers.
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "numbering/ast.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"
#include "tests/support/OtraEstacion.h"
#include "tests/vouchers/Fixture.h"
#include "vouchers/Grabacion.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace anulados;

namespace {

class GrabacionFila : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = fixture::CrearStore();
        plat::SetEndProgramHandler([](int) {});
        fixture::Iniciar(*store);
        ASSERT_TRUE(gDB().gOpenFlag);
    }
    void TearDown() override
    {
        fixture::Detener();
        plat::SetEndProgramHandler({});
    }

    // The values a store run takes once, with the run's first entry number.
    static DatosCorrida Datos()
    {
        DatosCorrida d;
        d.cuit = QStringLiteral("20-12345678-9");
        d.tipoReg = QStringLiteral("VT");
        d.periodo = 2024;
        d.nroAsiento = ast::ValidaTCRegistraciones(3, QStringLiteral("2024"), d.tipoReg);
        d.usuario = QStringLiteral("ana");
        d.fechaHora = QStringLiteral("05/03/2024 10:00:00");
        return d;
    }
    static FilaLista Fila(long long numero, const QString& tc = QStringLiteral("FC"),
                          const QString& letra = QStringLiteral("A"))
    {
        return FilaLista::DeCeldas(
            {"05/03/2024", tc, "0002", vb::ZeroPad(numero, 8), letra, "C002", "CLIENTE DOS", "1"});
    }

    int N(const QString& sql) const { return fixture::Valor(*store, sql).toInt(); }
    // Voided rows and entry lines this program stored for a voucher key.
    int Anulados(const QString& id) const
    {
        return N(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1 AND IdComprobante = '%1'").arg(id));
    }
    int Lineas(const QString& numero) const
    {
        return N(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex' AND Numero = '%1'").arg(numero));
    }

    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped{&prompter};
    std::unique_ptr<testing_support::TestStore> store;
};

} // namespace

TEST(SentenciasGrabacion, TheRowsChecksQuoteTheirValues)
{
    FilaLista f = FilaLista::DeCeldas({"05/03/2024", "F'C", "0002", "00000007", "A", "C002", "X", "1"});
    DatosCorrida d;
    d.tipoReg = QStringLiteral("V'T");
    d.periodo = 2024;
    d.nroAsiento = 57;
    EXPECT_EQ(SentenciaControles(f, d),
              QStringLiteral("SELECT COUNT(*) AS COMPROBANTES, (SELECT COUNT(*) FROM @ADMIN_MV_ASIENTOS  with(nolock)  "
                             "WHERE MES_OPERATIVO = 3 AND PERIODO = 2024 AND TIPO_REG = 'V''T' AND [NUMERO ASIENTO] = 57) "
                             "AS ASIENTOS FROM @ADMIN_V_MV_CPTE  with(nolock)  WHERE TC IN ('F''C', ' F''C') AND "
                             "IDCOMPROBANTE = '000200000007A'"));
    f.tc = QStringLiteral(" FC ");
    EXPECT_TRUE(SentenciaControles(f, d).contains(QStringLiteral("TC IN ('FC', '  FC')")));
}

// A voucher of the same type and number already stored, whichever way its type is
// written, refuses the row and nothing is stored for it; other types, branches and
// letters are other vouchers.
TEST_F(GrabacionFila, AVoucherAlreadyStoredRefusesTheRow)
{
    store->exec(QStringLiteral(
        "INSERT INTO V_MV_CPTE (FECHA, TC, IdComprobante, IdComplemento, Cuenta, Nombre, Observaciones, ANULADA) VALUES "
        "('2024-03-02 00:00:00', '  FC', '000200000005A', '0', 'C002', 'CLIENTE DOS', 'VENTA', 0)"));
    DatosCorrida d = Datos();
    ASSERT_EQ(d.nroAsiento, 42);

    // A voided row stored earlier by this program.
    ASSERT_TRUE(GrabarFila(gDB(), Fila(6), d).grabada);
    struct Caso {
        FilaLista fila;
        bool grabada;
    };
    const std::vector<Caso> casos = {
        {Fila(5), false},                                         // real invoice, type padded
        {Fila(1), false},                                         // real sale, type unpadded
        {Fila(6), false},                                         // voided earlier
        {Fila(5, QStringLiteral("NC")), true},                    // another type
        {Fila(5, QStringLiteral("FC"), QStringLiteral("B")), true},   // another letter
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.fila.tc + QLatin1Char(' ') + c.fila.idComprobante()).toStdString());
        const int cptes = N(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE"));
        const int lineas = N(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS"));
        const long antes = d.nroAsiento;
        const ResultadoFila r = GrabarFila(gDB(), c.fila, d);
        EXPECT_EQ(r.grabada, c.grabada);
        EXPECT_EQ(d.nroAsiento, antes + 1) << "one number per processed row, stored or not";
        if (c.grabada) {
            EXPECT_TRUE(r.error.isEmpty());
            EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE")), cptes + 1);
        } else {
            EXPECT_EQ(r.error, msg::ComprobanteExistente());
            EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE")), cptes);
            EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), lineas);
        }
    }
    EXPECT_EQ(gDB().gCnn().Errors().Count(), 0);
    // The voided rows keep their type as the program writes it.
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE ANULADA = 1 AND TC = 'FC' AND length(TC) = 2")), 2);
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE IdComprobante = '000200000005A'")), 2)
        << "the real invoice and the other type's voided row";
    EXPECT_EQ(Lineas(QStringLiteral("00000005")), 2) << "the other type's and the other letter's lines";
    EXPECT_TRUE(prompter.shown.empty());
}

// Between the checks and the INSERTs another station takes the row's entry number (a
// trigger stands in for it): the row is tried again with the next free number. When
// the numbers keep being taken it gives up after a bounded number of tries; a failure
// of another kind is not tried again.
TEST_F(GrabacionFila, AnEntryNumberTakenMeanwhileIsTriedAgainBoundedly)
{
    // Takes the next `n` entry numbers whenever the voucher of the given key is inserted.
    auto tomarNumeros = [&](const char* id, int n) {
        QString cuerpo;
        for (int i = 0; i < n; ++i)
            cuerpo += QStringLiteral(
                "INSERT INTO MV_ASIENTOS (Fecha, Mes_Operativo, [NUMERO ASIENTO], Secuencia, Periodo, TIPO_REG, Detalle) "
                "SELECT '2024-03-05 00:00:00', 3, MAX([NUMERO ASIENTO]) + 1, 1, 2024, 'VT', 'OTRA' FROM MV_ASIENTOS "
                "WHERE Periodo = 2024 AND Mes_Operativo = 3 AND TIPO_REG = 'VT'; ");
        store->exec(QStringLiteral("CREATE TRIGGER tomar_%1 AFTER INSERT ON V_MV_CPTE WHEN NEW.IdComprobante = '%1' "
                                   "BEGIN %2 END;")
                        .arg(QString::fromLatin1(id), cuerpo));
    };
    DatosCorrida d = Datos();
    ASSERT_EQ(d.nroAsiento, 42);

    // Number 42 is taken once: stored on the second try, with 43.
    tomarNumeros("000200000002A", 1);
    ResultadoFila r = GrabarFila(gDB(), Fila(2), d);
    EXPECT_TRUE(r.grabada) << r.error.toStdString();
    EXPECT_EQ(N(QStringLiteral("SELECT [NUMERO ASIENTO] FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex' AND Numero = '00000002'")),
              43);
    EXPECT_EQ(d.nroAsiento, 44);

    // Every try finds its number taken: the row fails after kIntentosFila tries.
    tomarNumeros("000200000003A", kIntentosFila + 5);
    const int otras = N(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'OTRA'"));
    const long antes = d.nroAsiento;
    r = GrabarFila(gDB(), Fila(3), d);
    EXPECT_FALSE(r.grabada);
    EXPECT_TRUE(r.error.contains(QStringLiteral("duplicate key"))) << r.error.toStdString();
    EXPECT_EQ(d.nroAsiento, antes + kIntentosFila);
    EXPECT_EQ(Anulados(QStringLiteral("000200000003A")), 0);
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'OTRA'")), otras)
        << "every try rolled back";

    // Any other failure is one try and a failed row.
    store->exec(QStringLiteral("CREATE TRIGGER proteger AFTER INSERT ON V_MV_CPTE WHEN NEW.IdComprobante = "
                               "'000200000004A' BEGIN SELECT RAISE(ABORT, 'comprobante protegido'); END;"));
    const long antes4 = d.nroAsiento;
    r = GrabarFila(gDB(), Fila(4), d);
    EXPECT_FALSE(r.grabada);
    EXPECT_TRUE(r.error.contains(QStringLiteral("comprobante protegido"))) << r.error.toStdString();
    EXPECT_EQ(d.nroAsiento, antes4 + 1);

    // The next row goes on from where the numbers stand.
    r = GrabarFila(gDB(), Fila(5), d);
    EXPECT_TRUE(r.grabada) << r.error.toStdString();
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex'")), 2);
    EXPECT_TRUE(prompter.shown.empty());
}

// What a row's checks have to report under its transaction waits until the row has
// rolled back: while the report is up, another station stores without waiting.
TEST_F(GrabacionFila, AReportFromUnderTheRowsLockWaitsForItsRollback)
{
    struct Caso {
        const char* nombre;
        const char* estropeo;
    };
    const Caso casos[] = {
        {"the row's checks unreadable", "DROP TABLE V_MV_CPTE"},
        {"the free entry number unreadable",
         "INSERT INTO MV_ASIENTOS (Mes_Operativo, Periodo, TIPO_REG, [NUMERO ASIENTO], Secuencia, Detalle) "
         "VALUES (3, 2024, 'VT', 42, 1, 'OTRA'); DROP TABLE MV_ASIENTOSCCOSTO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        fixture::Detener();
        store = fixture::CrearStore();
        fixture::Iniciar(*store);
        plat::SetPrompter(&prompter);
        prompter.shown.clear();
        DatosCorrida d = Datos();
        ASSERT_EQ(d.nroAsiento, 42);
        store->exec(QString::fromUtf8(c.estropeo));
        int otra = -1;
        prompter.onShow = [&](const plat::ScriptedPrompter::Shown&) {
            otra = store->execSinEsperar(QStringLiteral("BEGIN IMMEDIATE; UPDATE VT_CLIENTES SET Dada_De_Baja = 0; COMMIT"));
        };
        // held under the row's lock, shown once its rollback has ended the transaction
        prompter.answerMsgBox(plat::mb::IdOK);
        const ResultadoFila r = GrabarFila(gDB(), Fila(2), d);
        EXPECT_FALSE(r.grabada);
        EXPECT_FALSE(r.ocupado);
        EXPECT_EQ(plat::HeldMessages(), 0);
        prompter.onShow = nullptr;
        ASSERT_EQ(prompter.shown.size(), 1u);
        // the data layer's report of the read that failed
        EXPECT_TRUE(prompter.shown[0].title.contains(QStringLiteral("AbrirRecordset")))
            << prompter.shown[0].title.toStdString();
        EXPECT_EQ(otra, SQLITE_OK);
    }
}

// Two stations, each with its own connection to the one store file, store their rows
// in turn, each having read its first entry number once before either began.
TEST_F(GrabacionFila, TwoStationsStoringAtOnceLoseNoRow)
{
    DB_Dll otra;
    otra.OpenServerADODB(false, 3, gDB().gConnString, false, false);
    ASSERT_TRUE(otra.gOpenFlag);

    struct Estacion {
        DB_Dll* db;
        DatosCorrida datos;
        int grabadas = 0;
        QStringList errores;   // number: error
    };
    auto correr = [&](Estacion& a, long long desdeA, Estacion& b, long long desdeB, int n) {
        for (int k = 0; k < n; ++k)
            for (auto [e, numero] : {std::pair{&a, desdeA + k}, std::pair{&b, desdeB + k}}) {
                const ResultadoFila r = GrabarFila(*e->db, Fila(numero), e->datos);
                if (r.grabada)
                    ++e->grabadas;
                else
                    e->errores << vb::ZeroPad(numero, 8) + QStringLiteral(": ") + r.error;
            }
    };
    const int n = 20;

    // Disjoint ranges: every row stored.
    Estacion a{&gDB(), Datos(), 0, {}}, b{&otra, Datos(), 0, {}};
    ASSERT_EQ(a.datos.nroAsiento, b.datos.nroAsiento);
    correr(a, 100, b, 200, n);
    EXPECT_EQ(a.grabadas, n);
    EXPECT_EQ(b.grabadas, n);
    EXPECT_TRUE(a.errores.isEmpty()) << a.errores.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(b.errores.isEmpty()) << b.errores.join(QLatin1Char('\n')).toStdString();

    // Overlapping ranges: each number stored once; the other station's row for it is
    // refused as a voucher that exists.
    Estacion c{&gDB(), Datos(), 0, {}}, e{&otra, Datos(), 0, {}};
    correr(c, 300, e, 300 + n / 2, n);
    EXPECT_EQ(c.grabadas + e.grabadas, n + n / 2);
    EXPECT_EQ(c.errores.size() + e.errores.size(), n / 2);
    for (const QString& err : c.errores + e.errores)
        EXPECT_TRUE(err.endsWith(msg::ComprobanteExistente())) << err.toStdString();
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE Observaciones = 'Dorvamex' AND "
                               "IdComprobante BETWEEN '000200000300A' AND '000200000359A'")),
              n + n / 2);

    // No entry number twice, and each voided voucher has its one line.
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex'")), 2 * n + n + n / 2);
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM (SELECT Numero FROM MV_ASIENTOS WHERE Detalle = 'Dorvamex' "
                               "GROUP BY TC, Sucursal, Numero, LETRA HAVING COUNT(*) > 1)")),
              0);
    EXPECT_EQ(N(QStringLiteral("SELECT COUNT(*) FROM (SELECT [NUMERO ASIENTO] FROM MV_ASIENTOS WHERE Detalle = "
                               "'Dorvamex' GROUP BY Periodo, Mes_Operativo, TIPO_REG, [NUMERO ASIENTO] HAVING COUNT(*) > 1)")),
              0);
    EXPECT_TRUE(prompter.shown.empty());
}

// A row's transaction holds the store's write lock from its start, so another station
// that begins meanwhile waits for it instead of failing after it has read.
TEST_F(GrabacionFila, ARowsTransactionHoldsTheStoreFromItsStart)
{
    testing_support::OtraEstacion otra(store->file());
    auto escribir = [&] {
        const int rc = otra.Tomar();
        otra.Soltar();
        return rc;
    };
    ASSERT_EQ(escribir(), SQLITE_OK);
    {
        ado::Transaccion t(gDB());
        ASSERT_TRUE(t.Activa());
        EXPECT_EQ(escribir(), SQLITE_BUSY);
        t.Deshacer();
    }
    EXPECT_EQ(escribir(), SQLITE_OK);
}
