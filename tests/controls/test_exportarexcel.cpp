// The Excel export on a real store, read back from the .xlsx file it writes.
#include "app/ModGlobal.h"
#include "app/PictureBox.h"
#include "controls/Dll_Display.h"
#include "controls/ModExportarExcel.h"
#include "data/DataGlobals.h"
#include "platform/ui/Desktop.h"
#include "platform/Prompter.h"
#include "platform/XlsxWorkbook.h"
#include "tests/controls/XlsxLeido.h"
#include "tests/support/CarpetaTemporal.h"
#include "tests/support/Globales.h"
#include "tests/support/TestStore.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

// A banner that records what it is told and cancels on its n-th CartelMostrar.
struct CartelDePrueba : DisplayDriver {
    // Every call the export makes on this banner is appended here as text, in order, so tests can
    // check both the wording and the sequence that starts with "inicio" and ends with "cerrar".
    QStringList llamadas;
    // Zero or less never cancels; a positive n cancels from the n-th CartelMostrar onward, counted
    // as described at the assignment below.
    int cancelarEn = 0;
    // Runs inside each CartelMostrar before the cancel flag is set, which lets a test act while an
    // export is still in progress.
    std::function<void()> alMostrar;
    void CartelInicio(const QString& t, bool c) override { llamadas << QStringLiteral("inicio %1 %2").arg(t).arg(c); }
    void CartelMostrar(bool& cancelado, const std::optional<QVariant>& a, const std::optional<QVariant>& b,
                       const std::optional<QVariant>& c) override
    {
        // Reads all three optionals without checking them, so this banner expects the export to
        // fill the title, message and counter on every progress call, as the "1 de 3" checks below
        // show.
        llamadas << QStringLiteral("mostrar %1|%2|%3").arg(a->toString(), b->toString(), c->toString());
        if (alMostrar)
            alMostrar();
        // After one "inicio" and k progress calls the list holds k + 1 entries, so size() - 1 is
        // k; with cancelarEn = 4 the fourth progress call is the first to report cancelled.
        cancelado = cancelarEn > 0 && llamadas.size() - 1 >= cancelarEn;
    }
    void CartelCerrar() override { llamadas << QStringLiteral("cerrar"); }
};

