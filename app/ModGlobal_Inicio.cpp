// Start-up and stop of a run, the command line, the statistics database and the launch
// of sibling programs.
#include "app/ModGlobal.h"
#include "app/Aplicacion.h"
#include "app/ModGlobal_Internal.h"
#include "platform/Ado.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

namespace {

const QString kIni = QStringLiteral("Menuvix.INI");

LanzadorProgramas& lanzador()
{
    // Empty until SetLanzadorProgramas gives it a function; while empty, lanzar starts programs
    // itself.
    static LanzadorProgramas l;
    return l;
}

// Errors of start-up: an invalid procedure call is passed over; any other is shown with
// its action code, so nothing of the run is skipped without the operator knowing.
int reporteInicio(const plat::AppError& e)
{
    // Any other error goes to ManejoErrores, and its action code tells the step runner how to go
    // on.
    if (e.Number() == plat::err::InvalidProcedureCall)
        return plat::ActionNext;
    return ManejoErrores(e, -1, QStringLiteral("InicializarSistema"));
}

// The station's INI section: machine and user, cut to 50 characters.
QString seccionEstacion()
{
    QString s = vb::UCase(gSistema().NombreMaquina()) + QLatin1Char('|') + vb::UCase(gSistema().UsuarioActual());
    // The trimmed length decides whether to cut, but the cut is taken from the untrimmed text.
    if (vb::Trim(s).size() > 50)
        s = vb::Left(s, 50);
    return s;
}

// The connection stored in Menuvix.INI, written as a command line.
QString lineaDesdeIni()
{
    // Unlike seccionEstacion, this section name is not cut to 50 characters and ends in
    // "BaseDeDatos".
    const QString seccion = vb::UCase(gSistema().NombreMaquina()) + QLatin1Char('|')
        + vb::UCase(gSistema().UsuarioActual()) + QStringLiteral("BaseDeDatos");
    auto leer = [&](const QString& clave, const QString& porDefecto) {
        return gIni().LeerIni(kIni, seccion, clave, porDefecto);
    };
    // ";" cannot stand inside a value of the line, so it goes with "|".
    auto limpiar = [](const QString& v) { return gUtil().QuitarCaracteres(v, QStringLiteral("|;")); };
    const QString servidor = limpiar(leer(QStringLiteral("Servidor"), {}));
    const QString base = limpiar(leer(QStringLiteral("DbName"), {}));
    // The default user is encrypted before it is passed to LeerIni and decrypted after, so the
    // stored value and the default go through the same decoding.
    const QString usuario = limpiar(gUtil().Desencriptar(
        leer(QStringLiteral("Usuario"), gUtil().Encriptar(modglobal::UsuarioIniPorDefecto()))));
    const QString clave = limpiar(gUtil().Desencriptar(
        leer(QStringLiteral("UserPassWord"), gUtil().Encriptar(modglobal::ClaveIniPorDefecto()))));
    // Built in the "@key=value;" form that LineaComando::Leer splits on ";" and "="; the trailing
    // "brin@" entry has no "=" and is skipped.
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + base + QStringLiteral("; @usuario= ")
        + usuario + QStringLiteral("; @Password= ") + clave + QStringLiteral("; @ParametroAdicional=; @Caja=1;brin@");
}

// A program name looked up in a folder without regard to case, ".exe" dropped.
QString buscarEnCarpeta(const QString& carpeta, const QString& nombre)
{
    const QDir dir(carpeta);
    // For example, "Stock.exe" tries "Stock.exe" and then "Stock".
    QStringList candidatos{nombre};
    if (nombre.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        candidatos << nombre.left(nombre.size() - 4);
    // Exact names are tried first; the folder listing is read only when neither exists.
    for (const QString& c : candidatos)
        if (QFileInfo(dir.filePath(c)).isFile())
            return dir.filePath(c);
    const QStringList archivos = dir.entryList(QDir::Files);
    for (const QString& c : candidatos)
        for (const QString& a : archivos)
            if (vb::Same(a, c))
                return dir.filePath(a);
    // When nothing matches, the path of the last candidate is returned, so the launch itself fails
    // and reports the missing file.
    return dir.filePath(candidatos.last());
}

// The program MenuExes runs: a launch prefix ("SHELL " or "SHELL:") is dropped only when
// the text begins with it; a name without a folder is taken from the program folder.
QString rutaProgramaHermano(const QString& programa)
{
    QString p = programa;
    // For example, "SHELL:Caja.exe" becomes "Caja.exe". A text of six characters or fewer is never
    // cut.
    if (p.size() > 6 && vb::Same(p.left(5), QStringLiteral("SHELL"))
        && (p.at(5) == QLatin1Char(' ') || p.at(5) == QLatin1Char(':')))
        p = p.mid(6);
    p = vb::Trim(p);
    // Any path separator means the caller gave a location, which is used as is.
    if (p.contains(QLatin1Char('/')) || p.contains(QLatin1Char('\\')))
        return p;
    return buscarEnCarpeta(plat::AppFiles::ProgramFolder(), p);
}

bool lanzar(const QString& programa, const QStringList& argumentos, const QString& carpeta, qint64* pid)
{
    // A launcher set through SetLanzadorProgramas replaces QProcess entirely, and the pid is
    // whatever it reports.
    if (lanzador())
        return lanzador()(programa, argumentos, carpeta, pid);
    return QProcess::startDetached(programa, argumentos, carpeta, pid);
}

} // namespace

// ---- command line -----------------------------------------------------------------------

QString LineaComando::Valor(const QString& linea, const QString& clave, const QString& faltante)
{
    // The first entry whose trimmed key matches wins. Entries without "=" are skipped, and the
    // value is trimmed, so "@Caja= 2" gives "2". A ";" inside a value would split it.
    const QStringList entradas = linea.split(QLatin1Char(';'));
    for (const QString& entrada : entradas) {
        const int igual = entrada.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        if (vb::Same(vb::Trim(entrada.left(igual)), clave))
            return vb::Trim(entrada.mid(igual + 1));
    }
    return faltante;
}

LineaComando LineaComando::Leer(const QString& linea)
{
    LineaComando l;
    l.parametroAdicional = Valor(linea, QStringLiteral("@ParametroAdicional"));
    l.menu = Valor(linea, QStringLiteral("@Menu"));
    l.servidor = Valor(linea, QStringLiteral("@Server"));
    l.dbName = Valor(linea, QStringLiteral("@DbName"));
    l.usuario = Valor(linea, QStringLiteral("@Usuario"));
    l.password = Valor(linea, QStringLiteral("@Password"));
    l.usuarioLogeado = Valor(linea, QStringLiteral("@UsuarioLogeado"));
    // Only the cash-register entry has its own default, "1"; every other missing entry takes
    // faltante's default.
    l.caja = Valor(linea, QStringLiteral("@Caja"), QStringLiteral("1"));
    return l;
}

QString LineaComandoProceso()
{
    const QStringList args = QCoreApplication::arguments();
    // The program's own path is left out, and the remaining arguments are joined with single
    // spaces.
    return args.mid(1).join(QLatin1Char(' '));
}

QString NombreServidor(const QString& servidor)
{
    // the embedded store is named by its folder, which the cuts below would break
    if (ado::EmbeddedServer(servidor))
        return servidor;
    // For example, "tcp/HOST:1433" drops up to the slash, giving "HOST:1433", and then from the
    // colon on, giving "HOST".
    QString r = servidor;
    const int barra = r.indexOf(QLatin1Char('/'));
    if (barra >= 0)
        r = r.mid(barra + 1);
    const int dosPuntos = r.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0)
        r = r.left(dosPuntos);
    return r;
}

