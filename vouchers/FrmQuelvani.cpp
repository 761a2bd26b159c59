/*
 * Runs a form where the operator picks a voucher type, fills seven header boxes, then lists,
 * stores or deletes a range of vouchers. Ejecutar validates every box in index order and loads
 * MSFlexGrid1 with one row per voucher from anulados::Lista. Grabar and Eliminar then walk that
 * grid through CorrerFilas, calling GrabarFila or EliminarFila per row, writing failures to
 * MSFlexGrid2 and progress to picProgress. Runs pump events, so the enProceso_ flag, held by a
 * Corrida, makes buttons, Esc and closing do nothing until the run ends. Form_Load must run first:
 * it loads the type list and resets the boxes.
 */
#include "vouchers/FrmQuelvani.h"
#include "app/ModGlobal.h"
#include "app/PictureBox.h"
#include "data/DataGlobals.h"
#include "lookup/Lib_ClsCons3.h"
#include "numbering/ast.h"
#include "platform/ui/ColorBgr.h"
#include "platform/ui/ColoresCaja.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/PaintPacer.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include "vouchers/Grabacion.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using anulados::FilaLista;
namespace mb = plat::mb;

namespace {

// Fill colour that Progreso passes to BarraProgreso for the progress strip.
constexpr long kAzul = 0xFF0000;   // Windows colour value: blue

// One header box as the form lays it out.
struct DefCampo {
    // Stored as the box's DataField property; Campo finds boxes by it and the validation and
    // numeric checks judge boxes by it.
    const char* dataField;
    // Picks what F5 does in CmdConsultar: a lookup for the unit or customer tags, the date picker
    // for FECHA, nothing for an empty tag.
    const char* tag;
    int maxLength;   // 0: unlimited
    const char* etiqueta;
};
// Array position becomes the box index: 0 date, 1 business unit, 2 branch, 3 letter, 4
// from-number, 5 to-number, 6 customer; layout and tab order follow it.
const DefCampo kCampos[] = {
    {"FECHA", "FECHA", 10, "Fecha..............:"},
    {"UNEGOCIO", "V_TA_UnidadNegocio", 4, "Unidad de Negocio:"},
    {"SUCURSAL", "", 0, "Sucursal..........:"},
    {"LETRA", "", 1, "Letra:"},
    {"NRO_DESDE", "", 0, "Número Desde:"},
    {"NRO_HASTA", "", 0, "Número Hasta:"},
    {"CUENTA", "VT_CLIENTES", 0, "Cliente.............:"},
};

// Leaves a run flag set for the life of a scope, so a pending event cannot start the
// same or another run while one is going.
class Corrida {
public:
    explicit Corrida(bool& flag) : flag_(flag) { flag_ = true; }
    // The flag is cleared on every way out of the scope, early returns and exceptions included.
    ~Corrida() { flag_ = false; }

private:
    // Held by reference, so a Corrida must not outlive the flag; each one here lives on the stack
    // of a form member and points at enProceso_.
    bool& flag_;
};

// Shows a message and drops the button pressed, for places where the answer does not matter.
void Mensaje(const QString& texto, int botones, const QString& titulo)
{
    plat::MsgBox(texto, botones, titulo);
}

} // namespace

