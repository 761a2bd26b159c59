// Value lookups, SQL literals, schema checks and name helpers of the connection object.
#include "data/DB_Dll.h"
#include "data/DB_Dll_Internal.h"
#include "platform/Moneda.h"
#include "platform/Prompter.h"
#include "platform/SqlClauses.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <algorithm>

using plat::AppError;
namespace mb = plat::mb;

namespace {

// The box of the lookups: Retry runs the step again, Ignore goes on, Abort leaves.
int preguntarError(const AppError& e)
{
    // The description passes through OcultarClave with no password of its own, so only the "Pwd="
    // and "Password=" values in the text are hidden before the operator reads it.
    const int r = plat::MsgBox(dbdll::OcultarClave(e.Description(), QString()), mb::AbortRetryIgnore + mb::Critical,
                               QStringLiteral("Aviso al Operador"));
    if (r == mb::IdRetry)
        return plat::ActionRetry;
    if (r == mb::IdIgnore)
        return plat::ActionNext;
    return 0;
}

// Turns a search value into SQL text by type code: 7 becomes a quoted day-first date literal, 3, 4
// and 5 become the leading number in invariant form, and any other code is passed through as it
// stands, unquoted.
QString valorPorTipo(int tipodato, const QString& valor)
{
    switch (tipodato) {
    case 7: return dbdll::LiteralFecha(valor);
    case 3: case 4: case 5: return dbdll::NumeroInvariante(valor);
    default: return valor;
    }
}

// The code lists behind adodate, ADOText and ADONumeric. Each is searched by a linear walk, so the
// order of the entries does not matter.
const int kFechas[] = {7, 133, 137, 134, 135, 64};
const int kTextos[] = {8, 201, 203, 200, 202, 130, 129};
const int kNumeros[] = {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17};

// A null variant, or one that does not convert to int, belongs to no group; QVariant("7") converts
// to 7 and is found in kFechas, while QVariant("abc") fails the conversion and gives false.
template <size_t N>
bool enGrupo(const QVariant& q, const int (&grupo)[N])
{
    if (q.isNull())
        return false;
    bool ok = false;
    const int v = q.toInt(&ok);
    if (!ok)
        return false;
    for (int g : grupo)
        if (g == v)
            return true;
    return false;
}

// Throws the platform's invalid-procedure-call error when a precondition of a name helper fails;
// the helpers give no fallback value.
void exigir(bool condicion)
{
    if (!condicion)
        throw AppError(plat::err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento o argumento no válido"));
}

} // namespace

// ---- maximum, minimum, last code ------------------------------------------------

QVariant DB_Dll::buscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo, QString* Condicion)
{
    // The work is done on a copy, so the added exclusion clause reaches the caller only through
    // the pointer, and only when one was given.
    QString condicionLocal = Condicion ? *Condicion : QString();
    bool excluido = false;
    // At most two passes: the second one runs with excluido set, so the leading-"0" branch cannot
    // fire again.
    for (;;) {
        // Table and field are pasted in as given; the condition is trimmed and placed after WHERE.
        QString sql = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
        if (!vb::Trim(condicionLocal).isEmpty())
            sql += QStringLiteral(" WHERE ") + vb::Trim(condicionLocal);
        ado::Recordset rs;
        rs.Open(sql, &gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        // No row at all gives an invalid QVariant rather than 0.
        if (rs.EOF_()) {
            rs.Close();
            return QVariant();
        }
        const QString mayor = util().ValorNoNulo(rs.Fields(QStringLiteral("MAYOR")).Value);
        // Article codes that begin with "0" do not count as the greatest; one more
        // run with them excluded is enough (a second "0" cannot be excluded further).
        if (!excluido && vb::Same(vb::Trim(QueTabla), QStringLiteral("V_MA_ARTICULOS"))
            && vb::Trim(mayor).startsWith(QLatin1Char('0'))) {
            // The clause begins with a blank, so it can stand alone or follow " and ". It tests
            // the first non-blank character of idarticulo, whatever field QueCampo names.
            if (vb::Trim(condicionLocal).isEmpty())
                condicionLocal = QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'");
            else
                condicionLocal += QStringLiteral(" and substring(ltrim(idarticulo),1,1)<>'0'");
            // The caller's string changes only on this branch, so it ends up holding the clause
            // exactly when a maximum starting with "0" was seen.
            if (Condicion)
                *Condicion = condicionLocal;
            excluido = true;
            rs.Close();
            continue;
        }
        rs.Close();
        // Type 7 returns the text as read; any other Tipo, a null one included, goes through
        // vb::Val, so the caller gets a number.
        if (!Tipo.isNull() && Tipo.toInt() == 7)
            return mayor;
        return vb::Val(mayor);
    }
}

QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo)
{
    // Without a condition to write back, the exclusion clause stays local to this lookup.
    return buscaMaximo(QueTabla, QueCampo, Tipo, nullptr);
}

QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo, QString& Condicion)
{
    // The condition is in-out: after an article lookup whose maximum began with "0", it holds the
    // exclusion clause that was added.
    return buscaMaximo(QueTabla, QueCampo, Tipo, &Condicion);
}

// The third parameter is ignored. Unlike buscaMaximo, this adds the with(nolock) hint, has no
// leading-"0" rule, and always returns vb::Val of the value read; the result is invalid only when
// no row comes back.
QVariant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant&, const QString& Condicion)
{
    QString sql = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla
        + QStringLiteral("  with(nolock) ");
    if (!vb::Trim(Condicion).isEmpty())
        sql += QStringLiteral(" WHERE ") + vb::Trim(Condicion);
    ado::Recordset rs;
    rs.Open(sql, &gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    if (rs.EOF_()) {
        rs.Close();
        return QVariant();
    }
    const double r = vb::Val(util().ValorNoNulo(rs.Fields(QStringLiteral("MENOR")).Value));
    rs.Close();
    return r;
}

// The condition is appended untrimmed, there is no leading-"0" rule, and an empty result gives 0
// instead of an invalid variant.
QVariant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant&, const QString& Condicion)
{
    QString sql = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (!vb::Trim(Condicion).isEmpty())
        sql += QStringLiteral(" WHERE ") + Condicion;
    ado::Recordset rs;
    rs.Open(sql, &gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    double r = 0;
    if (!rs.EOF_())
        r = vb::Val(util().ValorNoNulo(rs.Fields(QStringLiteral("MAYOR")).Value));
    rs.Close();
    return r;
}

// ---- row exists, one field ----------------------------------------------------

bool DB_Dll::existeEnTablaComun(bool sinVistas, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                                ado::Recordset* Lrcs, int Tipodato, const QString& Condicion, bool SoloLectura)
{
    // The three steps run under RunSteps with preguntarError as handler; resultado stays false
    // unless the last step actually reads a row.
    bool resultado = false;
    QString sql;
    ado::Connection* cn = &gCnn();
    const QString tabla = Tabla;
    const std::vector<plat::Step> pasos = {
        [&] {
            // Without a condition, Campo is compared with the value formatted by type: 8 as a
            // quoted literal, 7 as a date literal, and the rest through valorPorTipo.
            if (Condicion.isEmpty()) {
                // The base-table path selects every matching row. The view path takes TOP 1 and,
                // for type 8, trims both sides, so a search for " A1 " finds a stored "A1".
                if (sinVistas) {
                    const QString cabeza = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)   WHERE ");
                    if (Tipodato == 8)
                        sql = cabeza + Campo + QStringLiteral(" =") + dbdll::Literal(ValorBuscado);
                    else if (Tipodato == 7)
                        sql = cabeza + Campo + QStringLiteral(" = ") + dbdll::LiteralFecha(ValorBuscado) + QStringLiteral(" ");
                    else
                        sql = cabeza + Campo + QStringLiteral(" = ") + valorPorTipo(Tipodato, ValorBuscado);
                } else {
                    if (Tipodato == 8)
                        sql = QStringLiteral("SELECT TOP 1  * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(")
                            + Campo + QStringLiteral(")) =") + dbdll::Literal(vb::Trim(ValorBuscado));
                    else if (Tipodato == 7)
                        sql = QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE ") + Campo
                            + QStringLiteral(" = ") + dbdll::LiteralFecha(ValorBuscado) + QStringLiteral(" ");
                    else
                        sql = QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE ") + Campo
                            + QStringLiteral(" = ") + valorPorTipo(Tipodato, ValorBuscado);
                }
            } else {
                // A condition that already carries its own WHERE in its code is joined with a
                // blank; otherwise WHERE is inserted. ValorBuscado and Campo are not used on this
                // path.
                const QString union_ = plat::sql::ContainsInCode(Condicion, u" WHERE ") ? QStringLiteral(" ")
                                                                                          : QStringLiteral(" WHERE ");
                sql = (sinVistas ? QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  ")
                                 : QStringLiteral("SELECT TOP 1 * FROM ") + tabla + QStringLiteral(" with(nolock) "))
                    + union_ + Condicion;
            }
        },
        [&] {
            // Only the view path goes through SS_TSinonimos, which redirects restricted table
            // names to their views for users who are not exempt and removes administrator markers.
            if (!sinVistas)
                sql = SS_TSinonimos(sql);
        },
        [&] {
            // With no recordset from the caller, the row is only probed and then closed; the
            // ORACLE_Dicc rewrite is applied here only on the view path.
            if (!Lrcs) {
                ado::Recordset rs;
                rs.Open(sinVistas ? sql : ORACLE_Dicc(sql), cn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
                resultado = !rs.EOF_();
                rs.Close();
                return;
            }
            // A caller's open recordset is closed and reopened on the new SQL, and it is left open
            // so the caller can read the found row.
            if (Lrcs->State() != ado::adStateClosed)
                Lrcs->Close();
            // SoloLectura picks a forward-only, read-only cursor; otherwise a keyset cursor with
            // optimistic locking is used, so the caller can edit the row.
            if (SoloLectura)
                Lrcs->Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
            else
                Lrcs->Open(sql, cn, ado::adOpenKeyset, ado::adLockOptimistic, -1);
            resultado = !Lrcs->EOF_();
        },
    };
    plat::RunSteps(pasos, preguntarError);
    return resultado;
}

bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, ado::Recordset* Lrcs,
                           int Tipodato, const QString& Condicion, bool SoloLectura)
{
    // The view path: TOP 1, restricted views, and the Oracle rewrite when only probing.
    return existeEnTablaComun(false, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, ado::Recordset* Lrcs,
                             int Tipodato, const QString& Condicion, bool SoloLectura)
{
    // The base-table path: table names are left unchanged and every matching row is selected.
    return existeEnTablaComun(true, Tabla, ValorBuscado, Campo, Lrcs, Tipodato, Condicion, SoloLectura);
}

// Returns CampoDevuelto of the first matching row. It gives an empty text when no row matched or
// when a quiet failure occurred, and an invalid QVariant when the connection flag is down after
// the open.
QVariant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                            const QString& Campo, int Tipodato, const QString& Condicion, bool UsaTrim, bool IgnoraError)
{
    // No value until a row was read: an Abort leaves the operation without one.
    QVariant resultado;
    QString sql;
    ado::Recordset rs;
    bool sinConexion = false;
    bool fallo = false;
    const std::vector<plat::Step> pasos = {
        [&] {
            sql = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla;
            // UsaTrim matters only for type 8, where it trims both the column and the search
            // value.
            if (Tipodato == 8 && UsaTrim)
                sql += QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + Campo + QStringLiteral(")) =")
                    + dbdll::Literal(vb::Trim(ValorBuscado)) + QStringLiteral(" ");
            else if (Tipodato == 8)
                sql += QStringLiteral(" with(nolock)  WHERE ") + Campo + QStringLiteral(" =") + dbdll::Literal(ValorBuscado)
                    + QStringLiteral(" ");
            else if (Tipodato == 7)
                sql += QStringLiteral(" with(nolock)  WHERE ") + Campo + QStringLiteral(" = ")
                    + dbdll::LiteralFecha(ValorBuscado) + QStringLiteral(" ");
            else
                sql += QStringLiteral(" with(nolock)  WHERE ") + Campo + QStringLiteral(" = ")
                    + valorPorTipo(Tipodato, ValorBuscado);
            // Condicion is ANDed after the field test, without being trimmed.
            if (!vb::Trim(Condicion).isEmpty())
                sql += QStringLiteral(" AND ") + Condicion;
        },
        [&] {
            // A failed opening has been reported by the opening itself (quietly with IgnoraError,
            // which ends with the empty text): the lookup leaves without reading the closed
            // recordset, so no second report follows.
            if (!abrir(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true, IgnoraError)) {
                // LeaveProcedure ends the run at once, skipping both the read and the
                // CierraRecordset step; closing is left to the state check after RunSteps.
                fallo = IgnoraError;
                throw plat::LeaveProcedure{};
            }
        },
        [&] {
            // The flag is checked after the open. A connection flagged as closed yields an invalid
            // QVariant, which callers can tell apart from the empty text of "no row".
            if (!gOpenFlag) {
                sinConexion = true;
                throw plat::LeaveProcedure{};
            }
        },
        [&] {
            // No matching row gives an empty QString, not an invalid variant.
            if (rs.EOF_())
                resultado = QString();
            else
                resultado = util().ValorNoNulo(rs.Fields(CampoDevuelto).Value);
        },
        [&] { CierraRecordset(rs); },
    };
    // With IgnoraError, any error ends the run silently with fallo set; without it, the operator's
    // answer decides what happens.
    plat::RunSteps(pasos, [&](const AppError& e) {
        if (IgnoraError) {
            fallo = true;
            return 0;
        }
        return preguntarError(e);
    });
    // If a step left the recordset open, for instance after an Abort or an ignored error, it is
    // closed here under GoOnAfterError.
    if (rs.State() != ado::adStateClosed)
        plat::GoOnAfterError([&] { rs.Close(); });
    // Precedence is: no connection, then failure, then the value read. So a value that was read,
    // followed by a quiet error in the close step, still returns empty text.
    if (sinConexion)
        return QVariant();
    if (fallo)
        return QString();
    return resultado;
}