// ---- start-up ---------------------------------------------------------------------------

void InicializarSistema(bool modo, const QString& lineaComando, const QString& cadenaConexion, long cursorLocation)
{
    QString cadena = cadenaConexion;
    // A local copy receives the connection string, so an Oracle string built during start-up is
    // not passed back to the caller.
    InicializarSistema(modo, lineaComando, cadena, cursorLocation);
}

void IniciarFormularioPrincipal(const QString& lineaComando, const QStringList& tablas)
{
    DB_Dll::SetTablasPrograma(tablas);
    // Start-up reports failure by calling EndProgram rather than by throwing, so a change in the
    // call count means the program was ended and the form must not go on.
    const int finesAntes = plat::EndProgramCalls();
    InicializarSistema(false, lineaComando, QString(), 3);
    if (plat::EndProgramCalls() != finesAntes)
        throw plat::LeaveProcedure{};
}

int EjecutarPrograma(QWidget& formulario, const std::function<void()>& cargar)
{
    bool terminado = false;
    int codigo = 0;
    // An EndProgram call during the run records its code and quits the event loop, so that code is
    // returned instead of the loop's own.
    plat::SetEndProgramHandler([&](int c) {
        terminado = true;
        codigo = c;
        QCoreApplication::exit(c);
    });
    // When loading lets an exception escape or ends the program, the form is never shown.
    if (!SinExcepcionesEscapadas(cargar) || terminado)
        return codigo;
    formulario.show();
    const int r = QCoreApplication::exec();
    return terminado ? codigo : r;
}

