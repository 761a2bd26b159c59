#pragma once
// The standard command toolbar of the data-entry forms: eight fixed buttons (Nuevo,
// Borrar, Reporte, Consultar, Planilla, Cancelar, Grabar, Cerrar) that the host form
// enables and hides through flags, the function keys of the same commands, and one
// event, Click, carrying the command key ("NUEVO", "BORRAR", "REPORTE", "CONSULTAR",
// "PLANILLA", "CANCELAR", "GRABAR", "CERRAR").
//
// The host never sees the buttons: it sets the flags, passes its key codes to
// KeyAnalisis and reacts to Click. The buttons follow the flags at once.
#include "platform/brindel/Brindel2.h"
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <array>

class QAction;
class QToolBar;

class UtilMarq : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Theme READ Theme WRITE setTheme)
    Q_PROPERTY(bool NuevoEnabled READ NuevoEnabled WRITE setNuevoEnabled)
    Q_PROPERTY(bool BorrarEnabled READ BorrarEnabled WRITE setBorrarEnabled)
    Q_PROPERTY(bool ReporteEnabled READ ReporteEnabled WRITE setReporteEnabled)
    Q_PROPERTY(bool ConsultaEnabled READ ConsultaEnabled WRITE setConsultaEnabled)
    Q_PROPERTY(bool PlanillaEnabled READ PlanillaEnabled WRITE setPlanillaEnabled)
    Q_PROPERTY(bool CancelarEnabled READ CancelarEnabled WRITE setCancelarEnabled)
    Q_PROPERTY(bool GrabarEnabled READ GrabarEnabled WRITE setGrabarEnabled)
    Q_PROPERTY(bool CerrarEnabled READ CerrarEnabled WRITE setCerrarEnabled)
    Q_PROPERTY(bool NuevoVisible READ NuevoVisible WRITE setNuevoVisible)
    Q_PROPERTY(bool ConTitulo READ ConTitulo WRITE setConTitulo)
    Q_PROPERTY(bool Enabled READ EnabledFlag WRITE setEnabledFlag)
    Q_PROPERTY(bool BorrarVisible READ BorrarVisible WRITE setBorrarVisible)
    Q_PROPERTY(bool ReporteVisible READ ReporteVisible WRITE setReporteVisible)
    Q_PROPERTY(bool consultarVisible READ consultarVisible WRITE setconsultarVisible)
    Q_PROPERTY(bool PlanillaVisible READ PlanillaVisible WRITE setPlanillaVisible)
    Q_PROPERTY(bool CancelarVisible READ CancelarVisible WRITE setCancelarVisible)
    Q_PROPERTY(bool GrabarVisible READ GrabarVisible WRITE setGrabarVisible)
    Q_PROPERTY(bool CerrarVisible READ CerrarVisible WRITE setCerrarVisible)

