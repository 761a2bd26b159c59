/*
 * Stores or deletes one listed voided-voucher row, each inside its own transaction on the given
 * connection. GrabarFila opens the transaction, runs the one-statement check from
 * SentenciaControles through LeerControles, refuses a row whose voucher is already stored, and
 * moves past an entry number that is already taken. It then runs the row's script and commits.
 * When every error of a failed script is a duplicate key, it retries with a fresh transaction and
 * fresh checks. datos.nroAsiento is carried from call to call and advances on every try.
 */
#include "vouchers/Grabacion.h"
#include "data/DB_Dll.h"
#include "numbering/ast.h"
#include "platform/Vb.h"
#include "platform/brindel/Brindel2.h"
#include <algorithm>

namespace anulados {

namespace {

// The two counts of the row's checks; false with the reason when they could not be
// read (the connection object has reported the failure).
bool LeerControles(DB_Dll& db, const QString& sentencia, long& comprobantes, long& asientos, QString& descripcion)
{
    ado::Recordset rs;
    db.AbrirRecordset(sentencia, rs);
    if (rs.State() != ado::adStateOpen) {
        const ado::ErrorList& errores = db.gCnn().Errors();
        // The connection's first error is the reason; the fixed text covers a failure that lists
        // no errors.
        descripcion = errores.Count() > 0 ? errores[0].Description
                                          : QStringLiteral("No se pudo leer la base de datos!!!");
        return false;
    }
    // An empty result reads as zero for both counts, and NZ/Val turn a null into 0.
    comprobantes = rs.EOF_() ? 0 : long(vb::Val(vb::NZ(rs.Value(QStringLiteral("COMPROBANTES")))));
    asientos = rs.EOF_() ? 0 : long(vb::Val(vb::NZ(rs.Value(QStringLiteral("ASIENTOS")))));
    db.CierraRecordset(rs);
    return true;
}

// Every error of a failed call is a duplicate key (SQL Server's 2627 and 2601).
bool SoloClavesDuplicadas(const std::vector<ado::ErrorInfo>& errores)
{
    // An empty error list gives false, so a failure that reports no errors is never retried.
    return !errores.empty() && std::all_of(errores.begin(), errores.end(), [](const ado::ErrorInfo& e) {
        return e.NativeError == 2627 || e.NativeError == 2601;
    });
}

ResultadoFila Fallida(const ado::Transaccion::Resultado& r)
{
    // ocupado carries the transaction's Ocupada state, which the caller uses to end the whole run.
    return {false, r.motivo, r.estado == ado::Transaccion::Estado::Ocupada};
}

} // namespace

QString SentenciaControles(const FilaLista& fila, const DatosCorrida& datos)
{
    brindel::Utilidades util;
    const QString tc = vb::Trim(fila.tc);
    // Built in one buffer: the check runs for every row of a store run.
    QString s;
    s.reserve(420);
    s += QLatin1String("SELECT COUNT(*) AS COMPROBANTES, (SELECT COUNT(*) FROM @ADMIN_MV_ASIENTOS  with(nolock)  "
                       "WHERE MES_OPERATIVO = ");
    s += QString::number(MesDeFecha(fila.fecha));
    s += QLatin1String(" AND PERIODO = ");
    s += QString::number(datos.periodo);
    s += QLatin1String(" AND TIPO_REG = ");
    s += vb::SqlQuoted(datos.tipoReg);
    s += QLatin1String(" AND [NUMERO ASIENTO] = ");
    s += QString::number(datos.nroAsiento);
    s += QLatin1String(") AS ASIENTOS FROM @ADMIN_V_MV_CPTE  with(nolock)  WHERE TC IN (");
    s += vb::SqlQuoted(tc);
    s += QLatin1String(", ");
    // Checks both the trimmed code and its 4-wide padded form, for example "FC" and "  FC".
    s += vb::SqlQuoted(util.FormatearCodigo(tc, 4));
    s += QLatin1String(") AND IDCOMPROBANTE = ");
    s += vb::SqlQuoted(fila.idComprobante());
    return s;
}

ResultadoFila GrabarFila(DB_Dll& db, const FilaLista& fila, DatosCorrida& datos)
{
    for (int intento = 1;; ++intento) {
        ado::Transaccion t(db);
        // The number advances once per try, stored or not, so a failed row's is skipped.
        auto fallida = [&](const QString& motivo) {
            t.Deshacer();
            ++datos.nroAsiento;
            return ResultadoFila{false, motivo, false};
        };
        // A transaction that could not begin still uses up a number, as every try does.
        if (!t.Activa()) {
            ++datos.nroAsiento;
            return Fallida(t.resultado());
        }

        long existentes = 0, tomado = 0;
        QString descripcion;
        if (!LeerControles(db, SentenciaControles(fila, datos), existentes, tomado, descripcion))
            return fallida(descripcion);
        if (existentes > 0)
            return fallida(msg::ComprobanteExistente());
        if (tomado > 0) {
            const long libre = ast::ValidaTCRegistraciones(MesDeFecha(fila.fecha), QString::number(datos.periodo),
                                                           datos.tipoReg, nullptr, &db.gCnn());
            if (libre <= 0)
                return fallida(QStringLiteral("No se pudo obtener el número de asiento contable!!!"));
            // Example: nroAsiento 7 is found taken; a free number of 5 gives max(5, 8) = 8, and a
            // free number of 12 gives 12.
            datos.nroAsiento = std::max(libre, datos.nroAsiento + 1);
        }

        const QStringList script = ScriptGrabacion(fila, datos);
        // The number advances before the script runs, so a failed script leaves its number
        // skipped.
        ++datos.nroAsiento;
        if (t.Ejecutar(TextoScript(script)) && t.Confirmar())
            return {true, {}};
        t.Deshacer();
        const ado::Transaccion::Resultado r = t.resultado();
        // Any other error, or the tenth try (kIntentosFila), ends the loop.
        if (!SoloClavesDuplicadas(r.errores) || intento >= kIntentosFila)
            return Fallida(r);
    }
}

ResultadoFila EliminarFila(DB_Dll& db, const FilaLista& fila)
{
    ado::Transaccion t(db);
    // Deletion is tried once, with no retry on duplicate keys.
    if (t.Ejecutar(SentenciasEliminacion(fila)) && t.Confirmar())
        return {true, {}};
    t.Deshacer();
    return Fallida(t.resultado());
}

} // namespace anulados
