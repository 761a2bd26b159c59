#pragma once
// How the lookups show their dialogs modally. The program runs the dialog's own modal
// loop; a test installs a presenter that drives the dialog (keys, clicks, reading its
// rows) and returns once the dialog is hidden or the test is done, so nothing blocks.
#include <QString>
#include <QVariant>
#include <functional>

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

} // namespace lookup
