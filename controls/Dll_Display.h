#pragma once
// The notice banner a long operation shows while it works: up to three lines, a
// turning wheel and, when allowed, a Cancel the caller polls. The program holds one,
// gDisplay (app/ModGlobal.h); linking this library makes gDisplay this banner.
//
// Calling order: CartelInicio once, CartelMostrar after each unit of work (testing
// Cancelado), CartelCerrar at the end.
#include "app/DisplayDriver.h"
#include <QPointer>

class Lbf_CtrlDisplay;

class Dll_Display : public DisplayDriver {
public:
    Dll_Display();
    ~Dll_Display() override;

    // Shows the banner (modeless, no owner); Titulo becomes the caption of a window
    // without a title bar. A second call on an open banner keeps its cancel.
    void CartelInicio(const QString& Titulo, bool PermiteCancelar) override;
    // Sets the lines passed, repaints, reports the cancel and runs pending events once.
    void CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1 = std::nullopt,
                       const std::optional<QVariant>& l2 = std::nullopt,
                       const std::optional<QVariant>& l3 = std::nullopt) override;
    // Hides and discards the window; nothing when there is none.
    void CartelCerrar() override;
    void Siempre_Visible(bool vNewValue) override;

    // The window, nullptr when there is none.
    Lbf_CtrlDisplay* Formulario() const;

private:
    Lbf_CtrlDisplay& formulario();

    QPointer<Lbf_CtrlDisplay> frm_;
};

// Makes gDisplay this banner (done when the library is linked in; the program's main
// may call it too).
void RegistrarDisplay();
// Registers this banner unless another banner (a test's) is registered.
void AsegurarDisplay();
