// Register type of a voucher type, next accounting-entry number, operative window.
#include "app/ModGlobal.h"
#include "numbering/ast.h"
#include "numbering/ast_internal.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"

namespace ast {

using detail::Abrir;
using detail::Guarda;
using detail::Lit;

QString ObtieneTipoRegCont(const QString& TC, EstadoNumeracion* estado)
{
    const QString cuatroBlancos(4, QLatin1Char(' '));
    QString resultado;
    Guarda g(QStringLiteral("ObtieneTipoRegCont$"));
    ado::Recordset rs, rsSub;
    try {
        g.paso([&] {
            Abrir(QStringLiteral("SELECT * FROM MA_SUBDIARIOSCOMPROBANTES  with(nolock)  WHERE TC = '")
                      + Lit(gUtil().FormatearCodigo(vb::Trim(TC))) + QStringLiteral("'"),
                  rs);
        });
        bool sinFila = false;
        g.paso([&] { sinFila = rs.EOF_(); });
        if (sinFila) {
            resultado = cuatroBlancos;
            throw plat::LeaveProcedure{};
        }
        g.paso([&] {
            const QVariant sub = rs.Value(QStringLiteral("Subdiario"));
            if (sub.isNull())   // a Null code cannot name a journal
                throw plat::AppError(94, QStringLiteral("Uso no válido de Null"));
            Abrir(QStringLiteral("SELECT * FROM MA_SUBDIARIOS  with(nolock)  WHERE CODIGO = '")
                      + Lit(vb::Str(sub)) + QStringLiteral("'"),
                  rsSub);
        });
        g.paso([&] { sinFila = rsSub.EOF_(); });
        if (sinFila) {
            resultado = cuatroBlancos;
            throw plat::LeaveProcedure{};
        }
        g.paso([&] { resultado = gUtil().ValorNoNulo(rs.Value(QStringLiteral("Subdiario"))); });
    } catch (const plat::LeaveProcedure&) {
    }
    // An answer of "next statement" gives a text too; a register type read with a failure
    // on the way is never handed out as the real one.
    if (estado)
        *estado = g.fallo || resultado.isEmpty() ? EstadoNumeracion::Fallo : EstadoNumeracion::Propuesto;
    return resultado;
}

long ValidaTCRegistraciones(const QVariant& MesOperativo, const QVariant& Periodo, const QVariant& TipoReg,
                            EstadoNumeracion* estado, ado::Connection* conexion)
{
    long n = 0;
    Guarda g(QStringLiteral("ValidaTCRegistraciones"));
    bool completo = false;
    try {
        // Month and period go into the statement unquoted: only whole numbers pass.
        QString m;
        g.paso([&] {
            const QString texto = vb::Trim(vb::Str(MesOperativo));
            bool ok = false;
            const qint64 mes = texto.toLongLong(&ok);
            if (!ok)
                throw plat::AppError(plat::err::TypeMismatch, QStringLiteral("No coinciden los tipos"));
            m = QString::number(mes);
        });
        if (m.isEmpty())
            throw plat::LeaveProcedure{};
        const QString p = QString::number(detail::Entero(Periodo));
        const QString t = vb::Trim(vb::Str(TipoReg));

        QString c;
        if (!t.isEmpty())
            c = QStringLiteral(" WITH(NOLOCK) WHERE MES_OPERATIVO = ") + m + QStringLiteral(" AND TIPO_REG = '")
                + Lit(t) + QStringLiteral("' AND PERIODO = ") + p;
        else   // entries without a register type were stored as character 255 + "RS" or blank
            c = QStringLiteral(" WITH(NOLOCK) WHERE MES_OPERATIVO = ") + m + QStringLiteral(" AND (TIPO_REG = '")
                + QChar(0x00FF) + QStringLiteral("RS") + QStringLiteral("' OR TIPO_REG = '') AND PERIODO = ") + p;

        ado::Connection* cn = conexion ? conexion : &gDB().gCnn();
        ado::Recordset rs;
        g.paso([&] {
            Abrir(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM ") + QStringLiteral("@ADMIN_MV_ASIENTOS")
                      + c,
                  rs, cn);
            const QVariant v = rs.EOF_() ? QVariant() : rs.Value(QStringLiteral("Nro_Asiento"));
            n = v.isNull() ? 1 : long(detail::Entero(v) + 1);
            gDB().CierraRecordset(rs);
        });
        bool libre = false;
        g.paso([&] {
            Abrir(QStringLiteral("SELECT [NUMERO ASIENTO] AS [NRO_ASIENTO] FROM ")
                      + QStringLiteral("@ADMIN_MV_ASIENTOSCCOSTO") + c + QStringLiteral(" AND [NUMERO ASIENTO] = ")
                      + QString::number(n),
                  rs, cn);
            libre = rs.EOF_() || rs.Value(QStringLiteral("Nro_Asiento")).isNull();
            gDB().CierraRecordset(rs);
        });
        if (!libre) {
            // The number is taken in the cost-centre table: follow that table's numbering.
            g.paso([&] {
                Abrir(QStringLiteral("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM ")
                          + QStringLiteral("@ADMIN_MV_ASIENTOSCCOSTO") + c,
                      rs, cn);
                const QVariant v = rs.EOF_() ? QVariant() : rs.Value(QStringLiteral("Nro_Asiento"));
                if (!v.isNull())
                    n = long(detail::Entero(v) + 1);
                gDB().CierraRecordset(rs);
            });
        }
        completo = true;
    } catch (const plat::LeaveProcedure&) {
    }
    // A number read with a failure on the way is never handed out as usable.
    if (!completo || g.fallo)
        n = 0;
    if (estado)
        *estado = n > 0 ? EstadoNumeracion::Propuesto : EstadoNumeracion::Fallo;
    return n;
}

bool FechaOperativaValida(const QDateTime& Fecha, bool& leidoTodo)
{
    bool fallida = false;
    // One bound, with its setting message when it is no date. A bound whose read failed
    // (the reader has told why) shuts every date out, rather than opening the window to
    // the zero date.
    auto limite = [&fallida](const QString& clave, const QString& mensaje) {
        bool leido = false;
        const QString texto = Cfg(clave, leido);
        if (!leido && gDB().gOpenFlag) {
            fallida = true;
            return QDateTime();
        }
        if (!vb::IsDate(texto))
            plat::MsgBox(mensaje, plat::mb::Critical, QStringLiteral("AVISO AL OPERADOR"));
        const QDateTime d = vb::ParseDate(texto);
        return d.isValid() ? d : vb::ZeroDate();
    };
    const QDateTime d = limite(QStringLiteral("FECHAOPERDESDE"),
                               QStringLiteral("Verifique la configuración FECHA DESDE en Fechas Operativas Posibles"));
    const QDateTime h = limite(QStringLiteral("FECHAOPERHASTA"),
                               QStringLiteral("Verifique la configuración FECHA HASTA en Fechas Operativas Posibles"));
    leidoTodo = !fallida;
    return !fallida && Fecha >= d && Fecha <= h;
}

} // namespace ast
