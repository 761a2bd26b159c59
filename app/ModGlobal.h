#pragma once
// Application services shared by every top-level form: start-up and stop of a run
// (command line, main and statistics connections, access log), the values of the
// run, the configuration reader, the SQL script builder and its transactional runner,
// account, period and server-date lookups, the error report, skin and form style,
// the progress bar, the lookup-definition file and the launch of sibling programs.
//
// Everything here runs on the user-interface thread. Module values are plain
// globals, as the forms read and write them directly.
#include "app/ConsultasDriver.h"
#include "app/DisplayDriver.h"
#include "data/DataGlobals.h"
#include "platform/Ado.h"
#include "platform/AppError.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/brindel/Brindel2.h"
#include "platform/brindel/ui/ManejoCampos.h"
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QWidget;
class PictureBox;

// =====================================================================================
// Global objects. Each is created on its first use and released by CerrarSistema
// (gIni, gObjAuxiliar1, gUtil, gDisplay, gObjCampos, gDB, gSistema, gObjAuxiliar2,
// gReporte, in that order); the next use after a release creates a new instance.
// gDB(), gDB2(), gDB3(), gDB5() and gDBEstadisticas() live in data/DataGlobals.h;
// gConsultas() in app/ConsultasDriver.h (never released).
// =====================================================================================

// An object slot of the utility library the program holds but never uses.
class ObjetoAuxiliar {
public:
    virtual ~ObjetoAuxiliar() = default;
};

brindel::Utilidades& gUtil();
brindel::ArchivoIni& gIni();
brindel::InfoSistema& gSistema();
brindel::ManejoCampos& gObjCampos();
ImpresorReportes& gReporte();
DisplayDriver& gDisplay();   // the notice banner (app/DisplayDriver.h)
ObjetoAuxiliar& gObjAuxiliar1();
ObjetoAuxiliar& gObjAuxiliar2();

// The global objects by name, for checks of their life (without creating them).
enum class ObjetoGlobal { Ini, ObjAuxiliar1, Util, Display, ObjCampos, DB, Sistema, ObjAuxiliar2, Reporte };
bool ObjetoGlobalCreado(ObjetoGlobal objeto);

// =====================================================================================
// Values of the run set by start-up (from the command line, the INI file and the
// connection).
// =====================================================================================

extern QString gSeccionIni;          // UCase(machine) & "|" & UCase(user), at most 50 characters
extern double gFlatToolbars;         // INI key FlatToolbars, default 1
extern long gColorFondo;             // Windows colour (0x00BBGGRR) of the focused entry box
extern long gColorLetra;             // Windows colour of its text
extern QString gParametroAdicional;  // "@ParametroAdicional"
extern QString gMenu;                // "@Menu"
extern QString gUsuarioLogeado;      // "@UsuarioLogeado"; the database login after start-up
extern QString gCaja;                // "@Caja", "1" when missing
extern short gTimeOut;               // command time-out of the main connection, seconds
extern QString gCadenaODBC;          // "DSN=" db "; UID=" user (no password)
extern QString gAppPath;             // the program folder with a trailing "/"
extern QString gArchivoAyuda;        // the help file's path (only kept)

// =====================================================================================
// Start-up, command line, stop, sibling programs
// =====================================================================================

// The connection values and run values a command line carries. The line is split on
// ";"; each entry is a key and a value parted at its first "="; keys are compared
// whole and without regard to case; values keep any "=" of their own and are trimmed;
// the first entry of a key counts; an entry without "=" (the marker "brin@") is ignored.
struct LineaComando {
    QString parametroAdicional;   // "@ParametroAdicional"
    QString menu;                 // "@Menu"
    QString servidor;             // "@Server"
    QString dbName;               // "@DbName"
    QString usuario;              // "@Usuario"
    QString password;             // "@Password"
    QString usuarioLogeado;       // "@UsuarioLogeado"
    QString caja = QStringLiteral("1");   // "@Caja", "1" when missing

