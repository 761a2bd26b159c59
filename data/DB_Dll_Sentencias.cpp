// Statements, recordsets and the restricted views of the connection object.
#include "data/DB_Dll.h"
#include "data/DB_Dll_Internal.h"
#include "data/DataGlobals.h"
#include "platform/Prompter.h"
#include "platform/SqlTokenizer.h"
#include "platform/SqlClauses.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <QHash>

using plat::AppError;
namespace mb = plat::mb;

namespace {

// Other programs of the suite may read some tables unrestricted; this program is not
// one of them.
constexpr bool kExentoDeposito = false;
constexpr bool kExentoFamilias = false;

bool esCaracterNombre(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')
        || c == QLatin1Char('$');
}

const QHash<QString, QString>& vistasRestringidas()
{
    static const QHash<QString, QString> mapa = [] {
        QHash<QString, QString> m;
        m.insert(QStringLiteral("MA_CUENTAS"), QStringLiteral("SS_MA_CUENTAS"));
        if (!kExentoDeposito)
            m.insert(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("SS_V_TA_DEPOSITO"));
        m.insert(QStringLiteral("MV_ASIENTOS"), QStringLiteral("SS_MV_ASIENTOS"));
        if (!kExentoFamilias)
            m.insert(QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("SS_V_TA_FAMILIAS"));
        m.insert(QStringLiteral("V_TA_CAJAS"), QStringLiteral("SS_V_TA_CAJAS"));
        m.insert(QStringLiteral("AC_CUENTASDIARIO"), QStringLiteral("SS_AC_CUENTASDIARIO"));
        m.insert(QStringLiteral("AC_CUENTASDIARIO_CCOSTO"), QStringLiteral("SS_AC_CUENTAS_DIARIO_CCOSTO"));
        return m;
    }();
    return mapa;
}

// Whether text holds the administrator's marker anywhere: a search for "@" (fast on
// long texts) and a look at the letters after each one.
bool tieneMarca(QStringView texto)
{
    static constexpr char16_t marca[] = u"@admin_";
    constexpr qsizetype largo = 7;
    qsizetype i = 0;
    if (texto.size() < 64) {
        // A name: a plain loop costs less than the library's search.
        while (i < texto.size() && texto[i] != u'@')
            ++i;
        if (i == texto.size())
            return false;
    } else {
        i = texto.indexOf(u'@');
    }
    for (; i >= 0 && i + largo <= texto.size(); i = texto.indexOf(u'@', i + 1)) {
        qsizetype k = 1;
        while (k < largo) {
            const char16_t c = texto[i + k].unicode();
            if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != marca[k])
                break;
            ++k;
        }
        if (k == largo)
            return true;
    }
    return false;
}

// Names lose the administrator's marker; a literal keeps what was typed into it.
QString quitarMarcas(const QString& texto)
{
    static const QString marca = QStringLiteral("@Admin_");
    if (!tieneMarca(texto))
        return texto;
    // The text between marked names is copied in whole runs.
    QString r;
    r.reserve(texto.size());
    const QStringView todo(texto);
    qsizetype copiado = 0;
    // No token that starts after the last "@" can hold a marker.
    const qsizetype ultima = todo.lastIndexOf(u'@');
    for (qsizetype i = 0; i <= ultima;) {
        if (todo[i] == u' ') {
            ++i;
            continue;
        }
        const plat::sql::Token t = plat::sql::scan(todo.sliced(i));
        const QStringView pieza = todo.sliced(i, t.length);
        // Only a name holding an @ can hold the marker.
        if ((t.kind == plat::sql::TokenKind::Word || t.kind == plat::sql::TokenKind::QName) && tieneMarca(pieza)) {
            r += todo.sliced(copiado, i - copiado);
            r += pieza.toString().replace(marca, QString(), Qt::CaseInsensitive);
            copiado = i + t.length;
        }
        i += t.length;
    }
    r += todo.sliced(copiado);
    return r;
}

// What ejecutar reads from a statement, from its words outside string literals and
// comments: a quoted text that says DROP, TRANSACTION or @ADMIN_ changes nothing.
struct PalabrasDeCodigo {
    bool drop = false;
    bool create = false;
    bool borrado = false;       // DELETE
    bool marca = false;         // a name with the administrator's marker
    bool transaccion = false;   // TRAN or TRANSACTION
};