// ---- literals and type groups -------------------------------------------------

QString DB_Dll::SQLValue(const QVariant& Valor, const QString& Tipo)
{
    // Tipo is the quote marker: "'" quotes text, "@" formats an amount, and anything else gives
    // the value's text bare. Null gives NULL, except for amounts, where it gives 0.
    const bool esTexto = Tipo.size() == 1 && Tipo[0] == u'\'';
    // Scripts quote text for every value of every row: a text reaches the literal directly.
    // A database NULL read through ODBC is a text variant without a value: it stays NULL.
    if (esTexto && Valor.typeId() == QMetaType::QString && !Valor.isNull())
        return dbdll::Literal(*static_cast<const QString*>(Valor.constData()));
    // Worked example: "007" is all digits and starts with "0", so it becomes QString::number(7) =
    // "7"; "0" and "21" pass unchanged. The nine-digit cap keeps toInt in range.
    if (Tipo.size() == 1 && Tipo[0] == u'@') {
        if (Valor.isNull())
            return QStringLiteral("0");
        // Plain digits (most amounts a script writes: 0, 1, 21) read as themselves.
        if (Valor.typeId() == QMetaType::QString) {
            const QString& texto = *static_cast<const QString*>(Valor.constData());
            if (!texto.isEmpty() && texto.size() <= 9
                && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                return texto.size() == 1 || texto[0] != u'0' ? texto : QString::number(texto.toInt());
            // An amount of the money type goes out exactly: through a double the largest
            // ones would pass the type's maximum.
            plat::Moneda importe;
            if (plat::Moneda::Leer(texto, &importe) == plat::Moneda::Lectura::Importe)
                return importe.Texto();
        }
        // Non-text variants, and texts that Moneda cannot read as an amount, get four decimals
        // with trailing zeros dropped (1.5 gives "1.5"), and a comma in the result becomes the
        // decimal point.
        const QString s = dbdll::FijoSinCeros(util().ValorMoneda(Valor), 4);
        return util().Reemplazar(s, QStringLiteral(","), QStringLiteral("."));
    }
    // Outside the amount path, null gives NULL unquoted; a non-string value under "'" is quoted
    // through vb::Str.
    if (Valor.isNull())
        return QStringLiteral("NULL");
    if (esTexto)
        return dbdll::Literal(vb::Str(Valor));
    return vb::Str(Valor);
}

bool DB_Dll::adodate(const QVariant& Qtype) const { return enGrupo(Qtype, kFechas); }
bool DB_Dll::ADOText(const QVariant& Qtype) const { return enGrupo(Qtype, kTextos); }
bool DB_Dll::ADONumeric(const QVariant& Qtype) const { return enGrupo(Qtype, kNumeros); }
// Here toInt has no ok check: non-numeric text converts to 0, which matches neither 6 nor 11, so
// the result is false.
bool DB_Dll::ADOCurrency(const QVariant& Qtype) const { return !Qtype.isNull() && Qtype.toInt() == 6; }
bool DB_Dll::ADOBoolean(const QVariant& Qtype) const { return !Qtype.isNull() && Qtype.toInt() == 11; }

QString DB_Dll::ADOComilla(const QVariant& Qtype) const
{
    // Dates and texts get a single quote, so a caller can wrap a value as quote + value + quote;
    // other types get no quote.
    return (adodate(Qtype) || ADOText(Qtype)) ? QStringLiteral("'") : QString();
}

// ---- schema -------------------------------------------------------------------

namespace {
// Walks a schema list for a name, blanks and letter case aside.
bool NombreEnEsquema(const ado::RecordsetPtr& rs, const QString& columna, const QString& nombre)
{
    // Walks forward and leaves the cursor on the match; a null RecordsetPtr gives false.
    for (; rs && !rs->EOF_(); rs->MoveNext()) {
        if (vb::Same(vb::Trim(vb::NZ(rs->Fields(columna).Value)), vb::Trim(nombre)))
            return true;
    }
    return false;
}
} // namespace

// Lists the connection's tables through the schema rowset and compares names; errors go to
// TratamientoErrores under the label "VerificaCampos".
bool DB_Dll::ExisteTablaDB(const QString& Tabla)
{
    bool resultado = false;
    ado::RecordsetPtr rs;
    const std::vector<plat::Step> pasos = {
        [&] { rs = gCnn().OpenSchema(ado::adSchemaTables); },
        [&] { resultado = NombreEnEsquema(rs, QStringLiteral("TABLE_NAME"), Tabla); },
    };
    plat::RunSteps(pasos, [&](const AppError& e) {
        return TratamientoErrores(e, -1, QStringLiteral("VerificaCampos"));
    });
    return resultado;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo)
{
    // On an Oracle provider the check is skipped and the column counts as present, so VerCampoDB
    // never tries to add a column there.
    if (vb::Contains(gProveedor, QStringLiteral("ORACLE")))
        return true;
    bool resultado = false;
    ado::RecordsetPtr rs;
    const std::vector<plat::Step> pasos = {
        [&] { rs = gCnn().OpenSchema(ado::adSchemaColumns, {gDBName, QString(), Tabla, QString()}); },
        [&] { resultado = NombreEnEsquema(rs, QStringLiteral("COLUMN_NAME"), Campo); },
    };
    plat::RunSteps(pasos, [&](const AppError& e) {
        return TratamientoErrores(e, -1, QStringLiteral("VerificaCampos"));
    });
    return resultado;
}

// Builds ALTER TABLE dbo.<table> ADD. A valid ValorDefault adds a named constraint, e.g. Tabla
// "Ventas" and Campo "Total" give DF_Ventas_Total. The default's text goes in unquoted, so a text
// default must carry its own quotes.
void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const QVariant& ValorDefault)
{
    const std::vector<plat::Step> pasos = {[&] {
        QString sql = QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + QStringLiteral(" ")
            + Tipo + (PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null "));
        if (ValorDefault.isValid())
            sql += QStringLiteral(" CONSTRAINT DF_") + vb::Trim(Tabla) + QStringLiteral("_") + vb::Trim(Campo)
                + QStringLiteral(" DEFAULT (") + vb::Str(ValorDefault) + QStringLiteral(")");
        long afectados = 0;
        // The count of affected rows is not used.
        EjecutaConsultaSQL(sql, afectados);
    }};
    plat::RunSteps(pasos, [&](const AppError& e) {
        return TratamientoErrores(e, -1, QStringLiteral("errAddField"));
    });
}

// Returns true in every case. A column is added only when the table exists, the column is missing
// and Agregar is set; a missing table changes nothing.
bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo, bool PermiteNulos,
                        const QVariant& ValorDefault)
{
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}