    static LineaComando Leer(const QString& linea);
    // The value of one key, `faltante` when the line has no such entry.
    static QString Valor(const QString& linea, const QString& clave, const QString& faltante = {});
};

// The process's own command line: its arguments joined with one blank.
QString LineaComandoProceso();

// Start-up of a top-level form (every form calls it as (false, "", "", 3)). modo allows
// the INI fallback for an empty command line; lineaComando replaces the process's line
// when not empty; cadenaConexion, when not empty, is the complete connection text for
// gDB and receives the Oracle text built from a "#" server. Ends the program (through
// plat::EndProgram) when no connection can be opened.
void InicializarSistema(bool modo, const QString& lineaComando, QString& cadenaConexion, long cursorLocation);
void InicializarSistema(bool modo = false, const QString& lineaComando = {}, const QString& cadenaConexion = {},
                        long cursorLocation = 3);
// The start-up every top-level form's load runs as (false, lineaComando, "", 3), as a
// step of its guarded load: when the program ended for want of a connection it leaves
// the load (throws plat::LeaveProcedure), so nothing more of the form runs. `tablas` are
// the program's tables (DB_Dll::TablasAnulados, TablasChequeras): a store lacking any of
// them is not opened.
void IniciarFormularioPrincipal(const QString& lineaComando, const QStringList& tablas);
// Runs a program on its startup form: `cargar` loads the form (start-up included), then
// the form is shown and the event loop runs. Ending the program (plat::EndProgram)
// leaves the loop, so the form and the connection are released in order. Returns the
// program's exit code.
int EjecutarPrograma(QWidget& formulario, const std::function<void()>& cargar);
// Opens gDBEstadisticas (database ZB_ESTADISTICAS on the main server) and sets gTimeOut.
void AbrirBaseEstadisticas();
// The server name cut after the first "/" and before the first ":" ("tcp/SRV01:1433" ->
// "SRV01"); an embedded-store server ("file:<folder>") is kept whole.
QString NombreServidor(const QString& servidor);
// End of the run: the exit time into this run's access-log row, then the global objects
// are released. The caller ends the program.
void CerrarSistema();
// A top-level form's unload, once per form: CerrarSistema, then the program ends. A
// failure while closing does not keep the program alive.
void TerminarFormularioPrincipal(bool& descargado);

// Starts a program of the suite with the run's connection values on its command line.
// "SHELL:NAME" runs NAME from the program folder; a path with a folder runs as given
// (after a six-character launch prefix). parametro loses everything up to its first
// blank (the caller's variable too). pid receives the process id, 0 when it did not start.
void MenuExes(const QString& programa, QString& parametro, long& pid);
// The command line MenuExes hands to the sibling (also for tests).
QString LineaMenuExes(const QString& parametro);
// How programs are started: (program, arguments, working folder, pid out) -> started.
// Tests install a recorder; an empty function restores QProcess::startDetached.
using LanzadorProgramas = std::function<bool(const QString& programa, const QStringList& argumentos,
                                             const QString& carpeta, qint64* pid)>;
void SetLanzadorProgramas(LanzadorProgramas lanzador);

// =====================================================================================
// Configuration reader and the run values it loads
// =====================================================================================

extern QString gTablaConfiguracion;   // "TA_CONFIGURACION" when blank

