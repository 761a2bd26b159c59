#pragma once
// The column-width file CONSULTASLEN.ZBW: one line per table, two quoted fields
// ("TABLE","1440|2205|900|"), CR LF. Read on every load of the list dialog and
// rewritten whole, atomically, when the dialog saves its widths.
#include <QString>
#include <QStringList>
#include <vector>

namespace consulta {

struct RegistroAnchos {
    QString tabla;
    QString anchos;   // "1440|2205|900|"
};

class AnchosConsulta {
public:
    static QString NombreArchivo();   // "CONSULTASLEN.ZBW"
    // The file in use: the program's data folder (program folder when writable).
    static QString Ruta();

    // Every record of the file in order; empty when the file is missing or unreadable.
    static std::vector<RegistroAnchos> Leer(const QString& ruta);
    // The widths (twips) of a record's field for a list of `columnas` columns, as far as
    // the field holds entries; a field with fewer entries gives fewer widths.
    static std::vector<double> Anchos(const QString& campo, int columnas);
    // The widths to apply for a table: every matching record applied in file order, the
    // later winning; reading stops at the first record with fewer entries than columns
    // (widths taken before it stay). Returns one optional width per column.
    static std::vector<double> AnchosDeTabla(const QString& ruta, const QString& tabla, int columnas,
                                             std::vector<bool>* aplicado = nullptr);
    // Rewrites the file with the table's record at its end and every other table's record
    // as it was; true when written. A file there that cannot be read is left as it is
    // (false).
    static bool Grabar(const QString& ruta, const QString& tabla, const std::vector<long>& anchosTwips);
    // One line's text without its line end.
    static QString Linea(const QString& tabla, const QString& anchos);
};

} // namespace consulta
