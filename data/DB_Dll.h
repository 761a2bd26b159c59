#pragma once
// The system's connection object: one database connection with the settings that
// built it, and every database operation the forms use (recordsets that survive a
// lost connection, statements and batches whose errors stay in the connection's
// error collection, SQL literals, value lookups, schema checks, the restricted views
// of non-administrators, the Oracle dialect and the error report with its log line).
//
// Flags follow the program's habit: a member documented as an Integer flag holds -1
// for true; the Boolean members here are plain bool.
#include "platform/Ado.h"
#include "platform/AdoTransaccion.h"
#include "platform/AppError.h"
#include "platform/brindel/Brindel2.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// What the connection dialog shows and hands back.
struct DatosAcceso {
    QString Servidor;
    QString Puerto;          // "" or a port number; 1433 is SQL Server's own
    QString DbName;
    QString Usuario;
    QString Password;
    int Plataforma = 0;      // 0 "SQL Server", 1 "ORACLE"
};

// A transaction scope (ado::Transaccion) runs its statements through EjecutaConsultaSQL.
class DB_Dll : public ado::Transaccional {
public:
    DB_Dll();
    ~DB_Dll() override;
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- members ----------------------------------------------------------------
    // Open-file dialog of OpenLocalADODB; created on first use.
    brindel::DialogoArchivo& CmdDlg();
    // The connection counts as open.
    bool gOpenFlag = false;
    // Access files: a wrong database password is retried with gUserPassWord (Null = false).
    QVariant gIgnoraPassWord;
    // The connection, created on first use. setGCnn shares another connection object.
    ado::Connection& gCnn();
    void setGCnn(ado::ConnectionPtr conexion);
    // Spare recordset slot.
    ado::RecordsetPtr glrcs;
    QVariant gCursorLocation;
    QString gProveedor;          // "SQLOLEDB", "OraOLEDB.Oracle.1" or a Jet provider
    QString gDsn;
    QString gServidor;           // a "#" in it marks an Oracle connection, unless it is a "file:" store (ado::OracleServer)
    QString gDBName;             // Oracle: the data source; Jet: the file
    QString gUsuario;
    bool gEsAdmin = false;       // statements are not redirected to the "SS_" views
    QString gUserPassWord;
    QString gConnString;         // the connection text of the last opening
    QString gExtended;           // appended to the SQL Server and Jet texts built here
    QString gLogErr;             // error log path; "" = ZBERR.LOG in the program's folder
    bool ParametrosSQL = false;
    int gZBTimeOut = 0;