// The VALOR of one key in the main database, not trimmed: "" when the connection is
// closed or the read failed (valorAux unchanged), " " when the key has no row
// (valorAux emptied). "THEME" reads "1" when missing or blank.
QString Cfg(const QString& clave, QString& valorAux);
QString Cfg(const QString& clave);
// The same, telling in `leido` whether the value was read (a key with no row counts as
// read): a blank from a failed read is never taken for a blank setting.
QString Cfg(const QString& clave, bool& leido);
// The same in the statistics database (no test of the connection).
QString CfgZB(const QString& clave, QString& valorAux);
QString CfgZB(const QString& clave);
// Writes one key into the statistics database, inserting the row when missing (of a
// repeated key only the first row is written). The key is stored upper-cased.
void GrabaCfgZB(const QString& clave, const QVariant& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo, bool recortarValor);
// Loads the configuration and the user's business unit into the run values below.
// rutaApp: the program folder with a trailing separator.
void CargarConfiguracion(const QString& rutaApp);
// porDefecto false: true only for "TRUE", "VERDADERO", "1", "SI", "S"; porDefecto true:
// false only for "FALSE", "FALSO", "0", "NO", "N" (upper-cased, not trimmed).
bool TextoABooleano(const QString& texto, bool porDefecto = false);
// Qt date/time patterns of the text date columns (day, month, two-digit year; 24 h).
QString FormatoFechaHora();   // "dd/MM/yy HH:mm"
QString FormatoFecha();       // "dd/MM/yy"
QString FormatoHora();        // "HH:mm"

extern bool gMostrarStockEnConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gArchivoTareasDoc;
extern bool gExigeClaveConsultaLikeArticulos;
extern bool gUsaConsultaLike;
extern QString gCantidadDecimales;
// gConfidencialidad (SS_CONFIDENCIALIDAD) is in data/DataGlobals.h.
extern bool gUsaMultiplesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCCosto;
extern bool gUsaStkStockUdKg;
extern QString gUNegocio;             // the user's business unit, "   1" by default
extern QString gUnidadM3;
extern QString gUnidadBL;
extern QString gUnidadKG;
extern short gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gConfigCargada;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadMl;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMlP2;
extern QString gMadM2P2;
extern QString gMadMlM2;
extern QString gCuentaCtroDist;
extern double gMaxDto;                // currency (4 decimals)
extern double gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;
extern bool gUtilizarFechaDia;
extern bool gAsignacionAutomaticaDeLoteING;
extern bool gAsignacionAutomaticaDeLoteINGOP;
extern short gCondIvaEmpresa;
extern QString gTopDefault;           // "1000" when blank

// =====================================================================================
// SQL script builder and transactional runner
// =====================================================================================

struct CampoValor {
    QString Campo;   // the column as the caller writes it
    QString Valor;   // an SQL literal, or the keyword Null
};

extern std::vector<CampoValor> gCamposSQL;   // the pairs of the statement being built
extern QStringList gScript;                  // the access log's statement list

// Adds a pair to gCamposSQL (primero: start a new list). Apostrophes are removed from
// valor (also in the caller's variable); "NULL" in any case becomes Null; otherwise
// gDB().SQLValue(valor, tipo) with tipo "'" for text and dates, "@" for numbers.
void AgregarCampo(const QString& campo, QString& valor, const QString& tipo, bool primero);
void AgregarCampo(const QString& campo, const QString& valor, const QString& tipo, bool primero);
// Appends one INSERT (esUpdate false) or UPDATE statement built from campos to script,
// followed by one empty element. An UPDATE's where gets " WHERE " in front when it holds
// no "WHERE" (the caller's variable too). mantenerCampos false empties campos.
void ArmarSQL(std::vector<CampoValor>& campos, QStringList& script, const QString& tabla, bool esUpdate,
              QString& where, bool mantenerCampos);
void ArmarSQL(std::vector<CampoValor>& campos, QStringList& script, const QString& tabla, bool esUpdate = false,
              const QString& where = {}, bool mantenerCampos = false);
// Runs the non-blank statements of script as one transaction on gDB. hayError and
// nroError tell the outcome (nroError: the first error's native number); textoScript
// receives the batch text; textoError the error lines (a tolerated 2627 or 547: the bare
// description). A failed batch is rolled back, stored in AUX_ERR and, unless tolerated or
// mostrarMensaje is false, shown in the "Aviso al Operador!" box. A failed COMMIT counts
// as an error of the batch.
void GActualizarDatoScript(const QStringList& script, bool& hayError, long& nroError, bool toleraDuplicado,
                           bool toleraRestriccion, QString& textoScript, QString& textoError, bool mostrarMensaje);