PalabrasDeCodigo palabrasDeCodigo(QStringView texto, const std::vector<plat::sql::Tok>& toks)
{
    using plat::sql::Kw;
    using plat::sql::TokenKind;
    PalabrasDeCodigo r;
    // Most statements hold no marker at all: their names need no look.
    bool buscarMarca = tieneMarca(texto);
    for (const plat::sql::Tok& t : toks) {
        if (t.kind == TokenKind::Word) {
            r.drop |= t.kw == Kw::Drop;
            r.create |= t.kw == Kw::Create;
            r.borrado |= t.kw == Kw::Delete;
            r.transaccion |= t.kw == Kw::Tran || t.kw == Kw::Transaction;
        }
        if (buscarMarca && (t.kind == TokenKind::Word || t.kind == TokenKind::QName)) {
            r.marca = tieneMarca(texto.sliced(t.pos, t.len));
            buscarMarca = !r.marca;
        }
    }
    return r;
}

ado::ErrorInfo errorDe(const AppError& e)
{
    ado::ErrorInfo i;
    i.Number = e.Number();
    i.Description = e.Description();
    i.Source = e.Source();
    return i;
}

} // namespace

QString DB_Dll::SS_TSinonimos(const QString& SQL)
{
    if (gEsAdmin)
        return quitarMarcas(SQL);
    // Only the statement's code counts: a search text that says MV_ASIENTOS must not
    // lift the restricted views.
    if (plat::sql::ContainsInCode(SQL, u"MV_ASIENTOS") && !gConfidencialidad)
        return quitarMarcas(SQL);

    // Every whole table name outside string literals is redirected; a name written
    // with the marker is a different word and keeps naming the base table.
    const auto& mapa = vistasRestringidas();
    QString r;
    r.reserve(SQL.size() + 16);
    const int n = static_cast<int>(SQL.size());
    int i = 0;
    while (i < n) {
        const QChar c = SQL[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n) {
                if (SQL[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && SQL[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const int fin = std::min(j + 1, n);
            r += SQL.mid(i, fin - i);
            i = fin;
        } else if (esCaracterNombre(c)) {
            int j = i;
            while (j < n && esCaracterNombre(SQL[j]))
                ++j;
            const QString palabra = SQL.mid(i, j - i);
            const auto it = mapa.constFind(palabra.toUpper());
            r += it != mapa.constEnd() ? it.value() : palabra;
            i = j;
        } else {
            r += c;
            ++i;
        }
    }
    return quitarMarcas(r);
}

// The connection counts its transaction from the kinds of the statements it ran (a
// word inside a literal is no transaction word). Its last answer is kept while the
// link is gone, so a reconnection knows that a transaction went with it.
void DB_Dll::seguirTransaccion()
{
    if (cnn_ && cnn_->State() == ado::adStateOpen)
        transaccionAbierta_ = cnn_->InTransaction();
}

namespace {
void agregarErrorTransaccion(ado::ErrorList& errores)
{
    ado::ErrorInfo e;
    e.Number = plat::err::ConnectionInvalid;
    e.Description = QString::fromUtf8("Se perdió la conexión con la base de datos; la transacción en curso se canceló.");
    e.Source = QStringLiteral("DB_Dll");
    e.SQLState = QStringLiteral("08S01");
    errores.Add(e);
}
} // namespace

void DB_Dll::marcarTransaccionPerdida()
{
    if (!transaccionAbierta_)
        return;
    transaccionAbierta_ = false;
    transaccionPerdida_ = true;
    agregarErrorTransaccion(gCnn().Errors());
}

// The connection speaks Oracle: an open one knows what it reached; a closed one is
// judged by the provider its text names.
bool DB_Dll::esOracleCnn()
{
    ado::Connection& c = gCnn();
    if (c.State() == ado::adStateOpen)
        return c.backend() == ado::Backend::Oracle;
    return dbdll::EsTextoOracle(c.ConnectionString());
}

void DB_Dll::ejecutar(QString& sentencia, long* afectados, ado::RecordsetPtr* lrcs, bool mostrar)
{
    // The statement is read once: its words decide what follows, and the connection
    // splits the batch on the same reading unless the text changes here.
    std::vector<plat::sql::Tok> toks;
    toks.reserve(size_t(sentencia.size() / 4 + 8));
    plat::sql::tokenize(sentencia, toks, false);
    // A script that drops and creates objects reads the restricted views, unless it
    // deletes rows or names a base table with the marker.
    const PalabrasDeCodigo palabras = palabrasDeCodigo(sentencia, toks);
    const bool dropCreate = palabras.drop && palabras.create && !palabras.borrado && !palabras.marca;
    // Without a marked name there is nothing to take out.
    if (dropCreate || palabras.marca) {
        sentencia = dropCreate ? SS_TSinonimos(sentencia) : quitarMarcas(sentencia);
        toks.clear();
        plat::sql::tokenize(sentencia, toks, false);
    }
    const bool conTrans = palabras.transaccion;

    // After a reconnection dropped the caller's transaction nothing more is written
    // until the caller ends it; its error count then takes the rollback branch.
    if (transaccionPerdida_) {
        // The statement's first word, blanks and comments aside, from its one reading.
        const plat::sql::Kw w = !toks.empty() && toks.front().kind == plat::sql::TokenKind::Word
            ? toks.front().kw
            : plat::sql::Kw::None;
        if (w != plat::sql::Kw::Begin) {
            gCnn().Errors().Clear();
            if (w == plat::sql::Kw::Rollback) {
                transaccionPerdida_ = false;   // nothing left to undo on the new connection
                return;
            }
            if (w == plat::sql::Kw::Commit)
                transaccionPerdida_ = false;
            agregarErrorTransaccion(gCnn().Errors());
            return;
        }
        transaccionPerdida_ = false;
    }

    try {
        long cuenta = 0;
        if (esOracleCnn()) {
            QString script = sentencia;   // the caller's text stays as it was sent
            EjecutaScriptOracle(script, cuenta);
            if (afectados)
                *afectados = cuenta;
        } else {
            ado::RecordsetPtr rs = gCnn().Execute(sentencia, toks, &cuenta);
            if (afectados)
                *afectados = cuenta;
            if (lrcs)
                *lrcs = rs;
        }
        // A truncation warning on a statement that took effect is not a failure.
        ado::ErrorList& errores = gCnn().Errors();
        if (errores.Count() >= 1 && errores.Count() <= 2 && !conTrans && errores.Item(0).NativeError == 8152)
            errores.Clear();
        seguirTransaccion();
    } catch (const AppError& e) {
        seguirTransaccion();
        // The failure must show in the collection the callers count.
        if (gCnn().Errors().Count() == 0)
            gCnn().Errors().Add(errorDe(e));
        if (mostrar) {
            const long n = e.Number();
            const bool proveedor = n == plat::err::ProviderFailure || n == plat::err::ProviderIntegrity
                || n == plat::err::ProviderNoTable || n == plat::err::ProviderSyntax;
            if (!proveedor && !conTrans)
                plat::MsgBox(dbdll::OcultarClave(e.Description(), gUserPassWord), mb::Critical,
                             QStringLiteral("Aviso al operador!!!"));
        }
    }
}

void DB_Dll::EjecutarEnTransaccion(QString& texto, long* afectadas, ado::RecordsetPtr* filas)
{
    ejecutar(texto, afectadas, filas, false);
}

void DB_Dll::TransaccionAbandonada()
{
    transaccionAbierta_ = false;
    transaccionPerdida_ = false;
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL) { ejecutar(SentenciaSQL, nullptr, nullptr, false); }
void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected)
{
    ejecutar(SentenciaSQL, &RecordsAffected, nullptr, false);
}
void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr& Lrcs)
{
    ejecutar(SentenciaSQL, &RecordsAffected, &Lrcs, false);
}
void DB_Dll::EjecutaConsultaSQL(const QString& SentenciaSQL)
{
    QString copia = SentenciaSQL;
    ejecutar(copia, nullptr, nullptr, false);
}
void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL) { ejecutar(SentenciaSQL, nullptr, nullptr, true); }
void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected)
{
    ejecutar(SentenciaSQL, &RecordsAffected, nullptr, true);
}
void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long& RecordsAffected, ado::RecordsetPtr& Lrcs)
{
    ejecutar(SentenciaSQL, &RecordsAffected, &Lrcs, true);
}

