#pragma once
// A workbook read back for tests: unzipped with the system's unzip, its sheet cells
// with their kinds, values, formulas and looks (number format, fill, bold, font
// colour, border), the column widths and the sheet names.
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

struct CeldaLeida {
    QString tipo;         // "n" number, "s" text, "b" boolean, "f" formula, "" blank
    QString valor;        // the text, or the number as written
    QString formula;
    QString formato;      // number format code ("" general)
    QString relleno;      // fill colour "RRGGBB" ("" none)
    bool negrita = false;
    QString colorLetra;   // "RRGGBB" ("" default)
    bool borde = false;
};

class XlsxLeido {
public:
    explicit XlsxLeido(const QString& archivo);

    bool valido() const { return valido_; }
    QStringList hojas() const { return hojas_; }
    // Cell by reference ("B3"); a blank look when the cell was never written.
    CeldaLeida celda(const QString& ref) const { return celdas_.value(ref); }
    bool existe(const QString& ref) const { return celdas_.contains(ref); }
    // References of every written cell, row by row.
    QStringList referencias() const { return orden_; }
    int ultimaFila() const { return ultimaFila_; }
    // Width of a 0-based column (0 when not set).
    double ancho(int col) const { return anchos_.value(col); }

    // The spreadsheet serial number of a date-time (days since 30/12/1899).
    static double Serial(const QDateTime& dt);

private:
    QByteArray miembro(const QString& nombre) const;

    QString archivo_;
    bool valido_ = false;
    QStringList hojas_;
    QHash<QString, CeldaLeida> celdas_;
    QStringList orden_;
    QMap<int, double> anchos_;
    int ultimaFila_ = 0;
};
