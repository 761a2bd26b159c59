/*
 * Runs the cheque book entry dialog, with one box per entry of kCampos, a toolbar whose commands
 * arrive at UtilMarq1_Click, and a check per box in CampoValida. Entering a book number looks it
 * up. A stored book is shown with every box but the number locked, and an unknown number unlocks
 * the boxes for a new book. The flags bNuevo, lEsModificacion, bBorrar, bGrabando and bError are
 * shared by the methods and decide what ActualizarDatos does: GRABAR runs Datosvalidos and then
 * stores through bonos::GrabarLibro, and BORRAR voids the book on show. The event filter previews
 * each box's keys and focus, so leaving a box checks it once.
 */
#include "chequebooks/frmV_MV_BONOS.h"
#include "app/ModGlobal.h"
#include "chequebooks/BonosGrabacion.h"
#include "chequebooks/BonosImpresion.h"
#include "controls/UtilMarq.h"
#include "data/DataGlobals.h"
#include "lookup/Lib_ClsCons3.h"
#include "numbering/ast.h"
#include "platform/ui/ColoresCaja.h"
#include "platform/ui/CursorEspera.h"
#include "platform/ui/KeyCodes.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace mb = plat::mb;

namespace {

// Passed as the key code to txtFields_KeyDown by CmdConsultar, MostrarTecleado and the key filter,
// so that they take the same path as the clerk pressing Enter.
constexpr int kEnter = 13;

// One box: its column, lookup source, caption, tab position and whether it sits in
// the account frame.
struct DefCampo {
    const char* dataField;
    // "ma_cuentas" or "fecha" selects the lookup that CmdConsultar opens for the box, and enables
    // the toolbar's lookup button while the box has focus; an empty tag means the box has no
    // lookup.
    const char* tag;
    const char* etiqueta;
    int tabulacion;
    bool enCuentas;
};
// The order of this table is the index order of txtFields: entry 0 becomes txtFields[0], the
// number box that the code uses directly. The constructor also pairs kCampos[i] with txtFields[i]
// for the tab order, so the two must stay in step.
const DefCampo kCampos[] = {
    {"IDBONO", "", "Nro Chequera:", 0, false},
    {"UNITARIO", "", "Unitario:", 2, false},
    {"TOTAL", "", "Total:", 3, false},
    {"DESDE", "", "Número Desde:", 4, false},
    {"CUENTADEBITO", "ma_cuentas", "Codigo de Cuenta a Debitar:", 21, true},
    {"CUENTACREDITO", "ma_cuentas", "Codigo de Cuenta a Acreditar:", 20, true},
    {"Fechacarga", "fecha", "Fecha Carga:", 5, false},
    {"diasvencimiento", "", "Dias Vencimiento:", 6, false},
    {"CUENTA", "ma_cuentas", "Cuenta:", 1, false},
};

const QString kTitulo = QStringLiteral("Dorvamex");

} // namespace

