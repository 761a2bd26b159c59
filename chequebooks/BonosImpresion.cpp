#include "chequebooks/BonosImpresion.h"
#include "app/ModGlobal.h"
#include "chequebooks/BonosReportes.h"
#include "data/DataGlobals.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/ui/Impresora.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <QFile>
#include <limits>
#include <optional>

namespace mb = plat::mb;

namespace bonos {

namespace {

bool Avisar(const QString& texto, int icono = mb::Information, const QString& titulo = msg::TituloImpreso)
{
    plat::MsgBox(texto, mb::OKOnly + icono, titulo);
    return false;
}

QString Rango(long long desde, long long hasta)
{
    return QStringLiteral(" WHERE IDBONO >= %1 AND IDBONO <= %2").arg(desde).arg(hasta);
}

// The books of a range: in force, in force and printed, voided, printed (voided or not).
struct Conteo {
    long long enVigor = 0, impresas = 0, anuladas = 0, conCertificado = 0;
};

// Read outside any transaction; nullopt when the read failed (the data layer told).
std::optional<Conteo> ContarRango(long long desde, long long hasta)
{
    ado::Recordset rs;
    gDB().AbrirRecordset(QStringLiteral("SELECT SUM(CASE WHEN ANULADO = 0 THEN 1 ELSE 0 END), "
                                        "SUM(CASE WHEN ANULADO = 0 AND IMPRESO = 1 THEN 1 ELSE 0 END), "
                                        "SUM(CASE WHEN ANULADO = 0 THEN 0 ELSE 1 END), "
                                        "SUM(CASE WHEN IMPRESO = 1 THEN 1 ELSE 0 END) FROM V_MV_BONOS")
                             + Rango(desde, hasta),
                         rs);
    if (rs.State() != ado::adStateOpen)
        return std::nullopt;
    Conteo c;
    if (!rs.EOF_()) {
        c.enVigor = rs.Fields(0).Value.toLongLong();
        c.impresas = rs.Fields(1).Value.toLongLong();
        c.anuladas = rs.Fields(2).Value.toLongLong();
        c.conCertificado = rs.Fields(3).Value.toLongLong();
    }
    gDB().CierraRecordset(rs);
    return c;
}

// Writes the report's PDF, outside any transaction. nullopt when it was not written, with
// the cause in `causa` for the one message the print then gives. Every print of the module
// comes here, so its layouts are registered here.
std::optional<ReporteEscrito> Escribir(const QString& nombre, const QString& seleccion, const QStringList& formulas,
                                       QString& causa)
{
    RegistrarReportes();
    ReporteEscrito escrito;
    if (gReporte().EscribirReporte(gDB().gCnn(), nombre, seleccion, formulas, escrito, &causa))
        return escrito;
    return std::nullopt;
}

enum class Reclamo { Hecho, OtraEstacion, Fallo };

// Marks the books of the report printed in one short transaction: exactly those books,
// or none when the range no longer holds exactly them in force and unprinted.
Reclamo Reclamar(long long desde, long long hasta, const std::vector<qlonglong>& libros, QString& error)
{
    // It may wait on another station for the whole time-out.
    plat::CursorEspera cursor;
    ado::Transaccion t(gDB());
    long marcadas = 0;
    ado::RecordsetPtr rs;
    if (!t.Ejecutar(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 1") + Rango(desde, hasta)
                        + QStringLiteral(" AND IMPRESO = 0 AND ANULADO = 0"),
                    &marcadas)
        || !t.Ejecutar(QStringLiteral("SELECT IDBONO FROM V_MV_BONOS") + Rango(desde, hasta)
                           + QStringLiteral(" AND ANULADO = 0 ORDER BY IDBONO"),
                       nullptr, &rs)
        || !rs || rs->State() != ado::adStateOpen) {
        t.Deshacer();
        error = t.resultado().motivo;
        return Reclamo::Fallo;
    }
    std::vector<qlonglong> ahora;
    for (; !rs->EOF_(); rs->MoveNext())
        ahora.push_back(rs->Fields(0).Value.toLongLong());
    rs.reset();
    if (size_t(marcadas) != libros.size() || ahora != libros)
        return Reclamo::OtraEstacion;
    if (!t.Confirmar()) {
        error = t.resultado().motivo;
        return Reclamo::Fallo;
    }
    return Reclamo::Hecho;
}

// Gives back in one short transaction the claim of a print that never reached the
// printer: exactly the books it marked, where they are still marked and in force. No
// message while the transaction is open; false with the first error otherwise.
bool Devolver(const std::vector<qlonglong>& libros, QString& error)
{
    // The books as runs of consecutive numbers, a bounded number of runs per statement:
    // no number outside the claim is named, whatever was stored meanwhile.
    constexpr size_t kTramosPorSentencia = 200;
    QStringList tramos;
    for (size_t i = 0; i < libros.size();) {
        size_t j = i;
        while (j + 1 < libros.size() && libros[j + 1] == libros[j] + 1)
            ++j;
        tramos << (i == j ? QStringLiteral("IDBONO = %1").arg(libros[i])
                          : QStringLiteral("IDBONO >= %1 AND IDBONO <= %2").arg(libros[i]).arg(libros[j]));
        i = j + 1;
    }
    plat::CursorEspera cursor;
    ado::Transaccion t(gDB());
    for (qsizetype desde = 0; desde < tramos.size() && t.Activa(); desde += qsizetype(kTramosPorSentencia)) {
        const QStringList parte = tramos.mid(desde, qsizetype(kTramosPorSentencia));
        t.Ejecutar(QStringLiteral("UPDATE V_MV_BONOS SET IMPRESO = 0 WHERE IMPRESO = 1 AND ANULADO = 0 AND (")
                   + parte.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    if (t.Confirmar())
        return true;
    error = t.resultado().motivo;
    return false;
}

// Hands the written file to the printer chosen, if any, and tells the operator where
// the PDF is (after `previo`, a notice of its own). With `reclamados` (the books this
// print marked), a hand-over that certainly failed gives them back first. True when
// the books stay marked.
bool Entregar(const ReporteEscrito& escrito, const std::optional<plat::DestinoImpresion>& destino, const QString& previo,
              const std::vector<qlonglong>* reclamados = nullptr)
{
    QString texto = previo;
    int icono = mb::Information;
    bool marcadas = true;
    if (destino) {
        QString error;
        const plat::Entrega entrega = plat::EnviarAImpresora(escrito.archivo, *destino, &error);
        if (entrega == plat::Entrega::Hecha) {
            texto += destino->archivo.isEmpty() ? QStringLiteral("El reporte se envió a la impresora %1.").arg(destino->impresora)
                                                : QStringLiteral("El reporte se imprimió en %1.").arg(destino->archivo);
        } else {
            texto += msg::SinEnvio + error;
            icono = mb::Exclamation;
            if (reclamados) {
                // Nothing was queued: the books go back. With no answer they may be on paper.
                QString fallo;
                if (entrega == plat::Entrega::Fallida) {
                    marcadas = !Devolver(*reclamados, fallo);
                    if (marcadas)
                        texto += vb::CRLF + msg::SinDesmarcar + fallo;
                }
                texto += vb::CRLF + (marcadas ? msg::QuedanImpresas : msg::NadaMarcado);
            }
        }
        texto += vb::CRLF;
    }
    Avisar(texto + msg::Grabado + escrito.archivo, icono);
    return marcadas;
}

} // namespace

bool ImprimirDetalle(long long desde, long long hasta, const QString& seleccion)
{
    const std::optional<Conteo> c = ContarRango(desde, hasta);
    if (!c)
        return false;
    if (c->impresas > 0)
        return Avisar(msg::YaImpreso);
    // A single book voided or not stored gets the refusal, and the title, it gets wherever a book is refused.
    if (c->enVigor == 0 && desde == hasta)
        return Avisar(c->anuladas > 0 ? msg::Anulada : msg::NoExiste, mb::Information, msg::TituloCampo);
    if (c->enVigor == 0)
        return Avisar(msg::SinVigentes);
    std::optional<plat::DestinoImpresion> destino;
    if (!ImpresorReportes::PedirDestino(kReporteDetalles, destino))
        return Avisar(msg::Cancelada + vb::CRLF + msg::NadaMarcado);
    // A printer the spooler cannot take the report to is found before anything is written or marked.
    QString error;
    if (destino && !plat::ComprobarImpresora(*destino, &error))
        return Avisar(msg::SinEnvio + error + vb::CRLF + msg::NadaMarcado, mb::Exclamation);
    const std::optional<ReporteEscrito> escrito = Escribir(kReporteDetalles, seleccion, {}, error);
    if (!escrito)
        return Avisar(msg::SinReporte + vb::CRLF + error + vb::CRLF + msg::NadaMarcado, mb::Exclamation);
    // Every book of the range was voided meanwhile.
    if (escrito->archivo.isEmpty())
        return Avisar(msg::OtraEstacion + vb::CRLF + msg::NadaMarcado + vb::CRLF + msg::VolverAImprimir);
    const Reclamo r = Reclamar(desde, hasta, escrito->libros, error);
    if (r != Reclamo::Hecho) {
        // This station prints nothing: the file it wrote is not left behind.
        QFile::remove(escrito->archivo);
        if (r == Reclamo::OtraEstacion)
            return Avisar(msg::OtraEstacion + vb::CRLF + msg::NadaMarcado + vb::CRLF + msg::VolverAImprimir);
        // As a failed marking was always told: the first error, plainly.
        plat::MsgBox(error + vb::CRLF + msg::NadaMarcado, mb::OKOnly);
        return false;
    }
    return Entregar(*escrito, destino, c->anuladas > 0 ? msg::AnuladasFuera + vb::CRLF : QString(), &escrito->libros);
}

bool ImprimirCertificados(const RangoImpresion& rango)
{
    // Book numbers start at 1: an open end of the range is 0 or the largest number.
    const std::optional<Conteo> c =
        ContarRango(rango.desde.value_or(0), rango.hasta.value_or(std::numeric_limits<long long>::max()));
    if (!c)
        return false;
    if (c->conCertificado == 0)
        return Avisar(msg::SinCertificados);
    std::optional<plat::DestinoImpresion> destino;
    if (!ImpresorReportes::PedirDestino(kReporteConstancia, destino))
        return Avisar(msg::Cancelada);
    QStringList formulas = FormulasCertificado();
    gReporte().PrepararFormulas(formulas, 5);
    QString error;
    const std::optional<ReporteEscrito> escrito = Escribir(kReporteConstancia, SeleccionCertificados(rango), formulas, error);
    if (!escrito)
        return Avisar(msg::SinReporte + vb::CRLF + error, mb::Exclamation);
    if (escrito->archivo.isEmpty())
        return Avisar(msg::SinCertificados);
    Entregar(*escrito, destino, QString());
    return true;
}

} // namespace bonos
