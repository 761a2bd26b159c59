/*
 * Converts field values to numbers and text, pads codes, shows an error box and logs it, encodes
 * stored passwords, and wraps INI reading, user and machine names and the open-file dialog.
 * TratarError asks first and only then writes the log line, because the operator's answer and
 * whether the program gave it are part of that line. Encriptar and Desencriptar share the key
 * stream and the marker, so a change to either must be made in both. The classes keep no state of
 * their own except the dialog's public fields.
 */
#include "platform/brindel/Brindel2.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/Moneda.h"
#include "platform/Prompter.h"
#include "platform/Secrets.h"
#include "platform/Vb.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <limits>
#include <pwd.h>
#include <unistd.h>

namespace brindel {

QString PalabraRespuesta(int respuesta)
{
    // Any code not listed gives "", so the log line ends right after the answer label.
    switch (respuesta) {
    case plat::mb::IdRetry: return QStringLiteral("Reintentar");
    case plat::mb::IdIgnore: return QStringLiteral("Ignorar");
    case plat::mb::IdAbort: return QStringLiteral("Abortar");
    case plat::mb::IdCancel: return QStringLiteral("Cancelar");
    case plat::mb::IdYes: return QString::fromUtf8("Sí");
    case plat::mb::IdNo: return QStringLiteral("No");
    default: return QString();
    }
}

QString LineaLogError(const QDateTime& momento, const QString& prefijoRutina, const QString& mensaje, int respuesta,
                      bool delPrograma)
{
    // The date is written month first, so 3 April reads "04-03-…".
    return momento.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ")
        + vb::Trim(prefijoRutina) + QStringLiteral(" Mensaje ") + vb::Trim(mensaje)
        + (delPrograma ? QString::fromUtf8(" Respondió el programa : ") : QString::fromUtf8(" Respondió : "))
        + PalabraRespuesta(respuesta);
}

bool EscribirLogError(const QString& archivo, const QString& prefijoRutina, const QString& mensaje, int respuesta,
                      bool delPrograma)
{
    const QString linea = LineaLogError(QDateTime::currentDateTime(), prefijoRutina, mensaje, respuesta, delPrograma);
    // Returns AppendText's result, so a log that cannot be written never stops the error handling
    // that called this.
    return plat::AppFiles::AppendText(archivo, (linea + vb::CRLF).toUtf8(), true);
}

// ---- Utilidades ---------------------------------------------------------------

QString Utilidades::LimitarLargo(const QString& texto, int largo) const
{
    // A zero or negative largo gives "", so left() never sees a negative count.
    if (largo <= 0)
        return QString();
    return texto.left(largo);
}

namespace {

// Parses a whole text as a number; nullopt when it is blank or not a number.
std::optional<double> numeroDeTexto(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::Short:
        return v.toDouble();
    case QMetaType::Bool:
        // True counts as -1 and false as 0, so ValorEntero of a true flag returns -1.
        return v.toBool() ? -1.0 : 0.0;
    default:
        break;
    }
    // Text is first passed through plat::TextoNumerico and the result is parsed with the C locale;
    // an empty result counts as blank.
    const QString s = plat::TextoNumerico(v.toString());
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(s, &ok);
    // A text that parses to infinity or NaN counts as no number, so callers get 0.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

double Utilidades::ValorMoneda(const QVariant& texto) const
{
    const auto n = numeroDeTexto(texto);
    if (!n)
        return 0.0;
    return vb::RoundBank(*n, 4);
}

long Utilidades::ValorEntero(const QVariant& texto) const
{
    const auto n = numeroDeTexto(texto);
    if (!n)
        return 0;
    // Rounds half to even before the range check, so 2.5 gives 2 and 3.5 gives 4; 3e9 is outside
    // int and gives 0.
    const double r = vb::RoundBank(*n, 0);
    if (r > static_cast<double>(std::numeric_limits<int>::max()) || r < static_cast<double>(std::numeric_limits<int>::min()))
        return 0;
    return static_cast<long>(r);
}

double Utilidades::ValorDoble(const QVariant& texto) const
{
    return numeroDeTexto(texto).value_or(0.0);
}

QString Utilidades::ValorNoNulo(const QVariant& valor) const
{
    return vb::NZ(valor);
}

int Utilidades::ContarPalabras(const QString& texto) const
{
    static const QRegularExpression sep(QStringLiteral("[ \\t\\r\\n]+"));
    // Runs of separators count once and leading or trailing blanks are skipped, so "  a\tb  "
    // gives 2 and "" gives 0.
    return static_cast<int>(texto.split(sep, Qt::SkipEmptyParts).size());
}

QString Utilidades::QuitarCaracteres(const QString& texto, const QString& c1, const QString& c2, const QString& c3) const
{
    // The three arguments are joined, so every character of any of them is removed; empty
    // arguments remove nothing.
    const QString quitar = c1 + c2 + c3;
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (!quitar.contains(c))
            r.append(c);
    return r;
}

QString Utilidades::Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const
{
    // An empty search text returns texto as it came, before vb::Replace ever sees it.
    if (buscar.isEmpty())
        return texto;
    return vb::Replace(texto, buscar, reemplazo);
}

QString Utilidades::ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const
{
    return Reemplazar(texto, buscar, reemplazo);
}

QString Utilidades::FormatearCodigo(const QVariant& codigo, int ancho) const
{
    const QString original = vb::NZ(codigo);
    const QString t = original.trimmed();
    // The untrimmed original comes back, so " 12345 " with ancho 4 keeps its blanks; "12" gives "
    // 12".
    if (t.size() > ancho)
        return original;
    return t.rightJustified(ancho, QLatin1Char(' '));
}

QString Utilidades::RutaConBarra(const QString& ruta) const
{
    // Either separator counts, so "C:\dir\" is kept, "/tmp" becomes "/tmp/", and "" becomes "/".
    if (ruta.endsWith(QLatin1Char('/')) || ruta.endsWith(QLatin1Char('\\')))
        return ruta;
    return ruta + QLatin1Char('/');
}

int Utilidades::TratarError(const plat::AppError& error, int botones, const QString& rutina) const
{
    if (error.Number() == 0)
        return 0;
    // This prefix goes both into the box title and into the log's Rutina field.
    const QString prefijo = rutina.isEmpty() ? QString() : QStringLiteral(" - ") + vb::Trim(rutina);
    // Connection texts in a description never show their password.
    const QString descripcion = plat::MaskPasswords(error.Description());
    const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.Number())
        + QStringLiteral(") ") + vb::Trim(descripcion);
    const QString titulo = error.Source() + prefijo + QStringLiteral(" Aviso al operador!!! ");
    // A negative botones selects Abort/Retry/Ignore with the critical icon; any other value is
    // passed to Ask unchanged.
    const plat::Answer respuesta =
        plat::Ask(mensaje, botones < 0 ? plat::mb::AbortRetryIgnore + plat::mb::Critical : botones, titulo);
    // respuesta.held is logged as delPrograma, so an answer the program gave for a held message is
    // marked as such.
    EscribirLogError(plat::AppFiles::PathFor(QStringLiteral("ZBERR.LOG")), prefijo, mensaje, respuesta.code,
                     respuesta.held);
    return respuesta.code;
}

namespace {
// A fixed key stream: the encoding keeps passwords out of plain sight in the
// registered-connections file; it is not meant as protection against a reader.
constexpr unsigned char kClave[] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x48, 0xB3, 0x6D};
const QString kMarca = QStringLiteral("ZB");
} // namespace