// ---- names --------------------------------------------------------------------

QString DB_Dll::stSTF(QString& rsName, int rnPart)
{
    // With at most one dot, part 0 is the text before the dot and any other part is the text after
    // it, or the whole name when there is no dot: "dbo.Ventas" gives "dbo" and "Ventas". Part 0
    // with no dot throws.
    if (rsName.count(QLatin1Char('.')) <= 1) {
        const int p = rsName.indexOf(QLatin1Char('.'));
        if (rnPart != 0)
            return p < 0 ? rsName : rsName.mid(p + 1);
        exigir(p >= 0);
        return rsName.left(p);
    }
    // With two or more dots, the first segment is dropped and written back into rsName, whatever
    // rnPart is: "srv.dbo.Ventas" becomes "dbo.Ventas".
    rsName = StripOwner(rsName);
    return rsName;
}

// "Mi Tabla" becomes "[Mi Tabla]"; names with no space, or already starting with "[", pass
// unchanged.
QString DB_Dll::AddBrackets(const QString& rObjName) const
{
    if (rObjName.contains(QLatin1Char(' ')) && !rObjName.startsWith(QLatin1Char('[')))
        return QStringLiteral("[") + rObjName + QStringLiteral("]");
    return rObjName;
}

// Also drops the one character just before "->": "Tabla ->srv" has p = 6, and left(5) gives
// "Tabla". A name that starts with "->" throws.
QString DB_Dll::StripConnect(const QString& rsTblName) const
{
    const int p = rsTblName.indexOf(QStringLiteral("->"));
    if (p < 0)
        return rsTblName;
    exigir(p >= 1);
    return rsTblName.left(p - 1);
}

