#pragma once
// The suite's utility library: value conversion, code padding, the error box with
// its log line, encoding of stored passwords, machine and user names, INI reading,
// the open-file dialog and the field-box helpers of the entry forms.
// Objects are cheap and stateless apart from the dialog's fields; create them on use.
#include "platform/AppError.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <span>

class QLineEdit;
class QObject;
class QWidget;

namespace ado { class Recordset; }

namespace brindel {

// The program's answer words in the error log (4 "Reintentar", 5 "Ignorar", 3 "Abortar",
// 2 "Cancelar", 6 "Sí", 7 "No", anything else "").
QString PalabraRespuesta(int respuesta);

// One line of ZBERR.LOG, without the line end:
// "MM-dd-yyyy HH:mm:ss Rutina: <prefijo trimmed> Mensaje <mensaje trimmed> Respondió : <word>".
// prefijoRutina is " - " & routine name, or empty when no routine was given.
QString LineaLogError(const QDateTime& momento, const QString& prefijoRutina, const QString& mensaje,
                      int respuesta);
// Appends the line (UTF-8, CRLF) to the file, creating it owner-only when absent and
// never through a link. False when it could not be written; never throws.
bool EscribirLogError(const QString& archivo, const QString& prefijoRutina, const QString& mensaje,
                      int respuesta);

class Utilidades {
public:
    // texto cut to at most largo characters (a negative largo gives "").
    QString LimitarLargo(const QString& texto, int largo) const;

    // The numeric value of a text, 0 when it is blank or no number. "." or "," is the
    // decimal separator; when both appear the last one is, the other groups digits.
    // ValorMoneda rounds to four decimals as currency amounts do.
    double ValorMoneda(const QVariant& texto) const;
    long ValorEntero(const QVariant& texto) const;   // rounded half to even; 0 outside the range
    double ValorDoble(const QVariant& texto) const;

    // The text of a field value; "" for Null.
    QString ValorNoNulo(const QVariant& valor) const;
    // Words separated by blanks, tabs or line breaks.
    int ContarPalabras(const QString& texto) const;
    // texto without any of the given characters (each argument may hold several).
    QString QuitarCaracteres(const QString& texto, const QString& c1, const QString& c2 = {},
                             const QString& c3 = {}) const;
    // Every occurrence replaced, letter case ignored.
    QString Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const;
    QString ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const;

    // The code trimmed and right-aligned in ancho blanks ("1" -> "   1"). A code whose
    // trimmed text is longer than ancho comes back unchanged; "" gives ancho blanks.
    QString FormatearCodigo(const QVariant& codigo, int ancho = 4) const;
    // ruta ending in the path separator ("/"); a path already ending in "/" or "\" is kept.
    QString RutaConBarra(const QString& ruta) const;

    // Shows the error (critical icon, Abort/Retry/Ignore unless botones is given) and
    // appends its line to ZBERR.LOG in the program's data folder; returns the answer:
    // 4 retry, 5 next step, other leave. Number 0: returns 0, shows and writes nothing.
    int TratarError(const plat::AppError& error, int botones = -1, const QString& rutina = {}) const;

    // Reversible encoding for credentials kept in text files; the output holds only
    // letters and digits (never a comma, a double quote or a line break).
    QString Encriptar(const QString& texto) const;
    // Inverse of Encriptar; a text that is not such an encoding comes back unchanged.
    QString Desencriptar(const QString& texto) const;

    // True when valor equals (as text, case ignored) one element of lista.
    bool EstaEnLista(const QVariant& valor, const QVariantList& lista) const;
    bool EstaEnLista(const QVariant& valor, const QStringList& lista) const;

    // Shows the date picker; on a pick the variable gets the date as "dd/MM/yyyy".
    // A cancel leaves it unchanged.
    void SeleccionarFecha(QString& fecha) const;

    // Form set-up hooks called once while a form loads; nothing relies on an effect.
    void PrepararFormulario(QWidget* formulario, int modo = 0) const;
    void ConfigurarFormulario(int modo = 0, const QString& opciones = {}) const;
};

class InfoSistema {
public:
    QString NombreMaquina() const;
    QString UsuarioActual() const;     // the signed-in user's login name
};

class ArchivoIni {
public:
    // One value of an INI file, or porDefecto when the file, section or key is missing.
    // Sections and keys ignore case. A bare file name is looked up in the program
    // folder, then in the user's configuration folder ($XDG_CONFIG_HOME).
    QString LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                    const QString& porDefecto = {}) const;
    // The path a file name resolves to (for a bare name the first folder that holds it,
    // else the program folder).
    static QString RutaIni(const QString& archivo);
};

class DialogoArchivo {
public:
    QString TituloDialogo;
    QString Filtro;            // "Descripcion|*.ext[|Descripcion|*.ext...]"
    QString NombreArchivo;     // the chosen file after MostrarAbrir ("" when cancelled)
    bool FueCancelado = false;
    void MostrarAbrir();       // through the prompt seam
};

// The entry forms keep their fields in one array of text boxes. A box names its column
// in its dynamic property "DataField" and its lookup source in "Tag".
using CajasTexto = QList<QLineEdit*>;
using VistaCajas = std::span<QLineEdit* const>;   // a form's array, whichever container holds it

class ManejoCampos {
public:
    // The index of the box whose DataField equals nombre (case ignored); -1 when none.
    int IndiceCampo(const QString& nombre, VistaCajas campos) const;
    // The box whose DataField equals nombre (case ignored); nullptr when none.
    QLineEdit* Caja(const QString& nombre, VistaCajas campos) const;
    // The index of objeto among the boxes; -1 when it is none of them.
    int IndiceCaja(const QObject* objeto, VistaCajas campos) const;
    // True for keys that end the entry of a box: Enter (13, Qt's Return and Enter) and Tab.
    bool TeclaValida(int keyCode) const;
    // Moves the focus to the next box of the focused widget's window and swallows the key
    // (keyCode becomes 0). `desde` names the box to move on from, for a window that is
    // not active yet (a message box just closed): its next box gets the focus once it is.
    void SiguienteCampo(int& keyCode, QWidget* desde = nullptr) const;
    // Filters a typed character for the box: control characters other than Backspace
    // are dropped (keyAscii 0); a box whose property "Mayusculas" is true gets upper case;
    // a box whose property "Numerico" is true accepts digits, "-", "." and "," only.
    void FiltrarTecla(QLineEdit* caja, int& keyAscii) const;
    // Text that reaches the boxes by any road (pasted, dropped, set by the program)
    // loses its control characters, NUL included.
    void FiltrarControles(const CajasTexto& campos) const;
    // Copies each column of the current row into the box of the same DataField.
    void VolcarRegistro(const CajasTexto& campos, ado::Recordset& registro) const;
    // Empties the boxes and, when the table's columns can be read through the
    // connection text, limits each text box to its column's length. Never throws.
    void PrepararCampos(const CajasTexto& campos, const QString& tabla, const QString& cadenaConexion) const;
    // Every text box of the form left empty.
    void LimpiarCampos(QWidget* formulario) const;
};

} // namespace brindel
