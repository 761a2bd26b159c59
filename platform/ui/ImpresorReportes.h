#pragma once
// The report object: writes a named report page by page to a PDF file, through the
// layout registered under that name (a module registers its own layouts). Handing
// that file to a printer is the caller's step (platform/Impresora.h), so that it comes
// after whatever the print must count; the print dialog is asked before (PedirDestino).
#include "platform/ui/LienzoReporte.h"
#include "platform/Prompter.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado { class Connection; }

// What a report wrote: its PDF file and the books (records) it shows, in order.
struct ReporteEscrito {
    QString archivo;   // empty: the selection picked no book and nothing was written
    std::vector<qlonglong> libros;
};

// The layout of a named report. A new one is made for each report written: it reads
// what the report shows, then draws it.
class DisenoReporte {
public:
    virtual ~DisenoReporte() = default;
    // Reads the records the selection formula picks through `conexion`, with the formula
    // assignments available; `claves` gets their keys in order (none: nothing is
    // written). False with the reason in `error`.
    virtual bool Leer(ado::Connection& conexion, const QString& seleccion, const QStringList& formulas,
                      std::vector<qlonglong>& claves, QString& error) = 0;
    // Draws the records read onto the canvas, reading more through `conexion` if it must.
    virtual bool Dibujar(plat::LienzoReporte& lienzo, ado::Connection& conexion, QString& error) = 0;
};

class ImpresorReportes {
public:
    void Inicializar(const QString& ruta) { ruta_ = ruta; inicializado_ = true; }
    QString Ruta() const { return ruta_; }
    bool Inicializado() const { return inicializado_; }

    // Kept for the callers' sake: the formulas are handed to EscribirReporte.
    void PrepararFormulas(QStringList& formulas, int cantidad) const;

    // The layout a report name (any case) stands for, made anew for each report; a
    // second registration under a name replaces the first.
    static void Registrar(const QString& nombre, std::function<std::unique_ptr<DisenoReporte>()> crear);

    // Writes the named report for the records the selection picks into a PDF file, reading
    // through `conexion`, with the formula assignments available to it. True when written,
    // and also when the selection picked nothing (then nothing is written); otherwise
    // false with the reason in `error`, and no file is left. The file is owner-only and
    // appears under its name only when whole; a name already taken gets a fresh one.
    bool EscribirReporte(ado::Connection& conexion, const QString& nombre, const QString& seleccion,
                         const QStringList& formulas, ReporteEscrito& escrito, QString* error = nullptr);

    // The installation wants reports on paper too (setting ReportesAImpresora = SI).
    static bool AImpresora();
    // When it does, asks through the print dialog where the named report goes (`destino`
    // stays empty otherwise). False: the operator cancelled.
    static bool PedirDestino(const QString& nombre, std::optional<plat::DestinoImpresion>& destino);

    // The file the last report was written to.
    QString UltimoArchivo() const { return ultimoArchivo_; }

    // Where reports are written: setting CarpetaReportes, else the user's own folder
    // "Reportes" (platform/ArchivoEntero.h). Empty, with the reason in `error`, when that
    // folder cannot be had.
    static QString CarpetaSalida(QString* error = nullptr);

    // What a report drew on one page, for checks.
    using Pagina = plat::PaginaReporte;
    // Installs a watcher that sees every page as it is finished (tests); empty removes it.
    // Without one nothing of the pages is kept, so memory does not grow with the report.
    static void SetObservador(std::function<void(const Pagina&)> observador);

private:
    QString ruta_;
    bool inicializado_ = false;
    QString ultimoArchivo_;
};
