// Account, period and server-date lookups on the main connection.
#include "app/ModGlobal.h"
#include "app/ModGlobal_Internal.h"
#include "platform/Prompter.h"
#include "platform/SqlClauses.h"
#include "platform/SqlTokenizer.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <QLocale>
#include <algorithm>

namespace {

// False when the statement could not be read (the data layer has told why, or there is no
// connection): the recordset is left closed and no row of it is read.
bool abrir(const QString& sql, ado::RecordsetPtr& rs, bool soloLectura)
{
    // A null pointer gets a fresh recordset, so after this call the caller's pointer always names
    // the recordset that was opened, whether or not the open worked.
    if (!rs)
        rs = std::make_shared<ado::Recordset>();
    // A read-only request opens forward-only with a read-only lock; otherwise the cursor is
    // dynamic with optimistic locking, so the rows can be edited and updated.
    gDB().AbrirRecordset(sql, *rs, nullptr, soloLectura ? ado::adOpenForwardOnly : ado::adOpenDynamic,
                         soloLectura ? ado::adLockReadOnly : ado::adLockOptimistic, -1, true);
    // Success is judged only from the recordset's state after the call; nothing returned by
    // AbrirRecordset is used.
    return rs->State() == ado::adStateOpen;
}

// The row's Codigo; a null one is an error of the caller's data.
QString codigoDeFila(ado::Recordset& rs)
{
    const QVariant v = rs.Fields(QStringLiteral("Codigo")).Value;
    // The error carries BuscarCuenta as its routine name even when BuscarCuentaSucursal is the
    // caller.
    if (v.isNull())
        throw plat::AppError(94, QStringLiteral("Uso no válido de Null"), QStringLiteral("BuscarCuenta"));
    return vb::Str(v);
}

QString numeroInvariante(double v)
{
    // The C locale always writes "." as the decimal separator, whatever the user's locale, and
    // keeps 15 significant digits. For example, 1234.5 becomes "1234.5" and never "1234,5".
    return QLocale::c().toString(v, 'g', 15);
}

// A date value as the program's quoted day-first literal; other text quoted as it stands.
QString literalFecha(const QString& valor)
{
    // Text that does not parse as a date is quoted unchanged, so the comparison falls back to
    // plain text.
    const QDateTime f = vb::ParseDate(valor);
    if (!f.isValid())
        return modglobal::Literal(valor);
    // A value whose time is exactly 00:00 is written as the day alone, and any other value as day
    // plus time.
    return modglobal::Literal(f.time() == QTime(0, 0) ? vb::FormatDate(f.date()) : vb::FormatDateTime(f));
}

} // namespace