// Runs in three stages: paths and command line, then the connection when it is not yet open, then
// reports, queries and configuration. A failed first or second stage stops everything after it.
void InicializarSistema(bool modo, const QString& lineaComando, QString& cadenaConexion, long cursorLocation)
{
    QString cmd;
    LineaComando linea;

    const std::vector<plat::Step> inicio = {
        [&] { gAppPath = gUtil().RutaConBarra(plat::AppFiles::ProgramFolder()); },
        [&] { gArchivoAyuda = gAppPath + QStringLiteral("htmlhelp/vadevavedor.chm"); },
        [&] {
            gColorLetra = 0;
            gColorFondo = 0xFFFFFF;
        },
        [&] { cmd = lineaComando.isEmpty() ? LineaComandoProceso() : lineaComando; },
        [&] {
            // The INI connection is used only when no command line was given and modo is true.
            if (vb::Trim(cmd).isEmpty() && modo)
                cmd = lineaDesdeIni();
        },
        [&] { gSeccionIni = seccionEstacion(); },
        [&] { gFlatToolbars = vb::Val(gIni().LeerIni(kIni, gSeccionIni, QStringLiteral("FlatToolbars"), QStringLiteral("1"))); },
    };
    if (!plat::RunSteps(inicio, reporteInicio))
        return;

    // A form started later in the same run finds the connection open and skips to what follows it.
    if (!gDB().gOpenFlag) {
        const std::vector<plat::Step> conexion = {
            [&] {
                linea = LineaComando::Leer(cmd);
                gParametroAdicional = linea.parametroAdicional;
                gMenu = linea.menu;
                gUsuarioLogeado = linea.usuarioLogeado;
                gCaja = linea.caja;
            },
            [&] {
                // A leading "#" marks an Oracle server. The mark is removed, and a connection
                // string is built from the line only when the caller gave none.
                if (linea.servidor.startsWith(QLatin1Char('#'))) {
                    linea.servidor = linea.servidor.mid(1);
                    if (cadenaConexion.isEmpty())
                        cadenaConexion = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + linea.dbName
                            + QStringLiteral(";User Id=") + linea.usuario + QStringLiteral(";Password=") + linea.password
                            + QLatin1Char(';');
                }
            },
            [&] {
                gDB().gUsuario = linea.usuario;
                gDB().gDBName = linea.dbName;
                gDB().gUserPassWord = linea.password;
                gDB().gServidor = NombreServidor(linea.servidor);
            },
            [&] {
                // A missing server or user makes the opening prompt for the connection.
                const bool pedir = vb::Trim(linea.servidor).isEmpty() || vb::Trim(linea.usuario).isEmpty();
                gDB().OpenServerADODB(pedir, cursorLocation, cadenaConexion, true, true);
            },
            [&] {
                if (!gDB().gOpenFlag) {
                    // A connection that did not open ends the program with code 0 and leaves
                    // start-up at once.
                    plat::EndProgram(0);
                    throw plat::LeaveProcedure{};
                }
            },
            [&] { AbrirBaseEstadisticas(); },
            [&] { gUsuarioLogeado = gDB().gUsuario; },
            [&] { gDB().gCnn().setCommandTimeout(gTimeOut); },
            [&] { gDB().gCnn().setIsolationLevel(256); },
        };
        if (!plat::RunSteps(conexion, reporteInicio))
            return;
    }

    bool conBase = false;
    // The mask path is fixed before the final steps, so the driver setup and the file check use
    // the same path.
    const QString rutaMascaras = RutaMascaraConsultas();
    const std::vector<plat::Step> final = {
        [&] { conBase = !gDB().gDBName.isEmpty(); },
        [&] {
            // The reports read through the open connection; the text names the data source
            // and the user only, so the password is kept nowhere else.
            if (conBase)
                gCadenaODBC = QStringLiteral("DSN=") + gDB().gDBName + QStringLiteral("; UID=") + gDB().gUsuario;
        },
        [&] {
            if (conBase)
                gReporte().Inicializar(gAppPath);
        },
        [&] {
            if (conBase)
                gDB().gCnn().setDefaultDatabase(gDB().gDBName);
        },
        [&] {
            if (!conBase)
                return;
            if (ConsultasDriver* c = gConsultas())
                c->Configurar(gDB().gConnString, true, rutaMascaras);
        },
        [&] {
            if (conBase && !QFileInfo(rutaMascaras).isFile())
                CrearMascaraConsultas(rutaMascaras);
        },
        [&] {
            // The default database is set again after the query driver and mask steps.
            if (conBase)
                gDB().gCnn().setDefaultDatabase(gDB().gDBName);
        },
        [&] {
            if (conBase && !gDB().gDBName.isEmpty())
                CargarConfiguracion(gAppPath);
        },
        [&] { RegistrarAcceso(QString()); },
    };
    plat::RunSteps(final, reporteInicio);
}

