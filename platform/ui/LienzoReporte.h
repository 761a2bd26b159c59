#pragma once
// The page canvas every report draws on: A4 pages of a PDF file at 300 dots an inch,
// with texts and EAN-13 bar codes. Pages are written as they are finished, so memory
// does not grow with the report; a watcher, when given, sees what each page showed.
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;

namespace plat {

// What a report drew on one page, for checks: each text line and each bar code.
struct PaginaReporte {
    QString reporte;
    int numero = 0;
    QStringList textos;
    QStringList codigos;
};
using ObservadorPaginas = std::function<void(const PaginaReporte&)>;

// A painter over a paged device that keeps count of its pages and tells the watcher
// (read at each page, empty: nothing of the pages is kept) what each one showed.
class LienzoReporte {
public:
    LienzoReporte(QPagedPaintDevice& dispositivo, const QString& reporte, const ObservadorPaginas& observador);
    LienzoReporte(const LienzoReporte&) = delete;
    LienzoReporte& operator=(const LienzoReporte&) = delete;

    QPainter& painter() { return p_; }
    double ancho() const;
    double alto() const;
    // Starts a new page after the first one; false with the reason in `error`.
    bool nuevaPagina(QString& error);
    void texto(const QRectF& r, const QString& t, int flags = Qt::AlignLeft | Qt::AlignVCenter);
    // Draws a valid EAN-13 code; false, drawing nothing, when the code is not valid.
    bool codigo(const QRectF& r, const QString& c);
    void fuente(double altoPx, bool negrita = false);

private:
    friend bool EscribirPdf(QString&, const QString&, const ObservadorPaginas&,
                            const std::function<bool(LienzoReporte&, QString&)>&, QString&);
    bool empezar();
    bool terminar();
    void cerrarPagina();

    QPagedPaintDevice& dev_;
    const ObservadorPaginas& observador_;
    QPainter p_;
    PaginaReporte pagina_;
    bool usada_ = false;
};

// Writes the file `archivo`, a PDF titled `reporte` whose pages `dibujar` draws, whole and
// owner-only (platform/ArchivoEntero.h); when that name is taken, `archivo` becomes the
// fresh name used. False with the reason in `error` (the drawing's own, or the file's),
// and nothing left under the name.
bool EscribirPdf(QString& archivo, const QString& reporte, const ObservadorPaginas& observador,
                 const std::function<bool(LienzoReporte&, QString&)>& dibujar, QString& error);

} // namespace plat