    // ---- operations ---------------------------------------------------------------
    // MAX of a column ("SELECT MAX(c) AS MAYOR FROM t [WHERE cond]"): a number, or the
    // text with Tipo 7; no value without a row. On V_MA_ARTICULOS codes beginning
    // with "0" are excluded and the caller's Condicion comes back extended.
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = {});
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                         QString& Condicion);
    QVariant BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = {},
                         const QString& Condicion = {});

    // Opens gCnn from the settings (or ConnString), optionally asking in the connection
    // dialog first; never throws. gOpenFlag tells the outcome.
    void OpenServerADODB(bool PideParametrosSQL = false, long lCursor = 3, const QString& ConnString = {},
                         bool ValidaAdmin = true, bool MuestraError = true);
    // Reopens a lost connection with its own credentials; gOpenFlag tells whether the
    // connection is open afterwards.
    void ReintentaConectar();
    // The program closes the connection on purpose: from then on it counts as closed,
    // not as lost (no reconnection is tried until it is opened again).
    void CerrarConexion();
    // Access files: no provider on this platform; ends with a clear error box.
    void OpenLocalADODB(const QString& ConnString = {}, const QString& CadenaID = QStringLiteral("User Id"),
                        const QString& CadenaPWD = QStringLiteral("Password"));

    // A row of Tabla whose Campo equals ValorBuscado (or matching Condicion) exists.
    // A given Lrcs is left open on the row. ExisteEnTablaST reads through this
    // object's connection without the restricted views.
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado,
                         const QString& Campo = QStringLiteral("Codigo"), ado::Recordset* Lrcs = nullptr,
                         int Tipodato = 8, const QString& Condicion = {}, bool SoloLectura = false);
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado,
                       const QString& Campo = QStringLiteral("Codigo"), ado::Recordset* Lrcs = nullptr,
                       int Tipodato = 8, const QString& Condicion = {}, bool SoloLectura = true);
    // One field of the first matching row: its text ("" for Null or no row); a null
    // QVariant when the connection is not open or an error box was left with Abort
    // (with IgnoraError an error gives "").
    QVariant DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                        const QString& Campo = QStringLiteral("Codigo"), int Tipodato = 8,
                        const QString& Condicion = {}, bool UsaTrim = true, bool IgnoraError = false);

    // Column type groups (DataTypeEnum codes).
    bool adodate(const QVariant& Qtype) const;
    QString ADOComilla(const QVariant& Qtype) const;   // "'" for dates and texts, else ""
    bool ADOText(const QVariant& Qtype) const;
    bool ADONumeric(const QVariant& Qtype) const;
    bool ADOCurrency(const QVariant& Qtype) const;
    bool ADOBoolean(const QVariant& Qtype) const;

    // Closes the recordset when open; a pending edit is cancelled first.
    void CierraRecordset(ado::Recordset& LrcsTemp);
    void CierraRecordset(const ado::RecordsetPtr& LrcsTemp);   // null pointer: nothing

    // Kept for callers; they do nothing.
    void QConsulta(const QString& TB, const QVariant& Rsp, const QString& Cl1, const QString& Cl2,
                   const QString& CmpDisplay = QStringLiteral("Codigo"), const QVariant& SQLWHERE = {});
    void QGridConsulta(const QString& Sentencia, const QString& CampoDevuelto1, const QString& gCnnString,
                       const QVariant& CampoDevuelto2 = {}, const QVariant& CampoDevuelto3 = {});

    // Object-name helpers.
    QString stSTF(QString& rsName, int rnPart);
    QString AddBrackets(const QString& rObjName) const;
    QString StripConnect(const QString& rsTblName) const;
    QString StripBrackets(const QString& rsObjName) const;
    QString StripOwner(QString& rsTblName) const;
    QString StripFileName(const QString& rsFileName) const;

    // Runs a statement or a batch on gCnn. Never throws: failures stay in
    // this instance's gCnn().Errors() for the caller (a lone truncation 8152 outside a
    // transaction text is cleared only when nothing failed to take effect).
    // The caller's variable loses every "@Admin_" marker of its names (literals keep theirs).
    void EjecutaConsultaSQL(QString& SentenciaSQL);
    void EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected);
    void EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr& Lrcs);
    void EjecutaConsultaSQL(const QString& SentenciaSQL);   // for texts the caller need not read back
    // As EjecutaConsultaSQL, and shows the description of errors other than the
    // provider's general ones.
    void EjecutaConsultaRSQL(QString& SentenciaSQL);
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected);
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr& Lrcs);

    // Opens Lrcs on the statement (rewritten in the caller's variable for the restricted
    // views), on Conexionactiva or gCnn, reconnecting after a lost connection; other
    // errors go to TratamientoErrores. On a connection that was never opened or that the
    // program closed nothing is shown: Lrcs stays closed for the caller to find. Never throws.
    void AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs, ado::Connection* Conexionactiva = nullptr,
                        long CursorType = 0, long LockType = 1, long Options = -1, bool ConvOracle = true);
    void AbrirRecordset(const QString& SentenciaSQL, ado::Recordset& Lrcs,
                        ado::Connection* Conexionactiva = nullptr, long CursorType = 0, long LockType = 1,
                        long Options = -1, bool ConvOracle = true);

    // AbrirRecordset on gCnn without a box, a log line or a reconnection: a failure leaves
    // Lrcs closed and the connection's error list as the store left it. True when opened.
    bool AbrirRecordsetSilencioso(QString& SentenciaSQL, ado::Recordset& Lrcs);

    // The statement rewritten for Oracle; unchanged when gConnString names no Oracle provider.
    QString ORACLE_Dicc(const QString& Valor);

    QVariant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo = 8,
                               const QString& Condicion = {});

    QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }

    // The SQL literal of a value: Tipo "'" quoted text with apostrophes doubled (NULL
    // for Null); "@" a plain number with "." (0 for Null or no number); other: as is.
    QString SQLValue(const QVariant& Valor, const QString& Tipo = QStringLiteral("'"));

    // "ALTER TABLE dbo.t ADD c type Null|Not Null [CONSTRAINT DF_t_c DEFAULT (v)]".
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                  const QVariant& ValorDefault = {});
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    // Adds the column when the table exists and lacks it; always true.
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar = true, const QString& Tipo = {},
                    bool PermiteNulos = true, const QVariant& ValorDefault = {});

    // Restricted-view redirection for non-administrators; "@Admin_" markers removed.
    QString SS_TSinonimos(const QString& SQL);

    QVariant ArchivoErrores() const { return gLogErr; }
    void setArchivoErrores(const QVariant& valor) { gLogErr = valor.toString(); }

    // Shows the error and logs its line; returns the error action code (4 retry,
    // 5 next step, other leave; 0 for error number 0). Botones -1 = Abort/Retry/Ignore
    // with the critical icon; an empty Rutina = none given.
    int TratamientoErrores(const plat::AppError& CodErr, int Botones = -1, const QString& Rutina = {});

    // The tables each program reads or writes (data/TablasAlmacen.cpp), and the columns
    // the statistics database is used for ("TABLE.COLUMN"). A store file lacking any of
    // the tables or columns its connection is told is another program's, and is refused
    // before anything is written to it.
    static const QStringList& TablasAnulados();
    static const QStringList& TablasChequeras();
    static const QStringList& TablasEstadisticas();
    // The running program's tables, set by its startup form (none set: the voided-voucher
    // program's); every connection opened through OpenServerADODB is told them unless
    // its instance was given its own.
    static const QStringList& TablasPrograma();
    static void SetTablasPrograma(std::optional<QStringList> tablas);
    void setTablasAlmacen(const QStringList& tablas) { tablas_ = tablas; }
    const QStringList& tablasAlmacen() const;

    // ---- what a transaction scope runs on ----------------------------------------
    void EjecutarEnTransaccion(QString& texto, long* afectadas, ado::RecordsetPtr* filas) override;
    ado::ErrorList& ErroresTransaccion() override { return gCnn().Errors(); }
    ado::Connection& ConexionTransaccion() override { return gCnn(); }
    // The transaction went with its link: nothing is left to end on the connection now.
    void TransaccionAbandonada() override;

    // ---- seams ------------------------------------------------------------------
    // The connection dialog used by OpenServerADODB: shown filled with `datos`, true
    // when accepted (datos then hold the boxes). The programs install frmAcceso
    // (data/ui) at start-up, tests a scripted one; with none it counts as cancelled.
    using DialogoAccesoFn = std::function<bool(DatosAcceso& datos)>;
    static void SetDialogoAcceso(DialogoAccesoFn dialogo);
    static bool MostrarDialogoAcceso(DatosAcceso& datos);

