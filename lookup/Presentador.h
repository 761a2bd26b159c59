#pragma once
// How the lookups show their dialogs modally. The program runs the dialog's own modal
// loop; a test installs a presenter that drives the dialog (keys, clicks, reading its
// rows) and returns once the dialog is hidden or the test is done, so nothing blocks.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class ConsultasDriver;
class QDialog;

namespace lookup {

using Presentador = std::function<void(QDialog& dialogo)>;

// Installs a presenter (an empty function restores the modal loop).
void SetPresentador(Presentador presentador);
// Shows the dialog modally through the presenter in use.
void MostrarModal(QDialog& dialogo);

// The operator's cancel in either dialog (list or tree): no value, no returned columns,
// no collection, and the dialog hidden so that the driver reads that answer.
template <class Dialogo>
void Cancelar(Dialogo& dialogo)
{
    dialogo.ValorDevuelto = QString();
    dialogo.CmpsDevueltos.reset();
    dialogo.Valores.reset();
    dialogo.hide();
}

class ScopedPresentador {
public:
    explicit ScopedPresentador(Presentador p) { SetPresentador(std::move(p)); }
    ~ScopedPresentador() { SetPresentador({}); }
    ScopedPresentador(const ScopedPresentador&) = delete;
    ScopedPresentador& operator=(const ScopedPresentador&) = delete;
};

// Ready-made presenters for tests of forms that open lookups.
// Answers with `valor` as the chosen value without reading rows or showing anything
// (an empty text answers as the operator's cancel).
Presentador Responder(const QVariant& valor);
// Shows the dialog, lets it read its rows, selects the first row whose returned column
// equals `valor` (trimmed, case ignored) and accepts it with Enter; cancels when no row
// matches. `sentencia`, when given, receives the statement the dialog ran.
Presentador ElegirFila(const QString& valor, QString* sentencia = nullptr);

// The lookups' process-wide state back at a program's start: the modal loop as the
// presenter, and no list driver kept beside another registered driver.
void ReiniciarGlobales();

namespace detail {
// Where Lib_ClsCons3::Global keeps a driver of its own class while another one (a
// test's) is registered.
std::unique_ptr<ConsultasDriver>& DriverPropio();
} // namespace detail

} // namespace lookup
