/*
 * Builds the command toolbar from a fixed table of captions and ids, and keeps one enabled flag
 * and one visible flag per button, which aplicar copies onto that button's action. construir makes
 * the actions in Boton order, applies the flags and the caption style, then loads the icons from a
 * strip chosen by the user's style. A button click goes through ejecutar, which adjusts Borrar,
 * and a key goes through KeyAnalisis; both end in lanzar, which emits Click with the command key.
 * banderas and NombresGuardados list the same 18 flags in one order, so saving and loading pair
 * each name with its flag by position.
 */
#include "controls/UtilMarq.h"
#include "controls/UtilMarqIconos.h"
#include "platform/AppFiles.h"
#include "platform/ui/KeyCodes.h"
#include "platform/Vb.h"
#include <QAction>
#include <QBoxLayout>
#include <QIcon>
#include <QToolBar>
#include <exception>

namespace {

struct DatosBoton {
    QString titulo;
    int id;
};

// Indexed by Boton. The ids do not follow toolbar order, and the leading blanks are part of the
// shown caption.
const std::array<DatosBoton, UtilMarq::CantidadBotones>& Botones()
{
    static const std::array<DatosBoton, UtilMarq::CantidadBotones> botones{{
        {QStringLiteral("Nuevo"), 1},
        {QStringLiteral("Borrar"), 2},
        {QStringLiteral(" Reporte"), 3},
        {QStringLiteral(" Consultar"), 6},
        {QStringLiteral("  Planilla"), 7},
        {QStringLiteral("Cancelar"), 8},
        {QStringLiteral("Grabar"), 4},
        {QStringLiteral("   Cerrar"), 5},
    }};
    return botones;
}

} // namespace

UtilMarq::UtilMarq(QWidget* parent)
    : QWidget(parent)
{
    // Every flag starts true, so each action that construir creates is enabled and shown.
    enabled_.fill(true);
    visible_.fill(true);
    auto* caja = new QBoxLayout(QBoxLayout::TopToBottom, this);
    caja->setContentsMargins(0, 0, 0, 0);
    barra_ = new QToolBar(QStringLiteral("Standard"), this);
    barra_->setObjectName(QStringLiteral("Standard"));
    barra_->setMovable(false);
    barra_->setIconSize(QSize(24, 24));
    caja->addWidget(barra_);
    construir();
}

UtilMarq::~UtilMarq() = default;

const QString& UtilMarq::Titulo(Boton b) { return Botones()[size_t(b)].titulo; }
// Trimming drops the caption's blanks: "   Cerrar" gives "CERRAR".
QString UtilMarq::ClaveComando(Boton b) { return vb::UCase(vb::Trim(Titulo(b))); }
int UtilMarq::IdBoton(Boton b) { return Botones()[size_t(b)].id; }

QString UtilMarq::ArchivoIconos(const QString& estilo)
{
    if (estilo == QLatin1String("1"))
        return QStringLiteral("ABM2021B.bmp");
    if (estilo == QLatin1String("2"))
        return QStringLiteral("ABM2021M.bmp");
    if (estilo == QLatin1String("3"))
        return QStringLiteral("ABM2021V.bmp");
    if (estilo == QLatin1String("4"))
        return QStringLiteral("ABM2021i.bmp");
    return QStringLiteral("ABM2021.bmp");
}

Qt::Orientation UtilMarq::OrientacionPara(const QSize& tamano)
{
    return tamano.width() > tamano.height() ? Qt::Horizontal : Qt::Vertical;
}

void UtilMarq::construir()
{
    // Clearing first keeps a rebuild from adding a second set of eight actions; acciones_ is
    // filled again below.
    barra_->clear();
    for (int i = 0; i < CantidadBotones; ++i) {
        const Boton b = Boton(i);
        QAction* accion = barra_->addAction(Titulo(b));
        accion->setData(IdBoton(b));
        // b is captured by value, so each action reports its own button.
        connect(accion, &QAction::triggered, this, [this, b] { ejecutar(b); });
        acciones_[size_t(i)] = accion;
        // The action must already be in acciones_, because aplicar skips a null entry.
        aplicar(b);
    }
    setConTitulo(conTitulo_);
    cargarIconos();
}

void UtilMarq::cargarIconos()
{
    // A style that cannot be read is style "1", so the toolbar is always built.
    estilo_ = QStringLiteral("1");
    try {
        estilo_ = ini_.LeerIni(QStringLiteral("Menuvix.ini"), vb::UCase(sistema_.UsuarioActual()) + QStringLiteral("Styles"),
                               QStringLiteral("Styles"), QStringLiteral("1"));
    } catch (const std::exception&) {
        estilo_ = QStringLiteral("1");
    }
    archivo_ = ArchivoIconos(estilo_);
    // Icons are matched to buttons by position in the strip. When the strip yields fewer than
    // eight pieces, the remaining buttons get no icon.
    const QList<QPixmap> iconos = utilmarq::CortarTira(utilmarq::TiraIconos(plat::AppFiles::ProgramFolder(), archivo_));
    for (int i = 0; i < CantidadBotones && i < iconos.size(); ++i)
        acciones_[size_t(i)]->setIcon(QIcon(iconos[i]));
}

void UtilMarq::setTheme(int New_Theme)
{
    // An out-of-range value such as 5 or -1 stores 0.
    theme_ = (New_Theme >= 0 && New_Theme <= 2) ? New_Theme : 0;
}

