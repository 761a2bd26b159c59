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

// Runs a spooler program with its arguments (never through a shell) and waits for it.
Fin Correr(QProcess& p, const QString& programa, const QStringList& argumentos)
{
    p.start(programa, argumentos);
    if (!p.waitForStarted(gEsperaInicioMs))
        return Fin::NoArranco;
    if (!p.waitForFinished(gEsperaFinMs)) {
        p.kill();
        p.waitForFinished();
        return Fin::SinRespuesta;
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return Fin::SinRespuesta;
    return p.exitCode() == 0 ? Fin::Bien : Fin::Error;
}

QString Salida(QProcess& p) { return QString::fromLocal8Bit(p.readAllStandardError()).trimmed(); }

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
    QProcess lpstat;
    switch (Correr(lpstat, QStringLiteral("lpstat"), {QStringLiteral("-p"), destino.impresora})) {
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
    QProcess lp;
    const QStringList argumentos = {QStringLiteral("-d"), destino.impresora, QStringLiteral("-n"),
                                    QString::number(std::max(1, destino.copias)), QStringLiteral("--"), pdf};
    switch (Correr(lp, QStringLiteral("lp"), argumentos)) {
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
    const QString salida = Salida(lp);
    return fallar(salida.isEmpty()
                      ? QStringLiteral("La impresora %1 rechazó el reporte.").arg(destino.impresora)
                      : QStringLiteral("La impresora %1 rechazó el reporte (%2).").arg(destino.impresora, salida));
}

} // namespace plat
