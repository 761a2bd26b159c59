#pragma once
// Module ast: voucher numbering and accounting entries.
//
// Chooses the voucher book (a row of V_TA_CPTE) and the next voucher number for a
// voucher type, branch and letter; detects numbers already used; validates a typed
// number; builds the statements that advance the book after a save; gives the
// register type of a voucher type, the next accounting-entry number and the
// operative date window.
//
// Numbering reads reserve nothing: two workstations asking at once get the same
// number and the store's unique keys catch the collision. A book only moves on
// through ConsultaComprobante.
//
// Guarded procedures report failures through gDB().TratamientoErrores and obey the
// answer (4 retry, 5 next statement, other leave). ObtieneTCNumeracion,
// ExisteAsientoComprobante and ValidaNumeracionComprobante have no guard of their
// own: they throw plat::AppError to their caller.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ado { class Connection; }

namespace ast {

// What a numbering call achieved, alongside its usual outputs.
enum class EstadoNumeracion {
    Propuesto,      // a book was chosen and its number proposed (or the number read)
    SinTalonario,   // no usable book: none at all, or every one expired or of another branch
    Agotado,        // every book of the type is used up (the operator was told)
    Fallo           // a read failed or the letter was not valid: the outputs are not a proposal
};

// The letters a voucher can carry.
inline const QString kLetrasValidas = QStringLiteral("A,B,C,E,R,X,M");

// True when the trimmed letter is exactly one of A, B, C, E, R, X, M (case ignored).
// An empty letter is not valid here; callers turn it into "X" first.
bool LetraValida(const QString& letra);

// The book last chosen by the book walk or found by the validation, and the 4-wide
// type it belongs to. A book is only advanced for the type it was chosen for.
extern short TalonarioActual;
extern QString TalonarioActualTC;

// Shared date text that forms hand to the date picker; the module does nothing with it.
extern QString gFechaSeleccionada;

// The three values above back at a program's start (no book, no date).
void ReiniciarGlobales();

// ---- book choice and next number -----------------------------------------------

// The voucher type whose books and numbers TC shares (setting "NUM_" + type), or TC.
// A setting that cannot be read throws, once the reader has told it.
QString ObtieneTCNumeracion(const QString& TC);

// The book walk: fills Sucursal ("0000"), Numero ("00000000"), Letra, Modifica and
// UltimoNro from the first usable book of the type. No book: "1", "1", "X".
// Every book used up: a message box, the inputs (as normalised) stay.
EstadoNumeracion Obtener_Nro_Comprobante_Contable(const QString& TC, QString& Sucursal, QString& Numero,
                                                  QString& Letra, bool& Modifica, const QString& Fecha,
                                                  const QString& UNegocio, QString& UltimoNro);

// Entry point: the book walk for the type whose numbering TC shares, then, when
// ControlaDuplicado, moves the number past numbers already used. TC comes back
// unchanged; reservado is not used.
EstadoNumeracion Obtener_Nro_Comprobante(QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                         bool& Modifica, bool ControlaDuplicado = false,
                                         const QString& reservado = {}, const QString& UNegocio = {});

// True when MV_ASIENTOS holds an entry for the voucher key; Asiento then gets the
// entry's display form "MM - NNNNNN". OC is never looked up.
bool ExisteAsientoComprobante(const QString& TC, const QString& Sucursal, const QString& Numero,
                              const QString& Letra, QString& Asiento, const QString& Cuenta = {},
                              bool NoLock = true);

// ---- validation and advance ----------------------------------------------------------

// Checks a voucher number against the books of its type and branch; on False,
// Mensaje explains why. An empty letter comes back as "X". Sets TalonarioActual to
// the book that holds the number.
bool ValidaNumeracionComprobante(const QString& TC, const QString& Sucursal, const QString& Numero,
                                 QString& Letra, QString& Mensaje, const QString& Fecha = {});

// Advances the current book after a save. Numero is the book's new next number (the
// used number plus one). With Actualizar the statements are appended to SQL for the
// caller's transaction (an UPDATE of the book and, when it applies, a control row);
// without it the book row is updated at once. TC comes back unchanged.
// estado, when given, says Fallo when a read failed or the type has no book configured:
// SQL then holds no advance the caller could rely on.
void ConsultaComprobante(QString& TC, const QString& Sistema, const QString& Sucursal, const QString& Numero,
                         QString& Letra, bool Actualizar, QString& SQL, bool ForzarControl = false,
                         bool NoActualizar = false, EstadoNumeracion* estado = nullptr);

// ---- register type, entry number, operative date ----------------------------------

// The register type (subsidiary journal) of the voucher type, or four blanks.
// Empty text when a failure made the operation leave (estado, when given, says Fallo
// whenever a read failed on the way).
QString ObtieneTipoRegCont(const QString& TC, EstadoNumeracion* estado = nullptr);

// The next free accounting-entry number (at least 1) for the month, period and
// register type; 0 when a read failed (estado, when given, says Fallo then). Read on
// `conexion` when given (a station's own connection, inside its transaction), else on
// gDB's.
long ValidaTCRegistraciones(const QVariant& MesOperativo, const QVariant& Periodo,
                            const QVariant& TipoReg = {}, EstadoNumeracion* estado = nullptr,
                            ado::Connection* conexion = nullptr);

// True when FECHAOPERDESDE <= Fecha <= FECHAOPERHASTA (settings read day-first). leido
// false (and the result false) when a bound could not be read: the reader has told why.
bool FechaOperativaValida(const QDateTime& Fecha, bool& leido);

} // namespace ast
