/*
 * Draws report pages onto a paged device and, when a watcher is given, collects each page's texts
 * and bar codes and hands them over as the page closes. EscribirPdf runs the sequence: it opens a
 * fresh working file and puts a 300-dpi A4 PDF writer over it. It then starts the canvas, lets the
 * caller draw and ends the canvas, and only then checks the file and moves it under its final
 * name.
 */
#include "platform/ui/LienzoReporte.h"
#include "platform/ui/Ean13.h"
#include "platform/ArchivoEntero.h"
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <cerrno>

namespace plat {

// Only a reference to the watcher is kept, so the function passed in must outlive the canvas.
LienzoReporte::LienzoReporte(QPagedPaintDevice& dispositivo, const QString& reporte, const ObservadorPaginas& observador)
    : dev_(dispositivo), observador_(observador)
{
    pagina_.reporte = reporte;
}

double LienzoReporte::ancho() const { return dev_.width(); }

double LienzoReporte::alto() const { return dev_.height(); }

bool LienzoReporte::nuevaPagina(QString& error)
{
    // The device begins with one page, so the first call only marks it used; each later call first
    // reports the page being left.
    if (usada_) {
        cerrarPagina();
        if (!dev_.newPage()) {
            error = QStringLiteral("No se pudo agregar una página al reporte.");
            return false;
        }
    }
    usada_ = true;
    return true;
}

void LienzoReporte::texto(const QRectF& r, const QString& t, int flags)
{
    p_.drawText(r, flags, t);
    if (observador_)
        pagina_.textos << t;
}

bool LienzoReporte::codigo(const QRectF& r, const QString& c)
{
    if (!ean13::Dibujar(p_, r, c))
        return false;
    if (observador_)
        pagina_.codigos << c;
    return true;
}

void LienzoReporte::fuente(double altoPx, bool negrita)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The pixel height is truncated, so 37.8 becomes 37.
    f.setPixelSize(int(altoPx));
    f.setBold(negrita);
    p_.setFont(f);
}

bool LienzoReporte::empezar() { return p_.begin(&dev_); }

bool LienzoReporte::terminar()
{
    cerrarPagina();
    return p_.end();
}

void LienzoReporte::cerrarPagina()
{
    // A canvas on which no page was started reports nothing; otherwise pages are numbered from 1
    // in the order they close, and the last one is reported by terminar().
    if (!usada_)
        return;
    ++pagina_.numero;
    if (observador_)
        observador_(pagina_);
    pagina_.textos.clear();
    pagina_.codigos.clear();
}

bool EscribirPdf(QString& archivo, const QString& reporte, const ObservadorPaginas& observador,
                 const std::function<bool(LienzoReporte&, QString&)>& dibujar, QString& error)
{
    // Written apart and moved under its name only when whole; a name already taken is left
    // alone and a fresh one used.
    ArchivoEntero entero(archivo, ArchivoEntero::Nombre::Libre);
    const QString ruta = entero.rutaDeTrabajo();
    if (ruta.isEmpty()) {
        error = entero.error();
        return false;
    }
    QFile salida(ruta);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(archivo, CausaDelSistema(errno));
        return false;
    }
    QString motivo;
    bool ok;
    {
        // The writer lives only inside this block, so its destruction finishes the PDF into the
        // file before the flush below checks it.
        QPdfWriter pdf(&salida);
        pdf.setResolution(300);
        pdf.setTitle(reporte);
        pdf.setCreator(QStringLiteral("Dorvamex"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        LienzoReporte l(pdf, reporte, observador);
        if (!l.empezar()) {
            motivo = QStringLiteral("No se pudo abrir la salida del reporte.");
            ok = false;
        } else {
            ok = dibujar(l, motivo);
            // A failed end replaces the reason only when drawing succeeded, so the drawing's own
            // reason is kept.
            if (!l.terminar() && ok) {
                motivo = QStringLiteral("No se pudo terminar el reporte.");
                ok = false;
            }
        }
    }
    const bool escrito = salida.flush() && salida.error() == QFileDevice::NoError;
    salida.close();
    if (!ok || !escrito) {
        // A drawing failure reports the drawing's reason; only when drawing succeeded is the
        // file's own error reported.
        error = ok ? QStringLiteral("No se pudo escribir el archivo %1: %2").arg(archivo, salida.errorString()) : motivo;
        return false;
    }
    // The file is moved under its name only after both drawing and writing succeeded.
    if (!entero.colocar()) {
        error = entero.error();
        return false;
    }
    archivo = entero.destino();
    return true;
}

} // namespace plat