// Each test gets a fresh store with the EXPORTA table, a scripted prompter, a file opener that
// only records paths, and a banner factory that exposes the banner it builds.
class ExportarExcelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets globals before building anything so module values left by an earlier test cannot
        // change this one.
        testing_support::ReiniciarGlobales();
        store = std::make_unique<testing_support::TestStore>(QStringLiteral("PRUEBA"), testing_support::TestStore::Schema);
        plat::SetPrompter(&prompter);
        // The opener records each path instead of launching anything and returns abrirResponde, so
        // a test can make the desktop refuse to open the workbook.
        plat::SetFileOpener([this](const QString& ruta) {
            abiertos << ruta;
            return abrirResponde;
        });
        // With the interval at zero the tests expect a progress call on every record, which the "1
        // de 3" text and the cancel-before-the-fourth-record case depend on.
        FijarIntervaloProgresoExcel(0);
        // Answers any access dialog with false so no login prompt can block the run.
        DB_Dll::SetDialogoAcceso([](DatosAcceso&) { return false; });
        testing_support::AbrirGDB(*store);
        // An ASSERT in SetUp stops the test here when the store did not open, instead of running
        // every check against a closed connection.
        ASSERT_TRUE(gDB().gOpenFlag);
        gDB().gEsAdmin = true;
        // One column of each kind the export handles; row 1 fills them all, row 2 holds zeros and
        // a time of day, and row 3 is mostly NULL to produce empty cells.
        store->exec(QStringLiteral(
            "CREATE TABLE EXPORTA (ID INTEGER PRIMARY KEY, Codigo NVARCHAR(10), Importe DECIMAL(18,2), "
            "Fecha DATETIME, Cantidad INT, Precio FLOAT, Activo BIT, Notas NVARCHAR(1800), FhUltimoCosto DATETIME, "
            "Chico SMALLINT, Grande BIGINT, Saldo MONEY);"
            "INSERT INTO EXPORTA VALUES (1, '00123', 1234.5, '2024-12-31 00:00:00', 3, 0.25, 1, 'uno', "
            "'2024-05-06 17:45:00', 7, 9000000000, 10);"
            "INSERT INTO EXPORTA VALUES (2, 'A-1', 0, '2024-01-02 10:30:15', 0, 1.5, 0, 'dos', NULL, 0, 0, 0);"
            "INSERT INTO EXPORTA VALUES (3, 'B', NULL, NULL, 5, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"));
        // The factory stores a raw pointer to each banner it makes while the display keeps
        // ownership; cartel stays nullptr while no banner is requested, which several tests check.
        RegistrarFabricaDisplay([this] {
            auto c = std::make_unique<CartelDePrueba>();
            cartel = c.get();
            return c;
        });
    }

    // Resetting again afterwards keeps the module values set here from reaching other suites.
    void TearDown() override { testing_support::ReiniciarGlobales(); }

    // The workbook handed to the desktop by the last export.
    XlsxLeido abierto() const { return XlsxLeido(abiertos.value(abiertos.size() - 1)); }
    // Builds a path inside this run's temporary folder.
    QString salida(const QString& nombre) const { return QDir(temporal.path()).filePath(nombre); }
    // Where the workbooks handed to the desktop go.
    static QString carpetaPropia()
    {
        // The folder the export is expected to place handed-over workbooks in, under the
        // application data location; tests compare exported paths and permissions against it.
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Exportaciones"));
    }
    // Returns the permission and special bits of the path itself, for example 0600, because lstat
    // does not follow a link; returns -1 when the path does not exist.
    static int Modo(const QString& ruta)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    testing_support::CarpetaTemporal temporal;   // TMPDIR of the run
    std::unique_ptr<testing_support::TestStore> store;
    plat::ScriptedPrompter prompter;
    // Paths handed to the opener, oldest first.
    QStringList abiertos;
    bool abrirResponde = true;
    // Not owned; points at the most recent banner the factory built.
    CartelDePrueba* cartel = nullptr;
};

// The tests' one reset leaves the export's module values as a program starts.
TEST_F(ExportarExcelTest, LaReiniciacionDejaElModuloComoAlEmpezar)
{
    // Gives each module value something other than its starting value so the reset below has
    // something to undo.
    AppExcel = std::make_unique<plat::XlsxWorkbook>(salida(QStringLiteral("libro.xlsx")));
    TituloExcel = QStringLiteral("Titulo");
    SubtituloExcel = QStringLiteral("Subtitulo");
    FilaExcel = 5;
    testing_support::ReiniciarGlobales();
    EXPECT_EQ(AppExcel, nullptr);
    EXPECT_TRUE(TituloExcel.isEmpty());
    EXPECT_TRUE(SubtituloExcel.isEmpty());
    EXPECT_EQ(FilaExcel, 1);
    // The reset also clears the running-export flag.
    EXPECT_FALSE(ExportandoExcel());
}

