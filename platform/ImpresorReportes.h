#pragma once
// The report printer of the cheque-book module: the reports "V_MV_BONOS_DETALLES"
// (each book's vouchers with their EAN-13 bar codes) and "V_MV_BONOS_CONSTANCIA"
// (the certificate of a book handed over), laid out by our own code and written
// page by page to a PDF file, and to a printer through the system's print dialog
// when the installation asks for it.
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

class ImpresorReportes {
public:
    void Inicializar(const QString& ruta) { ruta_ = ruta; inicializado_ = true; }
    QString Ruta() const { return ruta_; }
    bool Inicializado() const { return inicializado_; }

    // Kept for the callers' sake: the formulas are handed to ImprimirReporte.
    void PrepararFormulas(QStringList& formulas, int cantidad) const;

    // Produces the named report for the records the selection picks, reading through
    // `conexion`, with the formula assignments available to it. True when the PDF was
    // written (and, when asked, printed); otherwise false with the reason in `error`.
    // A book marked voided is never printed in the detail report.
    bool ImprimirReporte(ado::Connection& conexion, const QString& nombre, const QString& seleccion,
                         const QStringList& formulas, QString* error = nullptr);

    // The file the last successful report was written to.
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
