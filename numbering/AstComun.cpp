/*
 * Holds the numbering state shared by the ast functions: the current book, its type and the
 * selected date. ReiniciarGlobales clears all three. The helpers here back every numbering
 * routine. Guarda reports through TratamientoErrores and leaves by LeaveProcedure, which callers
 * catch. Abrir reopens a recordset and throws LecturaFallida when it stays closed. The other
 * helpers test letters and digits, escape literals and convert values.
 */
#include "numbering/ast.h"
#include "numbering/ast_internal.h"
#include "platform/Vb.h"

namespace ast {

// Set by the book walk in Obtener_Nro_Comprobante_Contable, together with TalonarioActualTC.
short TalonarioActual = 0;
QString TalonarioActualTC;
QString gFechaSeleccionada;

void ReiniciarGlobales()
{
    TalonarioActual = 0;
    TalonarioActualTC.clear();
    gFechaSeleccionada.clear();
}

bool LetraValida(const QString& letra)
{
    const QString l = vb::Trim(letra);
    // A letter must be exactly one character and appear in the comma list, case ignored. For
    // example, a listed two-letter text still fails on its size.
    return l.size() == 1 && kLetrasValidas.split(QLatin1Char(',')).contains(l, Qt::CaseInsensitive);
}

namespace detail {

LecturaFallida::LecturaFallida()
    : plat::AppError(plat::err::ObjectClosed,
                     QStringLiteral("La operación no está permitida si el objeto está cerrado."))
{
}

int Guarda::informar(const plat::AppError& e) { return gDB().TratamientoErrores(e, -1, rutina_); }

void Guarda::abandonar(const plat::AppError& e)
{
    // fallo is set before the report, so the caller sees the failure even after catching
    // LeaveProcedure.
    fallo = true;
    informar(e);
    throw plat::LeaveProcedure{};
}

void Abrir(const QString& sql, ado::Recordset& rs, ado::Connection* cn, long cursor, long bloqueo)
{
    // An open recordset is closed first, so that the same object can be reused for the next
    // statement.
    if (rs.State() == ado::adStateOpen)
        rs.Close();
    QString sentencia = sql;
    gDB().AbrirRecordset(sentencia, rs, cn, cursor, bloqueo);
    if (rs.State() != ado::adStateOpen)
        throw LecturaFallida();
}

QString Lit(const QString& texto) { return vb::SqlEscape(texto); }

bool SoloDigitos(const QString& texto)
{
    const QString t = vb::Trim(texto);
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

qint64 Entero(const QVariant& valor)
{
    const double v = vb::Val(vb::NZ(valor));
    // Values beyond the qint64 range give 0 rather than an undefined cast. Fractions are cut
    // toward zero, so 3.9 gives 3.
    if (v >= 9.2e18 || v <= -9.2e18)
        return 0;
    return static_cast<qint64>(v);
}

QDateTime AFecha(const QVariant& valor)
{
    if (valor.isNull())
        return {};
    if (valor.typeId() == QMetaType::QDateTime)
        return valor.toDateTime();
    if (valor.typeId() == QMetaType::QDate)
        return valor.toDate().startOfDay();
    // Any other type is parsed as trimmed text.
    return vb::ParseDate(vb::Trim(valor.toString()));
}

plat::AppError ErrorLetra(const QString& letra)
{
    return plat::AppError(plat::err::ItemNotFound,
                          QStringLiteral("La letra \"%1\" no es Valida, la misma debe ser %2")
                              .arg(letra, kLetrasValidas));
}

} // namespace detail
} // namespace ast