TEST_F(ExportarExcelTest, TresCamposSinTituloConFormatosYSombras)
{
    QString sql = QStringLiteral("SELECT Codigo, Importe, Fecha FROM EXPORTA ORDER BY ID");
    // Show mode with no title, subtitle, file, bar or totals, so the workbook is written to the
    // application's folder and handed to the opener.
    ExportarExcel(sql, true, {}, {}, {}, nullptr, 0, {});
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_TRUE(abiertos[0].endsWith(QLatin1String(".xlsx")));
    EXPECT_TRUE(abiertos[0].startsWith(carpetaPropia() + QLatin1Char('/')));
    const XlsxLeido x = abierto();
    ASSERT_TRUE(x.valido());
    EXPECT_EQ(x.hojas(), QStringList({"Hoja1", "Hoja2"}));

    // Each header cell carries blue fill, white bold text and a border.
    for (const char* ref : {"A1", "B1", "C1"}) {
        const CeldaLeida h = x.celda(QString::fromLatin1(ref));
        EXPECT_EQ(h.relleno, QStringLiteral("0000FF")) << ref;
        EXPECT_EQ(h.colorLetra, QStringLiteral("FFFFFF")) << ref;
        EXPECT_TRUE(h.negrita && h.borde) << ref;
    }
    EXPECT_EQ(x.celda("A1").valor, QStringLiteral("Codigo"));
    EXPECT_EQ(x.celda("C1").valor, QStringLiteral("Fecha"));

    // tipo "s" is text, "n" a number, and an empty tipo with an empty valor means a NULL left the
    // cell without a value; a grey relleno marks records in odd sheet rows, here row 3.
    struct {
        const char* ref;
        const char* tipo;
        QString valor;
        const char* formato;
        const char* relleno;
    } celdas[] = {
        {"A2", "s", "00123", "@", ""},   // a code keeps its zeros, as text
        {"B2", "n", "1234.5", "#,##0.00", ""},
        {"C2", "n", QString::number(XlsxLeido::Serial(QDateTime(QDate(2024, 12, 31), QTime(0, 0)))), "dd/mm/yyyy", ""},
        {"A3", "s", "A-1", "", "C0C0C0"},
        {"B3", "n", "0", "#,##0.00", "C0C0C0"},   // zero is a number too
        {"C3", "n", QString::number(XlsxLeido::Serial(QDateTime(QDate(2024, 1, 2), QTime(10, 30, 15))), 'g', 15),
         "dd/mm/yyyy hh:mm:ss", "C0C0C0"},   // the time does not lose its date
        {"A4", "s", "B", "", ""},
        {"B4", "", "", "", ""},
        {"C4", "", "", "", ""},
    };
    // A midnight date gets the date-only format while 10:30:15 keeps date and time, so the export
    // chooses the format from each value.
    for (const auto& c : celdas) {
        SCOPED_TRACE(c.ref);
        const CeldaLeida l = x.celda(QString::fromLatin1(c.ref));
        EXPECT_TRUE(x.existe(QString::fromLatin1(c.ref)));
        EXPECT_EQ(l.tipo, QString::fromLatin1(c.tipo));
        // Date serials are fractional days, so numbers are compared with a tolerance instead of as
        // text.
        if (l.tipo == QLatin1String("n"))
            EXPECT_NEAR(l.valor.toDouble(), c.valor.toDouble(), 1e-6);
        else
            EXPECT_EQ(l.valor, c.valor);
        EXPECT_EQ(l.formato, QString::fromLatin1(c.formato));
        EXPECT_EQ(l.relleno, QString::fromLatin1(c.relleno));
    }
    // Header plus three records and no totals row, because no totals were asked for.
    EXPECT_EQ(x.ultimaFila(), 4);
    EXPECT_GT(x.ancho(2), 19.0);   // fitted to "dd/mm/yyyy hh:mm:ss"
    // The first banner call names the title and passes true, shown as 1.
    EXPECT_EQ(cartel->llamadas.first(), QStringLiteral("inicio Exportando a Excel 1"));
    // The counter reads record index "de" record count, so the first record shows "1 de 3".
    EXPECT_EQ(cartel->llamadas[1], QStringLiteral("mostrar Exportando a Excel|Espere Por Favor|1 de 3"));
    EXPECT_EQ(cartel->llamadas.last(), QStringLiteral("cerrar"));
    // A normal export raises no message box.
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(ExportandoExcel());
}