FrmQuelvani::FrmQuelvani(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmQuelvani"));
    setWindowTitle(QStringLiteral("Dorvamex"));
    // With this off, closing only hides the window; the form object stays alive.
    setAttribute(Qt::WA_DeleteOnClose, false);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);

    auto* Label8 = new QLabel(QStringLiteral("Comprobante....:"), Frame1);
    Label8->setObjectName(QStringLiteral("Label8"));
    cboTCs = new QComboBox(Frame1);
    cboTCs->setObjectName(QStringLiteral("cboTCs"));
    cboTCs->setMinimumContentsLength(22);
    cboTCs->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    grid->addWidget(Label8, 0, 0);
    grid->addWidget(cboTCs, 0, 1, 1, 3);

    // Counts the boxes; it becomes each box's Index property and fixes its grid cell.
    int idx = 0;
    for (const DefCampo& d : kCampos) {
        auto* etiqueta = new QLabel(QString::fromUtf8(d.etiqueta), Frame1);
        // Labels are numbered from 1 and boxes from 0, so txtFields_0 sits beside Label1; Label8
        // belongs to the type list.
        etiqueta->setObjectName(QStringLiteral("Label%1").arg(idx + 1));
        auto* caja = new QLineEdit(Frame1);
        caja->setObjectName(QStringLiteral("txtFields_%1").arg(idx));
        caja->setProperty("DataField", QString::fromLatin1(d.dataField));
        caja->setProperty("Tag", QString::fromLatin1(d.tag));
        caja->setProperty("Index", idx);
        // A zero limit becomes 32767 characters, the same limit a QLineEdit starts with.
        caja->setMaxLength(d.maxLength > 0 ? d.maxLength : 32767);
        // Number boxes are found again by DataField in eventFilter, which keeps non-digits out of
        // them.
        if (anulados::EsCampoNumerico(QString::fromLatin1(d.dataField)))
            caja->setProperty("Numerico", true);
        if (vb::Same(QString::fromLatin1(d.dataField), QStringLiteral("LETRA")))
            caja->setProperty("Mayusculas", true);
        txtFields.push_back(caja);
        // Two boxes a row; the customer takes its own row with its name beside it.
        const int fila = 1 + idx / 2;
        // Worked layout: index 4 goes to row 3 column 0, index 5 to row 3 column 2, index 6
        // (customer) to row 4 column 0, leaving columns 2 and 3 of row 4 free.
        const int col = (idx % 2) * 2;
        grid->addWidget(etiqueta, fila, col);
        grid->addWidget(caja, fila, col + 1);
        ++idx;
    }
    lblCuenta = new QLabel(QStringLiteral("..."), Frame1);
    lblCuenta->setObjectName(QStringLiteral("lblCuenta"));
    // Takes the free half of the customer's row, where index 7 would otherwise go.
    grid->addWidget(lblCuenta, 4, 2, 1, 2);

    cmdEjecutar = new QPushButton(QStringLiteral("Ejecutar"), Frame1);
    cmdEjecutar->setObjectName(QStringLiteral("cmdEjecutar"));
    cmdGrabar = new QPushButton(QStringLiteral("Grabar"), Frame1);
    cmdGrabar->setObjectName(QStringLiteral("cmdGrabar"));
    cmdEliminar = new QPushButton(QStringLiteral("Eliminar"), Frame1);
    cmdEliminar->setObjectName(QStringLiteral("cmdEliminar"));
    cmdSalir = new QPushButton(QStringLiteral("[Esc] Salir"), Frame1);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    auto* botones = new QHBoxLayout;
    for (QPushButton* b : {cmdEjecutar, cmdGrabar, cmdEliminar, cmdSalir}) {
        // With auto-default off, Enter on a button is left to eventFilter, which clicks it only
        // when enabled.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    grid->addLayout(botones, 5, 0, 1, 4);

    MSFlexGrid1 = new plat::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid2 = new plat::FlexGrid(this);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    // The error grid stays short so the list grid keeps most of the height.
    MSFlexGrid2->setMaximumHeight(140);
    picProgress = new PictureBox(this);
    picProgress->setObjectName(QStringLiteral("picProgress"));
    picProgress->setFixedHeight(22);
    // No focus, so tabbing and Enter never stop on the progress strip.
    picProgress->setFocusPolicy(Qt::NoFocus);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(Frame1);
    // Stretch factor 1: the list grid alone takes any extra height of the window.
    raiz->addWidget(MSFlexGrid1, 1);
    raiz->addWidget(MSFlexGrid2);
    raiz->addWidget(picProgress);
    resize(760, 600);

    // Pasted text loses its control characters as typed keys do.
    gObjCampos().FiltrarControles(brindel::CajasTexto(txtFields.begin(), txtFields.end()));

    // Tab order: the type list, the boxes by index, then the buttons.
    QWidget* anterior = cboTCs;
    for (QLineEdit* caja : txtFields) {
        setTabOrder(anterior, caja);
        anterior = caja;
    }
    for (QPushButton* b : {cmdEjecutar, cmdGrabar, cmdEliminar, cmdSalir}) {
        setTabOrder(anterior, b);
        anterior = b;
    }

    // The form sees every key before its controls (Esc and F5 anywhere on it).
    installEventFilter(this);
    // Only children that exist now get the filter; every control is created above this point.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(cmdEjecutar, &QPushButton::clicked, this, &FrmQuelvani::cmdEjecutar_Click);
    connect(cmdGrabar, &QPushButton::clicked, this, &FrmQuelvani::cmdGrabar_Click);
    connect(cmdEliminar, &QPushButton::clicked, this, &FrmQuelvani::cmdEliminar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &FrmQuelvani::cmdSalir_Click);

    // Grids get their headers and Grabar and Eliminar start disabled before any data is loaded.
    InicializarGrillas(0);
    DetalleOn(0);
}

FrmQuelvani::~FrmQuelvani() = default;

// Returns the header box whose DataField matches, as gObjCampos().Caja finds it among txtFields.
QLineEdit* FrmQuelvani::Campo(const QString& dataField) const { return gObjCampos().Caja(dataField, txtFields); }