// Builds one SELECT over tabla in the first step and runs it in the second. With no recordset
// pointer, it only tells whether any row matches. With a pointer, the open recordset is left in it
// for the caller.
bool AbrirTabla(const QString& tabla, const QString& valor, const QString& campo, ado::RecordsetPtr* rs, int tipoDato,
                const QString& filtro, bool soloLectura)
{
    QString sql;
    bool resultado = false;
    const std::vector<plat::Step> pasos = {
        [&] {
            // The shared prefix used by every branch except the filter branch; each branch appends
            // only its comparison.
            const QString base = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral("  with(nolock)  WHERE ");
            // A filter replaces the valor/campo comparison entirely. When the filter already holds
            // a WHERE in its code part, only a space is added; otherwise " WHERE " is put in front
            // of it.
            if (!filtro.isEmpty()) {
                sql = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  ")
                    + (plat::sql::ContainsInCode(filtro, u" WHERE ") ? QStringLiteral(" ") : QStringLiteral(" WHERE "))
                    + filtro;
            } else if (tipoDato == 8) {
                // Type code 8 trims the column's own value on the server before comparing it with
                // the quoted value.
                sql = base + QStringLiteral("LTRIM(RTRIM(") + campo + QStringLiteral(")) =")
                    + modglobal::Literal(valor);
            } else if (tipoDato == 7) {
                // Type code 7 compares against a date literal built from the trimmed value.
                sql = base + campo + QStringLiteral(" = ") + literalFecha(vb::Trim(valor)) + QLatin1Char(' ');
            } else if (tipoDato == 3 || tipoDato == 4 || tipoDato == 5) {
                // Type codes 3, 4 and 5 always compare as a number written in invariant form,
                // never as quoted text.
                sql = base + campo + QStringLiteral(" = ") + numeroInvariante(vb::Val(vb::Trim(valor)));
            } else {
                // For any other type code, text that looks numeric is compared as a number, and
                // anything else as a quoted literal.
                sql = base + campo + QStringLiteral(" = ")
                    + (vb::IsNumeric(valor) ? numeroInvariante(vb::CDbl(valor)) : modglobal::Literal(valor));
            }
        },
        [&] {
            // When the caller wants no recordset, a private read-only recordset is opened, tested
            // for a first row and closed again, so nothing is left open.
            if (!rs) {
                ado::Recordset propio;
                gDB().AbrirRecordset(sql, propio, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                resultado = propio.State() == ado::adStateOpen && !propio.BOF();
                gDB().CierraRecordset(propio);
                return;
            }
            ado::RecordsetPtr& r = *rs;
            if (!r)
                r = std::make_shared<ado::Recordset>();
            // The result of abrir is not used here; the line that follows tests the state again
            // together with BOF.
            abrir(sql, r, soloLectura);
            resultado = r->State() == ado::adStateOpen && !r->BOF();
        },
    };
    // Any error in building or opening is shown with Abort/Retry/Ignore, and the operator's answer
    // goes back to the step runner.
    const bool completo = plat::RunSteps(pasos, [](const plat::AppError& e) {
        return plat::MsgBox(e.Description(), plat::mb::Critical + plat::mb::AbortRetryIgnore,
                            QStringLiteral("Aviso al Operador"));
    });
    // True only when both steps ran and at least one row came back.
    return completo && resultado;
}

// Looks the code up by Codigo or by CodigoOpcional first, depending on the flag, and falls back to
// the other column. With the flag false and no Codigo match, a CodigoOpcional hit sets the flag to
// true and replaces codigo with the account's real Codigo. With the flag true and no
// CodigoOpcional match, the Codigo lookup keeps the flag and leaves codigo unchanged.
bool BuscarCuenta(QString& codigo, ado::RecordsetPtr& rs, bool soloLectura, bool& porCodigoOpcional)
{
    // Both statements are built before the lookup, so either order can reuse them against the same
    // recordset.
    const QString porOpcional = QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE CodigoOpcional =  ")
        + modglobal::Literal(codigo);
    const QString porCodigo = QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE Codigo =  ")
        + modglobal::Literal(codigo);
    if (!abrir(porCodigoOpcional ? porOpcional : porCodigo, rs, soloLectura))
        return false;
    // A hit on the first lookup rewrites codigo from the row. This matters when that lookup was by
    // CodigoOpcional.
    if (!rs->BOF()) {
        codigo = codigoDeFila(*rs);
        return true;
    }
    if (porCodigoOpcional)
        return abrir(porCodigo, rs, soloLectura) && !rs->BOF();
    if (!abrir(porOpcional, rs, soloLectura) || rs->BOF())
        return false;
    porCodigoOpcional = true;
    codigo = codigoDeFila(*rs);
    return true;
}

bool BuscarCuenta(QString& codigo, ado::RecordsetPtr& rs, bool soloLectura, const bool& porCodigoOpcional)
{
    // A local copy receives the flag, so the caller's value is never changed and the caller does
    // not learn which column matched.
    bool porOpcional = porCodigoOpcional;
    return BuscarCuenta(codigo, rs, soloLectura, porOpcional);
}

bool BuscarCuentaSucursal(const QString& tablaDada, QString& codigo, ado::RecordsetPtr& rs, bool soloLectura,
                          long sucursal)
{
    // The code is trimmed before it is quoted, so stray blanks around the caller's text do not
    // stop a match.
    const QString cod = modglobal::Literal(vb::Trim(codigo));
    // A branch number of 1 or more reads only the branch table by code and branch. It has no
    // CodigoOpcional fallback and leaves codigo untouched.
    if (sucursal >= 1)
        return abrir(QStringLiteral("SELECT * FROM ma_cuentassuc  with(nolock)  WHERE CODIGO = ") + cod
                         + QStringLiteral(" and SUCURSAL = ") + QString::number(sucursal),
                     rs, soloLectura)
            && !rs->BOF();
    QString tabla = tablaDada;
    // Without a branch there is no branch column to filter on, so the branch table's name is
    // swapped for the main account table.
    if (vb::Same(tabla, QStringLiteral("MA_CUENTASSUC")))
        tabla = QStringLiteral("MA_CUENTAS");
    if (!abrir(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral("  with (nolock)  WHERE CODIGO = ") + cod, rs,
               soloLectura))
        return false;
    // A hit by code returns without rewriting codigo.
    if (!rs->BOF())
        return true;
    if (!abrir(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)   WHERE CODIGOOPCIONAL = ") + cod,
               rs, soloLectura)
        || rs->BOF())
        return false;
    // A hit by CodigoOpcional replaces the caller's code with the account's Codigo.
    codigo = codigoDeFila(*rs);
    return true;
}