TEST_F(ExportarExcelTest, CadaClaseDeCampoComoNumeroFechaLogicoOTexto)
{
    // The one-argument form uses the defaults, which hand the workbook to the opener, so abierto()
    // finds it.
    ExportarExcel(QStringLiteral("SELECT Cantidad, Precio, Activo, FhUltimoCosto, Chico, Grande, Saldo, Notas "
                                 "FROM EXPORTA WHERE ID = 1"));
    const XlsxLeido x = abierto();
    // D2 expects the midnight serial although row 1 stores 17:45, so this column is written as a
    // date only; MONEY takes "#,##0.00" like DECIMAL, and the BIGINT 9000000000 must come back
    // exactly.
    struct {
        const char* ref;
        const char* tipo;
        double valor;
        const char* formato;
    } celdas[] = {
        {"A2", "n", 3, ""}, {"B2", "n", 0.25, ""}, {"C2", "b", 1, ""},
        {"D2", "n", XlsxLeido::Serial(QDateTime(QDate(2024, 5, 6), QTime(0, 0))), "dd/mm/yyyy"},
        {"E2", "n", 7, ""}, {"F2", "n", 9000000000.0, ""}, {"G2", "n", 10, "#,##0.00"},
    };
    for (const auto& c : celdas) {
        SCOPED_TRACE(c.ref);
        const CeldaLeida l = x.celda(QString::fromLatin1(c.ref));
        EXPECT_EQ(l.tipo, QString::fromLatin1(c.tipo));
        EXPECT_DOUBLE_EQ(l.valor.toDouble(), c.valor);
        EXPECT_EQ(l.formato, QString::fromLatin1(c.formato));
    }
    // The long NVARCHAR column stays text.
    EXPECT_EQ(x.celda("H2").tipo, QStringLiteral("s"));
    EXPECT_EQ(x.celda("H2").valor, QStringLiteral("uno"));
}

TEST_F(ExportarExcelTest, AnchosPorTamanoDefinidoSinFechas)
{
    ExportarExcel(QStringLiteral("SELECT Codigo, Notas FROM EXPORTA"));
    const XlsxLeido x = abierto();
    // The file keeps a width in characters with the cell padding added.
    const auto guardado = [](double caracteres) {
        const int pixeles = int(caracteres * 7 + 0.5) + 5;
        return std::floor(pixeles / 7.0 * 256) / 256;
    };
    // 500 / 90 is about 5.556 characters: int(39.39) + 5 = 44 pixels, giving 1609 / 256 =
    // 6.28515625 once stored.
    EXPECT_DOUBLE_EQ(x.ancho(0), guardado(500.0 / 90.0));
    EXPECT_DOUBLE_EQ(x.ancho(1), guardado(20.0));
}

TEST_F(ExportarExcelTest, TituloTotalesYGrabarEnArchivo)
{
    const QString archivo = salida(QStringLiteral("listado.xlsx"));
    {
        // A file with other content already sits at the target so the test can show that save mode
        // replaces it with a valid workbook.
        QFile viejo(archivo);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
    }
    QString sql = QStringLiteral("SELECT Codigo, Importe, Cantidad FROM EXPORTA ORDER BY ID");
    // Save mode with a title and a totals list whose second name starts with a space.
    ExportarExcel(sql, false, QStringLiteral("Listado"), {}, archivo, nullptr, 0, QStringLiteral("Importe, Cantidad"));
    EXPECT_TRUE(abiertos.isEmpty());   // saved, not handed over
    const XlsxLeido x(archivo);
    ASSERT_TRUE(x.valido());
    // The title row pushes the header to row 2 and the records to rows 3 to 5; the title is red
    // and bold and C1 holds the server date as dd/MM.
    EXPECT_EQ(x.celda("B1").valor, QStringLiteral("Listado"));
    EXPECT_EQ(x.celda("B1").colorLetra, QStringLiteral("FF0000"));
    EXPECT_TRUE(x.celda("B1").negrita);
    EXPECT_EQ(x.celda("C1").valor, FechaServidor().toString(QStringLiteral("dd/MM")));
    EXPECT_EQ(x.celda("C1").colorLetra, QStringLiteral("FF0000"));
    EXPECT_EQ(x.celda("A2").valor, QStringLiteral("Codigo"));
    EXPECT_EQ(x.celda("A3").valor, QStringLiteral("00123"));
    EXPECT_EQ(x.celda("A3").relleno, QStringLiteral("C0C0C0"));   // sheet row 3 is odd
    // Totals go one row below the last record and sum only the record rows; the stored result is
    // 1234.5 + 0 + an empty cell = 1234.5.
    const CeldaLeida total = x.celda("B6");
    EXPECT_EQ(total.tipo, QStringLiteral("f"));
    EXPECT_EQ(total.formula, QStringLiteral("SUM(B3:B5)"));
    EXPECT_DOUBLE_EQ(total.valor.toDouble(), 1234.5);
    EXPECT_TRUE(total.negrita);
    EXPECT_FALSE(x.existe(QStringLiteral("C6")));   // " Cantidad" names no field
    EXPECT_EQ(x.ultimaFila(), 6);
}

