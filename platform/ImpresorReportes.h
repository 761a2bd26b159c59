#pragma once
// The report printer of the cheque-book module: the reports "V_MV_BONOS_DETALLES"
// (each book's vouchers with their EAN-13 bar codes) and "V_MV_BONOS_CONSTANCIA"
// (the certificate of a book handed over), laid out by our own code and written page
// by page to a PDF file. Handing that file to a printer is the caller's step
// (platform/Impresora.h), so that it comes after whatever the print must count.
//
// Records are read through the program's open connection object. A record-selection
// formula is read into terms first: only known columns, known operators and whole
// numbers are accepted, and the query is written from those, so no text of the
// formula (and no connection text) reaches SQL.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace ado { class Connection; }

// A selection formula read into SQL: `where` is written from the parsed terms (each
// value a whole number, also in `valores`).
struct SeleccionReporte {
    QString where;   // empty: every record
    QVariantList valores;
};

// Reads "{TABLE.COLUMN} <op> <value>" terms joined by AND (case and blanks free):
// op one of =, >=, <=, >, <; value a whole number, true or false. Only the columns of
// V_MV_BONOS named in kColumnasSeleccion are known. nullopt (and the reason) otherwise.
std::optional<SeleccionReporte> LeerSeleccion(const QString& formula, QString* motivo = nullptr);
// "Name = 'text'" assignments into a map (name upper-cased); the value runs to the last
// apostrophe, so an apostrophe inside it is kept. Texts that are no assignment are skipped.
QHash<QString, QString> LeerFormulas(const QStringList& formulas);

// What a report wrote: its PDF file and the books it shows, in book order.
struct ReporteEscrito {
    QString archivo;   // empty: the selection picked no book and nothing was written
    std::vector<qlonglong> libros;
};

class ImpresorReportes {
public:
    void Inicializar(const QString& ruta) { ruta_ = ruta; inicializado_ = true; }
    QString Ruta() const { return ruta_; }
    bool Inicializado() const { return inicializado_; }

    // Kept for the callers' sake: the formulas are handed to EscribirReporte.
    void PrepararFormulas(QStringList& formulas, int cantidad) const;

    // Writes the named report for the books the selection picks into a PDF file, reading
    // through `conexion`, with the formula assignments available to it. True when written,
    // and also when the selection picked no book (then nothing is written); otherwise
    // false with the reason in `error`, and no file is left. A book marked voided is never
    // in the detail report.
    bool EscribirReporte(ado::Connection& conexion, const QString& nombre, const QString& seleccion,
                         const QStringList& formulas, ReporteEscrito& escrito, QString* error = nullptr);

    // The installation wants reports on paper too (setting ReportesAImpresora = SI).
    static bool AImpresora();

    // The file the last report was written to.
    QString UltimoArchivo() const { return ultimoArchivo_; }

    // Where reports are written: setting CarpetaReportes, else the temporary folder.
    static QString CarpetaSalida();

    // What a report drew on one page, for checks: each text line and each bar code.
    struct Pagina {
        QString reporte;
        int numero = 0;
        QStringList textos;
        QStringList codigos;
    };
    // Installs a watcher that sees every page as it is finished (tests); empty removes it.
    // Without one nothing of the pages is kept, so memory does not grow with the report.
    static void SetObservador(std::function<void(const Pagina&)> observador);

private:
    QString ruta_;
    bool inicializado_ = false;
    QString ultimoArchivo_;
};
