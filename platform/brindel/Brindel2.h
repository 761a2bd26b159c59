#pragma once
// The suite's utility library: value conversion, code padding, the error box with
// its log line, encoding of stored passwords, machine and user names, INI reading,
// the open-file dialog. The field-box helpers of the entry forms work on the boxes
// themselves: platform/brindel/ui/ManejoCampos.h.
// Objects are cheap and stateless apart from the dialog's fields; create them on use.
#include "platform/AppError.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QWidget;

namespace brindel {

// The program's answer words in the error log (4 "Reintentar", 5 "Ignorar", 3 "Abortar",
// 2 "Cancelar", 6 "Sí", 7 "No", anything else "").
QString PalabraRespuesta(int respuesta);

// One line of ZBERR.LOG, without the line end:
// "MM-dd-yyyy HH:mm:ss Rutina: <prefijo trimmed> Mensaje <mensaje trimmed> Respondió : <word>".
// prefijoRutina is " - " & routine name, or empty when no routine was given. An answer
// the program gave for a message it held (the operator saw it only later, with OK)
// reads "Respondió el programa : <word>" instead.
QString LineaLogError(const QDateTime& momento, const QString& prefijoRutina, const QString& mensaje,
                      int respuesta, bool delPrograma = false);
// Appends the line (UTF-8, CRLF) to the file, creating it owner-only when absent and
// never through a link. False when it could not be written; never throws.
bool EscribirLogError(const QString& archivo, const QString& prefijoRutina, const QString& mensaje,
                      int respuesta, bool delPrograma = false);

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
    // A cancel leaves it unchanged and returns false.
    bool SeleccionarFecha(QString& fecha) const;

    // Form set-up hooks called once while a form loads; nothing relies on an effect.
    void PrepararFormulario(QWidget* formulario, int modo = 0) const;
    void ConfigurarFormulario(int modo = 0, const QString& opciones = {}) const;
};

class InfoSistema {
public:
    QString NombreMaquina() const;
    QString UsuarioActual() const;     // the signed-in user's login name
    QString CarpetaTemporal() const;   // without a trailing separator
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

} // namespace brindel