// The same with no tolerance; true when the script was committed.
bool GActualizarDatoScript(const QStringList& script, bool mostrarMensaje = true);
// The same for statements already joined, each preceded by a carriage return (as the
// list form joins its non-blank elements); nothing is run when the text is empty. A
// caller that sends a large script in parts inside a transaction of its own uses it.
void GActualizarDatoTexto(const QString& sentencias, bool& hayError, long& nroError, bool toleraDuplicado,
                          bool toleraRestriccion, QString& textoScript, QString& textoError, bool mostrarMensaje);

// =====================================================================================
// Access log (table CONTROL_ACCESO)
// =====================================================================================

extern long gIdAcceso;   // the ID of this run's access-log row; 0 when none was written

// Writes this run's row (programa empty: this program). Never throws.
void RegistrarAcceso(const QString& programa = {});
// Writes the exit time into this run's row.
void RegistrarEgreso();

// =====================================================================================
// Error report, skin, form style, progress bar, small utilities
// =====================================================================================

extern int gEstiloSkin;   // the skin number last read by AplicarSkin

// Shows the error ("Ha ocurrido el Siguiente Error (n) ..." with botones, default
// abort/retry/ignore and the critical icon) and appends its line to ZBERR.LOG, the
// program's one error log; returns the answer: 4 retry, 5 go on, other leave; 0 for
// number 0. Passwords in the description are hidden. Never throws.
int ManejoErrores(const plat::AppError& e, int botones = -1, const QString& rutina = {});
// The error log every reporter writes: ZBERR.LOG among the program's own files,
// owner-only.
QString ArchivoLogManejoErrores();

// The per-user skin (INI "Menuvix.ini", section UCase(user) & "Styles", key "Styles")
// as a Qt style and style sheet on the form. Throws when frm is null.
void AplicarSkin(QWidget* frm);
// The style sheet resource of a skin number (1 to 4, any other the default skin).
QString ArchivoSkin(int estilo);
// The program's icon on the form and, unless the form's class is FRMMDI, its toolbar
// controls ("UtilMarq1", "TBarRep1", "Util0011") get StyleBar = gFlatToolbars when they
// have that property. Never throws.
void AplicarEstiloFormulario(QWidget* frm);
// The program's icon (from the program's resources).
QIcon IconoPrograma();

// Clears pic and draws texto & " " & Format(porcentaje, "###") & "%" centred, with a bar
// from the left edge to porcentaje (0-100) per cent of the width in color (a Windows
// colour) that inverts the caption where it covers it.
void BarraProgreso(PictureBox* pic, const QVariant& porcentaje, long color, const QString& texto);
// The caption BarraProgreso writes.
QString TextoBarraProgreso(const QVariant& porcentaje, const QString& texto);

// The GS1 modulo-10 check digit of an 8-, 12- or 13-character code; "" for other lengths.
QString DigitoVerificador(const QString& codigo);
// True when the path (double quotes removed) names a regular file that can be opened for
// reading. Never blocks.
bool ExisteArchivo(const QString& ruta);

// =====================================================================================
// Lookup-definition file consultas.zbw: fixed 1202-byte records, Windows-1252 text
// =====================================================================================

struct MascaraConsulta {
    static constexpr int LargoNombre = 100, LargoTabla = 100, LargoCampos = 500, LargoExtra = 500;
    static constexpr int LargoRegistro = 1202;

    QString Nombre;   // offset 0, width 100
    QString Tabla;    // offset 100, width 100
    QString Campos;   // offset 200, width 500: "|COL1|COL2|"
    QString Extra;    // offset 700, width 500
    // offset 1200: CR LF

    // The record's 1202 bytes: each text blank-padded or cut to its width.
    QByteArray ABytes() const;
    // A record read back (fields with their blank fill); bytes shorter than a record
    // are read as far as they go.
    static MascaraConsulta DesdeBytes(const QByteArray& bytes);
};