QString Utilidades::Encriptar(const QString& texto) const
{
    QByteArray bytes = texto.toUtf8();
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ kClave[i % sizeof(kClave)] ^ (i & 0xFF));
    // The marker and the upper-case hex leave only letters and digits in the output.
    return kMarca + QString::fromLatin1(bytes.toHex().toUpper());
}

QString Utilidades::Desencriptar(const QString& texto) const
{
    // Without the marker, with an odd length, or with any character outside 0-9 and A-F, the text
    // is returned unchanged. A password stored in plain text therefore reads back as it is.
    if (!texto.startsWith(kMarca))
        return texto;
    const QString hex = texto.mid(kMarca.size());
    if (hex.size() % 2 != 0)
        return texto;
    for (const QChar c : hex)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return texto;
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ kClave[i % sizeof(kClave)] ^ (i & 0xFF));
    // Applying the XOR from Encriptar a second time restores the UTF-8 bytes.
    return QString::fromUtf8(bytes);
}

bool Utilidades::EstaEnLista(const QVariant& valor, const QVariantList& lista) const
{
    // Both sides go through vb::NZ, so a Null valor matches an empty-string element.
    const QString v = vb::NZ(valor);
    for (const QVariant& e : lista)
        if (vb::Same(vb::NZ(e), v))
            return true;
    return false;
}