// ---- start-up and shut-down -----------------------------------------------------------

void FrmQuelvani::Form_Load(const QString& lineaComando)
{
    // Order matters: the main form and its tables come first, the type list is filled before
    // Inicializa resets the boxes, and the first type is selected last. An AppError in a step goes
    // to TratarError under the name Form_Load.
    const std::vector<plat::Step> pasos = {
        [&] { IniciarFormularioPrincipal(lineaComando, DB_Dll::TablasAnulados()); },
        [&] { AplicarSkin(this); },
        [&] { gUtil().PrepararFormulario(this, 0); },
        [&] { CargarTiposComprobante(); },
        [&] { Inicializa(0); },
        [&] { cboTCs->setCurrentIndex(0); },
    };
    plat::RunSteps(pasos, [this](const plat::AppError& e) {
        return gUtil().TratarError(e, -1, QStringLiteral("Form_Load"));
    });
}

void FrmQuelvani::Form_Unload()
{
    // Hides the window only when descargado_ is not set, then hands that flag to
    // TerminarFormularioPrincipal.
    if (!descargado_)
        hide();
    TerminarFormularioPrincipal(descargado_);
}

void FrmQuelvani::closeEvent(QCloseEvent* event)
{
    // A store or delete run cannot be cut short by closing the window.
    if (enProceso_) {
        // Ignoring the event keeps the window open; the operator can close it once the run ends.
        event->ignore();
        return;
    }
    event->accept();
    // Every accepted close, whether from the button, Esc or the window frame, goes through
    // Form_Unload.
    Form_Unload();
}

void FrmQuelvani::cmdSalir_Click()
{
    // Esc can arrive mid-run, because runs let events through, and must not close the form.
    if (enProceso_)
        return;
    close();
}

// ---- voucher types, reset, grids ------------------------------------------------------------

void FrmQuelvani::CargarTiposComprobante()
{
    // Clearing first keeps a second call from listing each type twice.
    cboTCs->clear();
    for (const auto& t : anulados::TiposComprobante())
        cboTCs->addItem(anulados::TextoItemTipo(t));
}

QString FrmQuelvani::CodigoTipoElegido() const
{
    // The code is read back from the visible item text, so it depends on the format TextoItemTipo
    // builds.
    return anulados::CodigoDeItem(cboTCs->currentText());
}

void FrmQuelvani::Inicializa(int)
{
    // An earlier failed run or box check must not hold over into the fresh form.
    HayError = 0;
    picProgress->Cls();
    picProgress->update();
    textoProgreso_.clear();
    porcentaje_ = 0;
    // Forgetting the last caption makes the next Progreso draw the strip even if the caption
    // repeats.
    leyendaDibujada_.clear();
    for (QLineEdit* caja : txtFields)
        caja->setText(QString());
    // The business unit starts from the session's gUNegocio.
    if (QLineEdit* un = Campo(QStringLiteral("unegocio")))
        un->setText(gUNegocio);
    InicializarGrillas(0);
    QLineEdit* cuenta = Campo(QStringLiteral("cuenta"));
    if (cuenta) {
        // The customer starts from the CuentaConsunmidorFinal setting, and its name is looked up
        // at once for the label.
        cuenta->setText(Cfg(QStringLiteral("CuentaConsunmidorFinal")));
        lblCuenta->setText(vb::NZ(gDB().DatosTabla(QStringLiteral("vt_clientes"), cuenta->text(),
                                                   QStringLiteral("razon_social"), QStringLiteral("codigo"), 8,
                                                   QString(), true)));
    }
    DetalleOn(0);
    // As at start: the next Enter must not land on a button (Grabar is now disabled).
    cboTCs->setFocus();
}

void FrmQuelvani::InicializarGrillas(int SoloErrores)
{
    struct Col {
        const char* caption;
        int twips;
    };
    auto preparar = [](plat::FlexGrid* g, std::initializer_list<Col> cols) {
        g->clearTexts();
        // Two rows: the header plus one blank data row. Code that reads the grids tests the TC
        // cell for text, not the row count.
        g->setRows(2);
        g->setCols(int(cols.size()));
        int c = 0;
        for (const Col& col : cols) {
            g->setText(0, c, QString::fromUtf8(col.caption));
            g->setColWidthTwips(c, col.twips);
            ++c;
        }
    };
    if (!SoloErrores)
        preparar(MSFlexGrid1, {{"Fecha", 1000}, {"TC", 500}, {"Sucursal", 1000}, {"Número", 1500}, {"Letra", 400},
                               {"Cliente", 1500}, {"Nombre", 1500}, {"UNegocio", 1000}});
    // The error grid is reset on every call, whatever SoloErrores says.
    preparar(MSFlexGrid2, {{"Nro", 500}, {"TC", 500}, {"Número", 1500}, {"Error", 6500}});
}