public:
    // The buttons in toolbar order (also the order of their icons in a strip).
    enum Boton { Nuevo, Borrar, Reporte, Consultar, Planilla, Cancelar, Grabar, Cerrar };
    static constexpr int CantidadBotones = 8;

    explicit UtilMarq(QWidget* parent = nullptr);
    ~UtilMarq() override;

    // 0 to 2; any other value stores 0. Kept and returned only.
    int Theme() const { return theme_; }
    void setTheme(int New_Theme);

    bool NuevoEnabled() const { return enabled_[Nuevo]; }
    bool BorrarEnabled() const { return enabled_[Borrar]; }
    bool ReporteEnabled() const { return enabled_[Reporte]; }
    bool ConsultaEnabled() const { return enabled_[Consultar]; }
    bool PlanillaEnabled() const { return enabled_[Planilla]; }
    bool CancelarEnabled() const { return enabled_[Cancelar]; }
    bool GrabarEnabled() const { return enabled_[Grabar]; }
    bool CerrarEnabled() const { return enabled_[Cerrar]; }
    void setNuevoEnabled(bool v) { setBotonEnabled(Nuevo, v); }
    void setBorrarEnabled(bool v) { setBotonEnabled(Borrar, v); }
    void setReporteEnabled(bool v) { setBotonEnabled(Reporte, v); }
    void setConsultaEnabled(bool v) { setBotonEnabled(Consultar, v); }
    void setPlanillaEnabled(bool v) { setBotonEnabled(Planilla, v); }
    void setCancelarEnabled(bool v) { setBotonEnabled(Cancelar, v); }
    void setGrabarEnabled(bool v) { setBotonEnabled(Grabar, v); }
    void setCerrarEnabled(bool v) { setBotonEnabled(Cerrar, v); }

    bool NuevoVisible() const { return visible_[Nuevo]; }
    bool BorrarVisible() const { return visible_[Borrar]; }
    bool ReporteVisible() const { return visible_[Reporte]; }
    bool consultarVisible() const { return visible_[Consultar]; }
    bool PlanillaVisible() const { return visible_[Planilla]; }
    bool CancelarVisible() const { return visible_[Cancelar]; }
    bool GrabarVisible() const { return visible_[Grabar]; }
    bool CerrarVisible() const { return visible_[Cerrar]; }
    void setNuevoVisible(bool v) { setBotonVisible(Nuevo, v); }
    void setBorrarVisible(bool v) { setBotonVisible(Borrar, v); }
    void setReporteVisible(bool v) { setBotonVisible(Reporte, v); }
    void setconsultarVisible(bool v) { setBotonVisible(Consultar, v); }
    void setPlanillaVisible(bool v) { setBotonVisible(Planilla, v); }
    void setCancelarVisible(bool v) { setBotonVisible(Cancelar, v); }
    void setGrabarVisible(bool v) { setBotonVisible(Grabar, v); }
    void setCerrarVisible(bool v) { setBotonVisible(Cerrar, v); }

    // Captions shown on the buttons (else icons only).
    bool ConTitulo() const { return conTitulo_; }
    void setConTitulo(bool v);
    // The control's own "Enabled" flag: kept, saved and returned; nothing reads it.
    bool EnabledFlag() const { return enabledFlag_; }
    void setEnabledFlag(bool v) { enabledFlag_ = v; }

    // Builds the toolbar again, reloads the icons and sets every flag back to True:
    // flags the host set before the call are lost.
    void ActualizarBotones();

    // The host's key handler passes every key code here (the platform's codes,
    // plat::keys::CodeOf of a key event: 27 Esc, 113 F2 ... 121 F10). A key raises Click
    // only when its button is enabled and shown; Esc raises CANCELAR, or CERRAR when
    // Cancelar cannot be used. Shift state is not looked at.
    void KeyAnalisis(int KeyCode);

    // The flags the host form keeps with it: only the False ones, under their saved
    // names ("ConsultarVisible" for consultarVisible). Reading takes a missing name as
    // True.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap& propiedades);

    // ---- for the host's layout and for tests ---------------------------------------------
    static const QString& Titulo(Boton b);      // caption, leading blanks included
    static QString ClaveComando(Boton b);        // the caption trimmed, in capitals
    static int IdBoton(Boton b);                 // 1, 2, 3, 6, 7, 8, 4, 5
    // The icon strip of a style number: "1" ABM2021B.bmp, "2" ABM2021M.bmp, "3"
    // ABM2021V.bmp, "4" ABM2021i.bmp, any other value ABM2021.bmp.
    static QString ArchivoIconos(const QString& estilo);
    // Horizontal at the top when wider than tall, else vertical at the left.
    static Qt::Orientation OrientacionPara(const QSize& tamano);
    // The style read at the last build ("1" when the read failed) and its strip.
    QString EstiloLeido() const { return estilo_; }
    QString ArchivoCargado() const { return archivo_; }
    QToolBar* BarraHerramientas() const { return barra_; }
    QAction* Accion(Boton b) const { return acciones_[size_t(b)]; }

signals:
    // The chosen command; BTag is the command key (a handler may change it).
    void Click(QString& BTag);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void cargarIconos();
    void setBotonEnabled(Boton b, bool v);
    void setBotonVisible(Boton b, bool v);
    void aplicar(Boton b);
    void ejecutar(Boton b);
    bool usable(Boton b) const { return enabled_[size_t(b)] && visible_[size_t(b)]; }
    void lanzar(const QString& clave);
    std::array<bool*, 18> banderas();   // the saved flags, in saved order

    std::array<bool, CantidadBotones> enabled_{};
    std::array<bool, CantidadBotones> visible_{};
    std::array<QAction*, CantidadBotones> acciones_{};
    bool conTitulo_ = true;
    bool enabledFlag_ = true;
    int theme_ = 0;
    QString estilo_;
    QString archivo_;
    QToolBar* barra_ = nullptr;
    brindel::InfoSistema sistema_;
    brindel::ArchivoIni ini_;
};
