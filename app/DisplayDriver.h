#pragma once
// The notice banner as the application services hold it (gDisplay): created on first
// use and released at stop. The banner window (Dll_Display) lives with the shared form
// controls; it derives from this class and registers a factory, so the services can
// hold it without depending on the controls. While no factory is registered the
// banner is this class itself: it shows nothing and never reports a cancel.
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class DisplayDriver {
public:
    virtual ~DisplayDriver() = default;
    // Opens the banner; PermiteCancelar shows its Cancel button.
    virtual void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    // Shows the lines given (an omitted one keeps its text; Null shows as empty),
    // tells whether the operator cancelled and lets pending events run once.
    virtual void CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1 = std::nullopt,
                               const std::optional<QVariant>& l2 = std::nullopt,
                               const std::optional<QVariant>& l3 = std::nullopt);
    // Closes the banner and discards its window.
    virtual void CartelCerrar();
    // Topmost on (true) or off.
    virtual void Siempre_Visible(bool vNewValue);
};

using DisplayFactory = std::function<std::unique_ptr<DisplayDriver>()>;

// The controls library installs its factory (tests install their own). An empty
// function removes it. A banner already created is released.
void RegistrarFabricaDisplay(DisplayFactory fabrica);
bool FabricaDisplayRegistrada();