void FrmQuelvani::DetalleOn(int Off)
{
    // Zero disables Grabar and Eliminar and any other value enables them; the form passes -1 only
    // after a list has fully loaded.
    cmdGrabar->setEnabled(Off != 0);
    cmdEliminar->setEnabled(Off != 0);
    cmdEjecutar->setEnabled(true);
}

// ---- keys and focus ---------------------------------------------------------------------------

void FrmQuelvani::ColoresFoco(QLineEdit* caja, bool conFoco)
{
    // The global colours are stored in BGR order and converted; without focus the box is black on
    // white.
    plat::ColoresCaja(caja, conFoco ? plat::ColorFromBgr(gColorFondo) : QColor(Qt::white),
                      conFoco ? plat::ColorFromBgr(gColorLetra) : QColor(Qt::black));
}

bool FrmQuelvani::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        cmdSalir_Click();
        return true;
    }
    if (key == Qt::Key_F5) {
        // F5 opens the lookup for the last header box that had focus.
        CmdConsultar();
        return true;
    }
    return false;
}

void FrmQuelvani::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

bool FrmQuelvani::eventFilter(QObject* watched, QEvent* event)
{
    // -1 for anything that is not a header box.
    const int indice = gObjCampos().IndiceCaja(watched, txtFields);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (indice >= 0) {
            // Kept after focus leaves, so F5 on a button still looks up the last box used.
            CampoActual = indice;
            ColoresFoco(txtFields[size_t(indice)], true);
        }
        break;
    case QEvent::FocusOut:
        if (indice >= 0)
            ColoresFoco(txtFields[size_t(indice)], false);
        break;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (watched == this)
            return false;   // keyPressEvent handles the form's own keys
        if (ke->key() == Qt::Key_Escape || ke->key() == Qt::Key_F5)
            return FormKeyDown(ke->key());
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (watched == cboTCs && enter) {
            // Enter in the type list moves on to the first header box.
            focusNextChild();
            return true;
        }
        // Enter on a focused button presses it, as the operator expects after the last box.
        if (enter && (watched == cmdEjecutar || watched == cmdGrabar || watched == cmdEliminar || watched == cmdSalir)) {
            auto* boton = static_cast<QPushButton*>(watched);
            if (boton->isEnabled())
                boton->click();
            return true;
        }
        // Other keys outside the header boxes get normal handling.
        if (indice < 0)
            break;
        if (gObjCampos().TeclaValida(ke->key())) {
            // Any key the field helper accepts reaches txtFields_KeyDown as Return, so each of
            // them validates the box and moves on in the same way.
            txtFields_KeyDown(indice, plat::keys::Return, 0);
            return true;
        }
        // A typed character goes through the field filter, which may change or drop it.
        const QString texto = ke->text();
        // Only one typed character without Ctrl or Alt is filtered; shortcuts pass through
        // untouched.
        if (texto.size() == 1 && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            int ascii = texto[0].unicode();
            // FiltrarTecla takes ascii by reference and may replace the character or set it to 0.
            gObjCampos().FiltrarTecla(txtFields[size_t(indice)], ascii);
            // Number boxes take digits only.
            const bool numerica =
                anulados::EsCampoNumerico(txtFields[size_t(indice)]->property("DataField").toString());
            // Control codes below 32 pass, so in a number box Backspace (8) and '5' go through,
            // while 'a' becomes 0 and is dropped.
            if (numerica && ascii >= 32 && !(ascii >= '0' && ascii <= '9'))
                ascii = 0;
            if (ascii == 0)
                return true;
            if (ascii != texto[0].unicode()) {
                // The replacement character is inserted by hand and the original key is swallowed.
                txtFields[size_t(indice)]->insert(QString(QChar(ascii)));
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmQuelvani::txtFields_KeyDown(int Index, int KeyCode, int)
{
    // Out-of-range indexes are ignored, since CmdConsultar also calls this with CampoActual.
    if (Index < 0 || size_t(Index) >= txtFields.size())
        return;
    // Checked again because callers other than eventFilter send keys here.
    if (!gObjCampos().TeclaValida(KeyCode))
        return;
    CampoValida(txtFields[size_t(Index)]);
    // An invalid box keeps the focus; SiguienteCampo is not reached.
    if (HayError)
        return;
    // After a lookup the focus may be elsewhere (the type list, or nowhere while the
    // window is being activated again): move on from the box that was validated.
    int tecla = KeyCode;
    gObjCampos().SiguienteCampo(tecla, txtFields[size_t(Index)]);
}

// ---- validation ----------------------------------------------------------------------------

void FrmQuelvani::CampoValida(QLineEdit* Texto)
{
    HayError = 0;
    // A null box leaves HayError at 0 and counts as valid.
    if (!Texto)
        return;
    const QString campo = Texto->property("DataField").toString();
    QString desde;
    // The from-number is passed to ValidarCampo whichever box is being checked.
    if (QLineEdit* d = Campo(QStringLiteral("Nro_Desde")))
        desde = d->text();
    // The customer's name is cleared before the lookup, so a lookup that fails on the
    // way never leaves the previous customer's name beside the box.
    if (vb::Same(campo, QStringLiteral("Cuenta")))
        lblCuenta->setText(QStringLiteral("..."));
    const auto validar = [&] {
        const anulados::ResultadoCampo r = anulados::ValidarCampo(campo, Texto->text(), desde);
        // The name is shown even when the box turns out invalid.
        if (r.etiqueta)
            lblCuenta->setText(*r.etiqueta);
        if (!r.valido) {
            Mensaje(r.mensaje, mb::Critical, anulados::msg::TituloOperador);
            HayError = -1;
            return;
        }
        if (r.texto)
            Texto->setText(*r.texto);
    };
    // Any answer but Retry leaves the box counted as invalid.
    if (plat::RunRetrying(validar, [](const plat::AppError& e) { return gUtil().TratarError(e, -1, QStringLiteral("CampoValida")); })
        != plat::StepEnd::Ran)
        HayError = -1;
}

bool FrmQuelvani::Datosvalidos()
{
    HayError = 0;
    for (QLineEdit* caja : txtFields) {
        CampoValida(caja);
        if (HayError)
            return false;
    }
    return true;
}

// ---- lookups --------------------------------------------------------------------------------

void FrmQuelvani::CmdConsultar()
{
    // Does nothing while CampoActual points at no box.
    if (CampoActual < 0 || size_t(CampoActual) >= txtFields.size())
        return;
    QLineEdit* caja = txtFields[size_t(CampoActual)];
    const QString tag = caja->property("Tag").toString();
    plat::RunRetrying(
        [&] {
            QString valor;
            if (vb::Same(tag, QStringLiteral("V_TA_UnidadNegocio"))
                || vb::Same(tag, QStringLiteral("VT_CLIENTES"))) {
                Lib_ClsCons3& consultas = Lib_ClsCons3::Global();
                // The lookup returns its value in ValorDevuelto; CampoDevuelto is set first.
                consultas.CampoDevuelto = QStringLiteral("CODIGO");
                if (vb::Same(tag, QStringLiteral("V_TA_UnidadNegocio")))
                    consultas.ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM V_TA_UnidadNegocio "));
                else
                    consultas.ConsultaSearch(QStringLiteral("VT_CLIENTES"));
                valor = vb::NZ(consultas.ValorDevuelto);
            } else if (vb::Same(tag, QStringLiteral("FECHA"))) {
                QString fecha;
                // Esc in the picker leaves the box as it was.
                if (!gUtil().SeleccionarFecha(fecha))
                    return;
                const QDateTime d = vb::ParseDate(fecha);
                // A date that parses is written in the form's date format; one that does not stays
                // as the picker gave it.
                valor = d.isValid() ? vb::FormatDate(d.date()) : fecha;
            } else {
                return;
            }
            // The lookup window may have taken activation away from the form.
            if (!isActiveWindow())
                activateWindow();
            caja->setText(valor);
            // The chosen value is validated and the focus moves on, as if Enter had been pressed
            // in the box.
            txtFields_KeyDown(CampoActual, plat::keys::Return, 0);
        },
        [](const plat::AppError& e) { return gUtil().TratarError(e, -1, QStringLiteral("CmdConsultar")); });
}

// ---- the list -------------------------------------------------------------------------------

void FrmQuelvani::cmdEjecutar_Click()
{
    // Runs let events through, so a click can arrive while one is under way.
    if (enProceso_)
        return;
    // All boxes are validated before the grids are cleared, so an invalid box leaves the previous
    // list in place.
    if (!Datosvalidos())
        return;
    Corrida corrida(enProceso_);
    // Grabar and Eliminar stay off until the whole list has loaded.
    DetalleOn(0);
    InicializarGrillas(0);

    anulados::Cabecera cab;
    cab.fecha = Campo(QStringLiteral("fecha"))->text();
    cab.tc = CodigoTipoElegido();
    cab.sucursal = Campo(QStringLiteral("sucursal"))->text();
    cab.letra = Campo(QStringLiteral("letra"))->text();
    cab.nroDesde = Campo(QStringLiteral("NRO_DESDE"))->text();
    cab.nroHasta = Campo(QStringLiteral("NRO_HASTA"))->text();
    cab.cliente = Campo(QStringLiteral("Cuenta"))->text();
    cab.unegocio = Campo(QStringLiteral("UNEGOCIO"))->text();
    // The customer's name is looked up once and used for every row.
    const QString nombre = vb::NZ(gDB().DatosTabla(QStringLiteral("VT_CLIENTES"), cab.cliente,
                                                   QStringLiteral("RAZON_SOCIAL"), QStringLiteral("CODIGO"), 8,
                                                   QString(), true));
    // Rows are made one at a time, straight into the grid.
    const anulados::Lista lista(cab, nombre);
    // With no rows the loop never runs, so the division by total never happens with zero.
    const double total = double(lista.Cantidad());
    plat::PaintPacer pintado({MSFlexGrid1, picProgress});
    for (long long k = 0; k < lista.Cantidad(); ++k) {
        pintado.events();
        // For 200 vouchers, row k = 50 reports 50 * 100 / 200 = 25%.
        Progreso(double(k) * 100.0 / total, QStringLiteral("Cargando Comprobantes a la Grilla"), &pintado);
        const QStringList celdas = lista.Fila(k).celdas();
        for (int c = 0; c < celdas.size(); ++c)
            MSFlexGrid1->setText(int(k) + 1, c, celdas[c]);
        // Each row adds a blank row below it: with one voucher, row 1 is filled and rows becomes
        // 3, so the grid always ends with one blank row.
        MSFlexGrid1->addItem();
    }
    pintado.finish();
    Progreso(100, QStringLiteral("Cargando Comprobantes a la Grilla - Finalizado!!!"));
    // Storing and deleting become possible only once the list is complete.
    DetalleOn(-1);
}

void FrmQuelvani::Progreso(double porcentaje, const QString& texto, plat::PaintPacer* pintado)
{
    // Percentage and text are always recorded, even when nothing is painted.
    porcentaje_ = porcentaje;
    textoProgreso_ = texto;
    // Long runs call this once per row: the strip and the grids are painted a few times
    // a second, and the strip is drawn again only when its caption changed.
    if (pintado && !pintado->due())
        return;
    const QString leyenda = TextoBarraProgreso(porcentaje, texto);
    // With no pacer, as in the final calls, the strip is drawn whenever the caption differs from
    // the last one drawn.
    if (leyenda != leyendaDibujada_) {
        leyendaDibujada_ = leyenda;
        BarraProgreso(picProgress, porcentaje, kAzul, texto);
    }
    if (pintado)
        pintado->paint();
}

bool FrmQuelvani::ListaVacia() const
{
    // Rows start at 1 to skip the headers; a list holding only the blank row counts as empty.
    for (int i = 1; i < MSFlexGrid1->rows(); ++i)
        if (!vb::Trim(MSFlexGrid1->text(i, 1)).isEmpty())
            return false;
    return true;
}

// ---- storing ----------------------------------------------------------------------------------

void FrmQuelvani::cmdGrabar_Click()
{
    if (enProceso_)
        return;
    // GrabarComprobantes does its own empty-list check before it sets the run flag.
    GrabarComprobantes();
}

void FrmQuelvani::AgregarFilaError(const FilaLista& fila, const QString& descripcion)
{
    // The blank row left by InicializarGrillas is reused: after a reset rows is 2, so the first
    // error fills row 1 numbered 1; the next finds row 1 taken, adds a row and fills row 2
    // numbered 2.
    const int ultima = MSFlexGrid2->rows() - 1;
    if (!MSFlexGrid2->text(ultima, 1).isEmpty())
        MSFlexGrid2->addItem();
    const int r = MSFlexGrid2->rows() - 1;
    MSFlexGrid2->setText(r, 0, QString::number(r));
    MSFlexGrid2->setText(r, 1, fila.tc);
    MSFlexGrid2->setText(r, 2, fila.idComprobante());
    MSFlexGrid2->setText(r, 3, descripcion);
}

namespace {
FilaLista FilaDeGrilla(const plat::FlexGrid* g, int r)
{
    QStringList celdas;
    // Eight columns, the count InicializarGrillas gives the list grid.
    for (int c = 0; c < 8; ++c)
        celdas << g->text(r, c);
    return FilaLista::DeCeldas(celdas);
}

// The closing message of a run; a run stopped by a busy store says so first.
QString TextoFinal(bool conErrores, bool ocupado, bool eliminacion)
{
    const QString final = anulados::msg::Finalizado(conErrores, eliminacion);
    // The busy text comes first, then a line break, then the closing message.
    return ocupado ? ado::BusyText() + vb::CRLF + final : final;
}
} // namespace

void FrmQuelvani::ListarNoHechas(int i, bool eliminacion)
{
    // Row i is the one that met the busy store; the rows before it have already been run.
    AgregarFilaError(FilaDeGrilla(MSFlexGrid1, i), ado::BusyText());
    for (int r = i + 1; r < MSFlexGrid1->rows(); ++r) {
        const FilaLista fila = FilaDeGrilla(MSFlexGrid1, r);
        // Each later row with a TC is listed as not tried; the trailing blank row is skipped.
        if (!vb::Trim(fila.tc).isEmpty())
            AgregarFilaError(fila, anulados::msg::NoIntentado(eliminacion));
    }
}

bool FrmQuelvani::CorrerFilas(bool eliminacion,
                              const std::function<anulados::ResultadoFila(const FilaLista&)>& porFila)
{
    // The row count is read once, before any row is run.
    const int filas = MSFlexGrid1->rows();
    bool ocupado = false;
    // A row may wait on another station for the whole time-out.
    plat::CursorEspera cursor;
    plat::PaintPacer pintado({MSFlexGrid2, picProgress});
    for (int i = 1; i < filas; ++i) {
        const FilaLista fila = FilaDeGrilla(MSFlexGrid1, i);
        // Rows with no TC, such as the trailing blank row, are skipped.
        if (vb::Trim(fila.tc).isEmpty())
            continue;
        pintado.events();
        // With 10 vouchers rows is 12, so row 10 reports 10 * 100 / 11, about 91%; 100% is only
        // shown by the caller once the loop ends.
        Progreso(double(i) * 100.0 / double(filas - 1),
                 eliminacion ? QStringLiteral("Eliminando Comprobantes, Por favor espere.")
                             : QStringLiteral("Grabando Comprobantes, Por favor espere."),
                 &pintado);
        anulados::ResultadoFila r;
        try {
            r = porFila(fila);
        } catch (const plat::AppError& e) {
            // An AppError becomes that row's error and the loop goes on; other exception types are
            // not caught here.
            r.error = e.Description();
        }
        if (r.grabada)
            continue;
        // Any failed row marks the whole run as having errors.
        HayError = -1;
        if (r.ocupado) {
            // Every later row would wait the whole time-out too: the run ends here.
            ocupado = true;
            ListarNoHechas(i, eliminacion);
            break;
        }
        if (eliminacion) {
            // The wait cursor is taken off while the message box waits for the operator.
            cursor.quitar();
            Mensaje(r.error, mb::Critical, QStringLiteral("ATENCIÓN"));
            cursor.poner();
        } else {
            // Store failures are listed in the error grid, one row each, and the run goes on.
            AgregarFilaError(fila, r.error);
        }
    }
    pintado.finish();
    return ocupado;
}

void FrmQuelvani::GrabarComprobantes()
{
    // Checked before the run flag is set, so an empty list opens no run.
    if (ListaVacia()) {
        Mensaje(QStringLiteral("No hay comprobantes en la lista para grabar!!!"), mb::Information,
                anulados::msg::TituloUsuario);
        return;
    }
    Corrida corrida(enProceso_);
    // Grabar itself stays enabled; enProceso_ is what ignores a second click.
    cmdEjecutar->setEnabled(false);
    cmdEliminar->setEnabled(false);
    HayError = 0;
    // Only the error grid is reset; the list stays, since the rows are read from it.
    InicializarGrillas(-1);

    // Turns both buttons back on; every way out of the function after this point calls it.
    auto terminar = [this] {
        cmdEjecutar->setEnabled(true);
        cmdEliminar->setEnabled(true);
    };

    anulados::DatosCorrida datos;
    try {
        // Values taken once, from the first row of the list.
        const FilaLista primera = FilaDeGrilla(MSFlexGrid1, 1);
        // A failed lookup gives no value at all (it has told why); a customer without a row reads empty.
        const QVariant cuit = gDB().DatosTabla(QStringLiteral("vt_clientes"), primera.cliente,
                                               QStringLiteral("numero_documento"), QStringLiteral("codigo"), 8,
                                               QString(), true);
        QString motivo;
        // A null value means the lookup failed, and nothing is stored.
        if (cuit.isNull()) {
            motivo = QStringLiteral("No se pudo leer el documento del cliente ") + primera.cliente
                + QStringLiteral("!!!");
        } else {
            datos.cuit = vb::NZ(cuit);
            // ObtieneTipoRegCont writes its outcome into estado through the pointer.
            ast::EstadoNumeracion estado = ast::EstadoNumeracion::Propuesto;
            datos.tipoReg = ast::ObtieneTipoRegCont(primera.tc, &estado);
            bool periodoLeido = false;
            // The period is read only when the type lookup did not fail; the Fallo branch below is
            // tested first, so its message wins.
            if (estado != ast::EstadoNumeracion::Fallo)
                datos.periodo = ObtenerPeriodo(primera.fecha, periodoLeido);
            if (estado == ast::EstadoNumeracion::Fallo) {
                motivo = QStringLiteral("No se pudo obtener el tipo de registro contable del comprobante ") + primera.tc
                    + QStringLiteral("!!!");
            } else if (!periodoLeido) {
                motivo = QStringLiteral("No se pudo obtener el período contable de la fecha ") + primera.fecha
                    + QStringLiteral("!!!");
            } else if (datos.periodo == 0) {
                motivo = QStringLiteral("La fecha ") + primera.fecha
                    + QStringLiteral(" no corresponde a ningún ejercicio contable!!!");
            } else {
                datos.nroAsiento = ast::ValidaTCRegistraciones(anulados::MesDeFecha(primera.fecha),
                                                               QString::number(datos.periodo), datos.tipoReg);
                // Zero or a negative number counts as no entry number.
                if (datos.nroAsiento <= 0)
                    motivo = QStringLiteral("No se pudo obtener el número de asiento contable!!!");
            }
        }
        // Any reason found stops the run before a single row is written.
        if (!motivo.isEmpty()) {
            terminar();
            Mensaje(motivo + vb::CRLF + QStringLiteral("No se grabó ningún comprobante."), mb::Critical,
                    anulados::msg::TituloOperador);
            return;
        }
    } catch (const plat::AppError& e) {
        // An AppError from any of these lookups also stops the run with nothing stored.
        terminar();
        gUtil().TratarError(e, mb::OKOnly + mb::Critical, QStringLiteral("GrabarComprobantes"));
        return;
    }
    datos.usuario = gUsuarioLogeado;
    // The server's clock is read once; each row's recording time is that reading plus
    // the time elapsed since, to the second, without a server round trip per row.
    anulados::RelojGrabacion reloj(FechaServidor());
    QElapsedTimer transcurrido;
    transcurrido.start();

    const bool ocupado = CorrerFilas(false, [&](const FilaLista& fila) {
        // Each row gets its own time, while the rest of datos is the same for all rows; a row
        // stored 90 seconds after the server reading is stamped 90 seconds later than it.
        datos.fechaHora = reloj.Texto(transcurrido.elapsed());
        return anulados::GrabarFila(gDB(), fila, datos);
    });

    terminar();
    Progreso(100, QStringLiteral("Grabando Comprobantes, Finalizado!!!"));
    Mensaje(TextoFinal(HayError != 0, ocupado, false), mb::Information, anulados::msg::TituloUsuario);
    // Only a run with no failed row resets the form; otherwise the list and the error grid stay
    // for review.
    if (!HayError)
        Inicializa(0);
}

// ---- deleting -----------------------------------------------------------------------------------

void FrmQuelvani::cmdEliminar_Click()
{
    if (enProceso_)
        return;
    // Only Yes goes on; any other answer leaves the list untouched.
    if (plat::MsgBox(QStringLiteral("Está seguro que desea eliminar los comprobantes anulados informados?"),
                     mb::Question + mb::YesNo, QStringLiteral("Atención"))
        != mb::IdYes)
        return;
    EliminarComprobantes();
}

void FrmQuelvani::EliminarComprobantes()
{
    if (ListaVacia()) {
        Mensaje(QStringLiteral("No hay comprobantes en la lista para eliminar!!!"), mb::Information,
                anulados::msg::TituloUsuario);
        return;
    }
    Corrida corrida(enProceso_);
    cmdEjecutar->setEnabled(false);
    // Eliminar itself stays enabled; enProceso_ is what ignores a second click.
    cmdGrabar->setEnabled(false);
    InicializarGrillas(-1);
    HayError = 0;

    // Deleting needs no accounting data; each row goes straight to EliminarFila.
    const bool ocupado =
        CorrerFilas(true, [](const FilaLista& fila) { return anulados::EliminarFila(gDB(), fila); });

    Progreso(100, QStringLiteral("Eliminando Comprobantes, Finalizado!!!"));
    // Unlike storing, the buttons are turned back on only here, since nothing before the run can
    // stop it early.
    cmdEjecutar->setEnabled(true);
    cmdGrabar->setEnabled(true);
    Mensaje(TextoFinal(HayError != 0, ocupado, true), mb::Information, anulados::msg::TituloUsuario);
    // A run with any failed row keeps the list so the operator can see what was left.
    if (!HayError)
        Inicializa(0);
}