void AbrirBaseEstadisticas()
{
    DB_Dll& zb = gDBEstadisticas();
    const std::vector<plat::Step> pasos = {
        [&] { gTimeOut = 360; },
        [&] {
            // An open statistics connection is closed before reopening, so the function can be
            // called again.
            if (zb.gOpenFlag)
                zb.CerrarConexion();
        },
        [&] {
            // Server and provider follow the main connection; the database name and credentials
            // are fixed to the statistics ones.
            zb.gProveedor = gDB().pSQLOLEDB();
            zb.gServidor = gDB().gServidor;
            zb.gDBName = QStringLiteral("ZB_ESTADISTICAS");
            zb.gUsuario = modglobal::UsuarioEstadisticas();
            zb.gUserPassWord = modglobal::ClaveEstadisticas();
            zb.setTablasAlmacen(DB_Dll::TablasEstadisticas());
        },
        [&] { zb.OpenServerADODB(false, 3, QString(), true, false); },
        [&] {
            if (zb.gOpenFlag)
                zb.gCnn().setDefaultDatabase(QStringLiteral("ZB_ESTADISTICAS"));
        },
        [&] {
            if (!zb.gOpenFlag)
                return;
            // A missing, blank or non-numeric TimeOut reads as 0. The key is then written in group
            // BaseDeDatos, and the next step puts 360 in memory.
            gTimeOut = static_cast<short>(vb::CInt(vb::Val(CfgZB(QStringLiteral("TimeOut")))));
            if (gTimeOut == 0)
                GrabaCfgZB(QStringLiteral("TimeOut"), QVariant(int(gTimeOut)), QString(), false,
                           QStringLiteral("BaseDeDatos"), true);
        },
        [&] {
            if (gTimeOut == 0)
                gTimeOut = 360;
        },
    };
    plat::RunSteps(pasos, [](const plat::AppError&) { return plat::ActionNext; });
}