TEST_F(ExportarExcelTest, SinTituloElTotalIncluyeElPrimerRegistroYSubtitulo)
{
    // Both names match here, and each total sits under its own column whatever the order of the
    // list: B5 is Cantidad, 3 + 0 + 5 = 8.
    ExportarExcel(QStringLiteral("SELECT Importe, Cantidad FROM EXPORTA ORDER BY ID"), true, {}, {}, {}, nullptr, 0,
                  QStringLiteral("Cantidad,Importe"));
    XlsxLeido x = abierto();
    // With no title the range starts at row 2, the first record.
    EXPECT_EQ(x.celda("B5").formula, QStringLiteral("SUM(B2:B4)"));
    EXPECT_DOUBLE_EQ(x.celda("B5").valor.toDouble(), 8);
    EXPECT_EQ(x.celda("A5").formula, QStringLiteral("SUM(A2:A4)"));

    // A subtitle alone takes row 1 in red, and the header moves to row 2.
    ExportarExcel(QStringLiteral("SELECT Importe FROM EXPORTA"), true, {}, QStringLiteral("Sub"), {}, nullptr, 0, {});
    x = abierto();
    EXPECT_EQ(x.celda("A1").valor, QStringLiteral("Sub"));
    EXPECT_EQ(x.celda("A1").colorLetra, QStringLiteral("FF0000"));
    EXPECT_EQ(x.celda("A2").valor, QStringLiteral("Importe"));
}

TEST_F(ExportarExcelTest, IDFueraDeEncabezadoYDatosYColumnasMasAllaDeAZ)
{
    // The ID column is dropped from both header and data, so Importe moves into column B and C2
    // stays empty.
    ExportarExcel(QStringLiteral("SELECT Codigo, ID, Importe FROM EXPORTA ORDER BY ID"), true, {}, {}, {}, nullptr, 0,
                  QStringLiteral("Importe"));
    XlsxLeido x = abierto();
    EXPECT_EQ(x.celda("B1").valor, QStringLiteral("Importe"));
    EXPECT_DOUBLE_EQ(x.celda("B2").valor.toDouble(), 1234.5);
    EXPECT_FALSE(x.existe(QStringLiteral("C2")));
    // The total still finds Importe by name after the shift.
    EXPECT_EQ(x.celda("B5").formula, QStringLiteral("SUM(B2:B4)"));

    // 54 copies of Cantidad named C1 to C54; C53 is the 53rd column, index 52, which lands in
    // sheet column BA.
    QStringList columnas;
    for (int i = 1; i <= 54; ++i)
        columnas << QStringLiteral("Cantidad AS C%1").arg(i);
    ExportarExcel(QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM EXPORTA"), true,
                  {}, {}, {}, nullptr, 0, QStringLiteral("C53"));
    x = abierto();
    EXPECT_EQ(x.celda("BA1").valor, QStringLiteral("C53"));
    EXPECT_EQ(x.celda("BA5").formula, QStringLiteral("SUM(BA2:BA4)"));
    // Each column repeats Cantidad, so its total is again 3 + 0 + 5 = 8.
    EXPECT_DOUBLE_EQ(x.celda("BA5").valor.toDouble(), 8);

    struct {
        int indice;
        const char* letras;
    } letras[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, ""}, {-1, ""}};
    for (const auto& l : letras)
        EXPECT_EQ(LetraColumnaExcel(l.indice), QString::fromLatin1(l.letras)) << l.indice;
}

