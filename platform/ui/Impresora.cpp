#include "platform/ui/Impresora.h"
#include "platform/ArchivoEntero.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

namespace plat {

namespace {
constexpr int kEsperaInicioMs = 10000;
constexpr int kEsperaFinMs = 60000;
int gEsperaInicioMs = kEsperaInicioMs;
int gEsperaFinMs = kEsperaFinMs;

enum class Fin { Bien, NoArranco, Error, SinRespuesta };

constexpr int kLargoAviso = 200;        // characters of the error line the operator is shown
constexpr qsizetype kBytesLinea = 1024; // bytes kept to find it: more than kLargoAviso characters

// The first line with text a program writes to its error output, kept as it arrives and cut
// to kLargoAviso characters; the rest is read and dropped, so a program that writes without
// end neither fills memory nor stops on a full pipe.
class PrimeraLinea {
public:
    void leer(QProcess& p)
    {
        const QByteArray trozo = p.readAllStandardError();
        for (const char c : trozo) {
            if (completa_)
                return;
            if (c == '\n' || c == '\r') {
                if (linea_.trimmed().isEmpty())
                    linea_.clear();
                else
                    completa_ = true;
            } else {
                linea_ += c;
                completa_ = linea_.size() >= kBytesLinea;
            }
        }
    }
    QString texto() const
    {
        const QString t = QString::fromLocal8Bit(linea_).trimmed();
        return t.size() > kLargoAviso ? t.left(kLargoAviso) + QStringLiteral("…") : t;
    }

private:
    QByteArray linea_;
    bool completa_ = false;
};

// Runs a spooler program with its arguments (never through a shell) and waits for it; its
// normal output is not kept, and of its error output only the first line.
Fin Correr(const QString& programa, const QStringList& argumentos, QString* error = nullptr)
{
    PrimeraLinea primera;   // outlives the process, which may still report output as it goes
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&p, &QProcess::readyReadStandardError, [&] { primera.leer(p); });
    p.start(programa, argumentos);
    if (!p.waitForStarted(gEsperaInicioMs))
        return Fin::NoArranco;
    if (!p.waitForFinished(gEsperaFinMs)) {
        p.kill();
        p.waitForFinished();
        return Fin::SinRespuesta;
    }
    primera.leer(p);
    if (error)
        *error = primera.texto();
    if (p.exitStatus() != QProcess::NormalExit)
        return Fin::SinRespuesta;
    return p.exitCode() == 0 ? Fin::Bien : Fin::Error;
}

} // namespace

void FijarEsperasImpresora(int inicioMs, int finMs)
{
    gEsperaInicioMs = inicioMs > 0 ? inicioMs : kEsperaInicioMs;
    gEsperaFinMs = finMs > 0 ? finMs : kEsperaFinMs;
}

bool ComprobarImpresora(const DestinoImpresion& destino, QString* error)
{
    auto fallar = [&](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    if (!destino.archivo.isEmpty())
        return true;
    if (destino.impresora.trimmed().isEmpty())
        return fallar(QStringLiteral("No se eligió una impresora."));
    if (QStandardPaths::findExecutable(QStringLiteral("lp")).isEmpty())
        return fallar(QStringLiteral("No se encontró el programa de impresión lp."));
    // The printer's name is attached to its option, so a name that starts with "-" is never
    // read as an option of its own.
    switch (Correr(QStringLiteral("lpstat"), {QStringLiteral("-p") + destino.impresora})) {
    case Fin::Bien:
        return true;
    case Fin::NoArranco:
        return fallar(QStringLiteral("No se pudo consultar la impresora %1: no se pudo iniciar el programa lpstat.")
                          .arg(destino.impresora));
    case Fin::SinRespuesta:
        return fallar(QStringLiteral("El sistema de impresión no respondió por la impresora %1.").arg(destino.impresora));
    case Fin::Error:
        break;
    }
    return fallar(QStringLiteral("La impresora %1 no es conocida por el sistema de impresión.").arg(destino.impresora));
}

Entrega EnviarAImpresora(const QString& pdf, const DestinoImpresion& destino, QString* error)
{
    auto fallar = [&](const QString& m, Entrega e = Entrega::Fallida) {
        if (error)
            *error = m;
        return e;
    };
    if (!QFile::exists(pdf))
        return fallar(QStringLiteral("No existe el archivo del reporte %1.").arg(pdf));
    if (!destino.archivo.isEmpty()) {
        // The file the dialog named is replaced whole (a link there is replaced, not followed).
        ArchivoEntero copia(destino.archivo, ArchivoEntero::Nombre::Reemplazar);
        const QString ruta = copia.rutaDeTrabajo();
        if (ruta.isEmpty())
            return fallar(copia.error());
        if (!QFile::copy(pdf, ruta))
            return fallar(QStringLiteral("No se pudo grabar el archivo %1.").arg(destino.archivo));
        if (!copia.colocar())
            return fallar(copia.error());
        return Entrega::Hecha;
    }
    if (destino.impresora.trimmed().isEmpty())
        return fallar(QStringLiteral("No se eligió una impresora."));
    const QStringList argumentos = {QStringLiteral("-d") + destino.impresora, QStringLiteral("-n"),
                                    QString::number(std::max(1, destino.copias)), QStringLiteral("--"), pdf};
    QString salida;
    switch (Correr(QStringLiteral("lp"), argumentos, &salida)) {
    case Fin::Bien:
        return Entrega::Hecha;
    case Fin::NoArranco:
        return fallar(QStringLiteral("No se pudo iniciar el programa de impresión lp."));
    case Fin::SinRespuesta:
        return fallar(QStringLiteral("La impresora %1 no respondió a tiempo: no se sabe si recibió el reporte.")
                          .arg(destino.impresora),
                      Entrega::Incierta);
    case Fin::Error:
        break;
    }
    return fallar(salida.isEmpty()
                      ? QStringLiteral("La impresora %1 rechazó el reporte.").arg(destino.impresora)
                      : QStringLiteral("La impresora %1 rechazó el reporte (%2).").arg(destino.impresora, salida));
}

} // namespace plat