// ---- stop -------------------------------------------------------------------------------

void CerrarSistema()
{
    // The exit is recorded before the global objects are released.
    RegistrarEgreso();
    LiberarObjetosGlobales();
}

void TerminarFormularioPrincipal(bool& descargado)
{
    // The flag makes a second call do nothing, so closing runs at most once per flag.
    if (descargado)
        return;
    descargado = true;
    // Closing raises nothing; the program ends either way.
    CerrarSistema();
    plat::EndProgram(0);
}

// ---- sibling programs -----------------------------------------------------------------

QString LineaMenuExes(const QString& parametro)
{
    // the extra parameter is one value: it may not open further entries of the line
    QString extra = parametro;
    // Removing ";" and "@" keeps the value from opening new entries; for example, "a;@x=1" becomes
    // "ax=1".
    extra.remove(QLatin1Char(';'));
    extra.remove(QLatin1Char('@'));
    // The child gets the current server, database, user and password in the same "@key=value;"
    // form that LineaComando::Leer reads.
    return QStringLiteral(" ; @server=") + gDB().gServidor + QStringLiteral("; @dbname=") + gDB().gDBName
        + QStringLiteral("; @usuario=") + gDB().gUsuario + QStringLiteral("; @Password=") + gDB().gUserPassWord
        + QStringLiteral("; @ParametroAdicional=") + extra + QStringLiteral("; brin@ ; @UsuarioLogeado = ")
        + gUsuarioLogeado + QStringLiteral("; @Caja=") + gCaja + QStringLiteral(";");
}

void MenuExes(const QString& programa, QString& parametro, long& pid)
{
    QString linea;
    QString ruta;
    const std::vector<plat::Step> pasos = {
        [&] {
            // Everything up to the first blank is dropped from the caller's own string; for
            // example, "CLI 123" becomes "123". A string without a blank is unchanged.
            const int blanco = parametro.indexOf(QLatin1Char(' '));
            if (blanco >= 0)
                parametro = parametro.mid(blanco + 1);
        },
        [&] { linea = LineaMenuExes(parametro); },
        [&] { ruta = rutaProgramaHermano(programa); },
        [&] {
            qint64 nuevo = 0;
            // A failed start or a zero pid raises error 53 with the path that was tried.
            if (!lanzar(ruta, QStringList{linea}, plat::AppFiles::ProgramFolder(), &nuevo) || nuevo == 0)
                throw plat::AppError(53, QStringLiteral("No se encontró el archivo: ") + ruta, QStringLiteral("MenuExes"));
            pid = long(nuevo);
        },
    };
    const bool completo = plat::RunSteps(pasos, [](const plat::AppError& e) {
        return ManejoErrores(e, -1, QStringLiteral("MenuExes"));
    });
    // When a step gave up, ManejoErrores has already told the operator, so no second notice is
    // shown.
    if (!completo)
        return;
    // pid changes only when the launch succeeds, so a zero here means the launch was passed over
    // and the caller's pid was 0.
    if (pid == 0)
        plat::MsgBox(QStringLiteral("Opcion no Implementada!") + vb::CR + QStringLiteral("Comuniquese con su proveedor de sistemas"),
                     plat::mb::Critical, QString::fromUtf8("Atención"));
}

void SetLanzadorProgramas(LanzadorProgramas l)
{
    // Giving an empty function makes lanzar fall back to QProcess.
    lanzador() = std::move(l);
}