TEST_F(ExportarExcelTest, CancelarDejaLasFilasEscritasSinTotalesYTerminaIgual)
{
    // The UNION yields six records ordered 1, 2, 3, 11, 12, 13, so an uncancelled run ends on row
    // 7, the header plus six records.
    ExportarExcel(QStringLiteral("SELECT ID AS N, Importe FROM EXPORTA UNION ALL SELECT ID + 10, Importe FROM EXPORTA "
                                 "ORDER BY 1"),
                  true, {}, {}, {}, nullptr, 0, {});
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_EQ(abierto().ultimaFila(), 7);

    // Replaces the fixture's factory for the second export only, with a banner that cancels at its
    // fourth progress call.
    RegistrarFabricaDisplay([this] {
        auto c = std::make_unique<CartelDePrueba>();
        c->cancelarEn = 4;   // the check before the fourth record
        cartel = c.get();
        return c;
    });
    ExportarExcel(QStringLiteral("SELECT ID AS N, Importe FROM EXPORTA UNION ALL SELECT ID + 10, Importe FROM EXPORTA "
                                 "ORDER BY 1"),
                  true, {}, {}, {}, nullptr, 0, QStringLiteral("Importe"));
    // A cancelled export still hands the workbook to the opener.
    ASSERT_EQ(abiertos.size(), 2);   // the ending still runs
    const XlsxLeido x = abierto();
    // Cancelling before the fourth record leaves rows 1 to 4 and no totals row, although totals
    // were asked for.
    EXPECT_EQ(x.ultimaFila(), 4);    // header and three records, no totals
    EXPECT_EQ(cartel->llamadas.last(), QStringLiteral("cerrar"));
}

// Rows are read one at a time: the banner's total comes from counting the statement,
// and the store takes the program's writes once the export is over or cancelled.
TEST_F(ExportarExcelTest, ElTotalDelCartelEsElDeLaSentenciaYLaBaseQuedaLibre)
{
    // The banner total must match the statement's own count: 3 rows, 6 from the UNION, 3 distinct
    // Activo values (1, 0 and NULL), and 3 again when cancelled at the second call.
    struct Caso {
        const char* sql;
        int cancelarEn;
        const char* total;
    } casos[] = {
        {"SELECT Codigo, Importe FROM EXPORTA ORDER BY ID", 0, " de 3"},
        {"SELECT ID AS N FROM EXPORTA UNION ALL SELECT ID + 10 FROM EXPORTA ORDER BY 1", 0, " de 6"},
        {"SELECT DISTINCT Activo FROM EXPORTA", 0, " de 3"},
        {"SELECT Codigo FROM EXPORTA ORDER BY ID", 2, " de 3"},
    };
    int insertados = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        // Captures the case by reference; the factory is used only by the export inside this
        // iteration.
        RegistrarFabricaDisplay([this, &c] {
            auto d = std::make_unique<CartelDePrueba>();
            d->cancelarEn = c.cancelarEn;
            cartel = d.get();
            return d;
        });
        ExportarExcel(QString::fromLatin1(c.sql), true, {}, {}, {}, nullptr, 0, {});
        ASSERT_NE(cartel, nullptr);
        // Every progress call, not only the first, must end with the expected total.
        const QStringList mostrados = cartel->llamadas.filter(QStringLiteral("mostrar"));
        ASSERT_FALSE(mostrados.isEmpty());
        for (const QString& m : mostrados)
            EXPECT_TRUE(m.endsWith(QLatin1String(c.total))) << m.toStdString();

        // A write transaction right after each export must succeed with no errors, showing the
        // export left no read or lock behind on the store.
        gDB().EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION\nINSERT INTO EXPORTA (ID, Codigo) VALUES (%1, 'n')\n"
                                                "COMMIT TRANSACTION")
                                     .arg(100 + insertados));
        EXPECT_EQ(gDB().gCnn().Errors().Count(), 0);
        ++insertados;
        // Removes the inserted row so every case starts from the same three records.
        gDB().EjecutaConsultaSQL(QStringLiteral("DELETE FROM EXPORTA WHERE ID >= 100"));
        EXPECT_EQ(gDB().gCnn().Errors().Count(), 0);
    }
}

