/*
 * Keeps process-wide report layouts by upper-cased name, plus one page watcher. A report is
 * written by making its layout anew, letting it read its records, then drawing it into a PDF named
 * after the first and last keys and the current time. Settings choose the folder and whether paper
 * is wanted.
 */
#include "platform/ui/ImpresorReportes.h"
#include "platform/ArchivoEntero.h"
#include "platform/Settings.h"
#include <QDateTime>
#include <QDir>
#include <QHash>

namespace {

plat::ObservadorPaginas& Observador()
{
    static plat::ObservadorPaginas o;
    return o;
}

// The registered layouts by upper-cased report name.
QHash<QString, std::function<std::unique_ptr<DisenoReporte>()>>& Disenos()
{
    static QHash<QString, std::function<std::unique_ptr<DisenoReporte>()>> d;
    return d;
}

} // namespace

void ImpresorReportes::PrepararFormulas(QStringList&, int) const {}

void ImpresorReportes::Registrar(const QString& nombre, std::function<std::unique_ptr<DisenoReporte>()> crear)
{
    Disenos().insert(nombre.toUpper(), std::move(crear));
}

QString ImpresorReportes::CarpetaSalida(QString* error)
{
    const QString c = plat::Settings::Value(QStringLiteral("CarpetaReportes"));
    return c.isEmpty() ? plat::CarpetaPropia(QStringLiteral("Reportes"), error) : c;
}

void ImpresorReportes::SetObservador(std::function<void(const Pagina&)> observador)
{
    Observador() = std::move(observador);
}

bool ImpresorReportes::AImpresora()
{
    // Only SI counts, in any case and with surrounding spaces; a missing setting means NO.
    return plat::Settings::Value(QStringLiteral("ReportesAImpresora"), QStringLiteral("NO")).trimmed().toUpper()
        == QLatin1String("SI");
}

bool ImpresorReportes::PedirDestino(const QString& nombre, std::optional<plat::DestinoImpresion>& destino)
{
    // When no printing is wanted, the result is true and destino is not touched.
    if (!AImpresora())
        return true;
    destino = plat::Prompts().PrintDialog(nombre);
    return destino.has_value();
}

bool ImpresorReportes::EscribirReporte(ado::Connection& conexion, const QString& nombre, const QString& seleccion,
                                       const QStringList& formulas, ReporteEscrito& escrito, QString* error)
{
    // The result is cleared first, so any failure leaves no file name and no books.
    escrito = {};
    QString motivo;
    auto fallar = [&](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    const QString reporte = nombre.toUpper();
    // The upper-cased lookup matches Registrar, so the name may be given in any case.
    const auto crear = Disenos().constFind(reporte);
    if (crear == Disenos().cend())
        return fallar(QStringLiteral("Reporte desconocido: %1").arg(nombre));
    const std::unique_ptr<DisenoReporte> diseno = (*crear)();
    std::vector<qlonglong> claves;
    if (!diseno->Leer(conexion, seleccion, formulas, claves, motivo))
        return fallar(motivo);
    // With no keys the call succeeds without asking for a folder, and ultimoArchivo_ keeps its old
    // value.
    if (claves.empty())
        return true;

    const QString carpeta = CarpetaSalida(&motivo);
    if (carpeta.isEmpty())
        return fallar(motivo);
    // Keys 12 to 40 of report LIBROS give a name starting LIBROS_12-40_, followed by the time to
    // the millisecond.
    QString archivo = QDir(carpeta).filePath(
        QStringLiteral("%1_%2-%3_%4.pdf")
            .arg(reporte, QString::number(claves.front()), QString::number(claves.back()),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"))));
    const bool ok = plat::EscribirPdf(
        archivo, reporte, Observador(),
        [&](plat::LienzoReporte& lienzo, QString& e) { return diseno->Dibujar(lienzo, conexion, e); }, motivo);
    if (!ok)
        return fallar(motivo);
    // ultimoArchivo_ changes only once the PDF has been written.
    ultimoArchivo_ = archivo;
    escrito.archivo = archivo;
    escrito.libros = std::move(claves);
    return true;
}