// The path of the file: consultas.zbw among the program's own files.
QString RutaMascaraConsultas();
// Appends the eleven default definitions to the file (ruta empty: RutaMascaraConsultas()),
// each at record (file length / 1202) + 1. Throws plat::AppError when the file cannot be
// opened or written.
void CrearMascaraConsultas(const QString& ruta = {});
// Writes one record at its record number (file length / 1202 + 1).
void AgregarMascaraConsulta(const QString& ruta, const MascaraConsulta& mascara);
// Every complete record of the file (none when it cannot be read).
std::vector<MascaraConsulta> LeerMascarasConsultas(const QString& ruta);
// The eleven default definitions, in file order.
std::vector<MascaraConsulta> MascarasPorDefecto();

// =====================================================================================
// Account, period and server-date lookups (on gDB)
// =====================================================================================

// True when the statement on tabla yields a row. With filtro empty the row is sought by
// campo = valor, valor written by tipoDato (8 text, 7 date, 3/4/5 number). rs given:
// left open for the caller. Errors: "Aviso al Operador" box with abort/retry/ignore.
bool AbrirTabla(const QString& tabla, const QString& valor, const QString& campo = QStringLiteral("Codigo"),
                ado::RecordsetPtr* rs = nullptr, int tipoDato = 8, const QString& filtro = {},
                bool soloLectura = true);
// An account of MA_CUENTAS by code, then by optional code (or the other way round with
// porCodigoOpcional true). Found: codigo becomes the account's Codigo (by optional code)
// and rs holds the row. A read that failed (the data layer has told why) gives false with
// rs closed: the caller tells it from an account not found. Other errors reach the caller.
bool BuscarCuenta(QString& codigo, ado::RecordsetPtr& rs, bool soloLectura, bool& porCodigoOpcional);
bool BuscarCuenta(QString& codigo, ado::RecordsetPtr& rs, bool soloLectura = true,
                  const bool& porCodigoOpcional = false);
// An account of tabla (sucursal < 1; "MA_CUENTASSUC" then reads MA_CUENTAS) by CODIGO then
// CODIGOOPCIONAL, or of ma_cuentassuc for a branch (sucursal >= 1). A failed read gives
// false with rs closed, as BuscarCuenta. Other errors reach the caller.
bool BuscarCuentaSucursal(const QString& tabla, QString& codigo, ado::RecordsetPtr& rs, bool soloLectura,
                          long sucursal);
// The account's balance (0 for the final-consumer account CuentaConsunmidorFinal); with a
// salesperson, open debits less open credits of that salesperson. leido false (and 0) when
// a read failed: the reader has told why. Other errors reach the caller.
double SaldoCuenta(const QVariant& cuenta, const QString& idVendedor, bool& leido);
// The fiscal period (MV_EJERCICIOS) holding the date, both ends included; 0 when none.
// leido false (and 0) when the table could not be read: the reader has told why.
int ObtenerPeriodo(const QDate& fecha, bool& leido);
int ObtenerPeriodo(const QString& fecha, bool& leido);   // a day-first or ISO date text
// The server's date and time; without a server value, the configured FECHAOPERHASTA when
// the run uses the operative date and it is a date, else the local date and time.
QDateTime FechaServidor();
// What FechaServidor gives when the server gives no value.
QDateTime FechaDeRespaldo();
// The statement adapted to an Oracle connection (TOP n * -> ROWNUM, a lone LEN -> LENGTH);
// unchanged on any other connection.
QString TraducirSQL(const QString& sql);

// =====================================================================================
// For tests: run values back to their state at process start.
// =====================================================================================
void ReiniciarValoresGlobales();
// Everything the application services keep for the process back at its start: the run
// values, the global objects released (made again on their next use), no lookup driver
// nor its factory, and the desktop's own launcher for sibling programs.
void ReiniciarGlobalesAplicacion();
