#include "platform/ui/Impresora.h"
#include "platform/ArchivoEntero.h"
#include <QFile>
#include <QProcess>
#include <algorithm>

namespace plat {

namespace {
constexpr int kEsperaInicioMs = 10000;
constexpr int kEsperaFinMs = 60000;
}

bool EnviarAImpresora(const QString& pdf, const DestinoImpresion& destino, QString* error)
{
    auto fallar = [&](const QString& m) {
        if (error)
            *error = m;
        return false;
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
        return true;
    }
    if (destino.impresora.trimmed().isEmpty())
        return fallar(QStringLiteral("No se eligió una impresora."));
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), destino.impresora, QStringLiteral("-n"),
                                    QString::number(std::max(1, destino.copias)), QStringLiteral("--"), pdf});
    if (!lp.waitForStarted(kEsperaInicioMs))
        return fallar(QStringLiteral("No se pudo iniciar el programa de impresión lp: %1").arg(lp.errorString()));
    if (!lp.waitForFinished(kEsperaFinMs)) {
        lp.kill();
        lp.waitForFinished();
        return fallar(QStringLiteral("La impresora %1 no respondió.").arg(destino.impresora));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString salida = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        return fallar(salida.isEmpty() ? QStringLiteral("La impresora %1 rechazó el reporte.").arg(destino.impresora) : salida);
    }
    return true;
}

} // namespace plat
