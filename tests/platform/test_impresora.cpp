// Handing a written PDF over: to the spooler as an argument list (a stand-in lp on the
// PATH records what it was given), or into the file the print dialog named.
#include "platform/ui/Impresora.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Escribir(const QString& archivo, const QByteArray& texto)
{
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PathConLp {
public:
    explicit PathConLp(const QString& carpeta) : antes_(qgetenv("PATH"))
    {
        qputenv("PATH", carpeta.toLocal8Bit() + ':' + antes_);
    }
    ~PathConLp() { qputenv("PATH", antes_); }

private:
    QByteArray antes_;
};

} // namespace

TEST(Impresora, TheFileGoesToTheSpoolerOrIntoTheChosenFile)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("reporte; rm -rf x.pdf"));
    Escribir(pdf, "%PDF-1.4 prueba");
    const QString lp = dir.filePath(QStringLiteral("lp"));
    Escribir(lp, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                 "[ \"$2\" = apagada ] && { echo 'lp: printer apagada is not accepting jobs' >&2; exit 1; }\nexit 0\n");
    QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PathConLp path(dir.path());

    QString error;
    EXPECT_TRUE(plat::EnviarAImpresora(pdf, {QStringLiteral("Oficina 2"), QString(), 2}, &error)) << error.toStdString();
    EXPECT_EQ(Leer(dir.filePath(QStringLiteral("args"))), QByteArray("-d\nOficina 2\n-n\n2\n--\n") + pdf.toLocal8Bit() + '\n');

    EXPECT_FALSE(plat::EnviarAImpresora(pdf, {QStringLiteral("apagada"), QString(), 1}, &error));
    EXPECT_EQ(error, QStringLiteral("lp: printer apagada is not accepting jobs"));
    EXPECT_FALSE(plat::EnviarAImpresora(pdf, {QString(), QString(), 1}, &error));
    EXPECT_FALSE(plat::EnviarAImpresora(dir.filePath(QStringLiteral("no.pdf")), {QStringLiteral("Oficina 2"), QString(), 1}, &error));

    // Printing to a file replaces what the file held.
    const QString destino = dir.filePath(QStringLiteral("papel.pdf"));
    Escribir(destino, "viejo");
    EXPECT_TRUE(plat::EnviarAImpresora(pdf, {QStringLiteral("PDF"), destino, 1}, &error));
    EXPECT_EQ(Leer(destino), QByteArray("%PDF-1.4 prueba"));
}
