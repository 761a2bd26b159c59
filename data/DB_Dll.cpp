// Members, opening and reconnection of the connection object, and its error report.
#include "data/DB_Dll.h"
#include "data/DB_Dll_Internal.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "platform/Secrets.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <cmath>

using plat::AppError;
namespace mb = plat::mb;

namespace dbdll {

// True when the provider value parsed out of the connection text contains "ORACLE";
// OpenServerADODB uses it to keep gProveedor in step with the text it opens.
bool EsTextoOracle(const QString& cadenaConexion)
{
    return vb::Contains(ado::ConnectionValues::parse(cadenaConexion).provider, QStringLiteral("ORACLE"));
}

// Every description shown or logged in this file passes through here, so the user's password is
// masked wherever it appears in the text.
QString OcultarClave(const QString& texto, const QString& clave)
{
    return plat::MaskPasswords(texto, {clave});
}

QString Literal(const QString& valor) { return vb::SqlQuoted(valor); }

// Formats with a fixed number of decimals, then drops trailing zeros and a bare point: 2.50 with 2
// decimals gives "2.50", then "2.5"; 3.0 gives "3.00", then "3.", then "3"; -0.001 with 2 gives
// "-0.00", trimmed to "-0", then replaced by "0".
QString FijoSinCeros(double valor, int decimales)
{
    QString s = QString::number(valor, 'f', decimales);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// Number text with "." whatever the locale: NaN and infinities give "0"; whole values below 1e15
// in magnitude print as integers (7.0 gives "7"); any other value gets 10 decimals with trailing
// zeros trimmed (12.5 gives "12.5").
QString NumeroInvariante(double valor)
{
    if (!std::isfinite(valor))
        return QStringLiteral("0");
    if (valor == std::floor(valor) && std::fabs(valor) < 1e15)
        return QString::number(static_cast<qint64>(valor));
    return FijoSinCeros(valor, 10);
}

// The text is read with vb::Val first, so non-numeric text gives whatever Val returns, formatted
// as above.
QString NumeroInvariante(const QString& texto)
{
    return NumeroInvariante(vb::Val(texto));
}

// Text that does not parse as a date is quoted as it stands; a midnight time gives a date-only
// literal; any other time gives date and time.
QString LiteralFecha(const QString& valor)
{
    const QString t = vb::Trim(valor);
    const QDateTime dt = vb::ParseDate(t);
    if (!dt.isValid())
        return Literal(t);
    if (dt.time() == QTime(0, 0))
        return Literal(vb::FormatDate(dt.date()));
    return Literal(vb::FormatDateTime(dt));
}

} // namespace dbdll

namespace {

// One dialog shared by every DB_Dll instance, held in a function-local static; it stays empty
// until SetDialogoAcceso installs one.
DB_Dll::DialogoAccesoFn& dialogoAcceso()
{
    static DB_Dll::DialogoAccesoFn fn;
    return fn;
}

// Written to gProveedor whenever the dialog picks Oracle or the connection text names an Oracle
// provider.
const QString kProveedorOracle = QStringLiteral("OraOLEDB.Oracle.1");

} // namespace

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;

brindel::DialogoArchivo& DB_Dll::CmdDlg()
{
    if (!cmdDlg_)
        cmdDlg_ = std::make_unique<brindel::DialogoArchivo>();
    return *cmdDlg_;
}

// Created on first use and told the store tables at creation; OpenServerADODB tells it again
// before each opening.
ado::Connection& DB_Dll::gCnn()
{
    if (!cnn_) {
        cnn_ = std::make_shared<ado::Connection>();
        cnn_->setStoreTables(tablasAlmacen());
    }
    return *cnn_;
}

// Replaces the shared pointer as given; the tables are not set here, so the new connection keeps
// its own until OpenServerADODB sets them.
void DB_Dll::setGCnn(ado::ConnectionPtr conexion)
{
    cnn_ = std::move(conexion);
}

brindel::Utilidades& DB_Dll::util()
{
    if (!util_)
        util_ = std::make_unique<brindel::Utilidades>();
    return *util_;
}

void DB_Dll::SetDialogoAcceso(DialogoAccesoFn dialogo)
{
    dialogoAcceso() = std::move(dialogo);
}

bool DB_Dll::MostrarDialogoAcceso(DatosAcceso& datos)
{
    // With no dialog installed this is false, which callers treat as a cancelled dialog.
    return dialogoAcceso() && dialogoAcceso()(datos);
}

// ---- opening ------------------------------------------------------------------

QString DB_Dll::armarConexion()
{
    // ado::OracleServer decides the form: the Oracle text uses gDBName as data source; the other
    // form is SQL Server's, with gExtended appended. User and password pass through
    // ConnectionTextValue in both.
    if (ado::OracleServer(gServidor))
        return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + gDBName + QStringLiteral(";User Id=")
            + ado::ConnectionTextValue(gUsuario) + QStringLiteral(";Password=") + ado::ConnectionTextValue(gUserPassWord)
            + QStringLiteral(";");
    return QStringLiteral("PROVIDER=") + pSQLOLEDB() + QStringLiteral(";") + QStringLiteral("Server=") + gServidor
        + QStringLiteral(";") + QStringLiteral("Database =") + gDBName + QStringLiteral(";") + QStringLiteral("UId=")
        + ado::ConnectionTextValue(gUsuario) + QStringLiteral(";") + QStringLiteral("Pwd=")
        + ado::ConnectionTextValue(gUserPassWord) + QStringLiteral(";") + gExtended;
}

// The dialog is filled from the current settings; on cancel gOpenFlag goes false and the settings
// are left as they were.
bool DB_Dll::correrDialogo()
{
    DatosAcceso datos;
    datos.DbName = gDBName;
    datos.Servidor = gServidor;
    datos.Usuario = gUsuario;
    datos.Password = gUserPassWord;
    datos.Plataforma = 0;
    if (!MostrarDialogoAcceso(datos)) {
        gOpenFlag = false;
        return false;
    }
    gOpenFlag = true;
    gDBName = datos.DbName;
    gServidor = datos.Servidor;
    gUsuario = datos.Usuario;
    gUserPassWord = datos.Password;
    // For Oracle, a "#" is put in front of the server unless OracleServer already recognises it,
    // so later tests and armarConexion take the Oracle path.
    if (datos.Plataforma > 0) {
        gProveedor = kProveedorOracle;
        if (!ado::OracleServer(gServidor))
            gServidor = QStringLiteral("#") + gServidor;
    } else {
        gProveedor = pSQLOLEDB();
        // A port typed apart from the server reaches the connection as "server,port";
        // SQL Server's own 1433 is left implicit so named instances keep working.
        const QString puerto = vb::Trim(datos.Puerto);
        bool esNumero = false;
        const int n = puerto.toInt(&esNumero);
        // Port "1500" with server "SRV" gives "SRV,1500"; port 1433, a non-number, an empty
        // server, or a server already holding "," or ":" leaves it unchanged.
        if (esNumero && n > 0 && n != 1433 && !vb::Trim(gServidor).isEmpty()
            && !gServidor.contains(QLatin1Char(',')) && !gServidor.contains(QLatin1Char(':')))
            gServidor = vb::Trim(gServidor) + QLatin1Char(',') + QString::number(n);
    }
    return true;
}

// Without validation every login counts as administrator. With it, the flag is set only when a
// database is named and TA_USUARIOS exists; with muestraError false that is enough, otherwise the
// user's Administrador field must read as 1.
void DB_Dll::validarAdmin(bool validaAdmin, bool muestraError)
{
    if (!validaAdmin) {
        gEsAdmin = true;
        return;
    }
    // A new login never inherits an earlier administrator's flag.
    gEsAdmin = false;
    if (vb::Trim(gDBName).isEmpty())
        return;
    gCnn().setDefaultDatabase(gDBName);
    if (!ExisteTablaDB(QStringLiteral("TA_USUARIOS")))
        return;
    if (!muestraError) {
        gEsAdmin = true;
        return;
    }
    const QVariant valor = DatosTabla(QStringLiteral("ta_usuarios"), gUsuario, QStringLiteral("Administrador"),
                                      QStringLiteral("nombre"), 8, QString(), true, false);
    gEsAdmin = util().ValorDoble(valor) == 1.0;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString, bool ValidaAdmin,
                             bool MuestraError)
{
    // Starts true so the early return after a cancelled dialog is the only path that leaves it
    // unset here; correrDialogo sets it false on cancel.
    gOpenFlag = true;
    bool cerradoPor3705 = false;
    if (gProveedor.isEmpty())
        gProveedor = pSQLOLEDB();
    if (vb::Trim(ConnString).isEmpty())
        gConnString = armarConexion();
    else
        gConnString = ConnString;
    if (PideParametrosSQL) {
        if (!correrDialogo())
            return;
        gConnString = armarConexion();
    }
    // Keep the provider name in step with the text actually opened, so every test of
    // gProveedor agrees with the connection.
    if (dbdll::EsTextoOracle(gConnString))
        gProveedor = kProveedorOracle;

    // Step reached so far: the retry after closing an already-open connection resumes from the
    // step that failed, while a retry from the error box resets to 5 to apply cursor and tables
    // again.
    int paso = 5;
    for (;;) {
        try {
            if (paso <= 5) {
                gCnn().setCursorLocation(static_cast<int>(lCursor));
                gCnn().setStoreTables(tablasAlmacen());
                paso = 6;
            }
            if (paso <= 6) {
                gCnn().Open(gConnString, QString(), QString(), -1);
                paso = 7;
            }
            validarAdmin(ValidaAdmin, MuestraError);
            gOpenFlag = gCnn().State() == ado::adStateOpen;
            return;
        } catch (const AppError& e) {
            // An object-already-open error is handled once: the connection is closed with errors
            // ignored and the loop tries again; a second such error goes to the error path below.
            if (e.Number() == plat::err::ObjectOpen && !cerradoPor3705) {
                cerradoPor3705 = true;
                plat::GoOnAfterError([&] { gCnn().Close(); });
                continue;
            }
            // Quiet mode: any other failure just leaves the flag false.
            if (!MuestraError) {
                gOpenFlag = false;
                return;
            }
            // The box shows the first provider error with the password masked; Yes reruns the
            // dialog, rebuilds the text, closes the connection if open and starts over; No closes
            // it and leaves the flag false.
            if (gCnn().Errors().Count() > 0) {
                const ado::ErrorInfo& p = gCnn().Errors().Item(0);
                const QString texto = QStringLiteral(" Estado de Sql: ") + p.SQLState + vb::CR
                    + QStringLiteral("Numero de Error: ") + QString::number(p.Number) + vb::CR
                    + QStringLiteral("Descripcion: ") + dbdll::OcultarClave(p.Description, gUserPassWord) + vb::CR
                    + QStringLiteral("Codigo Nativo: ") + QString::number(p.NativeError) + vb::CR + vb::CRLF
                    + QStringLiteral("Nombre de Proceso: ") + plat::AppFiles::ExeName() + vb::CR + vb::CRLF + vb::CRLF
                    + QString::fromUtf8("1. Verifique el Usuario, contraseña y base de datos") + vb::CRLF
                    + QStringLiteral("2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
                                     "instancia, por ejemplo : ")
                    + gServidor + QStringLiteral("\\BRINDEL") + vb::CRLF
                    + QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + gUsuario
                    + QStringLiteral(" existe") + vb::CRLF + vb::CRLF + vb::CRLF
                    + QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
                const int r = plat::MsgBox(texto, mb::YesNo + mb::Critical, QStringLiteral(" Error de Conexion a Base de Datos"));
                if (r == mb::IdYes) {
                    gCnn().Errors().Clear();
                    if (!correrDialogo())
                        return;
                    gConnString = armarConexion();
                    if (dbdll::EsTextoOracle(gConnString))
                        gProveedor = kProveedorOracle;
                    if (gCnn().State() == ado::adStateOpen)
                        gCnn().Close();
                    paso = 5;
                    continue;
                }
                gOpenFlag = false;
                if (gCnn().State() == ado::adStateOpen)
                    gCnn().Close();
                return;
            }
            // A failure with no provider error listed shows only the masked description; the flag
            // then follows the connection's actual state.
            plat::MsgBox(dbdll::OcultarClave(e.Description(), gUserPassWord));
            gOpenFlag = gCnn().State() == ado::adStateOpen;
            return;
        }
    }
}

// Runs the steps in order through RunSteps: a closed-object error skips on, a provider failure
// answers 0 to leave, and any other error takes the operator's answer from TratamientoErrores (4
// retry, 5 next step). The 5-second time-out is restored afterwards.
void DB_Dll::ReintentaConectar()
{
    gOpenFlag = false;
    ado::Connection& cn = gCnn();
    const int tiempoPrevio = cn.CommandTimeout();
    const std::vector<plat::Step> pasos = {
        [&] { cn.setCommandTimeout(5); },
        [&] { cn.Close(); },
        [&] { cn.Open(cn.ConnectionString(), gUsuario, gUserPassWord, -1); },
        [&] { gOpenFlag = true; },
    };
    plat::RunSteps(pasos, [&](const AppError& e) {
        if (e.Number() == plat::err::ObjectClosed)
            return plat::ActionNext;
        gOpenFlag = false;
        if (e.Number() == plat::err::ProviderFailure)
            return 0;
        return TratamientoErrores(e, -1, QStringLiteral("AbrirRecordset"));
    });
    // Going on past a failed opening (answer 5) does not make the connection open.
    if (cn.State() != ado::adStateOpen)
        gOpenFlag = false;
    // The short time-out serves the reconnection only.
    cn.setCommandTimeout(tiempoPrevio);
}

// Checks cnn_ directly so closing never creates a connection that was never used.
void DB_Dll::CerrarConexion()
{
    gOpenFlag = false;
    if (cnn_ && cnn_->State() == ado::adStateOpen)
        cnn_->Close();
}

// Up to five rounds: an empty gDBName asks for a file (cancel leaves the flag at the connection's
// state); states 3024, 3051 and 3044 clear the name to ask again; 3031 first retries with
// gUserPassWord when gIgnoraPassWord is set, then asks for a password; any other error ends with a
// box.
void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD)
{
    QString clausula;
    // Each restart asks the operator again; a bound keeps a provider that keeps
    // answering the same way from holding the program.
    for (int vuelta = 0; vuelta < 5; ++vuelta) {
        if (vb::Trim(gDBName).isEmpty()) {
            CmdDlg().TituloDialogo = QStringLiteral("Buscar Base de Datos");
            CmdDlg().Filtro = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
            CmdDlg().MostrarAbrir();
            if (CmdDlg().FueCancelado) {
                gOpenFlag = gCnn().State() == ado::adStateOpen;
                return;
            }
            gDBName = CmdDlg().NombreArchivo;
        }
        QString cadena = ConnString;
        if (cadena.isEmpty())
            cadena = QStringLiteral("PROVIDER=") + gProveedor + QStringLiteral(";") + QStringLiteral("Data Source =")
                + gDBName + QStringLiteral(";") + CadenaID + QStringLiteral("=") + ado::ConnectionTextValue(gUsuario)
                + QStringLiteral(";") + CadenaPWD + QStringLiteral("=") + ado::ConnectionTextValue(gUserPassWord)
                + QStringLiteral(";") + gExtended + clausula;
        try {
            gCnn().Open(cadena, QString(), QString(), -1);
            gConnString = cadena;
            gOpenFlag = true;
            return;
        } catch (const AppError& e) {
            const QString estado = gCnn().Errors().Count() > 0 ? gCnn().Errors().Item(0).SQLState : QString();
            if (estado == QLatin1String("3024") || estado == QLatin1String("3051") || estado == QLatin1String("3044")) {
                gDBName.clear();
                continue;
            }
            if (estado == QLatin1String("3031")) {
                if (gIgnoraPassWord.toBool() && clausula.isEmpty()) {
                    clausula = QStringLiteral("Jet OLEDB:Database Password=") + gUserPassWord + QStringLiteral(";");
                    continue;
                }
                const std::optional<QString> clave = plat::Prompts().InputBox(
                    QStringLiteral("ingrese el password:"), QStringLiteral("Password Access"), QString(), true);
                if (!clave) {
                    gOpenFlag = false;
                    return;
                }
                clausula = QStringLiteral(" Jet OLEDB:Database Password=") + *clave + QStringLiteral(";");
                continue;
            }
            plat::MsgBox(QString::number(e.Number()) + QStringLiteral("  ") + dbdll::OcultarClave(e.Description(), gUserPassWord),
                         mb::Critical);
            gOpenFlag = false;
            return;
        }
    }
    // Reached only when all five rounds ended in a retry.
    gOpenFlag = false;
}

