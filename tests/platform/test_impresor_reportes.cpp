// The report object on its own: a layout registered under a name writes its pages into
// a PDF named after the report and its first and last records, and every failure
// leaves no file behind.
#include "platform/Ado.h"
#include "platform/ArchivoEntero.h"
#include "platform/XlsxWorkbook.h"
#include "platform/ui/ImpresorReportes.h"
#include "tests/support/CarpetaTemporal.h"
#include "tests/support/SoloLectura.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Shows one text per key, one key a page; a key of 0 fails the drawing.
class Prueba : public DisenoReporte {
public:
    bool Leer(ado::Connection&, const QString& seleccion, const QStringList&, std::vector<qlonglong>& claves,
              QString& error) override
    {
        if (seleccion == QLatin1String("mala")) {
            error = QStringLiteral("selección mala");
            return false;
        }
        for (const QString& s : seleccion.split(QLatin1Char(','), Qt::SkipEmptyParts))
            claves_.push_back(s.toLongLong());
        claves = claves_;
        return true;
    }
    bool Dibujar(plat::LienzoReporte& lienzo, ado::Connection&, QString& error) override
    {
        for (qlonglong c : claves_) {
            if (alDibujar)
                alDibujar(c);
            if (c == 0) {
                error = QStringLiteral("clave cero");
                return false;
            }
            if (!lienzo.nuevaPagina(error))
                return false;
            lienzo.fuente(40);
            lienzo.texto(QRectF(100, 100, 1000, 60), QString::number(c));
        }
        return true;
    }

    // Called before each key is drawn (tests act while the report is half-written).
    static inline std::function<void(qlonglong)> alDibujar;

private:
    std::vector<qlonglong> claves_;
};

int Modo(const QString& ruta)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList Todo(const QString& carpeta)
{
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class ImpresorReportesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DORVAMEX_CARPETAREPORTES", salida.path().toUtf8());
        ImpresorReportes::Registrar(QStringLiteral("Prueba_Reporte"), [] { return std::make_unique<Prueba>(); });
        ImpresorReportes::SetObservador([this](const ImpresorReportes::Pagina& p) { paginas.push_back(p); });
    }
    void TearDown() override
    {
        Prueba::alDibujar = {};
        ImpresorReportes::SetObservador({});
        qunsetenv("DORVAMEX_CARPETAREPORTES");
    }
    int pdfs() const { return int(QDir(salida.path()).entryList({QStringLiteral("*.pdf")}).size()); }

    QTemporaryDir salida;
    ado::Connection conexion;
    ImpresorReportes reportes;
    ReporteEscrito escrito;
    std::vector<ImpresorReportes::Pagina> paginas;
};

} // namespace

TEST_F(ImpresorReportesTest, ARegisteredLayoutWritesItsPagesUnderTheReportName)
{
    ASSERT_TRUE(reportes.EscribirReporte(conexion, QStringLiteral("prueba_reporte"), QStringLiteral("7,3,9"), {}, escrito));
    EXPECT_EQ(escrito.libros, (std::vector<qlonglong>{7, 3, 9}));
    EXPECT_EQ(escrito.archivo, reportes.UltimoArchivo());
    EXPECT_EQ(QFileInfo(escrito.archivo).absolutePath(), QDir(salida.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(escrito.archivo).fileName().startsWith(QStringLiteral("PRUEBA_REPORTE_7-9_")));
    QFile pdf(escrito.archivo);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    ASSERT_EQ(paginas.size(), 3u);
    EXPECT_EQ(paginas[2].reporte, QStringLiteral("PRUEBA_REPORTE"));
    EXPECT_EQ(paginas[2].numero, 3);
    EXPECT_EQ(paginas[2].textos, QStringList{QStringLiteral("9")});

    // Nothing picked: true, and nothing written.
    ASSERT_TRUE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QString(), {}, escrito));
    EXPECT_TRUE(escrito.archivo.isEmpty());
    EXPECT_EQ(pdfs(), 1);
}

