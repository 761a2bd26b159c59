// Handing a written PDF over: checked first (lp there, the printer known), then to the
// spooler as an argument list, each of its roads told apart (a stand-in spooler is the
// whole PATH), or into the file the print dialog named.
#include "platform/ui/Impresora.h"
#include "tests/support/SpoolerDePrueba.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::SpoolerDePrueba;

namespace {

// The ASSERT in a void helper ends only this helper on failure, and the test goes on without the
// file.
void Escribir(const QString& archivo, const QByteArray& texto)
{
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

// A file that cannot be opened reads as empty, so a file that was never written compares unequal
// to any expected content.
QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A destination with an empty file path and one copy, meaning the job goes to the named printer
// and not into a file.
plat::DestinoImpresion Impresora(const char* nombre) { return {QString::fromUtf8(nombre), QString(), 1}; }

} // namespace

// The check is made before any copies are counted: lp must be present, lpstat must answer, and the
// printer must be known; each case's printer name leads to the error listed.
TEST(Impresora, APrinterIsCheckedBeforeAnythingIsCounted)
{
    struct Caso {
        bool conLp, conLpstat;
        const char* impresora;
        const char* error;   // nullptr: it may print
    } casos[] = {
        {true, true, "Oficina 2", nullptr},
        {true, true, "desconocida", "La impresora desconocida no es conocida por el sistema de impresión."},
        {true, true, "lenta", "El sistema de impresión no respondió por la impresora lenta."},
        {true, true, "  ", "No se eligió una impresora."},
        {false, true, "Oficina 2", "No se encontró el programa de impresión lp."},
        {true, false, "Oficina 2", "No se pudo consultar la impresora Oficina 2: no se pudo iniciar el programa lpstat."},
    };
    for (const Caso& c : casos) {
        SpoolerDePrueba spooler(c.conLp, c.conLpstat);
        QString error;
        // A passing check must leave the error empty, and a failing one must give exactly the
        // listed text.
        EXPECT_EQ(plat::ComprobarImpresora(Impresora(c.impresora), &error), c.error == nullptr) << c.impresora;
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString()) << c.impresora;
    }
    // A print into a file needs no spooler.
    SpoolerDePrueba sinNada(false, false);
    // A destination with a file path is checked without lp or lpstat, so it passes with neither
    // program present.
    EXPECT_TRUE(plat::ComprobarImpresora({QStringLiteral("PDF"), QStringLiteral("/tmp/x.pdf"), 1}));
}

TEST(Impresora, TheSpoolerQueuesRefusesOrGivesNoAnswer)
{
    QTemporaryDir dir;
    // The semicolon and spaces in the name make sure the path reaches lp as one argument,
    // untouched by any shell.
    const QString pdf = dir.filePath(QStringLiteral("reporte; rm -rf x.pdf"));
    Escribir(pdf, "%PDF-1.4 prueba");
    struct Caso {
        bool conLp;
        const char* impresora;
        // Hecha is delivered, Fallida is refused or never started, and Incierta is no answer in
        // time, when it is unknown whether the job arrived.
        plat::Entrega entrega;
        const char* error;
    } casos[] = {
        {true, "Oficina 2", plat::Entrega::Hecha, ""},
        {true, "apagada", plat::Entrega::Fallida,
         "La impresora apagada rechazó el reporte (lp: printer apagada is not accepting jobs)."},
        {false, "Oficina 2", plat::Entrega::Fallida, "No se pudo iniciar el programa de impresión lp."},
        {true, "", plat::Entrega::Fallida, "No se eligió una impresora."},
        {true, "colgada", plat::Entrega::Incierta,
         "La impresora colgada no respondió a tiempo: no se sabe si recibió el reporte."},
        {true, "rota", plat::Entrega::Incierta, "La impresora rota no respondió a tiempo: no se sabe si recibió el reporte."},
    };
    for (const Caso& c : casos) {
        SpoolerDePrueba spooler(c.conLp);
        QString error;
        EXPECT_EQ(plat::EnviarAImpresora(pdf, {QString::fromUtf8(c.impresora), QString(), 2}, &error), c.entrega)
            << c.impresora;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.impresora;
        if (c.entrega == plat::Entrega::Hecha) {
            // The expected arguments, one per line, are the printer joined to -d, then -n and the
            // copy count 2, then "--" so the path can never be read as an option, then the path.
            EXPECT_EQ(spooler.argumentos(), QByteArray("-dOficina 2\n-n\n2\n--\n") + pdf.toLocal8Bit() + '\n');
        }
    }
    QString error;
    // A PDF that does not exist fails before it reaches the spooler.
    EXPECT_EQ(plat::EnviarAImpresora(dir.filePath(QStringLiteral("no.pdf")), Impresora("Oficina 2"), &error),
              plat::Entrega::Fallida);
}

