/*
 * Keeps one process-wide presenter that MostrarModal runs in place of the dialog's own modal loop,
 * and a static slot for a driver. Responder and ElegirFila build presenters for tests. The first
 * answers without showing anything. The second shows the list dialog, lets it fill its rows, and
 * then accepts or cancels it.
 */
#include "lookup/Presentador.h"
#include "app/ConsultasDriver.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/Vb.h"
#include <QApplication>
#include <QDialog>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace lookup {

namespace {
Presentador& actual()
{
    // A function-local static, built on first use. While it holds an empty function, MostrarModal
    // falls back to the modal loop.
    static Presentador p;
    return p;
}
} // namespace

void SetPresentador(Presentador presentador) { actual() = std::move(presentador); }

std::unique_ptr<ConsultasDriver>& detail::DriverPropio()
{
    static std::unique_ptr<ConsultasDriver> d;
    return d;
}

void ReiniciarGlobales()
{
    SetPresentador({});
    detail::DriverPropio().reset();
}

void MostrarModal(QDialog& dialogo)
{
    if (actual()) {
        actual()(dialogo);
        // Whatever the presenter did, the dialog is left hidden when MostrarModal returns.
        if (dialogo.isVisible())
            dialogo.hide();
        return;
    }
    dialogo.exec();
}

Presentador Responder(const QVariant& valor)
{
    return [valor](QDialog& d) {
        if (auto* l = qobject_cast<Lib_FrmCons3*>(&d))
            l->ResponderSinMostrar(valor);
        else if (auto* t = qobject_cast<Lib_FrmCons3Tree*>(&d))
            t->ResponderSinMostrar(valor);
    };
}

Presentador ElegirFila(const QString& valor, QString* sentencia)
{
    return [valor, sentencia](QDialog& d) {
        d.show();
        // Lets the shown dialog handle its queued events before its rows and statement are read.
        QApplication::processEvents();
        auto* l = qobject_cast<Lib_FrmCons3*>(&d);
        if (!l) {
            // Only the list dialog is driven; any other dialog is rejected.
            d.reject();
            return;
        }
        if (sentencia)
            *sentencia = l->SQL;
        // A column index of 0 skips the search and cancels. Otherwise the cell is read at c - 1.
        const int c = l->IndiceColumna(l->CampoDevuelto);
        for (int i = 0; c > 0 && i < l->Filas(); ++i) {
            if (vb::Same(vb::Trim(l->Celda(i, c - 1)), vb::Trim(valor))) {
                l->Seleccionar(i);
                l->CmdAceptar_Click();
                return;
            }
        }
        l->CmdCancelar_Click();
    };
}

} // namespace lookup
