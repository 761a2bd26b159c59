#pragma once
// The statements of the lookups, built without any window: the driver's three
// routes (a full statement, a definition of consultas.zbw, a table's columns), the
// search conditions the list and tree dialogs add on F5, and the small text rules
// both dialogs share. Every name comparison here ignores letter case.
#include "app/ModGlobal.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace consulta {

// ---- the lookup-definition file consultas.zbw (records: app/ModGlobal.h) -------------

using ::MascaraConsulta;

// The first definition whose table, without characters 0 and 255 and trimmed, equals
// the trimmed name; nullopt when none does or the file cannot be read.
std::optional<MascaraConsulta> BuscarMascara(const QString& ruta, const QString& tabla);

// ---- driver --------------------------------------------------------------------------

// A caller's Where wrapped in parentheses: " (" + Where + ") " unless it is at most one
// character once trimmed or its first character is "(".
QString EnvolverWhere(const QString& where);
// The row limit from the configuration text "TopConsArt": its leading number rounded;
// zero, below zero or no number gives 1000.
long LimiteFilas(const QString& valorCfg);

// Full-statement route: "V_MA_ARTICULOS" read as "VT_MA_ARTICULOS"; a non-blank
// Where joins the statement's own WHERE with " AND " (or opens one with " WHERE "),
// placed before an ORDER BY / GROUP BY tail. where receives the text that was joined.
QString RutaSentencia(const QString& sql, QString& where);

// Definition route. Returns the statement, or nullopt when the definition names fewer
// than two columns and the caller gave no search column (the caller then shows
// "Debe configurar la consulta para esta tabla" and ends the lookup).
std::optional<QString> RutaDefinicion(const MascaraConsulta& m, long limite, QString& campoBusqueda,
                                      const QString& where);

// Column route. campos: the field names of the table in order, or nullopt when the
// column query failed (or was not made because sentenciaOpcional or V_TA_DEPOSITO
// decides). Use NecesitaColumnas to know whether the query is needed.
bool NecesitaColumnas(const QString& sql, const QString& sentenciaOpcional);
QString ConsultaColumnas(const QString& tabla);   // "select top 1 * from " + tabla
QString RutaColumnas(const QString& sql, const std::optional<QStringList>& campos, long limite,
                     QString& campoBusqueda, const QString& where, const QString& sentenciaOpcional);

// ---- search text ---------------------------------------------------------------------

// Text typed by the operator made safe inside a quoted LIKE pattern: apostrophes
// doubled and, where patterns know "[set]", "[" written as "[[]" so it matches itself.
QString EscaparPatron(const QString& texto, bool sqlServer);
// Whether the store reads LIKE patterns as SQL Server does: the server, and the
// embedded store, whose like() follows the same rules.
bool PatronesDeSqlServer(ado::Backend b);

// The search builders find the tail and the WHERE by tokens and throw plat::AppError
// (syntax) when the statement holds an unclosed literal, name or comment.

// F5 in a search box of the list dialog. sql: the statement as loaded; sqlBase: the
// dialog's base text (the statement as last loaded or re-queried).
struct BusquedaLista {
    QString sql;        // the new statement
    QString sqlBase;    // = sql, the base of the next search
    QString colaOrden;  // the ORDER BY / GROUP BY tail that was split off
    QString textoCaja;  // what the box shows before it is emptied ("*" -> "%" in prefix mode)
};
BusquedaLista ArmarBusquedaLista(const QString& sql, const QString& sqlBase, const QString& columna,
                                 const QString& texto, bool contiene, bool sqlServer);

// F5 in the tree dialog's box: Descripcion like '%texto%' before an ORDER BY tail.
struct BusquedaArbol {
    QString sql;
    QString sqlBase;
    QString colaOrden;
};
BusquedaArbol ArmarBusquedaArbol(const QString& sql, const QString& texto, bool sqlServer);

// ---- small rules -----------------------------------------------------------------------

// The table of a statement: the name after its own FROM (up to a blank); "" without one.
QString TablaDeSentencia(const QString& sql);

// Pre-checked rows: the value equals one of the comma-separated default values
// (trimmed, case ignored). An empty list checks nothing.
bool EstaEnDefault(const QString& valor, const QString& valoresDefault);

// The leading number of a cell or an entry, "." as the decimal point; 0 when none.
double NumeroCelda(const QString& texto);
// "########0.0" and "########0.00" with "." whatever the locale.
QString FormatoCantidad(double valor, int decimales);

// Row colour of an article row: 1 to 4 (StkNivel1..4) from reorder point and stock.
int NivelStock(double puntoPedido, double stock);

// Column width of Encolumnar in characters "X".
int AnchoColumnaCaracteres(long definedSize, int tipo, bool esArticuloPrecio, const QString& valoresDefault);

// The sideways scroll bar's maximum for a panel width in twips.
int MaximoDesplazamiento(double anchoPanelTwips);

// The launch code and parameter of "N&uevo" for the table of the statement.
struct Lanzamiento {
    QString programa;
    QString parametro;
};
Lanzamiento LanzamientoPara(const QString& tablaConsulta);

// The lines of a text file: a line ends at CR, CR LF or LF.
QStringList LineasDeTexto(const QString& texto);

} // namespace consulta