double SaldoCuenta(const QVariant& cuentaDada, const QString& idVendedor, bool& leido)
{
    // leido starts true and is cleared by any read that fails; once cleared, the balance returned
    // is 0.
    leido = true;
    const QString cuenta = vb::Str(cuentaDada);
    // The final-consumer account has no balance; a setting that could not be read does not
    // make an account that one.
    bool cfgLeido = false;
    // The key name is used exactly as written in the configuration table.
    const QString consumidorFinal = Cfg(QStringLiteral("CuentaConsunmidorFinal"), cfgLeido);
    if (!cfgLeido) {
        leido = false;
        return 0;
    }
    // The final-consumer account is matched after both sides are trimmed.
    if (vb::Same(vb::Trim(cuenta), vb::Trim(consumidorFinal)))
        return 0;
    ado::RecordsetPtr rs;
    double saldo = 0;
    // After one failure, later sums are skipped. A SUM over no rows comes back null and counts as
    // 0.
    auto suma = [&](const QString& sql) {
        if (!leido || !abrir(sql, rs, true)) {
            leido = false;
            return 0.0;
        }
        if (rs->BOF() || rs->Fields(0).isNull())
            return 0.0;
        return vb::CDbl(rs->Fields(0).Value);
    };
    // Without a vendor, the balance is read from one row of Ve_SaldosCta; a missing row or a null
    // Saldo leaves it at 0.
    if (idVendedor.isEmpty()) {
        if (!abrir(QStringLiteral("Select * from Ve_SaldosCta where Cuenta = ") + modglobal::Literal(cuenta), rs, true)) {
            leido = false;
            return 0;
        }
        if (!rs->BOF() && !rs->Fields(QStringLiteral("Saldo")).isNull())
            saldo = vb::CDbl(rs->Fields(QStringLiteral("Saldo")).Value);
    } else {
        // The vendor id is passed through FormatearCodigo with 4 before quoting, so it matches the
        // stored IdVendedor form.
        const QString vendedor = modglobal::Literal(gUtil().FormatearCodigo(idVendedor, 4));
        const double debe = suma(QStringLiteral("Select SUM(SALDO) AS TOTALDEBE from VE_CPTES_IMPAGOS where Cuenta = ")
                                 + modglobal::Literal(cuenta) + QStringLiteral(" AND IdVendedor = ") + vendedor);
        const double haber = suma(QStringLiteral("Select SUM(SALDO) AS TOTALHABER from VE_CPTES_CREDITOS_PENDIENTES where Cuenta = ")
                                  + modglobal::Literal(cuenta) + QStringLiteral(" AND IdVendedor = ") + vendedor);
        // Unpaid documents minus pending credits; for example, 1500 owed and 200 in credits give a
        // balance of 1300.
        saldo = debe - haber;
    }
    // By this point rs has been created by abrir on every path, so it can be closed here.
    gDB().CierraRecordset(rs);
    // The balance is rounded to 4 places with RoundBank; a failed read returns 0 instead.
    return leido ? vb::RoundBank(saldo, 4) : 0;
}

int ObtenerPeriodo(const QDate& fecha, bool& leido)
{
    // An invalid date returns period 0 with leido still true, so 0 alone does not signal a failed
    // read.
    leido = true;
    if (!fecha.isValid())
        return 0;
    // The date goes into the WHERE clause in the program's day-first text form, so the range test
    // depends on the server reading that form as a date.
    const QString d = vb::FormatDate(fecha);
    ado::RecordsetPtr rs;
    if (!abrir(QStringLiteral("Select * from MV_EJERCICIOS  with(nolock)  where [FECHA DESDE] <= '") + d
                   + QStringLiteral("' and [FECHA HASTA] >= '") + d + QStringLiteral("'"),
               rs, true)) {
        leido = false;
        return 0;
    }
    int periodo = 0;
    // A date outside every fiscal year gives 0 with leido true. Only a statement that could not be
    // opened clears leido.
    if (!rs->BOF())
        periodo = vb::CInt(vb::CDbl(rs->Fields(QStringLiteral("Periodo")).Value));
    gDB().CierraRecordset(rs);
    return periodo;
}

