#include "chequebooks/BonosImpresion.h"
#include "app/ModGlobal.h"
#include "chequebooks/Bonos.h"
#include "data/DataGlobals.h"
#include "platform/ImpresorReportes.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <optional>

namespace mb = plat::mb;

namespace bonos {

namespace {

const QString kTituloOperador = QStringLiteral("Aviso al Operador!");

// The first column of the first row of a statement run inside the open transaction;
// throws plat::AppError on failure.
QVariant Escalar(const QString& sql)
{
    ado::RecordsetPtr rs = gDB().gCnn().Execute(sql);
    if (!rs || rs->State() != ado::adStateOpen || rs->BOF() || rs->FieldCount() == 0)
        return {};
    return rs->Fields(0).Value;
}

long Afectadas(const QString& sql)
{
    long n = 0;
    gDB().gCnn().Execute(sql, &n);
    return n;
}

// The error lines the connection holds (and clears).
QString ErroresConexion()
{
    QString texto;
    for (const ado::ErrorInfo& e : gDB().gCnn().Errors())
        texto += QString::number(e.NativeError) + QStringLiteral(" : ") + e.Description + vb::CRLF;
    gDB().gCnn().Errors().Clear();
    return texto;
}

void Deshacer()
{
    gDB().EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    gDB().gCnn().Errors().Clear();
}

} // namespace

bool ImprimirReporte(const QString& nombre, const QString& seleccion, const QStringList& formulas)
{
    for (;;) {
        QString error;
        if (gReporte().ImprimirReporte(gDB().gCnn(), nombre, seleccion, formulas, &error))
            return true;
        if (gUtil().TratarError(plat::AppError(plat::err::ProviderFailure, error), -1, QStringLiteral("ImprimirReporte"))
            != plat::ActionRetry)
            return false;
    }
}

bool ImprimirDetalle(long long desde, long long hasta, const QString& seleccion)
{
    const QString rango = QStringLiteral(" WHERE IDBONO >= %1 AND IDBONO <= %2").arg(desde).arg(hasta);
    gDB().gCnn().Errors().Clear();
    gDB().EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION"));
    if (gDB().gCnn().Errors().Count() > 0) {
        plat::MsgBox(ErroresConexion(), mb::OKOnly + mb::Critical, kTituloOperador);
        return false;
    }
    long long anuladas = 0;
    std::optional<QString> rechazo;   // empty text: the operator was already told
    QString titulo = msg::TituloImpreso;
    try {
        const long reclamadas =
            Afectadas(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 1") + rango + QStringLiteral(" AND IMPRESO = 0 AND ANULADO = 0"));
        const long long enVigor =
            vb::Str(Escalar(QStringLiteral("SELECT COUNT(*) FROM V_MV_BONOS") + rango + QStringLiteral(" AND ANULADO = 0"))).toLongLong();
        anuladas = vb::Str(Escalar(QStringLiteral("SELECT COUNT(*) FROM V_MV_BONOS") + rango + QStringLiteral(" AND ANULADO = 1"))).toLongLong();
        if (reclamadas != enVigor)
            rechazo = msg::YaImpreso;
        else if (enVigor == 0)
            rechazo = desde == hasta ? (anuladas > 0 ? msg::Anulada : msg::NoExiste)
                                     : QStringLiteral("No hay chequeras vigentes para imprimir en el rango seleccionado.");
        // A print that failed never counts as printed, whatever the answer.
        else if (!ImprimirReporte(QStringLiteral("V_MV_BONOS_DETALLES"), seleccion))
            rechazo = QString();
    } catch (const plat::AppError& e) {
        gDB().gCnn().Errors().Clear();
        rechazo = QString::number(e.Number()) + QStringLiteral(" : ") + e.Description();
        titulo = kTituloOperador;
    }
    if (rechazo) {
        Deshacer();
        if (!rechazo->isEmpty())
            plat::MsgBox(*rechazo, mb::OKOnly + mb::Information, titulo);
        return false;
    }
    gDB().EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
    if (gDB().gCnn().Errors().Count() > 0) {
        const QString texto = ErroresConexion();
        Deshacer();
        plat::MsgBox(texto, mb::OKOnly + mb::Critical, kTituloOperador);
        return false;
    }
    if (anuladas > 0)
        plat::MsgBox(QStringLiteral("Las chequeras anuladas del rango no se imprimieron ni se marcaron como impresas."),
                     mb::OKOnly + mb::Information, msg::TituloImpreso);
    return true;
}

} // namespace bonos