private:
    QString FiltraSentenciaOracle(QString& Sentencia);
    void EjecutaScriptOracle(QString& Script, long& RecordsAffected);

    void ejecutar(QString& sentencia, long* afectados, ado::RecordsetPtr* lrcs, bool mostrar);
    // AbrirRecordset; quiet: any failure leaves Lrcs closed without a box or a
    // reconnection. True when Lrcs was opened.
    bool abrir(QString& sentencia, ado::Recordset& Lrcs, ado::Connection* Conexionactiva, long CursorType,
               long LockType, long Options, bool ConvOracle, bool silencioso);
    // The connection was opened and the program has not given it up: when it is found
    // closed now, the link was lost.
    bool conexionEnUso() const
    {
        return gOpenFlag && cnn_ && cnn_->link() != ado::Connection::Link::NeverOpened;
    }
    bool esOracleCnn();
    QString armarConexion();
    bool correrDialogo();
    void validarAdmin(bool validaAdmin, bool muestraError);
    brindel::Utilidades& util();
    bool existeEnTablaComun(bool sinVistas, const QString& Tabla, const QString& ValorBuscado,
                            const QString& Campo, ado::Recordset* Lrcs, int Tipodato,
                            const QString& Condicion, bool SoloLectura);
    QVariant buscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                         QString* Condicion);

    ado::ConnectionPtr cnn_;
    std::optional<QStringList> tablas_;
    std::unique_ptr<brindel::DialogoArchivo> cmdDlg_;
    std::unique_ptr<brindel::Utilidades> util_;
    // The connection's transaction as last seen open: a reconnection inside an open
    // transaction leaves it lost, and statements are refused until the caller ends it.
    bool transaccionAbierta_ = false;
    bool transaccionPerdida_ = false;
    void seguirTransaccion();
    void marcarTransaccionPerdida();
};
