#pragma once
// Printing cheque books: the detail of a range of books, once per book, and the
// certificates of books already printed. The operator is asked for the printer first
// (when the installation prints on paper), the PDF is written outside any transaction,
// the books are claimed in one short transaction, and only then the file goes to the
// printer. Messages go through the prompter, never while a transaction is open.
#include "chequebooks/Bonos.h"
#include <QString>

namespace bonos {

namespace msg {
inline const QString SinVigentes = QStringLiteral("No hay chequeras vigentes para imprimir en el rango seleccionado.");
inline const QString AnuladasFuera =
    QStringLiteral("Las chequeras anuladas del rango no se imprimieron ni se marcaron como impresas.");
inline const QString Cancelada = QStringLiteral("Se canceló la impresión.");
inline const QString SinReporte = QStringLiteral("No se pudo generar el reporte.");
inline const QString NadaMarcado = QStringLiteral("Ninguna chequera quedó marcada como impresa.");
inline const QString OtraEstacion = QStringLiteral(
    "Otra estación imprimió, anuló o grabó chequeras del rango mientras se preparaba este reporte.");
inline const QString VolverAImprimir = QStringLiteral("Consulte el rango y vuelva a imprimir.");
inline const QString SinCertificados =
    QStringLiteral("No hay chequeras impresas en el rango seleccionado: no hay certificados para imprimir.");
inline const QString Grabado = QStringLiteral("El reporte quedó grabado en ");
inline const QString SinEnvio = QStringLiteral("No se pudo enviar el reporte a la impresora: ");
inline const QString SinDesmarcar = QStringLiteral("No se pudo quitar la marca de impresas: ");
inline const QString QuedanImpresas = QStringLiteral(
    "Las chequeras del reporte quedaron marcadas como impresas: cuentan como impresas y no se podrán volver a imprimir.");
}

// The detail print of books desde..hasta (report "V_MV_BONOS_DETALLES" with `seleccion`),
// once: a range holding a book printed before is refused whole, voided books are left
// out (the operator is told). The books shown in the report are marked printed only
// when the report was written and no other station printed, voided or stored a book of
// the range meanwhile; otherwise nothing is marked and nothing goes to the printer.
// A printer the spooler does not know (or no lp) is refused before anything is written;
// when the spooler then refuses the report or cannot be started, the books are given
// back (unmarked); when it gives no answer in time they stay marked. The operator is
// told which, and where the PDF is. True when the books stay marked.
bool ImprimirDetalle(long long desde, long long hasta, const QString& seleccion);

// The certificates ("V_MV_BONOS_CONSTANCIA") of the printed books of the range, any
// number of times; nothing is written to the store. True when a report was written.
bool ImprimirCertificados(const RangoImpresion& rango);

} // namespace bonos