// ---- error report -------------------------------------------------------------

int DB_Dll::TratamientoErrores(const AppError& CodErr, int Botones, const QString& Rutina)
{
    // Nothing here raises: an unwritable log loses the line and the answer is still returned.
    const QString archivo = gLogErr.isEmpty() ? plat::AppFiles::PathFor(QStringLiteral("ZBERR.LOG")) : gLogErr;
    // The message carries the error number and the trimmed description with the password masked.
    const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(CodErr.Number())
        + QStringLiteral(") ") + vb::Trim(dbdll::OcultarClave(CodErr.Description(), gUserPassWord));
    const QString prefijo = Rutina.isEmpty() ? QString() : QStringLiteral(" - ") + Rutina;
    const QString titulo = CodErr.Source() + prefijo + QStringLiteral(" Aviso al operador!!! - 5 ");
    // -1 stands for Abort/Retry/Ignore with the critical icon; any other value is used as given.
    const int botones = Botones < 0 ? mb::AbortRetryIgnore + mb::Critical : Botones;
    // Error number 0 returns 0 before any box or log line.
    if (CodErr.Number() == 0)
        return 0;
    const plat::Answer respuesta = plat::Ask(mensaje, botones, titulo);
    // The log line is written after the answer, so it records the operator's code and the held
    // flag.
    brindel::EscribirLogError(archivo, prefijo, mensaje, respuesta.code, respuesta.held);
    return respuesta.code;
}