bool Utilidades::EstaEnLista(const QVariant& valor, const QStringList& lista) const
{
    const QString v = vb::NZ(valor);
    for (const QString& e : lista)
        if (vb::Same(e, v))
            return true;
    return false;
}

bool Utilidades::SeleccionarFecha(QString& fecha) const
{
    QDate inicial = vb::ParseDate(fecha).date();
    // A text that does not parse as a date starts the picker on today.
    if (!inicial.isValid())
        inicial = QDate::currentDate();
    const auto elegida = plat::Prompts().PickDate(inicial);
    // A cancelled or invalid pick leaves fecha untouched.
    if (!elegida || !elegida->isValid())
        return false;
    fecha = vb::FormatDate(*elegida);
    return true;
}

void Utilidades::PrepararFormulario(QWidget*, int) const {}
void Utilidades::ConfigurarFormulario(int, const QString&) const {}

// ---- InfoSistema --------------------------------------------------------------

QString InfoSistema::NombreMaquina() const
{
    return QSysInfo::machineHostName();
}

QString InfoSistema::UsuarioActual() const
{
    // Takes the name from the effective user's passwd entry; with no entry or an empty name it
    // uses $USER.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString InfoSistema::CarpetaTemporal() const
{
    return QDir::tempPath();
}

// ---- ArchivoIni ---------------------------------------------------------------

QString ArchivoIni::RutaIni(const QString& archivo)
{
    const QFileInfo fi(archivo);
    // Any path with a folder part is taken as given and is not looked up.
    if (fi.isAbsolute() || archivo.contains(QLatin1Char('/')))
        return archivo;
    // One shared file that the programs name in different letter case ("Menuvix.INI",
    // "Menuvix.ini"): found whatever case it has on disk.
    const QString enPrograma = plat::AppFiles::ResolveName(plat::AppFiles::ProgramFolder(), archivo);
    if (QFileInfo(enPrograma).isFile())
        return enPrograma;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty()) {
        const QString enConfig = plat::AppFiles::ResolveName(config, archivo);
        if (QFileInfo(enConfig).isFile())
            return enConfig;
    }
    // When neither folder holds the file, the program-folder path is returned anyway, and LeerIni
    // then yields its default.
    return enPrograma;
}

QString ArchivoIni::LeerIni(const QString& archivo, const QString& seccion, const QString& clave,
                            const QString& porDefecto) const
{
    return plat::IniFile::Read(RutaIni(archivo), seccion, clave, porDefecto);
}

// ---- DialogoArchivo -----------------------------------------------------------

void DialogoArchivo::MostrarAbrir()
{
    const auto elegido = plat::Prompts().OpenFile(TituloDialogo, Filtro);
    // Both fields are overwritten on every call, so a cancel clears the name of an earlier pick.
    FueCancelado = !elegido.has_value();
    NombreArchivo = elegido.value_or(QString());
}

} // namespace brindel