// lbldesc[0] and lbldesc[1] are created in the account frame for the debit and credit accounts,
// and lbldesc[2] in the main frame beside CUENTA. CampoValida and MostrarRegistro rely on these
// indices.
frmV_MV_BONOS::frmV_MV_BONOS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmV_MV_BONOS"));
    setWindowTitle(QStringLiteral("Emisión de bonos (Chequeras)"));
    UtilMarq1 = new UtilMarq(this);
    UtilMarq1->setObjectName(QStringLiteral("UtilMarq1"));

    frmPrincipal = new QGroupBox(this);
    frmPrincipal->setObjectName(QStringLiteral("frmPrincipal"));
    auto* grid = new QGridLayout(frmPrincipal);
    frmCuentas = new QGroupBox(frmPrincipal);
    frmCuentas->setObjectName(QStringLiteral("frmCuentas"));
    auto* gridCuentas = new QGridLayout(frmCuentas);

    // The description labels exist before the loop because the loop places them in the grids next
    // to their boxes.
    for (int i = 0; i < 3; ++i) {
        lbldesc[size_t(i)] = new QLabel(QStringLiteral("..."), i < 2 ? static_cast<QWidget*>(frmCuentas) : frmPrincipal);
        lbldesc[size_t(i)]->setObjectName(QStringLiteral("lbldesc_%1").arg(i));
    }
    int fila = 0;
    for (const DefCampo& d : kCampos) {
        QWidget* padre = d.enCuentas ? static_cast<QWidget*>(frmCuentas) : frmPrincipal;
        auto* etiqueta = new QLabel(QString::fromUtf8(d.etiqueta), padre);
        auto* caja = new QLineEdit(padre);
        caja->setObjectName(QStringLiteral("txtFields_%1").arg(txtFields.size()));
        caja->setProperty("DataField", QString::fromLatin1(d.dataField));
        caja->setProperty("Tag", QString::fromLatin1(d.tag));
        txtFields.push_back(caja);
        if (d.enCuentas) {
            // Debit goes on row 0 and credit on row 1 of the account frame, whatever their order
            // in kCampos.
            const int f = vb::Same(QString::fromLatin1(d.dataField), QStringLiteral("CUENTADEBITO")) ? 0 : 1;
            gridCuentas->addWidget(etiqueta, f, 0);
            gridCuentas->addWidget(caja, f, 1);
            gridCuentas->addWidget(lbldesc[size_t(f)], f, 2);
        } else {
            grid->addWidget(etiqueta, fila, 0);
            grid->addWidget(caja, fila, 1);
            if (vb::Same(QString::fromLatin1(d.dataField), QStringLiteral("CUENTA")))
                grid->addWidget(lbldesc[2], fila, 2);
            ++fila;
        }
    }
    // There is one flag per box. FocusIn sets it and a check clears it, so leaving a box runs its
    // check at most once per visit.
    marcas_.assign(txtFields.size(), false);
    lblHasta = new QLabel(QStringLiteral("000"), frmPrincipal);
    lblHasta->setObjectName(QStringLiteral("lblHasta"));
    lblCantidad = new QLabel(QStringLiteral("000"), frmPrincipal);
    lblCantidad->setObjectName(QStringLiteral("lblCantidad"));
    grid->addWidget(new QLabel(QStringLiteral("Hasta:"), frmPrincipal), fila, 0);
    grid->addWidget(lblHasta, fila++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cantidad:"), frmPrincipal), fila, 0);
    grid->addWidget(lblCantidad, fila++, 1);
    lblanulada = new QLabel(QStringLiteral("Anulada"), frmPrincipal);
    lblanulada->setObjectName(QStringLiteral("lblanulada"));
    lblanulada->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    lblanulada->hide();
    // The "Anulada" mark sits in row 0, column 2, beside the book number, and stays hidden until a
    // voided book is shown.
    grid->addWidget(lblanulada, 0, 2);
    grid->addWidget(frmCuentas, fila, 0, 1, 3);
    lblMsn = new QLabel(QStringLiteral("..."), this);
    lblMsn->setObjectName(QStringLiteral("lblMsn"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(UtilMarq1);
    raiz->addWidget(frmPrincipal);
    raiz->addWidget(lblMsn);

    // Tab order by each box's tab position.
    std::vector<std::pair<int, QLineEdit*>> orden;
    for (size_t i = 0; i < txtFields.size(); ++i)
        orden.emplace_back(kCampos[i].tabulacion, txtFields[i]);
    // The pairs sort by tab position. Here the order is IDBONO 0, CUENTA 1, UNITARIO 2, TOTAL 3,
    // DESDE 4, Fechacarga 5, diasvencimiento 6, then CUENTACREDITO 20 before CUENTADEBITO 21.
    std::sort(orden.begin(), orden.end());
    for (size_t i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1].second, orden[i].second);

    // Key preview: the form sees every key of its boxes first.
    for (QLineEdit* caja : txtFields)
        caja->installEventFilter(this);
    gObjCampos().FiltrarControles(brindel::CajasTexto(txtFields.begin(), txtFields.end()));
    connect(UtilMarq1, &UtilMarq::Click, this, &frmV_MV_BONOS::UtilMarq1_Click);
}

frmV_MV_BONOS::~frmV_MV_BONOS() = default;

// The box is found through gObjCampos by its column name and may be null; Texto turns a missing
// box into an empty string.
QLineEdit* frmV_MV_BONOS::Campo(const QString& dataField) const { return gObjCampos().Caja(dataField, txtFields); }

QString frmV_MV_BONOS::Texto(const QString& dataField) const
{
    QLineEdit* c = Campo(dataField);
    return c ? c->text() : QString();
}

// ---- loading, proposals, modes ------------------------------------------------------------

void frmV_MV_BONOS::Form_Load(const QString& lineaComando)
{
    // The steps run in this order through RunSteps. An error in one goes to TratarError, and its
    // answer decides how the list goes on. The configuration is read before Inicializa because
    // Inicializa and InicializaDetalle fill boxes from cfg_.
    const std::vector<plat::Step> pasos = {
        [&] {
            // Opened from the list, the run is already started: no second start-up.
            if (!(abiertoPorLista_ && gDB().gOpenFlag))
                IniciarFormularioPrincipal(lineaComando, DB_Dll::TablasChequeras());
        },
        [&] { gUtil().PrepararFormulario(this, 0); },
        [&] { AplicarEstiloFormulario(this); },
        [&] { gUtil().ConfigurarFormulario(0, QString()); },
        [&] { cfg_ = bonos::Configuracion::Leer(); },
        [&] { Inicializa(); },
        [&] { txtFields[0]->setSelection(0, int(vb::Trim(txtFields[0]->text()).size())); },
        [&] { SiguienteIdBono(); },
    };
    plat::RunSteps(pasos, [](const plat::AppError& e) { return gUtil().TratarError(e, -1, QStringLiteral("Form_Load")); });
}

// Returns the form to an empty entry: it clears the boxes, proposes the next book number, the
// configured days and today's date, and locks every box but the number.
void frmV_MV_BONOS::Inicializa()
{
    bGrabando = false;
    libroEnPantalla_ = 0;
    for (QLineEdit* caja : txtFields)
        caja->clear();
    InicializaDetalle();
    SiguienteIdBono();
    DetalleOn(false);
    if (QLineEdit* c = Campo(QStringLiteral("diasvencimiento")))
        c->setText(cfg_.diasVencimiento);
    if (QLineEdit* c = Campo(QStringLiteral("Fechacarga")))
        c->setText(vb::FormatDate(QDate::currentDate()));
    lblanulada->hide();
    lblMsn->setText(QStringLiteral("..."));
    // The first voucher number is proposed only when a book number is present and the form is not
    // showing a stored book. lblHasta starts equal to it until CalcularRango sets the real end.
    if (!vb::Trim(txtFields[0]->text()).isEmpty() && !lEsModificacion) {
        const QString primero = QString::number(bonos::PrimerNumeroPropuesto());
        Campo(QStringLiteral("DESDE"))->setText(primero);
        lblHasta->setText(primero);
    }
}

void frmV_MV_BONOS::SiguienteIdBono()
{
    txtFields[0]->setText(bonos::SiguienteIdBono());
}

// on=true opens every box and switches the toolbar to entry mode (Grabar, Cancelar, Borrar and
// Reporte on; Nuevo and Cerrar off). on=false locks all but the number box and reverses the
// toolbar.
void frmV_MV_BONOS::DetalleOn(bool on)
{
    // The number box is never locked, not even for a moment: a box that is locked while it
    // has the focus drops it, and the clerk's next number would go nowhere.
    for (QLineEdit* caja : txtFields)
        caja->setEnabled(on || caja == txtFields[0]);
    if (on) {
        UtilMarq1->setNuevoEnabled(false);
        UtilMarq1->setCancelarEnabled(true);
        UtilMarq1->setBorrarEnabled(true);
        UtilMarq1->setReporteEnabled(true);
        UtilMarq1->setGrabarEnabled(true);
        UtilMarq1->setCerrarEnabled(false);
    } else {
        txtFields[0]->setEnabled(true);
        UtilMarq1->setNuevoEnabled(true);
        UtilMarq1->setBorrarEnabled(false);
        UtilMarq1->setReporteEnabled(false);
        UtilMarq1->setGrabarEnabled(false);
        UtilMarq1->setCancelarEnabled(false);
        UtilMarq1->setCerrarEnabled(true);
    }
    // The account frame's state changes only while a new book is entered; otherwise it keeps
    // whatever state it already had.
    if (bNuevo)
        frmCuentas->setEnabled(cfg_.permiteCambiarCuentas);
}

// For a new book, the debit and credit boxes start with the configured default accounts.
void frmV_MV_BONOS::InicializaDetalle()
{
    for (QLabel* l : lbldesc)
        l->setText(QStringLiteral("..."));
    lblHasta->clear();
    lblCantidad->clear();
    if (bNuevo) {
        Campo(QStringLiteral("CUENTADEBITO"))->setText(cfg_.cuentaADebitar);
        Campo(QStringLiteral("CUENTACREDITO"))->setText(cfg_.cuentaAAcreditar);
    }
}

// Fills the boxes from a stored book's row. Any error in a step moves on to the next step
// (ActionNext), so one unreadable piece leaves the rest shown. libroEnPantalla_ is zeroed first so
// that a failed read of IDBONO leaves no stale number behind.
void frmV_MV_BONOS::MostrarRegistro(ado::Recordset& rs)
{
    lEsModificacion = true;
    libroEnPantalla_ = 0;
    const std::vector<plat::Step> pasos = {
        [&] { libroEnPantalla_ = vb::CLng(rs.Value(QStringLiteral("IDBONO"))); },
        [&] { gObjCampos().VolcarRegistro(brindel::CajasTexto(txtFields.begin(), txtFields.end()), rs); },
        [&] {
            const char* campos[] = {"Cuentadebito", "Cuentacredito", "Cuenta"};
            for (int i = 0; i < 3; ++i)
                lbldesc[size_t(i)]->setText(vb::NZ(gDB().DatosTabla(QStringLiteral("MA_CUENTAS"), Texto(QString::fromLatin1(campos[i])),
                                                                      QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"), 8,
                                                                      QString(), true, false)));
        },
        [&] {
            const long long desde = vb::CLng(rs.Value(QStringLiteral("Desde")));
            const long long hasta = vb::CLng(rs.Value(QStringLiteral("Hasta")));
            lblHasta->setText(QString::number(hasta));
            // The count is inclusive: Desde 1 and Hasta 50 show a quantity of 50.
            lblCantidad->setText(QString::number(hasta - desde + 1));
        },
        [&] { lblanulada->setVisible(vb::CLng(rs.Value(QStringLiteral("anulado"))) != 0); },
    };
    plat::RunSteps(pasos, [](const plat::AppError&) { return plat::ActionNext; });
}

// ---- field checks -------------------------------------------------------------------------------

void frmV_MV_BONOS::Error(const QString& mensaje)
{
    // Only records the failure. CampoValida shows the message once its steps have finished, and
    // Datosvalidos stops walking the boxes while bError is set.
    bError = true;
    mensaje_ = mensaje;
}

// Recomputes the end number and the count from Desde, Unitario and Total, then checks the range
// against other books. A failed overlap lookup (leido false) counts as an error, not as "no
// overlap".
void frmV_MV_BONOS::CalcularRango(const QString& dataField)
{
    const QString unitario = vb::Trim(Texto(QStringLiteral("unitario")));
    const QString total = vb::Trim(Texto(QStringLiteral("total")));
    // The range needs both amounts; a blank one is refused at its own box.
    if (unitario.isEmpty() || total.isEmpty())
        return;
    Q_UNUSED(dataField);
    const bonos::Rango r = bonos::CalcularRango(Texto(QStringLiteral("desde")), unitario, total);
    if (!r.valido()) {
        Error(r.mensaje);
        return;
    }
    lblHasta->setText(QString::number(r.hasta));
    lblCantidad->setText(r.textoCantidad);
    bool leido = false;
    // Returns the text of the overlapping book, or an empty string when there is none.
    const QString otro = bonos::LibroSuperpuesto(r.desde, r.hasta, leido);
    if (!leido)
        Error(QStringLiteral("No se pudo verificar que el rango de numeración no se superponga con otra chequera."));
    else if (!otro.isEmpty())
        Error(QStringLiteral("El rango de numeración se superpone con la chequera: ") + otro);
}

// Clears the error state, then dispatches on the box's column name in upper case. Each branch ends
// at its first failure through Error. A failure is shown once, and the focus goes back to the
// failing box.
void frmV_MV_BONOS::CampoValida(int Index)
{
    if (Index < 0 || size_t(Index) >= txtFields.size())
        return;
    bError = false;
    mensaje_.clear();
    QLineEdit* caja = txtFields[size_t(Index)];
    const QString texto = vb::Trim(caja->text());
    const QString campo = caja->property("DataField").toString().toUpper();
    const std::vector<plat::Step> pasos = {[&] {
        if (campo == QLatin1String("IDBONO")) {
            if (texto.isEmpty())
                return Error(QStringLiteral("Debe ingresar un Numero de Chequera"));
            // A number past the column would read as book 0 and clear the entry.
            if (const QString m = bonos::ValidarNumeroLibro(texto); !m.isEmpty())
                return Error(m);
            // The number is parsed once here and used both for the lookup and to rewrite the box
            // in the standard format.
            const long long id = bonos::NumeroLibro(texto);
            // While GRABAR walks the boxes, the number is not looked up again, so the walk can
            // neither turn the entry into a shown book nor reset it through Inicializa.
            if (!bGrabando) {
                ado::Recordset rs;
                if (gDB().ExisteEnTabla(QStringLiteral("v_mv_bonos"), QString::number(id), QStringLiteral("idbono"), &rs, 8,
                                        QString(), true)) {
                    bNuevo = false;
                    lEsModificacion = true;
                    bBorrar = false;
                    DetalleOn(false);
                    MostrarRegistro(rs);
                    UtilMarq1->setBorrarEnabled(true);
                    UtilMarq1->setReporteEnabled(true);
                } else if (rs.State() != ado::adStateOpen) {
                    // The lookup has told why it failed: a book not read is no new book.
                    return Error(QStringLiteral("No se pudo verificar si la chequera ") + bonos::FormatoLibro(id)
                                 + QStringLiteral(" está grabada."));
                } else {
                    // The flags are set before Inicializa because it reads them: bNuevo makes
                    // InicializaDetalle fill the default accounts, and a false lEsModificacion
                    // lets Inicializa propose the first voucher number.
                    bNuevo = true;
                    lEsModificacion = false;
                    bBorrar = false;
                    Inicializa();
                    bNuevo = true;
                    lEsModificacion = false;
                    bBorrar = false;
                    DetalleOn(true);
                    txtFields[0]->setFocus();
                }
                // The recordset is closed on all three outcomes of the lookup.
                gDB().CierraRecordset(rs);
            }
            // This also runs while storing, so the stored number always has the standard book
            // format.
            txtFields[0]->setText(bonos::FormatoLibro(id));
        } else if (campo == QLatin1String("DESDE")) {
            if (const QString m = bonos::ValidarDesde(texto, bGrabando); !m.isEmpty())
                return Error(m);
            CalcularRango(campo);
        } else if (campo == QLatin1String("UNITARIO")) {
            if (texto.isEmpty())
                return Error(QStringLiteral("Debe informar el Precio Unitario"));
            if (const QString m = bonos::ValidarImporte(texto, QStringLiteral("El Precio Unitario")); !m.isEmpty())
                return Error(m);
            CalcularRango(campo);
        } else if (campo == QLatin1String("TOTAL")) {
            if (texto.isEmpty())
                return Error(QStringLiteral("Debe informar el Total"));
            if (const QString m = bonos::ValidarImporte(texto, QStringLiteral("El Total")); !m.isEmpty())
                return Error(m);
            QString cuenta = Texto(QStringLiteral("CUENTA"));
            // An exceeded credit only warns: the total stays accepted and the range is still
            // computed.
            if (const auto aviso = bonos::CreditoExcedido(cuenta, texto))
                plat::MsgBox(*aviso, mb::OKOnly + mb::Information, bonos::msg::TituloCredito);
            CalcularRango(campo);
        } else if (campo == QLatin1String("CUENTA")) {
            lbldesc[2]->setText(QStringLiteral("..."));
            lblMsn->setText(QStringLiteral("..."));
            // Returns the account's normalized code and description; the box is rewritten with the
            // code.
            const bonos::Cuenta c = bonos::ValidarCuentaCliente(texto, cfg_);
            if (!c.valida())
                return Error(c.mensaje);
            caja->setText(c.codigo);
            // The message line notes that this account produces a journal entry, judged against
            // the configured direct-entry account.
            if (bonos::GeneraAsiento(c.codigo, cfg_.cuentaAsientoDirecto))
                lblMsn->setText(bonos::msg::Asiento);
            QString cuenta = c.codigo;
            if (const auto aviso = bonos::CreditoExcedido(cuenta, Texto(QStringLiteral("TOTAL"))))
                plat::MsgBox(*aviso, mb::OKOnly + mb::Information, bonos::msg::TituloCredito);
            lbldesc[2]->setText(c.descripcion);
        } else if (campo == QLatin1String("CUENTADEBITO") || campo == QLatin1String("CUENTACREDITO")) {
            // The column chooses both the label (0 for debit, 1 for credit) and the side that
            // ValidarCuentaContable checks.
            const bool acreditar = campo == QLatin1String("CUENTACREDITO");
            QLabel* etiqueta = lbldesc[acreditar ? 1 : 0];
            etiqueta->setText(QStringLiteral("..."));
            const bonos::Cuenta c = bonos::ValidarCuentaContable(texto, acreditar);
            if (!c.valida())
                return Error(c.mensaje);
            caja->setText(c.codigo);
            etiqueta->setText(c.descripcion);
        } else if (campo == QLatin1String("FECHACARGA")) {
            const QString m = bonos::ValidarFechaCarga(texto);
            if (!m.isEmpty())
                return Error(m);
        } else if (campo == QLatin1String("DIASVENCIMIENTO")) {
            if (const QString m = bonos::ValidarDiasVencimiento(texto); !m.isEmpty())
                return Error(m);
        }
    }};
    plat::RunSteps(pasos, [](const plat::AppError& e) { return gUtil().TratarError(e, -1, QStringLiteral("CampoValida")); });
    // The message is cleared after it is shown, so the next check starts with no stale text.
    if (bError) {
        plat::MsgBox(mensaje_, mb::OKOnly + mb::Information, bonos::msg::TituloCampo);
        mensaje_.clear();
        caja->setFocus();
    }
}

// Checks the boxes in index order and stops at the first failure. validando_ is restored rather
// than cleared, so a call made while another check is running keeps that outer state.
bool frmV_MV_BONOS::Datosvalidos()
{
    bError = false;
    // The focus a failing box takes back must not check the box it leaves: that check
    // would clear the failure and let the walk go on.
    const bool validando = validando_;
    validando_ = true;
    for (size_t i = 0; i < txtFields.size() && !bError; ++i)
        CampoValida(int(i));
    validando_ = validando;
    return !bError;
}

// ---- storing and voiding ----------------------------------------------------------------------

bonos::LibroNuevo frmV_MV_BONOS::LibroDeCajas() const
{
    bonos::LibroNuevo l;
    l.idBono = Texto(QStringLiteral("IDBONO"));
    l.cuenta = Texto(QStringLiteral("CUENTA"));
    l.descripcionCuenta = lbldesc[2]->text();
    l.desde = Texto(QStringLiteral("DESDE"));
    l.unitario = Texto(QStringLiteral("UNITARIO"));
    l.total = Texto(QStringLiteral("TOTAL"));
    l.fechaCarga = Texto(QStringLiteral("Fechacarga"));
    l.dias = Texto(QStringLiteral("diasvencimiento"));
    l.cuentaDebito = Texto(QStringLiteral("CUENTADEBITO"));
    l.cuentaCredito = Texto(QStringLiteral("CUENTACREDITO"));
    return l;
}

// The flags are tried in this order: a new book is stored, a shown book cannot be modified, and a
// book marked for deletion is voided. BORRAR clears lEsModificacion before calling, so it reaches
// the voiding branch. bError reports the outcome of storing or voiding to the caller.
void frmV_MV_BONOS::ActualizarDatos()
{
    if (bNuevo) {
        // Storing and voiding may wait on another station up to the command time-out.
        plat::CursorEspera espera;
        bError = !bonos::GrabarLibro(LibroDeCajas());
    } else if (lEsModificacion) {
        plat::MsgBox(QStringLiteral("No puede modificar una Chequera, debe anularla"), mb::OKOnly, kTitulo);
    } else if (bBorrar) {
        plat::CursorEspera espera;
        // The book voided is the number in the box. MostrarTecleado has already made sure that it
        // is the book on show.
        bError = !bonos::AnularLibro(bonos::NumeroLibro(txtFields[0]->text()));
    } else {
        plat::MsgBox(QStringLiteral("Imposible generar La Preparacion.") + vb::CRLF + QStringLiteral("No se detectaron movimientos."),
                     mb::OKOnly + mb::Information, QStringLiteral("Aviso al Usuario"));
    }
}

// ---- toolbar commands -------------------------------------------------------------------------

void frmV_MV_BONOS::EnfocarLibro()
{
    txtFields[0]->setFocus();
    txtFields[0]->setSelection(0, int(txtFields[0]->text().size()));
}

bool frmV_MV_BONOS::RechazarNuevo()
{
    if (!bNuevo)
        return false;
    plat::MsgBox(bonos::msg::NuevoSinGrabar, mb::OKOnly + mb::Information, bonos::msg::TituloCampo);
    return true;
}

// When the typed number is not the book on show, the number goes through the Enter path to be
// looked up and shown, and the caller stops. For example, with book 12 on show, typing 15 and
// pressing Borrar shows book 15 and voids nothing.
bool frmV_MV_BONOS::MostrarTecleado()
{
    if (bNuevo || (libroEnPantalla_ > 0 && bonos::NumeroLibro(vb::Trim(txtFields[0]->text())) == libroEnPantalla_))
        return false;
    txtFields_KeyDown(0, kEnter, 0);
    return true;
}

void frmV_MV_BONOS::Cerrar()
{
    done(QDialog::Accepted);
}

// Each toolbar command runs as one step, and errors go to TratarError. A return inside the step
// ends only that command.
void frmV_MV_BONOS::UtilMarq1_Click(QString& BTag)
{
    const QString comando = BTag.toUpper();
    const std::vector<plat::Step> pasos = {[&] {
        if (comando == QLatin1String("NUEVO")) {
            Inicializa();
            bNuevo = true;
            bBorrar = false;
            lEsModificacion = false;
            EnfocarLibro();
        } else if (comando == QLatin1String("BORRAR")) {
            if (MostrarTecleado())
                return;
            if (!bonos::PuedeAnular()) {
                plat::MsgBox(QStringLiteral("No esta autorizado a Anular chequeras, consulte con el administrador del sistema"),
                             mb::OKOnly + mb::Information, QStringLiteral("Atencion"));
                return;
            }
            // Only a stored book in force can be voided, and not while a new one is entered.
            if (RechazarNuevo())
                return;
            if (!lEsModificacion) {
                plat::MsgBox(bonos::msg::NoExiste, mb::OKOnly + mb::Information, bonos::msg::TituloCampo);
                return;
            }
            // A visible "Anulada" mark means the book is already voided.
            if (!lblanulada->isHidden()) {
                plat::MsgBox(bonos::msg::Anulada, mb::OKOnly + mb::Information, bonos::msg::TituloCampo);
                return;
            }
            if (plat::MsgBox(QStringLiteral("Confirma la baja de este registro?"),
                             mb::YesNo + mb::Exclamation + mb::DefaultButton2, QStringLiteral("Atención!"))
                != mb::IdYes)
                return;
            bNuevo = false;
            bBorrar = true;
            lEsModificacion = false;
            ActualizarDatos();
            // On a failed void, the form goes back to showing the stored book, so the clerk can
            // try again.
            if (bError) {
                bBorrar = false;
                lEsModificacion = true;
                return;
            }
            Inicializa();
            EnfocarLibro();
        } else if (comando == QLatin1String("GRABAR")) {
            // bGrabando is set for the whole check and store. It keeps the number check from
            // looking the book up again, and it is passed to ValidarDesde. Every exit clears it.
            bGrabando = true;
            if (!Datosvalidos()) {
                bGrabando = false;
                return;
            }
            ActualizarDatos();
            if (bError) {
                bGrabando = false;
                return;
            }
            Inicializa();
            EnfocarLibro();
            bGrabando = false;
        } else if (comando == QLatin1String("CONSULTAR")) {
            CmdConsultar();
        } else if (comando == QLatin1String("CERRAR")) {
            Cerrar();
        } else if (comando == QLatin1String("REPORTE")) {
            if (MostrarTecleado())
                return;
            if (RechazarNuevo())
                return;
            // The report covers exactly the book on show, from and to the same number, filtered by
            // its id.
            const long long n = libroEnPantalla_;
            bonos::ImprimirDetalle(n, n, QStringLiteral("{V_MV_BONOS.idbono} =") + QString::number(n));
        } else if (comando == QLatin1String("CANCELAR")) {
            if (plat::MsgBox(QStringLiteral("¿Realmente desea abandonar la carga de datos?"),
                             mb::YesNo + mb::Question + mb::DefaultButton2, QStringLiteral("Aviso al Operador"))
                != mb::IdYes)
                return;
            Inicializa();
            EnfocarLibro();
            bGrabando = false;
        }
    }};
    plat::RunSteps(pasos, [](const plat::AppError& e) { return gUtil().TratarError(e, -1, QStringLiteral("UtilMarq1_Click")); });
}

// ---- lookups ----------------------------------------------------------------------------------

void frmV_MV_BONOS::CmdConsultar()
{
    // Acts on the box that was last focused or clicked (iCampoActual).
    if (iCampoActual < 0 || size_t(iCampoActual) >= txtFields.size())
        return;
    QLineEdit* caja = txtFields[size_t(iCampoActual)];
    const QString tag = vb::Trim(caja->property("Tag").toString());
    if (tag.isEmpty())
        return;
    if (vb::Same(tag, QStringLiteral("fecha"))) {
        // Esc in the picker leaves the box as it was.
        if (!gUtil().SeleccionarFecha(ast::gFechaSeleccionada))
            return;
        caja->setText(ast::gFechaSeleccionada);
    } else if (vb::Same(tag, QStringLiteral("ma_cuentas"))) {
        Lib_ClsCons3& consultas = Lib_ClsCons3::Global();
        consultas.CampoDevuelto = QStringLiteral("codigo");
        // The CUENTA box lists accounts with a view type and no payment means, and the debit and
        // credit boxes list accounts with TITULO = 0.
        QString filtro = vb::Same(caja->property("DataField").toString(), QStringLiteral("CUENTA"))
            ? QStringLiteral(" (NOT TIPOVISTA IS NULL) AND MedioDePago IS NULL")
            : QStringLiteral("  (TITULO = 0) ");
        consultas.ConsultaSearch(QStringLiteral("MA_CUENTAS"), nullptr, QString(), nullptr, &filtro);
        caja->setText(vb::Trim(vb::NZ(consultas.ValorDevuelto)));
    } else {
        return;
    }
    if (!isActiveWindow())
        activateWindow();
    // The chosen value goes through the Enter path, so it is checked and the focus moves on as if
    // typed.
    txtFields_KeyDown(iCampoActual, kEnter, 0);
}

// ---- keys, focus, closing ---------------------------------------------------------------------

void frmV_MV_BONOS::txtFields_KeyDown(int Index, int KeyCode, int)
{
    if (Index < 0 || size_t(Index) >= txtFields.size())
        return;
    QLineEdit* caja = txtFields[size_t(Index)];
    // Only the keys that gObjCampos accepts as confirming run the check. For example, a letter
    // typed in the box does not.
    if (gObjCampos().TeclaValida(KeyCode)) {
        validando_ = true;
        CampoValida(Index);
        validando_ = false;
        // The flag is cleared so that the focus-out caused by moving on does not check the box a
        // second time.
        marcas_[size_t(Index)] = false;
        // The form's own focus box: a message box shown by the check (the credit warning)
        // leaves the form inactive for a moment, and the accepted box moves on all the same.
        if (!bError && focusWidget() == caja) {
            int tecla = KeyCode;
            gObjCampos().SiguienteCampo(tecla, caja);
            // No box to move on to (a stored book on show locks all but the number): the box
            // keeps the focus with its text selected, so the next number typed replaces it.
            if (focusWidget() == caja)
                caja->selectAll();
        }
    }
    // Uses iCampoActual, which the FocusIn of the next box has already updated, so the lookup
    // button follows the box that now has the focus.
    UtilMarq1->setConsultaEnabled(!vb::Trim(txtFields[size_t(iCampoActual)]->property("Tag").toString()).isEmpty());
}

bool frmV_MV_BONOS::eventFilter(QObject* watched, QEvent* event)
{
    // Only events for the form's own boxes are handled here; any other object goes to the base
    // filter.
    const int indice = gObjCampos().IndiceCaja(watched, txtFields);
    if (indice < 0)
        return QDialog::eventFilter(watched, event);
    QLineEdit* caja = txtFields[size_t(indice)];
    switch (event->type()) {
    case QEvent::FocusIn:
        marcas_[size_t(indice)] = true;
        iCampoActual = indice;
        UtilMarq1->setConsultaEnabled(!vb::Trim(caja->property("Tag").toString()).isEmpty());
        plat::ColoresFocoCian(caja, true);
        caja->selectAll();
        break;
    case QEvent::FocusOut: {
        plat::ColoresFocoCian(caja, false);
        const auto razon = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box validates it (once), not a message box or the window losing focus,
        // nor the form locking its boxes (a disabled box hands the focus on by itself).
        if (marcas_[size_t(indice)] && !validando_ && razon != Qt::ActiveWindowFocusReason
            && razon != Qt::PopupFocusReason && isVisible() && caja->isEnabled()) {
            validando_ = true;
            CampoValida(indice);
            validando_ = false;
            marcas_[size_t(indice)] = false;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        iCampoActual = indice;
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            CmdConsultar();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int tecla = ke->key();
        // Key preview: the toolbar's keys first; Enter and F5 also act in the box.
        QPointer<frmV_MV_BONOS> vivo(this);
        UtilMarq1->KeyAnalisis(plat::keys::CodeOf(ke));
        if (!vivo || !isVisible())
            return true;
        if (gObjCampos().TeclaValida(tecla)) {
            txtFields_KeyDown(indice, kEnter, 0);
            return true;
        }
        // Esc and the function keys stay with the toolbar and never reach the box.
        if (tecla == Qt::Key_Escape || (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F12))
            return true;
        const QString t = ke->text();
        // FiltrarTecla may change the character. A result of 0 swallows the key, another code is
        // inserted in place of the original, and the same code lets the key through unchanged.
        if (t.size() == 1 && t[0].unicode() != 27 && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            int ascii = t[0].unicode();
            gObjCampos().FiltrarTecla(caja, ascii);
            if (ascii == 0)
                return true;
            if (ascii != t[0].unicode()) {
                caja->insert(QString(QChar(ascii)));
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmV_MV_BONOS::keyPressEvent(QKeyEvent* event)
{
    // Esc is the toolbar's (Cancelar or Cerrar), never the dialog's own reject.
    UtilMarq1->KeyAnalisis(plat::keys::CodeOf(event));
    // Accepting the event keeps it from reaching QDialog, whose Esc would reject and close the
    // dialog.
    event->accept();
}

// Opened from the list, the window only hides back to it. Opened alone, closing ends the main form
// through TerminarFormularioPrincipal.
void frmV_MV_BONOS::closeEvent(QCloseEvent* event)
{
    if (abiertoPorLista_) {
        // Back to the list, as CERRAR does; the list and its grid live on.
        event->ignore();
        Cerrar();
        return;
    }
    event->accept();
    TerminarFormularioPrincipal(descargado_);
}