int ObtenerPeriodo(const QString& fecha, bool& leido)
{
    // Text that does not parse gives an invalid date, which the date overload turns into 0.
    return ObtenerPeriodo(vb::ParseDate(vb::Trim(fecha)).date(), leido);
}

QDateTime FechaServidor()
{
    QDateTime servidor;
    // A query that fails does so before a value is set: it leaves no server value.
    plat::GoOnAfterError([&] {
        ado::RecordsetPtr rs;
        abrir(QStringLiteral("select  getDate() as fecha"), rs, true);
        if (rs->State() == ado::adStateOpen && !rs->BOF()) {
            const QVariant v = rs->Fields(QStringLiteral("fecha")).Value;
            // A typed date value is taken directly. Text is read first as its leading 19
            // characters in year-month-day hour:minute:second form, and then by the program's
            // general parser.
            if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
                servidor = v.toDateTime();
            else if (!v.isNull()) {
                const QString t = v.toString().trimmed();
                servidor = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!servidor.isValid())
                    servidor = vb::ParseDate(t);
            }
        }
        gDB().CierraRecordset(rs);
    });
    if (servidor.isValid()) {
        // to the second, as the server's text form gave it
        const QTime t = servidor.time();
        // Milliseconds are dropped, so two readings within the same second compare equal.
        servidor.setTime(QTime(t.hour(), t.minute(), t.second()));
        return servidor;
    }
    // no server value (no row, or the query failed)
    return FechaDeRespaldo();
}

QDateTime FechaDeRespaldo()
{
    // With UTILIZARFECHADIA set, the configured FECHAOPERHASTA is used as the operating date; a
    // blank or unreadable value falls through to the local clock.
    if (gUtilizarFechaDia) {
        const QDateTime f = vb::ParseDate(vb::Trim(Cfg(QStringLiteral("FECHAOPERHASTA"))));
        if (f.isValid())
            return f;
    }
    return QDateTime::currentDateTime();
}

// Rewrites a SELECT's TOP n row limit as ROWNUM when the connection string names Oracle; any other
// connection gets the statement back unchanged.
QString TraducirSQL(const QString& sql)
{
    if (!vb::Contains(gDB().gConnString, QStringLiteral("oracle")))
        return sql;
    const int palabras = gUtil().ContarPalabras(sql);
    // A single word is treated as a function name, and LEN becomes LENGTH.
    if (palabras < 2)
        return vb::Same(sql, QStringLiteral("LEN")) ? QStringLiteral("LENGTH") : sql;
    // TOP and the "*" after it are the statement's own tokens: the same letters in a
    // longer name, a literal or a comment are not the row limit.
    std::vector<plat::sql::Tok> toks;
    plat::sql::tokenize(sql, toks, false);
    const auto top = std::find_if(toks.begin(), toks.end(), [](const plat::sql::Tok& t) {
        return t.kind == plat::sql::TokenKind::Word && t.kw == plat::sql::Kw::Top;
    });
    if (top == toks.end())
        return sql;
    // The count is taken to be everything between TOP and the first one-character "*" operator
    // after it; only the first TOP is rewritten.
    const auto asterisco = std::find_if(top + 1, toks.end(), [&](const plat::sql::Tok& t) {
        return t.kind == plat::sql::TokenKind::Op && t.len == 1 && sql[t.pos] == QLatin1Char('*');
    });
    if (asterisco == toks.end())
        return sql;
    const QString izquierda = sql.left(top->pos);
    const QString cantidad = sql.mid(top->pos + top->len, asterisco->pos - top->pos - top->len);
    const QString cola = sql.mid(asterisco->pos + 1);
    // a statement that has its own condition gets the row limit joined to it
    const QString union_ = plat::sql::ContainsInCode(cola, u" WHERE ") ? QStringLiteral(" AND ROWNUM <= ")
                                                                          : QStringLiteral(" WHERE ROWNUM <= ");
    // For example, "SELECT TOP 10 * FROM T" gives "SELECT " + " * " + " FROM T" + " WHERE ROWNUM
    // <= " + " 10 ", and a tail that already has a WHERE is joined with AND.
    return izquierda + QStringLiteral(" * ") + cola + union_ + cantidad;
}