TEST_F(ImpresorReportesTest, EveryFailureIsToldAndLeavesNoFile)
{
    struct Caso {
        const char* nombre;
        const char* seleccion;
        const char* error;
    };
    const Caso casos[] = {
        {"OTRO_REPORTE", "1", "Reporte desconocido: OTRO_REPORTE"},
        {"PRUEBA_REPORTE", "mala", "selección mala"},
        {"PRUEBA_REPORTE", "4,0,5", "clave cero"},
    };
    for (const Caso& c : casos) {
        QString error;
        EXPECT_FALSE(reportes.EscribirReporte(conexion, QString::fromLatin1(c.nombre), QString::fromLatin1(c.seleccion),
                                              {}, escrito, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_TRUE(escrito.archivo.isEmpty());
    }
    QString error;
    qputenv("DORVAMEX_CARPETAREPORTES", (salida.path() + QStringLiteral("/no/existe")).toUtf8());
    EXPECT_FALSE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("1"), {}, escrito, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("No se pudo escribir el archivo ")));
    EXPECT_EQ(pdfs(), 0);
    EXPECT_TRUE(reportes.UltimoArchivo().isEmpty());
}

TEST_F(ImpresorReportesTest, WithoutAFolderSetReportsArePrivateToTheUser)
{
    qunsetenv("DORVAMEX_CARPETAREPORTES");
    const testing_support::CarpetaTemporal temporal;   // the link made below goes with it
    const QString propia =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Reportes"));
    EXPECT_EQ(ImpresorReportes::CarpetaSalida(), propia);
    ASSERT_TRUE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("5"), {}, escrito));
    EXPECT_EQ(QFileInfo(escrito.archivo).absolutePath(), propia);
    EXPECT_EQ(Modo(propia), 0700);
    EXPECT_EQ(Modo(escrito.archivo), 0600);
    EXPECT_EQ(Todo(propia), QStringList{QFileInfo(escrito.archivo).fileName()});

    // A link in place of the folder is not written through.
    QTemporaryDir otra;
    ASSERT_TRUE(QDir(propia).removeRecursively());
    ASSERT_TRUE(QFile::link(otra.path(), propia));
    QString error;
    EXPECT_FALSE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("5"), {}, escrito, &error));
    EXPECT_EQ(error, QStringLiteral("La carpeta %1 no es una carpeta propia del usuario.").arg(propia));
    EXPECT_TRUE(Todo(otra.path()).isEmpty());
}

// The user's own reports and exports folders are made private by taking from group and
// others what they may do; what the user took from the folder itself stays taken. A folder
// the user made read-only is left so, and a report or workbook is refused there with the
// cause a read-only folder set in the settings gives.
TEST_F(ImpresorReportesTest, TheUsersOwnFolderIsNarrowedButNeverGivenBackARightTheUserTookAway)
{
    qunsetenv("DORVAMEX_CARPETAREPORTES");
    const testing_support::CarpetaTemporal temporal;
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const struct {
        int antes;
        int despues;
    } modos[] = {{0755, 0700}, {0777, 0700}, {0700, 0700}, {0500, 0500}, {0550, 0500}, {0570, 0500}};
    for (const QString& nombre : {QStringLiteral("Reportes"), QStringLiteral("Exportaciones")}) {
        const QString propia = QDir(datos).filePath(nombre);
        ASSERT_TRUE(QDir().mkpath(propia));
        for (const auto& m : modos) {
            SCOPED_TRACE(qPrintable(nombre + QStringLiteral(" %1").arg(m.antes, 0, 8)));
            ASSERT_EQ(::chmod(QFile::encodeName(propia).constData(), mode_t(m.antes)), 0);
            QString error;
            EXPECT_EQ(plat::CarpetaPropia(nombre, &error), propia) << qPrintable(error);
            EXPECT_EQ(Modo(propia), m.despues);
        }

        SCOPED_TRACE(qPrintable(nombre + QStringLiteral(" read-only")));
        ASSERT_EQ(::chmod(QFile::encodeName(propia).constData(), 0500), 0);
        const testing_support::SoloLectura bloqueo(propia);
        if (!bloqueo.hecho()) {
            std::cerr << "(skipped: this file system cannot make a folder refuse writes to root)\n";
            continue;
        }
        QString error;
        if (nombre == QLatin1String("Reportes")) {
            EXPECT_FALSE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("5"), {},
                                                  escrito, &error));
        } else {
            EXPECT_EQ(plat::CarpetaPropia(nombre, &error), propia) << qPrintable(error);
            plat::XlsxWorkbook libro(QDir(propia).filePath(QStringLiteral("Exportacion_1.xlsx")));
            EXPECT_FALSE(libro.addSheet(QStringLiteral("Hoja1")) && libro.close());
            error = libro.error();
        }
        EXPECT_TRUE(error.startsWith(QStringLiteral("No se pudo escribir el archivo ") + propia + QLatin1Char('/')))
            << qPrintable(error);
        EXPECT_TRUE(error.endsWith(QStringLiteral(": no hay permiso para escribir allí"))) << qPrintable(error);
        EXPECT_EQ(Modo(propia), 0500);
        EXPECT_TRUE(Todo(propia).isEmpty());
    }
}

