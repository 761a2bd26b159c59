// Validation of a typed voucher number and the advance of its book after a save.
#include "app/ModGlobal.h"
#include "numbering/ast.h"
#include "numbering/ast_internal.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"

namespace ast {

using detail::Abrir;
using detail::Entero;
using detail::Guarda;
using detail::Lit;

namespace {

// A null field reads as the text ValorNoNulo gives, and ValorCampo takes that text through
// ValorMoneda, so the NRO_DESDE and NRO_HASTA columns are compared as numbers.
QString Campo(ado::Recordset& rs, const QString& nombre) { return gUtil().ValorNoNulo(rs.Value(nombre)); }
double ValorCampo(ado::Recordset& rs, const QString& nombre) { return gUtil().ValorMoneda(Campo(rs, nombre)); }

// A row counts as external only when its Externo column is not null and its text reads true.
bool EsExterno(ado::Recordset& rs)
{
    const QVariant externo = rs.Value(QStringLiteral("Externo"));
    return !externo.isNull() && TextoABooleano(gUtil().ValorNoNulo(externo), true);
}

// A free-numbering book accepts every number: the user may change it and the letter
// has no range.
bool EsLibre(ado::Recordset& rs, const QString& L)
{
    const QVariant modifica = rs.Value(QStringLiteral("Modificanumeracion"));
    // Both limits must be zero: a book that allows changing the number but has a range, say 1 to
    // 500, is still range-checked.
    return !modifica.isNull() && TextoABooleano(gUtil().ValorNoNulo(modifica), true)
           && ValorCampo(rs, L + QStringLiteral("_NRO_DESDE")) == 0 && ValorCampo(rs, L + QStringLiteral("_NRO_HASTA")) == 0;
}

// The book current for the 4-wide type, when the module's book was chosen for it.
bool TalonarioDelTipo(const QString& tc4) { return !TalonarioActualTC.isEmpty() && vb::Same(TalonarioActualTC, tc4); }

} // namespace

// A bad letter stops the call with only that message. A true result always leaves Mensaje empty.
// Read failures and unparsable dates are thrown to the caller rather than turned into a false
// result.
bool ValidaNumeracionComprobante(const QString& TC, const QString& Sucursal, const QString& Numero,
                                 QString& Letra, QString& Mensaje, const QString& Fecha)
{
    // Val reads the leading number, so "00000123" gives 123; a number of 0 or less fails every
    // range-checked book but passes external and free ones.
    const double n = vb::Val(Numero);
    const QString tc4 = gUtil().FormatearCodigo(vb::Trim(TC), 4);
    const bool numeroOk = n > 0;
    Mensaje.clear();

    // Only a single known letter (or none) may name the book's columns.
    if (!vb::Trim(Letra).isEmpty() && !LetraValida(Letra)) {
        Mensaje = QStringLiteral(" La letra Informada no es Valida, la misma debe ser ") + kLetrasValidas;
        return false;
    }
    // The default letter is applied before any column is named, so an empty letter reads the X_
    // columns such as X_NRO_DESDE.
    if (vb::Trim(Letra).isEmpty())
        Letra = QStringLiteral("X");
    const QString L = vb::Trim(Letra);

    bool resultado = false;
    // The lambda lets each settled case leave with return while the closing and the message
    // clearing below still run; exceptions pass straight out.
    [&] {
        // A type numbered outside the system accepts every number.
        const QVariant leido = gDB().DatosTabla(QStringLiteral("V_TA_CPTE"), vb::Trim(TC), QStringLiteral("EXTERNO"),
                                                QStringLiteral("CODIGO"), 8);
        // The lookup has told its failure; an unread mark is not a type numbered here.
        if (leido.isNull())
            throw detail::LecturaFallida();
        const QString externo = vb::NZ(leido);
        if (!externo.isEmpty() && TextoABooleano(externo, true)) {
            resultado = true;
            return;
        }

        ado::Recordset rs;
        bool ultimoExterno = false;
        // Only books whose default branch for this letter equals the branch's whole number are
        // walked, so a Sucursal of "0002" matches a row holding 2.
        Abrir(QStringLiteral("Select * from v_ta_cpte  with(nolock)  where codigo = '") + Lit(tc4)
                  + QStringLiteral("' and ") + L + QStringLiteral("_SUC_DEFAULT = ")
                  + QString::number(Entero(gUtil().ValorMoneda(Sucursal))),
              rs);
        // Each in-range row overwrites TalonarioActual, so the last one read wins. An external or
        // free row ends the walk, and ultimoExterno keeps that row's mark. When no row matches,
        // the book chosen earlier stays and counts only if it was chosen for this same type.
        while (!rs.EOF_()) {
            ultimoExterno = EsExterno(rs);
            if (ultimoExterno || EsLibre(rs, L))
                break;
            // With NRO_DESDE 1 and NRO_HASTA 500, a number of 120 selects the row and 501 does
            // not.
            if (ValorCampo(rs, L + QStringLiteral("_NRO_DESDE")) <= n && n <= ValorCampo(rs, L + QStringLiteral("_NRO_HASTA"))) {
                TalonarioActual = static_cast<short>(Entero(rs.Value(QStringLiteral("Talonario"))));
                TalonarioActualTC = tc4;
            }
            rs.MoveNext();
        }
        // Closed before the read below, which reuses the same recordset.
        gDB().CierraRecordset(rs);

        bool hayLibro = false;
        // The book is read again by type and book number alone, so the checks below run on the
        // current book's row with no branch filter.
        if (TalonarioDelTipo(tc4)) {
            Abrir(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = '") + Lit(tc4)
                      + QStringLiteral("' and Talonario = ") + QString::number(TalonarioActual),
                  rs);
            hayLibro = !rs.EOF_();
        }
        if (!hayLibro) {
            Mensaje = QStringLiteral("Debe configurar la numeracióN de Comprobantes");
            resultado = false;
        } else if (ultimoExterno || EsLibre(rs, L)) {
            resultado = true;
        } else {
            // A non-positive number starts as failed, so it leaves with only the closing line in
            // Mensaje.
            bool ok = numeroOk;
            const QDateTime fecha = vb::ParseDate(Fecha);
            const QDateTime vence = detail::AFecha(rs.Value(L + QStringLiteral("Vence")));
            // The expiry check runs only when a date was passed and the letter's Vence column
            // holds text; the empty date that ConsultaComprobante passes skips it.
            if (!vb::Trim(Fecha).isEmpty() && !Campo(rs, L + QStringLiteral("Vence")).isEmpty()) {
                // Both sides are read day-first, whatever the machine's locale.
                if (!fecha.isValid() || !vence.isValid())
                    throw plat::AppError(plat::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
                // A Vence equal to the voucher date still passes; only an earlier Vence fails.
                if (vence < fecha) {
                    Mensaje = QStringLiteral("El rango de numeracion del comprobante ") + TC
                              + QStringLiteral(" Control nro: ") + QString::number(TalonarioActual)
                              + QStringLiteral(" se encuenta vencida...! Debe dar de alta un nuevo talonario para el comprobante ")
                              + TC;
                    ok = false;
                }
            }
            const QString nTexto = vb::Str(QVariant(n));
            // Each check runs only while ok holds, so Mensaje carries at most one reason: an
            // expired book is not also reported as out of range.
            if (ok && !(n >= ValorCampo(rs, L + QStringLiteral("_NRO_DESDE")))) {
                Mensaje += vb::CR + QStringLiteral("El Número de comprobante (") + nTexto
                           + QStringLiteral(") no respeta el parametro NRO DESDE del comprobante (")
                           + Campo(rs, L + QStringLiteral("_NRO_DESDE")) + QStringLiteral(") , Nro de Control: ")
                           + QString::number(TalonarioActual);
                ok = false;
            }
            if (ok && !(n <= ValorCampo(rs, L + QStringLiteral("_NRO_HASTA")))) {
                Mensaje += vb::CR + QStringLiteral("El Número de comprobante (") + nTexto
                           + QStringLiteral(") no respeta el parametro NRO HASTA del comprobante (")
                           + Campo(rs, L + QStringLiteral("_NRO_HASTA")) + QStringLiteral(") , Nro de Control: ")
                           + QString::number(TalonarioActual);
                ok = false;
            }
            // Appended on every outcome of this branch; a true result has it cleared below.
            Mensaje += vb::CR + vb::CR
                       + QStringLiteral("Verifique los datos desde la TABLA DE COMPROBANTES y vuelta a Intentarlo");
            resultado = ok;
        }
        // The recordset is already closed when the type had no current book, since then only the
        // walk's read was opened.
        if (rs.State() == ado::adStateOpen)
            gDB().CierraRecordset(rs);
    }();
    if (resultado)
        Mensaje.clear();
    return resultado;
}

// Runs its statements under the guard, so a failed step can be retried, skipped or end the call.
// Every early exit is a LeaveProcedure caught at the end, where the recordset is closed and TC
// restored.
void ConsultaComprobante(QString& TC, const QString& Sistema, const QString& Sucursal, const QString& Numero,
                         QString& Letra, bool Actualizar, QString& SQL, bool ForzarControl, bool NoActualizar,
                         EstadoNumeracion* estado)
{
    Guarda g(QStringLiteral("ConsultaComprobante"));
    bool sinConfigurar = false;
    const QString tcOriginal = TC;
    ado::Recordset rs;
    try {
        bool permitido = true;
        // From here on TC is the type whose numbering is shared, so the lookups and the control
        // row use it; the caller's text comes back at the end.
        g.paso([&] { TC = ObtieneTCNumeracion(tcOriginal); });
        // Run for its side effects: it settles the letter and sets TalonarioActual to the book
        // that holds the number. Its verdict and message are dropped.
        g.paso([&] {
            QString mensaje;
            ValidaNumeracionComprobante(TC, Sucursal, Numero, Letra, mensaje, QString());
        });
        if (vb::Trim(Letra).isEmpty())
            Letra = QStringLiteral("X");
        // The letter becomes part of a column name: nothing but a known letter passes.
        if (!LetraValida(Letra))
            g.abandonar(detail::ErrorLetra(Letra));
        const QString L = vb::Trim(Letra);
        const QString tc4 = gUtil().FormatearCodigo(vb::Trim(TC), 4);
        const QString talonario = QString::number(TalonarioActual);
        const bool delTipo = TalonarioDelTipo(tc4);
        // The number as passed when it is a plain number, else its whole value.
        const QString numeroSql = detail::SoloDigitos(Numero)
                                      ? Numero
                                      : QString::number(static_cast<qint64>(gUtil().ValorMoneda(Numero)));

        auto filaControl = [&](ado::Recordset& libro) {
            // The control row records the used number, one below Numero: with Sucursal 2 and
            // Numero 125 it inserts "0002" and "00000124".
            if (vb::Same(vb::Trim(Campo(libro, QStringLiteral("Sistema"))), QStringLiteral("Contable")) || ForzarControl
                || vb::Same(vb::Trim(TC), QStringLiteral("OC")))
                SQL = SQL + vb::CRLF
                      + QStringLiteral(" INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES ('")
                      + Lit(gUtil().FormatearCodigo(TC, 4)) + QStringLiteral("','")
                      + vb::ZeroPad(Entero(gUtil().ValorDoble(Sucursal)), 4) + QStringLiteral("','")
                      + vb::ZeroPad(static_cast<qint64>(gUtil().ValorMoneda(Numero)) - 1, 8) + QStringLiteral("','") + L
                      + QStringLiteral("')") + vb::CRLF;
        };
        // Branches are compared as numbers, so "0002" in the book equals a Sucursal of 2.
        auto mismaSucursal = [&](ado::Recordset& libro) {
            return gUtil().ValorDoble(Campo(libro, L + QStringLiteral("_SUC_DEFAULT"))) == gUtil().ValorDoble(Sucursal);
        };
        // Writes the new next number and the change time into the open dynamic row and stores them
        // at once with Update, apart from any SQL text the caller runs.
        auto grabarFila = [&](ado::Recordset& libro) {
            libro.Fields(L + QStringLiteral("_ULTIMO_NRO")).Value =
                QVariant(static_cast<qlonglong>(gUtil().ValorMoneda(Numero)));
            libro.Fields(QStringLiteral("fechahora_modificacion")).Value =
                QDateTime::currentDateTime().toString(FormatoFechaHora());
            libro.Update();
        };

        // hayLibro stays false when the current book belongs to another type, which sends the call
        // past both book tables to the configuration check.
        bool hayLibro = false;
        if (delTipo)
            g.paso([&] {
                Abrir(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = '") + Lit(tc4)
                          + QStringLiteral("' AND TALONARIO =") + talonario,
                      rs, &gDB().gCnn(), ado::adOpenDynamic, ado::adLockOptimistic);
                hayLibro = !rs.EOF_();
            });
        if (hayLibro) {
            bool misma = false;
            g.paso([&] { misma = mismaSucursal(rs); });
            // A book of another branch is left untouched; the call then ends as a proposal unless
            // a step failed.
            if (!misma)
                throw plat::LeaveProcedure{};
            g.paso([&] {
                // With ULTIMO_NRO 125, a Numero of 125 or less is refused and 126 is allowed; a
                // null ULTIMO_NRO allows any number.
                const QVariant ultimo = rs.Value(L + QStringLiteral("_ULTIMO_NRO"));
                // The book never moves back, and an issued number does not advance it.
                if (!ultimo.isNull()
                    && gUtil().ValorMoneda(Numero) < gUtil().ValorMoneda(vb::Str(ultimo)) + 1)
                    permitido = false;
            });
            // SQL is replaced, not appended to, by the UPDATE; the control row is still appended
            // when the advance was refused or NoActualizar was set.
            if (Actualizar) {
                if (permitido && !NoActualizar)
                    SQL = QStringLiteral(" UPDATE V_TA_CPTE SET ") + L + QStringLiteral("_ULTIMO_NRO = ") + numeroSql
                          + QStringLiteral(" WHERE CODIGO = '") + Lit(gUtil().FormatearCodigo(TC, 4))
                          + QStringLiteral("' AND TALONARIO=") + talonario;
                g.paso([&] { filaControl(rs); });
            } else if (permitido) {
                g.paso([&] { grabarFila(rs); });
            }
            throw plat::LeaveProcedure{};
        }

        // The type's configuration book for the system.
        const QString sistema = vb::Trim(Sistema);
        if (delTipo)
            g.paso([&] {
                // Reached only when V_TA_CPTE has no such book; here the advance is not gated on
                // the last number.
                Abrir(QStringLiteral("SELECT * FROM TA_Comprobantes WHERE CODIGO = '") + Lit(tc4)
                          + QStringLiteral("' AND SISTEMA = '") + Lit(sistema) + QStringLiteral("' AND TALONARIO = ")
                          + talonario,
                      rs, &gDB().gCnn(), ado::adOpenDynamic, ado::adLockOptimistic);
                hayLibro = !rs.EOF_();
            });
        if (hayLibro) {
            bool misma = false;
            g.paso([&] { misma = mismaSucursal(rs); });
            if (!misma)
                throw plat::LeaveProcedure{};
            if (Actualizar) {
                // The book lives in TA_Comprobantes: advance it there.
                SQL = QStringLiteral(" UPDATE TA_Comprobantes SET ") + L + QStringLiteral("_ULTIMO_NRO = ") + numeroSql
                      + QStringLiteral(" WHERE CODIGO = '") + Lit(gUtil().FormatearCodigo(TC, 4))
                      + QStringLiteral("' AND SISTEMA = '") + Lit(sistema) + QStringLiteral("' AND TALONARIO =")
                      + talonario;
                g.paso([&] { filaControl(rs); });
            } else {
                g.paso([&] { grabarFila(rs); });
            }
            throw plat::LeaveProcedure{};
        }

        // Neither table held the current book. A type with no configuration at all is reported and
        // marked as failed, while an external type gets an empty SQL so the caller runs nothing
        // for it.
        g.paso([&] {
            Abrir(QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO = '") + Lit(tc4)
                      + QStringLiteral("'"),
                  rs);
            sinConfigurar = rs.EOF_();
            if (sinConfigurar)
                plat::MsgBox(QStringLiteral("Error en grabación del Comprobante, no se ha encontrado el comprobante configurado"),
                             plat::mb::Critical, QStringLiteral("ATENCION"));
            else if (EsExterno(rs))
                SQL = QString();
        });
    } catch (const plat::LeaveProcedure&) {
    }
    // Closed here rather than in each branch, since the leaves above jump straight to this point.
    if (rs.State() == ado::adStateOpen)
        gDB().CierraRecordset(rs);
    TC = tcOriginal;
    // A guarded step that failed, even one skipped with "next statement", marks the result Fallo.
    if (estado)
        *estado = g.fallo || sinConfigurar ? EstadoNumeracion::Fallo : EstadoNumeracion::Propuesto;
}

} // namespace ast
