/*
 * Implements the banner driver over one Lbf_CtrlDisplay window that is built on first use and held
 * by a QPointer, so a window deleted anywhere reads as none. A file-scope object registers the
 * banner's factory when this unit is linked in. Every Cartel call and Siempre_Visible reach the
 * window through formulario(), which creates and loads it when absent; CartelCerrar and the
 * destructor delete it.
 */
#include "controls/Dll_Display.h"
#include "controls/Lbf_CtrlDisplay.h"
#include "platform/Vb.h"
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {
struct Registro {
    Registro() { RegistrarDisplay(); }
};
// Built during static initialization, so linking this unit registers the factory without any call
// from main.
const Registro registro;
} // namespace

void RegistrarDisplay()
{
    RegistrarFabricaDisplay([] { return std::make_unique<Dll_Display>(); });
}

void AsegurarDisplay()
{
    if (!FabricaDisplayRegistrada())
        RegistrarDisplay();
}

Dll_Display::Dll_Display() = default;

Lbf_CtrlDisplay* Dll_Display::Formulario() const { return frm_.data(); }

Dll_Display::~Dll_Display()
{
    // At the process's end the window system may already be gone.
    if (frm_ && QCoreApplication::instance())
        delete frm_.data();
}

Lbf_CtrlDisplay& Dll_Display::formulario()
{
    if (!frm_) {
        frm_ = new Lbf_CtrlDisplay();
        // Form_Load runs once per window, right after it is created; a window closed by
        // CartelCerrar is built and loaded afresh on the next call.
        frm_->Form_Load();
    }
    return *frm_;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar)
{
    Lbf_CtrlDisplay& f = formulario();
    f.setWindowTitle(Titulo);
    f.CmdDisplayCancelar->setVisible(PermiteCancelar);
    f.show();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1, const std::optional<QVariant>& l2,
                                const std::optional<QVariant>& l3)
{
    Lbf_CtrlDisplay& f = formulario();
    const std::optional<QVariant>* lineas[] = {&L1, &l2, &l3};
    for (int i = 0; i < 3; ++i)
        if (lineas[i]->has_value())
            f.LblCtrol[size_t(i)]->setText(vb::NZ(**lineas[i]));
    f.repaint();
    // Cancel is read before events are processed, so a click handled in this pass is reported on
    // the following call.
    Cancelado = f.Cancelado();
    QCoreApplication::processEvents();
}

void Dll_Display::CartelCerrar()
{
    if (!frm_)
        return;
    frm_->hide();
    // Deleting through the QPointer clears frm_, which is what makes the next formulario() build a
    // new window.
    delete frm_.data();
}

void Dll_Display::Siempre_Visible(bool vNewValue)
{
    Lbf_CtrlDisplay& f = formulario();
    const bool visible = f.isVisible();
    f.setWindowFlag(Qt::WindowStaysOnTopHint, vNewValue);
    if (visible)
        f.show();   // changing the flag hides the window
}