TEST_F(ImpresorReportesTest, AReportAppearsUnderItsNameOnlyWholeAndNeverThroughALink)
{
    // While the pages are drawn nothing is under the report's name; a link planted there
    // (its name read off the working folder) is left alone and a fresh name is taken.
    QTemporaryDir otra;
    const QString ajeno = QDir(otra.path()).filePath(QStringLiteral("ajeno.pdf"));
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ajeno");
    }
    QString plantado;
    Prueba::alDibujar = [&](qlonglong c) {
        QStringList hay = Todo(salida.path());
        hay.removeOne(QFileInfo(plantado).fileName());
        ASSERT_EQ(hay.size(), 1);
        EXPECT_TRUE(hay[0].startsWith(QStringLiteral(".PRUEBA_REPORTE_7-9_")));
        EXPECT_EQ(Modo(salida.filePath(hay[0])), 0700);
        if (c == 8) {
            plantado = salida.filePath(hay[0].mid(1, hay[0].lastIndexOf(QLatin1Char('-')) - 1));
            ASSERT_TRUE(QFile::link(ajeno, plantado));
        }
    };
    ASSERT_TRUE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("7,8,9"), {}, escrito));
    ASSERT_FALSE(plantado.isEmpty());
    EXPECT_TRUE(plantado.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(escrito.archivo, plantado.chopped(4) + QStringLiteral("_2.pdf"));
    EXPECT_EQ(reportes.UltimoArchivo(), escrito.archivo);
    EXPECT_EQ(Modo(escrito.archivo), 0600);
    EXPECT_TRUE(QFileInfo(plantado).isSymLink());
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ajeno"));
    EXPECT_EQ(Todo(salida.path()).size(), 2);   // the link and the report, no working copy

    // A render that fails halfway leaves nothing at all.
    ASSERT_TRUE(QFile::remove(plantado));
    ASSERT_TRUE(QFile::remove(escrito.archivo));
    Prueba::alDibujar = {};
    QString error;
    EXPECT_FALSE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("4,5,0,6"), {},
                                          escrito, &error));
    EXPECT_EQ(error, QStringLiteral("clave cero"));
    EXPECT_TRUE(Todo(salida.path()).isEmpty());
}

namespace {

// Runs a writer that is killed halfway through `archivo`; the working folder it leaves.
QString Cortado(const QString& archivo)
{
    QProcess p;
    p.start(QStringLiteral(ESCRITOR_CORTADO), {archivo});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::CrashExit)
        return {};
    return QFileInfo(QString::fromLocal8Bit(p.readAllStandardOutput().trimmed())).absolutePath();
}

} // namespace