TEST_F(ExportarExcelTest, SinFilasNadaYMostrarNoBorraElArchivo)
{
    // The file already exists so the test can show what an empty result does to it.
    const QString archivo = salida(QStringLiteral("queda.xlsx"));
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("queda");
    }
    // Save mode with no rows removes the file and neither opens anything nor asks for a banner.
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA WHERE ID = 99"), false, {}, {}, archivo, nullptr, 0, {});
    EXPECT_FALSE(QFile::exists(archivo));   // save mode replaces the file even without rows
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_EQ(cartel, nullptr);             // no banner was ever asked for

    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("queda");
    }
    // In show mode the file argument is left untouched and the workbook goes to the opener
    // instead.
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"), true, {}, {}, archivo, nullptr, 0, {});
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("queda"));
    EXPECT_EQ(abiertos.size(), 1);
}

TEST_F(ExportarExcelTest, UnSoloMensajeCuandoNoSePuedeGrabarOAbrir)
{
    // A save into a folder that does not exist fails before any row is read.
    prompter.answerMsgBox(plat::mb::IdOK);
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"), false, {}, {}, salida(QStringLiteral("no/existe.xlsx")),
                  nullptr, 0, {});
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].prompt, QStringLiteral("No se pudo crear el libro de Excel.\r\nNo se pudo escribir el archivo %1: "
                                                       "la carpeta no existe")
                                            .arg(salida(QStringLiteral("no/existe.xlsx"))));
    EXPECT_EQ(prompter.shown[0].buttons, plat::mb::Critical);
    EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Aviso al Operador!!!"));
    EXPECT_EQ(cartel, nullptr);   // no banner for a workbook that never started

    // no place for the workbook handed to the desktop: the user's data folder cannot be made
    const QByteArray datos = qgetenv("XDG_DATA_HOME");
    {
        // A plain file named "archivo" makes "archivo/datos" impossible to create as a folder; on
        // Unix Qt derives the application data location from XDG_DATA_HOME.
        QFile f(salida(QStringLiteral("archivo")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qputenv("XDG_DATA_HOME", salida(QStringLiteral("archivo/datos")).toLocal8Bit());
    prompter.answerMsgBox(plat::mb::IdOK);
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"));
    qputenv("XDG_DATA_HOME", datos);
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_TRUE(prompter.shown[1].prompt.startsWith(QLatin1String("No se pudo crear el libro de Excel.\r\nNo se pudo crear la carpeta ")));
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_EQ(cartel, nullptr);

    // The opener now reports failure: the operator gets one "Aviso al Usuario" naming the path,
    // and the workbook stays on disk.
    abrirResponde = false;
    prompter.answerMsgBox(plat::mb::IdOK);
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"));
    ASSERT_EQ(prompter.shown.size(), 3u);
    EXPECT_TRUE(prompter.shown[2].prompt.contains(abiertos.last()));
    EXPECT_EQ(prompter.shown[2].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_TRUE(XlsxLeido(abiertos.last()).valido());   // the workbook stays for the operator
}

// Workbooks are the operator's alone: written 0600 into a 0700 folder of the user's own,
// under their name only when whole, never through a link.
TEST_F(ExportarExcelTest, ElLibroEsSoloDelUsuarioYNuncaSeEscribeAtravesDeUnEnlace)
{
    const QString propia = carpetaPropia();
    ASSERT_TRUE(QDir().mkpath(propia));
    // Widens the folder to 0755 before the export.
    QFile::setPermissions(propia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"));
    ASSERT_EQ(abiertos.size(), 1);
    EXPECT_EQ(QFileInfo(abiertos[0]).absolutePath(), propia);
    EXPECT_EQ(Modo(propia), 0700);   // a wider folder is narrowed
    EXPECT_EQ(Modo(abiertos[0]), 0600);
    EXPECT_TRUE(XlsxLeido(abiertos[0]).valido());
    // nothing else is left in the folder (no half-written or working copy)
    EXPECT_EQ(QDir(propia).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(abiertos[0]).fileName()});

    // A save to a name holding a link replaces the link; the file it pointed to is untouched.
    const QString ajeno = salida(QStringLiteral("ajeno.txt"));
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ajeno");
    }
    const QString enlace = salida(QStringLiteral("enlace.xlsx"));
    // enlace.xlsx is a symbolic link to another file of the run.
    ASSERT_TRUE(QFile::link(ajeno, enlace));
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"), false, {}, {}, enlace, nullptr, 0, {});
    // The link is replaced by a regular 0600 workbook, while the file it pointed to keeps its
    // original content.
    EXPECT_FALSE(QFileInfo(enlace).isSymLink());
    EXPECT_EQ(Modo(enlace), 0600);
    EXPECT_TRUE(XlsxLeido(enlace).valido());
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ajeno"));

    // The folder of the user's own replaced by a link elsewhere: refused, nothing written there.
    const QString otra = salida(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(otra));
    ASSERT_TRUE(QDir(propia).removeRecursively());
    ASSERT_TRUE(QFile::link(otra, propia));
    prompter.answerMsgBox(plat::mb::IdOK);
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].prompt, QStringLiteral("No se pudo crear el libro de Excel.\r\nLa carpeta %1 no es una "
                                                       "carpeta propia del usuario.")
                                            .arg(propia));
    EXPECT_TRUE(QDir(otra).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Still one opened workbook, the one from the start of this test.
    EXPECT_EQ(abiertos.size(), 1);
}

TEST_F(ExportarExcelTest, UnaSegundaExportacionNoArrancaMientrasCorreLaPrimera)
{
    int adentro = 0;
    // Asking for the display runs the factory now, so cartel points at the banner the export will
    // use before the hook is set on it.
    gDisplay();   // the test banner
    // Each progress call tries a nested export while the first is running; it must return without
    // starting, which the single opened workbook confirms.
    cartel->alMostrar = [&] {
        ++adentro;
        EXPECT_TRUE(ExportandoExcel());
        ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"));
    };
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"));
    // One progress call per record of the three, each attempting the nested export.
    EXPECT_EQ(adentro, 3);
    EXPECT_EQ(abiertos.size(), 1);
    EXPECT_FALSE(ExportandoExcel());
}

TEST_F(ExportarExcelTest, ConElCartelRealOConUnaBarraDeProgreso)
{
    // Switches from the test factory to the real banner for this test.
    RegistrarDisplay();
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"));
    auto* real = dynamic_cast<Dll_Display*>(&gDisplay());
    ASSERT_NE(real, nullptr);
    // The real banner's form is gone once the export ends.
    EXPECT_EQ(real->Formulario(), nullptr);   // closed at the end
    EXPECT_EQ(abiertos.size(), 1);

    PictureBox barra;
    barra.resize(200, 20);
    // The same export with a PictureBox passed as progress bar; a non-white pixel near its left
    // edge shows the bar was drawn.
    ExportarExcel(QStringLiteral("SELECT Codigo FROM EXPORTA"), true, QStringLiteral("Clientes"), {}, {}, &barra, 0, {});
    EXPECT_EQ(abiertos.size(), 2);
    EXPECT_EQ(real->Formulario(), nullptr);
    EXPECT_NE(barra.Imagen().pixel(2, 10), QColor(Qt::white).rgb());   // the bar was drawn
}

} // namespace
