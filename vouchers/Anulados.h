#pragma once
// The work of the voided-voucher form that needs no window: the voucher types it
// offers, the check of each header field, the list of numbers, and the statements
// that store and delete one voided voucher with its zero accounting entry.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace anulados {

// The marker both stored rows carry; deletion matches on it.
inline const QString kMarca = QStringLiteral("Dorvamex");
inline const QString kNombreAnulado = QStringLiteral("** Anulado **");

// ---- voucher types ---------------------------------------------------------------

struct TipoComprobante {
    QString descripcion;
    QString codigo;
};
// The four types of the list, in order.
QList<TipoComprobante> TiposComprobante();
// The list item: description, 100 blanks, code.
QString TextoItemTipo(const TipoComprobante& tipo);
// The code of an item: its text from character 100 on, trimmed.
QString CodigoDeItem(const QString& item);

// ---- header fields ------------------------------------------------------------------

// Letters a voucher may carry.
inline const QString kLetrasValidas = QStringLiteral("ABCERXM");

// Outcome of checking one header box.
struct ResultadoCampo {
    bool valido = true;
    QString mensaje;                      // shown when the box is not valid
    std::optional<QString> texto;         // the box's new text
    std::optional<QString> etiqueta;      // the customer name label's new caption
};

// Checks one box by its DataField (case ignored); the value is trimmed first. The
// first number's text lets the last number be checked against it. Business unit and
// customer are looked up through the main connection.
ResultadoCampo ValidarCampo(const QString& dataField, const QString& valor, const QString& nroDesde = {});

// The field's texts and whether a field name is one of the number boxes.
bool EsCampoNumerico(const QString& dataField);
bool SoloDigitos(const QString& texto);

// ---- the list ---------------------------------------------------------------------

// One row of the list grid (columns 0 to 7).
struct FilaLista {
    QString fecha, tc, sucursal, numero, letra, cliente, nombre, unegocio;
    QStringList celdas() const { return {fecha, tc, sucursal, numero, letra, cliente, nombre, unegocio}; }
    static FilaLista DeCeldas(const QStringList& c);
    QString idComprobante() const { return sucursal + numero + letra; }
};

struct Cabecera {
    QString fecha;      // the date box as typed
    QString tc;         // the chosen type's code
    QString sucursal;   // box texts as they stand after validation
    QString letra;
    QString nroDesde;
    QString nroHasta;
    QString cliente;
    QString unegocio;
};

// Dates in the list are written in the program's day-first form; a text that is no
// date stays as typed.
QString FechaLista(const QString& fecha);

// The most numbers one list may hold; a wider range is refused when the last number
// is checked, before anything is built for it.
constexpr long long kMaxNumerosLista = 100000;

// The list of a header, built row by row: one row per number from the first to the
// last (none when the last is below the first). The texts every row shares are made
// once and shared by all rows. nombre is the customer's name.
class Lista {
public:
    Lista(const Cabecera& cab, const QString& nombre);
    long long Cantidad() const { return cantidad_; }
    // Row k (0 for the first number).
    FilaLista Fila(long long k) const;

private:
    FilaLista base_;
    long long desde_ = 0;
    long long cantidad_ = 0;
};

// Every row of the list at once.
QList<FilaLista> ArmarLista(const Cabecera& cab, const QString& nombre);
// The count of rows of the list, without building them.
long long CantidadNumeros(const Cabecera& cab);

// ---- storing and deleting -----------------------------------------------------------

// The values a store run takes once, from list row 1.
struct DatosCorrida {
    QString cuit;            // the customer's document number
    QString tipoReg;         // register type, four blanks when none
    int periodo = 0;         // fiscal period of the date, 0 when none
    long nroAsiento = 0;     // the entry number of the row being built
    QString usuario;         // the logged-in user
    QString fechaHora;       // the recording time, already as text
};

// Month (1-12) of a list date; 0 when it is no date.
int MesDeFecha(const QString& fecha);

// The row's script: an empty element, the voucher INSERT, an empty element, the entry
// INSERT and an empty element, built with the shared field list.
QStringList ScriptGrabacion(const FilaLista& fila, const DatosCorrida& datos);
// Every element of the script followed by CR LF.
QString TextoScript(const QStringList& script);
// The two DELETE statements of a row, joined by CR LF; cells reach the text as
// literals with apostrophes doubled.
QString SentenciasEliminacion(const FilaLista& fila);

// The recording time as stored: day-first date and 24-hour time, whatever the locale.
QString TextoFechaHora(const QDateTime& momento);

// A store run's recording time: the server's clock read once, plus the time elapsed
// since, to the second. The text is made again only when the second changes.
class RelojGrabacion {
public:
    explicit RelojGrabacion(const QDateTime& inicio);
    const QString& Texto(qint64 transcurridoMs);

private:
    QDateTime inicioSegundo_;
    qint64 msInicio_ = 0;
    qint64 segundo_ = -1;
    QString texto_;
};

// Texts of the messages.
namespace msg {
inline const QString TituloOperador = QStringLiteral("Aviso al Operador!!!");
inline const QString TituloUsuario = QStringLiteral("Aviso al Usuario");
QString Finalizado(bool conErrores, bool eliminacion);
// A row a run did not reach: the run stopped at an earlier row that found the store kept
// by another station.
QString NoIntentado(bool eliminacion);
// A row refused because its voucher is stored already.
inline QString ComprobanteExistente() { return QStringLiteral("El comprobante ya existe, no se grabó!!!"); }
}

} // namespace anulados