// A report or workbook killed while written leaves its hidden working folder (a partial
// file inside); the next one written into that folder removes such leftovers of this
// user's that no running program holds, and nothing else: a folder a writer still holds,
// one not marked as a writer's, one holding more than its file, one narrowed or widened
// by hand, another user's, a link.
TEST_F(ImpresorReportesTest, TheNextFileRemovesWhatAKilledWriterLeft)
{
    QStringList quedan;   // what is not ours to remove
    const QString conCarpeta = Cortado(salida.filePath(QStringLiteral("mas.pdf")));
    ASSERT_TRUE(QDir(conCarpeta).mkdir(QStringLiteral("otra")));
    const QString abierta = Cortado(salida.filePath(QStringLiteral("abierta.pdf")));
    ASSERT_EQ(::chmod(QFile::encodeName(abierta).constData(), 0755), 0);
    const QString ajena = salida.filePath(QStringLiteral(".ajeno.pdf-abc123"));
    ASSERT_TRUE(QDir().mkdir(ajena));
    ASSERT_EQ(::chmod(QFile::encodeName(ajena).constData(), 0700), 0);
    QFile(ajena + QStringLiteral("/ajeno.pdf")).open(QIODevice::WriteOnly);
    QTemporaryDir otra;
    const QString destinoEnlace = Cortado(otra.filePath(QStringLiteral("enlace.pdf")));
    const QString enlace = salida.filePath(QFileInfo(destinoEnlace).fileName());
    ASSERT_TRUE(QFile::link(destinoEnlace, enlace));
    plat::ArchivoEntero vivo(salida.filePath(QStringLiteral("vivo.pdf")), plat::ArchivoEntero::Nombre::Libre);
    const QString enUso = QFileInfo(vivo.rutaDeTrabajo()).absolutePath();
    quedan << conCarpeta << abierta << ajena << enlace << enUso;
    if (::geteuid() == 0) {
        const QString deOtro = Cortado(salida.filePath(QStringLiteral("otro.pdf")));
        ASSERT_EQ(::lchown(QFile::encodeName(deOtro).constData(), 65534, 65534), 0);
        quedan << deOtro;
    }
    // Each writer killed sweeps too: only the last one's folder is left.
    const QString cortadoLibro = Cortado(salida.filePath(QStringLiteral("Exportacion_x.xlsx")));
    const QString cortado = Cortado(salida.filePath(QStringLiteral("PRUEBA_REPORTE_1-2_x.pdf")));
    ASSERT_FALSE(cortado.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cortadoLibro));
    EXPECT_EQ(Todo(cortado).size(), 2);   // the partial file and the mark
    for (const QString& q : quedan)
        ASSERT_TRUE(QFileInfo(q).exists() || QFileInfo(q).isSymLink()) << q.toStdString();

    ASSERT_TRUE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("5"), {}, escrito));
    EXPECT_FALSE(QFileInfo::exists(cortado));
    for (const QString& q : quedan)
        EXPECT_TRUE(QFileInfo(q).exists() || QFileInfo(q).isSymLink()) << q.toStdString();
    EXPECT_EQ(Todo(destinoEnlace).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(escrito.archivo));

    // A workbook sweeps its folder the same way.
    QTemporaryDir exportaciones;
    const QString libroCortado = Cortado(exportaciones.filePath(QStringLiteral("Exportacion_1.xlsx")));
    ASSERT_FALSE(libroCortado.isEmpty());
    plat::XlsxWorkbook libro(exportaciones.filePath(QStringLiteral("Exportacion_2.xlsx")), true);
    ASSERT_TRUE(libro.addSheet(QStringLiteral("Hoja1")));
    ASSERT_TRUE(libro.close()) << libro.error().toStdString();
    EXPECT_EQ(Todo(exportaciones.path()), QStringList{QStringLiteral("Exportacion_2.xlsx")});
}