void DB_Dll::AbrirRecordset(const QString& SentenciaSQL, ado::Recordset& Lrcs, ado::Connection* Conexionactiva,
                            long CursorType, long LockType, long Options, bool ConvOracle)
{
    QString copia = SentenciaSQL;
    AbrirRecordset(copia, Lrcs, Conexionactiva, CursorType, LockType, Options, ConvOracle);
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs, ado::Connection* Conexionactiva,
                            long CursorType, long LockType, long Options, bool ConvOracle)
{
    abrir(SentenciaSQL, Lrcs, Conexionactiva, CursorType, LockType, Options, ConvOracle, false);
}

bool DB_Dll::AbrirRecordsetSilencioso(QString& SentenciaSQL, ado::Recordset& Lrcs)
{
    return abrir(SentenciaSQL, Lrcs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true, true);
}

bool DB_Dll::abrir(QString& SentenciaSQL, ado::Recordset& Lrcs, ado::Connection* Conexionactiva, long CursorType,
                   long LockType, long Options, bool ConvOracle, bool silencioso)
{
    ado::Connection* cn = Conexionactiva ? Conexionactiva : &gCnn();
    int contador = 1;
    const std::vector<plat::Step> pasos = {
        [&] { CierraRecordset(Lrcs); },
        [&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); },
        [&] {
            const bool oracle = ConvOracle && esOracleCnn();
            Lrcs.Open(oracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL, cn, static_cast<int>(CursorType),
                      static_cast<int>(LockType), Options);
        },
    };
    const auto informe = [&](const AppError& e) {
        if (silencioso)
            return 0;
        // A connection never opened, or closed by the program, was not lost: the
        // caller finds the recordset closed and no reconnection is tried.
        if (e.Number() == plat::err::ConnectionInvalid && cn == &gCnn() && cn->State() == ado::adStateClosed
            && !conexionEnUso())
            return 0;
        const bool perdida = (e.Number() == plat::err::ProviderFailure || e.Number() == plat::err::ConnectionInvalid)
            && gCnn().Errors().Count() > 0;
        if (perdida) {
            ReintentaConectar();
            while (!gOpenFlag) {
                ReintentaConectar();
                if (gOpenFlag)
                    break;
                const QString texto = vb::CRLF + vb::CRLF + vb::CRLF
                    + QStringLiteral("Se perdio la conexion con la base de datos ") + gDBName + vb::CRLF
                    + QStringLiteral(" Servidor ") + gServidor + vb::CRLF + vb::CRLF
                    + QStringLiteral("Elija SI para reintentar conectarse") + vb::CRLF
                    + QStringLiteral("Elija NO para cerrar la aplicacion") + vb::CRLF + vb::CRLF + vb::CRLF;
                if (plat::MsgBox(texto, mb::YesNo + mb::Critical, QStringLiteral("AVISO AL OPERADOR")) != mb::IdYes) {
                    plat::EndProgram(0);
                    return 0;
                }
            }
            marcarTransaccionPerdida();
            // Two reconnect-and-repeat rounds per call; a third lost connection is reported.
            if (contador < 3) {
                ++contador;
                return plat::ActionRetry;
            }
        }
        return TratamientoErrores(e, -1, QStringLiteral("AbrirRecordset"));
    };
    plat::RunSteps(pasos, informe, plat::kRetryBound);
    return Lrcs.State() != ado::adStateClosed;
}

void DB_Dll::CierraRecordset(const ado::RecordsetPtr& LrcsTemp)
{
    if (LrcsTemp)
        CierraRecordset(*LrcsTemp);
}

void DB_Dll::CierraRecordset(ado::Recordset& LrcsTemp)
{
    const plat::Step cerrar = [&] {
        try {
            if (LrcsTemp.State() != ado::adStateClosed)
                LrcsTemp.Close();
        } catch (const AppError& e) {
            if (e.Number() != plat::err::OperationNotAllowed)
                throw;
            // An edit pending: it is dropped and the recordset closed, without a report.
            if (LrcsTemp.State() != ado::adStateClosed) {
                LrcsTemp.CancelUpdate();
                LrcsTemp.Close();
            }
        }
    };
    plat::RunRetrying(cerrar, [&](const AppError& e) { return TratamientoErrores(e, -1, QStringLiteral("CierraRecordset")); });
}