// Removes the first and the last character: "[Mi Tabla]" gives "Mi Tabla"; a lone "[" throws.
QString DB_Dll::StripBrackets(const QString& rsObjName) const
{
    if (!rsObjName.startsWith(QLatin1Char('[')))
        return rsObjName;
    exigir(rsObjName.size() >= 2);
    return rsObjName.mid(1, rsObjName.size() - 2);
}

// Changes the caller's string and cuts only at the first dot: "dbo.Ventas" gives "Ventas", and
// "a.b.c" gives "b.c".
QString DB_Dll::StripOwner(QString& rsTblName) const
{
    const int p = rsTblName.indexOf(QLatin1Char('.'));
    if (p < 0)
        return rsTblName;
    rsTblName = rsTblName.mid(p + 1);
    return rsTblName;
}

// Keeps the text before the last "\" or "/", without the separator: "C:\datos\x.mdb" gives
// "C:\datos"; a bare file name gives an empty text.
QString DB_Dll::StripFileName(const QString& rsFileName) const
{
    const int p = std::max(rsFileName.lastIndexOf(QLatin1Char('\\')), rsFileName.lastIndexOf(QLatin1Char('/')));
    if (p < 0)
        return QString();
    return rsFileName.left(p);
}

void DB_Dll::QConsulta(const QString&, const QVariant&, const QString&, const QString&, const QString&, const QVariant&) {}
void DB_Dll::QGridConsulta(const QString&, const QString&, const QString&, const QVariant&, const QVariant&) {}