TEST(Impresora, PrintingToAFileReplacesItWholeAndNeverThroughALink)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("reporte.pdf"));
    Escribir(pdf, "%PDF-1.4 prueba");
    const QString destino = dir.filePath(QStringLiteral("papel.pdf"));
    Escribir(destino, "viejo");
    QString error;
    // Printing to a file replaces the old content of the destination with the PDF's bytes.
    EXPECT_EQ(plat::EnviarAImpresora(pdf, {QStringLiteral("PDF"), destino, 1}, &error), plat::Entrega::Hecha);
    EXPECT_EQ(Leer(destino), QByteArray("%PDF-1.4 prueba"));

    const QString ajeno = dir.filePath(QStringLiteral("ajeno"));
    Escribir(ajeno, "ajeno");
    const QString enlace = dir.filePath(QStringLiteral("enlace.pdf"));
    ASSERT_TRUE(QFile::link(ajeno, enlace));
    // A link at the destination is replaced by a regular file holding the PDF; the link's target
    // keeps its own content, and the new file can be read and written only by its owner.
    EXPECT_EQ(plat::EnviarAImpresora(pdf, {QStringLiteral("PDF"), enlace, 1}, &error), plat::Entrega::Hecha);
    EXPECT_EQ(Leer(ajeno), QByteArray("ajeno"));
    EXPECT_FALSE(QFileInfo(enlace).isSymLink());
    EXPECT_EQ(Leer(enlace), QByteArray("%PDF-1.4 prueba"));
    EXPECT_EQ(QFile::permissions(enlace), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    EXPECT_EQ(plat::EnviarAImpresora(pdf, {QStringLiteral("PDF"), dir.filePath(QStringLiteral("no/hay.pdf")), 1}, &error),
              plat::Entrega::Fallida);
    // A destination whose folder does not exist fails and names the full path in the error.
    EXPECT_EQ(error, QStringLiteral("No se pudo escribir el archivo %1: la carpeta no existe").arg(dir.filePath(QStringLiteral("no/hay.pdf"))));
}

// The spooler's error output is told by its first line, cut to 200 characters, however
// much it writes; the printer's name goes attached to its option, so a name that starts
// with "-" is a printer, never an option of lp or lpstat.
TEST(Impresora, TheSpoolersAnswerIsItsFirstLineAndANameIsNeverAnOption)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("reporte.pdf"));
    Escribir(pdf, "%PDF-1.4 prueba");
    SpoolerDePrueba spooler;
    QString error;
    EXPECT_EQ(plat::EnviarAImpresora(pdf, Impresora("charlatana"), &error), plat::Entrega::Fallida);
    // Only the first line of lp's error output is kept, cut to 200 characters: "lp: " is 4 of
    // them, followed by 196 x's and then the ellipsis.
    EXPECT_EQ(error, QStringLiteral("La impresora charlatana rechazó el reporte (lp: %1…).").arg(QString(196, QLatin1Char('x'))));

    const plat::DestinoImpresion guion = Impresora("-o job-sheets=x");
    EXPECT_TRUE(plat::ComprobarImpresora(guion, &error)) << error.toStdString();
    // The name is joined to -p with no space between them, so a name that begins with "-" is still
    // read as the printer; lp receives it the same way, joined to -d.
    EXPECT_EQ(spooler.argumentosLpstat(), QByteArray("-p-o job-sheets=x\n"));
    EXPECT_EQ(plat::EnviarAImpresora(pdf, guion, &error), plat::Entrega::Hecha);
    EXPECT_EQ(spooler.argumentos(), QByteArray("-d-o job-sheets=x\n-n\n1\n--\n") + pdf.toLocal8Bit() + '\n');
}