void UtilMarq::setConTitulo(bool v)
{
    conTitulo_ = v;
    barra_->setToolButtonStyle(v ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void UtilMarq::setBotonEnabled(Boton b, bool v)
{
    enabled_[size_t(b)] = v;
    aplicar(b);
}

void UtilMarq::setBotonVisible(Boton b, bool v)
{
    visible_[size_t(b)] = v;
    aplicar(b);
}

void UtilMarq::aplicar(Boton b)
{
    // Null only before construir has stored the action; the flag is then only kept until the
    // action exists.
    if (QAction* a = acciones_[size_t(b)]) {
        a->setEnabled(enabled_[size_t(b)]);
        a->setVisible(visible_[size_t(b)]);
    }
}

void UtilMarq::showEvent(QShowEvent* event)
{
    // Decided each time the control is shown; it does not follow later resizes.
    const Qt::Orientation o = OrientacionPara(size());
    // For example, 300x40 gives a horizontal bar stacked top to bottom, and 40x300 gives a
    // vertical bar laid out left to right.
    barra_->setOrientation(o);
    if (auto* caja = qobject_cast<QBoxLayout*>(layout()))
        caja->setDirection(o == Qt::Horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    QWidget::showEvent(event);
}

void UtilMarq::ActualizarBotones()
{
    enabled_.fill(true);
    visible_.fill(true);
    conTitulo_ = true;
    enabledFlag_ = true;
    construir();
}

void UtilMarq::ejecutar(Boton b)
{
    const QString clave = ClaveComando(b);
    // The host's handler already sees Borrar off after Nuevo, on after Grabar or Cerrar.
    if (clave == QLatin1String("NUEVO"))
        setBotonEnabled(Borrar, false);
    else if (clave == QLatin1String("GRABAR") || clave == QLatin1String("CERRAR"))
        setBotonEnabled(Borrar, true);
    lanzar(clave);
}

void UtilMarq::lanzar(const QString& clave)
{
    // Click takes a non-const reference, so it needs a local copy. A handler's change to it is not
    // read here.
    QString BTag = clave;
    emit Click(BTag);
}

void UtilMarq::KeyAnalisis(int KeyCode)
{
    // A hidden button answers no key, so hiding a command withholds it.
    namespace k = plat::keys;
    Boton b;
    switch (KeyCode) {
    case k::Escape:
        // Esc tries Cancelar first; when neither Cancelar nor Cerrar is usable, the key does
        // nothing.
        if (usable(Cancelar))
            b = Cancelar;
        else if (usable(Cerrar))
            b = Cerrar;
        else
            return;
        break;
    // F2 is Grabar, F3 Nuevo, F4 Reporte, F5 Consultar, F6 Planilla and F10 Borrar; any other key
    // returns without a Click.
    case k::F1 + 1: b = Grabar; break;
    case k::F1 + 2: b = Nuevo; break;
    case k::F1 + 3: b = Reporte; break;
    case k::F5: b = Consultar; break;
    case k::F1 + 5: b = Planilla; break;
    case k::F1 + 9: b = Borrar; break;
    default: return;
    }
    // Usable means both enabled and visible.
    if (usable(b))
        lanzar(ClaveComando(b));
}

namespace {
// The saved names, in the order the flags are written.
const QStringList& NombresGuardados()
{
    // The order must match the pointers banderas returns: 18 names for 18 flags.
    static const QStringList nombres = {
        QStringLiteral("ConTitulo"), QStringLiteral("Enabled"), QStringLiteral("NuevoEnabled"),
        QStringLiteral("BorrarEnabled"), QStringLiteral("ReporteEnabled"), QStringLiteral("ConsultaEnabled"),
        QStringLiteral("PlanillaEnabled"), QStringLiteral("CancelarEnabled"), QStringLiteral("GrabarEnabled"),
        QStringLiteral("CerrarEnabled"), QStringLiteral("NuevoVisible"), QStringLiteral("BorrarVisible"),
        QStringLiteral("ReporteVisible"), QStringLiteral("ConsultarVisible"), QStringLiteral("PlanillaVisible"),
        QStringLiteral("CancelarVisible"), QStringLiteral("GrabarVisible"), QStringLiteral("CerrarVisible")};
    return nombres;
}
} // namespace

std::array<bool*, 18> UtilMarq::banderas()
{
    auto& e = enabled_;
    auto& v = visible_;
    // ConTitulo and Enabled come first, then the eight enabled flags, then the eight visible
    // flags, each group in Boton order.
    return {&conTitulo_, &enabledFlag_, &e[0], &e[1], &e[2], &e[3], &e[4], &e[5], &e[6], &e[7],
            &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]};
}

QVariantMap UtilMarq::WriteProperties() const
{
    QVariantMap bolsa;
    // The const_cast is needed only because banderas is non-const; the flags are only read here.
    const auto flags = const_cast<UtilMarq*>(this)->banderas();
    // Only the false flags are saved: with Borrar hidden and nothing else changed, the map is
    // {"BorrarVisible": false}.
    for (int i = 0; i < NombresGuardados().size(); ++i)
        if (!*flags[size_t(i)])
            bolsa.insert(NombresGuardados()[i], false);
    return bolsa;
}

void UtilMarq::ReadProperties(const QVariantMap& propiedades)
{
    const auto flags = banderas();
    for (int i = 0; i < NombresGuardados().size(); ++i)
        *flags[size_t(i)] = propiedades.value(NombresGuardados()[i], true).toBool();
    // The flags were written directly, not through the setters, so the caption style and each
    // action are brought back in line here.
    setConTitulo(conTitulo_);
    for (int i = 0; i < CantidadBotones; ++i)
        aplicar(Boton(i));
}
