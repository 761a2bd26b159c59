/*
 * Loads the rows of a statement into a sortable list and lets the operator narrow, mark and pick
 * rows, leaving the result in Valores, Cantidades and ValorDevuelto. The list's columns come from
 * the recordset, and a search box sits over each column header. The first show runs Cargar, which
 * opens the recordset and then runs Encolumnar to build columns and boxes, Leer to fill the rows,
 * and the steps that apply saved widths and size the window. Sizes are kept in twips and turned
 * into pixels at each layout, so disposicion runs again on every window or column resize. Keys
 * from the boxes, the list and the buttons all pass through eventFilter, which hands each one to
 * Form_KeyDown first.
 */
#include "lookup/Lib_FrmCons3.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "lookup/AnchosConsulta.h"
#include "lookup/ArmadoConsulta.h"
#include "lookup/Presentador.h"
#include "platform/Ado.h"
#include "platform/ui/ColorBgr.h"
#include "platform/ui/ColoresCaja.h"
#include "platform/ui/ControlCharacters.h"
#include "platform/ui/KeyCodes.h"
#include "platform/Prompter.h"
#include "platform/SqlClauses.h"
#include "platform/StepRunner.h"
#include "platform/ui/Twips.h"
#include "platform/Vb.h"
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <cmath>

using plat::AppError;
namespace keys = plat::keys;
namespace mb = plat::mb;

namespace {

// Designed sizes, in twips.
constexpr int AltoFrame = 375;
constexpr int AnchoBoton = 1695;
constexpr int AltoBoton = 375;
constexpr int AnchoBotonChico = 1215;
constexpr int AltoEtiqueta = 285;
constexpr int AltoCaja = 315;
constexpr int TopLista = 600;
constexpr int AltoHScroll = 255;
// Outer height of the window when it opens; the constructor takes BordeAlto off it, because resize
// sets the client area.
constexpr int AltoInicial = 6000;
// The window's caption and borders, which the layout counts in the outer size.
constexpr int BordeAlto = 405;
constexpr int BordeAncho = 120;

// Item data role that holds a row's mark at column 0. It is kept even while check boxes are
// hidden, so MostrarCasillas can rebuild each check from it.
constexpr int RolMarca = Qt::UserRole + 1;

// Header of the quantity column. IndiceColumna finds it, and the quantity code uses it only when
// it is found past the first column.
const QString kCantidad = QStringLiteral("**Cantidad**");

// Rows sort by their text, letter case ignored, as the list control did.
class FilaLista : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares on the widget's current sort column, or column 0 when the row is in no widget, so
    // sortItems orders by whichever header was clicked; texts that differ only in letter case
    // compare equal.
    bool operator<(const QTreeWidgetItem& otra) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(c).compare(otra.text(c), Qt::CaseInsensitive) < 0;
    }
};

// One helper shared by every call in this file, built on first use.
brindel::Utilidades& util()
{
    static brindel::Utilidades u;
    return u;
}

// Keys the list hands to the last search box: characters and Space, the keypad's keys
// and Backspace.
bool escribeEnCaja(int codigo)
{
    // This must accept the same codes that ListView1_KeyDown writes into a box, because
    // eventFilter swallows whatever this returns true for.
    return (codigo >= 47 && codigo <= 93) || codigo == keys::Space || (codigo >= keys::Numpad0 && codigo <= keys::NumpadDivide)
        || codigo == keys::Back;
}

// Parses a color number from the variant's text and reports in *ok whether that worked. When
// parsing fails the returned color is only a fallback, and Leer does not apply it because it tests
// ok.
QColor colorDe(const QVariant& v, bool* ok)
{
    const std::optional<long long> n = v.isValid() ? plat::ColorNumber(v.toString()) : std::nullopt;
    *ok = n.has_value();
    return plat::ColorFromBgr(n.value_or(0));
}

// True for an invalid variant or an empty string; any other value, a number included, counts as
// not empty.
bool textoVacio(const QVariant& v) { return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); }

} // namespace

// Builds the widgets but places none of them; geometry is left to disposicion. picFields sits
// inside a frame so HScroll1 can slide it sideways, and the list, the buttons and every search box
// use this dialog as their event filter.
Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Consulta..."));
    setModal(true);

    auto* marco = new QWidget(this);
    marco->setObjectName(QStringLiteral("marcoFields"));
    picFields = new QWidget(marco);
    picFields->setObjectName(QStringLiteral("picFields"));

    Label1 = new QLabel(QStringLiteral("CONSULTA"), picFields);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblFieldName = new QLabel(picFields);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    lblFieldName->hide();
    CmdNuevo = new QPushButton(QStringLiteral("N&uevo"), picFields);
    CmdNuevo->setObjectName(QStringLiteral("CmdNuevo"));
    cmdTodos = new QPushButton(QStringLiteral("&Marcar"), picFields);
    cmdTodos->setObjectName(QStringLiteral("cmdTodos"));

    ListView1 = new QTreeWidget(picFields);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list never scrolls sideways by itself. HScroll1 moves the whole panel instead, so the
    // search boxes stay lined up with their columns.
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnCount(0);
    ListView1->installEventFilter(this);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    HScroll1->setRange(0, 0);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
    // No button is auto-default or default, so Return in a box or in the list reaches eventFilter
    // and is handled there rather than clicking a button.
    for (QPushButton* b : {CmdAceptar, CmdCancelar, CmdNueva, CmdNuevo, cmdTodos}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(this);
    }

    MNU_Emergente = new QMenu(this);
    MNU_Emergente->setObjectName(QStringLiteral("MNU_Emergente"));
    MNU_Emergente->addAction(QStringLiteral("Llenar Con Posibles Valores"))->setObjectName(QStringLiteral("MNU_Llena"));
    MNU_Emergente->addSeparator()->setObjectName(QStringLiteral("MNU_Separador"));
    MNU_Emergente->addAction(QStringLiteral("Cancelar"))->setObjectName(QStringLiteral("MNU_Cancelar"));

    caja(0);   // the designed first search box

    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    connect(cmdTodos, &QPushButton::clicked, this, [this] { cmdTodos_Click(); });
    connect(CmdNuevo, &QPushButton::clicked, this, [this] { CmdNuevo_Click(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1_ColumnClick(c); });
    connect(ListView1->header(), &QHeaderView::sectionResized, this, [this] { colocarCajas(); });
    // A double click accepts the row just as Enter does.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
        // A check box the operator clicked: keep the row's mark in step.
        if (col != 0 || !casillas_ || enCambio_)
            return;
        // setData below emits itemChanged again; enCambio_ keeps that second signal from
        // re-entering this handler.
        enCambio_ = true;
        it->setData(0, RolMarca, it->checkState(0) == Qt::Checked);
        enCambio_ = false;
    });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });

    // Designed widths of Aceptar and Cancelar that disposicion keeps whatever the window's size.
    anchoBotonAceptar_ = AnchoBoton;
    anchoBotonCancelar_ = AnchoBoton;
    // Outer twips less the borders give the client size: 7000 − 120 = 6880 twips wide and 6000 −
    // 405 = 5595 tall.
    resize(Pixeles(7000 - BordeAncho), Pixeles(AltoInicial - BordeAlto));
    // The minimum leaves room for two buttons side by side: 2×1695 + 400 − 120 = 3670 twips wide,
    // and 600 + 3×375 + 1200 = 2925 twips tall.
    setMinimumSize(Pixeles(2 * AnchoBoton + 400 - BordeAncho), Pixeles(TopLista + 3 * AltoFrame + 1200));
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

// ---- metrics ------------------------------------------------------------------------------

int Lib_FrmCons3::Twips(int pixeles) const { return plat::twips::FromPixels(pixeles, this); }

// Takes a double so the fractional twip widths read by leerAnchos convert directly.
int Lib_FrmCons3::Pixeles(double twips) const { return plat::twips::ToPixels(twips, this); }

// ---- rows ------------------------------------------------------------------------------------

int Lib_FrmCons3::Filas() const { return ListView1->topLevelItemCount(); }
int Lib_FrmCons3::Columnas() const { return ListView1->columnCount(); }

// A row or column out of range gives an empty string instead of failing.
QString Lib_FrmCons3::Celda(int fila, int columna) const
{
    QTreeWidgetItem* it = ListView1->topLevelItem(fila);
    return it ? it->text(columna) : QString();
}

// Reads the mark from RolMarca, not from the check box, so it works while the boxes are hidden.
bool Lib_FrmCons3::Marcada(int fila) const
{
    QTreeWidgetItem* it = ListView1->topLevelItem(fila);
    return it && it->data(0, RolMarca).toBool();
}

// Sets the mark, and the visible check too when boxes are shown; enCambio_ keeps the itemChanged
// handler from acting on this change. A row out of range is ignored.
void Lib_FrmCons3::Marcar(int fila, bool marcada)
{
    QTreeWidgetItem* it = ListView1->topLevelItem(fila);
    if (!it)
        return;
    enCambio_ = true;
    it->setData(0, RolMarca, marcada);
    if (casillas_)
        it->setCheckState(0, marcada ? Qt::Checked : Qt::Unchecked);
    enCambio_ = false;
}

// In single selection mode the first selected item is the only one; null when nothing is selected.
QTreeWidgetItem* Lib_FrmCons3::filaSeleccionada() const
{
    const auto sel = ListView1->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

// Position of the selected row, or −1 when none is selected.
int Lib_FrmCons3::FilaSeleccionada() const
{
    QTreeWidgetItem* it = filaSeleccionada();
    return it ? ListView1->indexOfTopLevelItem(it) : -1;
}

// Makes the row current and selected, then scrolls it into view; a row out of range is ignored.
void Lib_FrmCons3::Seleccionar(int fila)
{
    QTreeWidgetItem* it = ListView1->topLevelItem(fila);
    if (!it)
        return;
    ListView1->setCurrentItem(it);
    it->setSelected(true);
    ListView1->scrollToItem(it);
}

// Adds an unmarked row with its first cell set, checkable only while casillas_ is on. Being a
// FilaLista, it sorts ignoring letter case.
QTreeWidgetItem* Lib_FrmCons3::AgregarFila(const QString& texto)
{
    auto* it = new FilaLista(ListView1);
    enCambio_ = true;
    it->setText(0, texto);
    it->setData(0, RolMarca, false);
    if (casillas_) {
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Unchecked);
    }
    enCambio_ = false;
    return it;
}

// Turns check boxes on or off for every row. Marks stay in RolMarca, so hiding and then showing
// the boxes restores each row's check; clearing CheckStateRole removes the box from view.
void Lib_FrmCons3::MostrarCasillas(bool mostrar)
{
    casillas_ = mostrar;
    enCambio_ = true;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = ListView1->topLevelItem(i);
        if (mostrar) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(0, it->data(0, RolMarca).toBool() ? Qt::Checked : Qt::Unchecked);
        } else {
            it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
            it->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    enCambio_ = false;
}

// Drops rows and headers, so Encolumnar starts from an empty list.
void Lib_FrmCons3::QuitarColumnas()
{
    ListView1->clear();
    ListView1->setColumnCount(0);
    ListView1->setHeaderLabels({});
}

// Adds one column at the end and converts its width from twips; a 1440-twip column gets
// Pixeles(1440).
void Lib_FrmCons3::AgregarColumna(const QString& encabezado, int anchoTwips)
{
    const int n = ListView1->columnCount();
    QTreeWidgetItem* h = ListView1->headerItem();
    ListView1->setColumnCount(n + 1);
    h->setText(n, encabezado);
    ListView1->header()->resizeSection(n, Pixeles(anchoTwips));
}

// Column widths in twips, in column order. disposicion and CalcularAncho add them up, and
// grabarAnchos saves them.
QList<long> Lib_FrmCons3::AnchosColumnas() const
{
    QList<long> out;
    for (int i = 0; i < ListView1->columnCount(); ++i)
        out << long(Twips(ListView1->header()->sectionSize(i)));
    return out;
}

QString Lib_FrmCons3::textoColumna(QTreeWidgetItem* fila, int c) const
{
    // c: 1-based column; the row text for 1, its sub-item otherwise.
    if (!fila || c < 1 || c > ListView1->columnCount())
        return {};
    return fila->text(c - 1);
}

// Returns box i and creates it, together with any missing boxes before it, when needed. Each new
// box gets a name with its index, this dialog as event filter, a change handler bound to that
// index, and a place after the previous box in the tab order. Boxes are only ever added.
QLineEdit* Lib_FrmCons3::caja(int i)
{
    while (CmbSearch.size() <= i) {
        auto* c = new QLineEdit(picFields);
        const int idx = int(CmbSearch.size());
        c->setObjectName(QStringLiteral("CmbSearch_%1").arg(idx));
        c->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        c->installEventFilter(this);
        plat::DropNuls({c});
        connect(c, &QLineEdit::textChanged, this, [this, idx] { CmbSearch_Change(idx); });
        if (idx > 0)
            setTabOrder(CmbSearch.last(), c);
        CmbSearch.push_back(c);
    }
    return CmbSearch[i];
}

// ---- load ------------------------------------------------------------------------------------

void Lib_FrmCons3::showEvent(QShowEvent* e)
{
    // Cargar runs once per load. cargado_ stays set until Descargar, so showing the dialog again
    // keeps the rows already loaded.
    if (!cargado_)
        Cargar();
    // The operator starts in the first search box (typing searches, Down goes to the list),
    // not on whichever button happens to come first in the focus chain.
    if (!e->spontaneous())
        caja(0)->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(e);
}

// Runs the load as a list of steps under RunSteps, and ManejoErrores decides what happens after
// each failing step. The recordset lives on this stack, so rs_ points at it only while the steps
// run.
void Lib_FrmCons3::Cargar()
{
    cargado_ = true;
    ado::Recordset rs;
    bool abierto = false;
    // Read once so that the open and the close use the same connection, even if UsarUDBC changes
    // in between.
    const bool conDB2 = UsarUDBC;
    bool terminar = false;

    const std::vector<plat::Step> pasos = {
        [&] { esConsultaArticulos_ = plat::sql::ContainsInCode(SQL, u"articulos"); },
        [&] {
            // Fresh result collections for this load; results from an earlier load of the same
            // dialog are dropped.
            Valores = std::make_shared<QStringList>();
            Cantidades = std::make_shared<QList<double>>();
        },
        [&] { ListView1->clear(); },
        [&] {
            QFont f = ListView1->font();
            f.setBold(true);
            f.setPointSize(10);
            ListView1->setFont(f);
        },
        [&] {
            // An empty statement only prepares the form and leaves through LeaveProcedure;
            // terminar then keeps the first row from being selected.
            if (vb::Trim(SQL).isEmpty()) {
                util().PrepararFormulario(this, 0);
                terminar = true;
                throw plat::LeaveProcedure{};
            }
        },
        [&] { SQL += QLatin1Char(' '); },
        [&] { tablaConsulta_ = consulta::TablaDeSentencia(SQL); },
        [&] {
            // The dialog's first statement is kept for Nueva Busqueda; later loads from F5 do not
            // replace it.
            if (sqlInicial_.isEmpty())
                sqlInicial_ = SQL;
        },
        [&] { sqlBase_ = SQL; },
        [&] {
            DB_Dll& db = conDB2 ? gDB2() : gDB();
            db.AbrirRecordset(SQL, rs, nullptr, 0, 1, -1, true);
            // abierto records whether the open succeeded, so the close step runs only on an open
            // recordset.
            abierto = rs.State() == ado::adStateOpen;
            rs_ = &rs;
        },
        [&] { MostrarCasillas(CheckBoxes); },
        [&] { Encolumnar(); },
        [&] { Leer(1, 0); },
        [&] {
            // Once sorted (by the caller's wish or a header click) the list stays sorted.
            if (OrdenarPorLwv)
                ordenada_ = true;
            if (ordenada_)
                ordenar();
        },
        [&] {
            // Text placed in the first box fires CmbSearch_Change, which selects the first row
            // whose first column starts with it.
            if (!vb::Trim(FiltroInicial).isEmpty())
                caja(0)->setText(FiltroInicial);
        },
        [&] {
            // rs_ is cleared before the close, so nothing later reads a closed recordset through
            // it.
            rs_ = nullptr;
            if (abierto)
                (conDB2 ? gDB2() : gDB()).CierraRecordset(rs);
        },
        [&] { leerAnchos(); },
        [&] { CalcularAncho(); },
        [&] { util().PrepararFormulario(this, 0); },
    };
    plat::RunSteps(pasos, [](const AppError& e) { return ManejoErrores(e, -1, QStringLiteral("FORM_LOAD")); });
    // Cleared again because a step may end the run before the close step, and rs goes out of scope
    // when Cargar returns.
    rs_ = nullptr;
    // After a successful load some row is always selected, the first one unless the filter already
    // chose another.
    if (!terminar && ListView1->topLevelItemCount() > 0 && !filaSeleccionada())
        Seleccionar(0);
}

void Lib_FrmCons3::Encolumnar()
{
    // Columns come from the open recordset of the load; without one there is nothing.
    QuitarColumnas();
    // Without an open recordset the list is left with no columns.
    if (!rs_ || rs_->State() != ado::adStateOpen)
        return;
    try {
        // In these article statements, columns PRECIO1 to PRECIO8 take the configured names
        // NOM_PCLASE1 to NOM_PCLASE8 as headers.
        const bool articuloPrecios = plat::sql::ContainsInCode(SQL, u"V_MA_ARTICULOS")
            || plat::sql::ContainsInCode(SQL, u"STK_MA_ARTICULOS");
        const QFontMetrics fm(font());
        for (int i = 0; i < rs_->FieldCount(); ++i) {
            const ado::Field& f = rs_->Fields(i);
            QLineEdit* c = caja(i);
            // Tag holds the field name; F5 uses it as the column the box filters on.
            c->setProperty("Tag", f.Name);
            c->setVisible(true);
            QString titulo = f.Name;
            if (articuloPrecios) {
                for (int p = 1; p <= 8; ++p)
                    if (vb::Same(f.Name, QStringLiteral("PRECIO%1").arg(p)))
                        titulo = Cfg(QStringLiteral("NOM_PCLASE%1").arg(p));
            }
            // The width in characters comes from the field's size and type. It is measured as that
            // many X's in the dialog font and then stored in twips.
            const int w = consulta::AnchoColumnaCaracteres(f.DefinedSize, f.Type, articuloPrecios, ValoresDefault);
            const int px = fm.horizontalAdvance(QString(w, QLatin1Char('X')));
            AgregarColumna(titulo, Twips(px));
        }
    } catch (const AppError& e) {
        // A failure here is shown; the columns added so far stay.
        plat::MsgBox(e.Description());
    }
}

void Lib_FrmCons3::Leer(long, short)
{
    // Reads every remaining row of rs_ into the list; the two ignored parameters take no part. An
    // empty recordset adds nothing, and a closed or absent one throws.
    if (!rs_)
        throw AppError(plat::err::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
    ado::Recordset& rs = *rs_;
    if (rs.State() != ado::adStateOpen)
        throw AppError(plat::err::ObjectClosed, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
    if (rs.BOF() && rs.EOF_())
        return;

    // One step of a row: 4 repeats it, 5 goes on, anything else ends the reading.
    auto paso = [&](const std::function<void()>& f) {
        // a column the row does not have is passed over without a report
        return plat::RunRetrying(f, [](const AppError& e) {
                   return e.Number() == plat::err::ItemNotFound ? plat::ActionNext
                                                                : ManejoErrores(e, -1, QStringLiteral("FORM_LOAD"));
               })
            != plat::StepEnd::Left;
    };

    // Pre-checking from ValoresDefault needs CampoDevuelto among the fields.
    const bool tieneDevuelto = !CampoDevuelto.isEmpty() && rs.HasField(CampoDevuelto);
    // Stock colouring needs both the reorder point and the stock columns.
    const bool conStock = rs.HasField(QStringLiteral("PUNTOPEDIDO")) && rs.HasField(QStringLiteral("Stock"));
    const int nCampos = rs.FieldCount();
    while (!rs.EOF_()) {
        QVariant color = QString();
        QTreeWidgetItem* fila = nullptr;
        bool sigue = true;
        if (esConsultaArticulos_ && conStock)
            sigue = paso([&] {
                const double pp = util().ValorMoneda(util().ValorNoNulo(rs.Value(QStringLiteral("PUNTOPEDIDO"))));
                const double st = util().ValorMoneda(util().ValorNoNulo(rs.Value(QStringLiteral("Stock"))));
                // NivelStock turns the reorder point and the stock into a level. Levels 1 to 3
                // take StkNivel1 to StkNivel3, and any other level takes StkNivel4.
                switch (consulta::NivelStock(pp, st)) {
                case 1: color = StkNivel1; break;
                case 2: color = StkNivel2; break;
                case 3: color = StkNivel3; break;
                default: color = StkNivel4; break;
                }
            });
        if (sigue)
            sigue = paso([&] { fila = AgregarFila(vb::Trim(util().ValorNoNulo(rs.Fields(0).Value))); });
        if (sigue && fila && CheckBoxes && tieneDevuelto)
            sigue = paso([&] {
                const QVariant v = rs.Value(CampoDevuelto);
                // A null value never marks a row.
                if (!v.isNull() && consulta::EstaEnDefault(vb::Trim(util().ValorNoNulo(v)), ValoresDefault))
                    Marcar(ListView1->indexOfTopLevelItem(fila), true);
            });
        if (sigue && fila)
            sigue = paso([&] {
                for (int k = 1; k < nCampos; ++k) {
                    fila->setText(k, util().FormatearCodigo(util().ValorNoNulo(rs.Fields(k).Value)));
                    // Colour applies only when MuestraStock is SI and the row got a non-empty
                    // level value. Column 0 and column k then turn bold, and they take the colour
                    // only when it parsed.
                    if (vb::Same(MuestraStock, QStringLiteral("SI")) && esConsultaArticulos_ && !textoVacio(color)) {
                        bool ok = false;
                        const QColor c = colorDe(color, &ok);
                        QFont f = ListView1->font();
                        f.setBold(true);
                        for (int col : {0, k}) {
                            fila->setFont(col, f);
                            if (ok)
                                fila->setForeground(col, c);
                        }
                    }
                }
            });
        // A step the handler leaves ends the reading and keeps the rows read so far.
        if (!sigue)
            return;
        rs.MoveNext();
    }
}

void Lib_FrmCons3::ordenar()
{
    // Sorts on claveOrden_ in the direction given by descendente_.
    ListView1->sortItems(claveOrden_, descendente_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void Lib_FrmCons3::leerAnchos()
{
    // Applies saved widths only when the widths file exists. Only the columns whose entry was
    // found, as reported in aplicado, are resized.
    const QString ruta = consulta::AnchosConsulta::Ruta();
    if (!QFileInfo(ruta).isFile())
        return;
    // tablaConsulta_ itself is rewritten, so grabarAnchos later saves under VT_MA_ARTICULOS as
    // well.
    if (vb::Same(tablaConsulta_, QStringLiteral("Stk_ma_articulos")))
        tablaConsulta_ = QStringLiteral("VT_MA_ARTICULOS");
    std::vector<bool> aplicado;
    const std::vector<double> anchos =
        consulta::AnchosConsulta::AnchosDeTabla(ruta, tablaConsulta_, ListView1->columnCount(), &aplicado);
    for (size_t i = 0; i < anchos.size(); ++i)
        if (aplicado[i])
            ListView1->header()->resizeSection(int(i), Pixeles(anchos[i]));
    colocarCajas();
}

void Lib_FrmCons3::colocarCajas()
{
    // Places box i over column i, just below the label. Each box is 50 twips narrower than its
    // column but at least 100 twips wide, so a 1500-twip column gets a 1450-twip box and a
    // 120-twip column gets 100.
    const int top = Pixeles(AltoEtiqueta);
    const int alto = Pixeles(AltoCaja);
    for (int i = 0; i < ListView1->columnCount() && i < CmbSearch.size(); ++i) {
        QHeaderView* h = ListView1->header();
        const int w = std::max(h->sectionSize(i) - Pixeles(50), Pixeles(100));
        CmbSearch[i]->setGeometry(ListView1->x() + h->sectionPosition(i), top, w, alto);
    }
}

void Lib_FrmCons3::CalcularAncho()
{
    // Sets the scroll range and the window width from the total column width plus a 360-twip
    // margin.
    double total = 0;
    for (long w : AnchosColumnas())
        total += double(w);
    colocarCajas();
    const double anchoLista = total + 360;
    HScroll1->setMaximum(consulta::MaximoDesplazamiento(vb::RoundBank(total) + 360));
    // A page is a quarter of the list width and never less than 1; a single step is 120 twips.
    HScroll1->setPageStep(std::max(1, int(anchoLista / 4)));
    HScroll1->setSingleStep(120);
    int pantalla = 0;
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        pantalla = Twips(s->availableGeometry().width());
    // While the list plus 360 fits the screen, the window is the list width plus 280; otherwise it
    // is the screen width less 480. Columns of 6000 twips on a 19200-twip screen give 6360 + 360 =
    // 6720 < 19200, so the window is 6640 twips.
    const double anchoVentana = (pantalla <= 0 || anchoLista + 360 < pantalla) ? anchoLista + 280 : pantalla - 480;
    // Never narrower than the minimum, and the height is kept.
    resize(std::max(minimumWidth(), Pixeles(anchoVentana - BordeAncho)), height());
    disposicion();
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* e)
{
    // Every resize lays the widgets out again.
    QDialog::resizeEvent(e);
    disposicion();
}

void Lib_FrmCons3::disposicion()
{
    // Lays out everything from the outer size in twips. The initial 6000-twip height gives a panel
    // of 6000 − 375 − 480 = 5145 twips and a list of 5145 − 375 − 600 = 4170 twips.
    const int H = Twips(height()) + BordeAlto;
    const int W = Twips(width()) + BordeAncho;
    double total = 0;
    for (long w : AnchosColumnas())
        total += double(w);

    const int altoPic = std::max(0, H - AltoFrame - 480);
    const int altoLista = std::max(0, altoPic - AltoFrame - 600);
    // The panel keeps every column; the scroll bar shows what the window cannot.
    const int anchoPic = std::max(W - 120, int(total) + 360);
    QWidget* marco = picFields->parentWidget();
    marco->setGeometry(0, 0, width(), Pixeles(altoPic));
    // The panel moves left by the scroll value, so the columns and their boxes scroll together.
    picFields->setGeometry(-Pixeles(HScroll1->value()), 0, Pixeles(anchoPic), Pixeles(altoPic));
    ListView1->setGeometry(0, Pixeles(TopLista), Pixeles(anchoPic - 20), Pixeles(altoLista));

    const int anchoNuevo = AnchoBotonChico;
    // The label spans the panel less Nuevo's width, Nuevo sits just after it, and Marcar overlaps
    // the label's right end.
    Label1->setGeometry(0, 0, Pixeles(std::max(0, anchoPic - 20 - anchoNuevo)), Pixeles(AltoEtiqueta));
    CmdNuevo->setGeometry(Label1->width(), 0, Pixeles(anchoNuevo), Pixeles(AltoEtiqueta));
    cmdTodos->setGeometry(std::max(0, Label1->width() - Pixeles(AnchoBotonChico)), 0, Pixeles(AnchoBotonChico),
                          Pixeles(AltoEtiqueta));
    colocarCajas();

    // raise keeps the scroll bar above the panel, which can be wider than the window.
    HScroll1->setGeometry(0, Pixeles(altoPic - AltoHScroll - 120), Pixeles(W - 120), Pixeles(AltoHScroll));
    HScroll1->raise();

    Frame1->setGeometry(0, Pixeles(H - AltoFrame - 520), Pixeles(W), Pixeles(AltoFrame));
    // The buttons keep their designed widths whatever the window's size.
    const int anchoA = anchoBotonAceptar_, anchoC = anchoBotonCancelar_;
    int izqA = 100;
    int izqC = (W - anchoC) / 2;
    int izqN = W - (anchoC + 150);
    // With Nueva Busqueda hidden, Cancelar takes the right-hand place at W − (anchoC + 150). With
    // W = 7000 and 1695-twip buttons that is 5155.
    if (CmdNueva->isHidden()) {
        if (anchoA + anchoC + 400 > W) {
            izqC = W - (anchoC + 150);
            izqN = izqC;
        } else {
            izqC = izqN;
        }
    }
    CmdAceptar->setGeometry(Pixeles(izqA), 0, Pixeles(anchoA), Pixeles(AltoBoton));
    CmdCancelar->setGeometry(Pixeles(izqC), 0, Pixeles(anchoC), Pixeles(AltoBoton));
    CmdNueva->setGeometry(Pixeles(izqN), 0, Pixeles(AnchoBoton), Pixeles(AltoBoton));
}

void Lib_FrmCons3::HScroll1_Change()
{
    // The scroll value is in twips and is converted to a pixel offset.
    picFields->move(-Pixeles(HScroll1->value()), 0);
}

// ---- unload ---------------------------------------------------------------------------------

void Lib_FrmCons3::Descargar()
{
    // Resets UsarUDBC, so the next load uses gDB unless the flag is set again. Column widths are
    // saved when GrabarCfg is on, and a save error is shown. cargado_ is cleared in every case, so
    // the next show loads again.
    try {
        UsarUDBC = false;
        if (GrabarCfg)
            grabarAnchos();
        ListView1->clear();
    } catch (const AppError& e) {
        plat::MsgBox(e.Description(), mb::Critical, QStringLiteral("Aviso al Operador"));
    }
    cargado_ = false;
}

void Lib_FrmCons3::grabarAnchos()
{
    // Saves the current widths in twips under tablaConsulta_; a failed write throws, and Descargar
    // reports it.
    std::vector<long> anchos;
    for (long w : AnchosColumnas())
        anchos.push_back(w);
    if (!consulta::AnchosConsulta::Grabar(consulta::AnchosConsulta::Ruta(), tablaConsulta_, anchos))
        throw AppError(75, QStringLiteral("Error de acceso a la ruta o el archivo ")
                               + consulta::AnchosConsulta::NombreArchivo());
}

void Lib_FrmCons3::ResponderSinMostrar(const QVariant& valor)
{
    // Answers without showing the dialog: the collections are empty, and ValorDevuelto becomes
    // valor, or an empty string when valor is invalid.
    Valores = std::make_shared<QStringList>();
    Cantidades = std::make_shared<QList<double>>();
    ValorDevuelto = valor.isValid() ? valor : QVariant(QString());
}

// ---- search boxes --------------------------------------------------------------------------

void Lib_FrmCons3::CmbSearch_GotFocus(int Index)
{
    // Remembers the box the operator is in, so characters typed in the list go back to it, and
    // highlights that box.
    indiceBusqueda_ = Index;
    plat::ColoresCaja(CmbSearch.value(Index), plat::ColorFromBgr(0xFFFF00), QColor(Qt::black));
}

void Lib_FrmCons3::CmbSearch_LostFocus(int Index)
{
    // Restores the box's plain colours.
    plat::ColoresCaja(CmbSearch.value(Index), plat::ColorFromBgr(0xFFFFFF), QColor(Qt::black));
}

void Lib_FrmCons3::CmbSearch_Change(int Index)
{
    QLineEdit* c = CmbSearch.value(Index);
    if (!c)
        return;
    // Busqueda returns a 1-based position, hence the −1. No match leaves the current selection as
    // it is.
    const long pos = Busqueda(Index, vb::Trim(c->text()));
    if (pos != 0)
        Seleccionar(int(pos - 1));
}

void Lib_FrmCons3::CmbSearch_KeyDown(int Index, int KeyCode, int Shift)
{
    // F5 rebuilds SQL from sqlBase_, the box's Tag column and its text, then clears the box and
    // reloads; the new statement becomes the base for the next F5.
    QLineEdit* c = CmbSearch.value(Index);
    if (!c)
        return;
    if (KeyCode == keys::F5) {
        const bool sqlServer = consulta::PatronesDeSqlServer(gDB().gCnn().backend());
        // A statement no condition can safely be added to (an unclosed literal) stays
        // as it is: that step is skipped, the others run.
        plat::GoOnAfterError([&] {
            const consulta::BusquedaLista b = consulta::ArmarBusquedaLista(
                SQL, sqlBase_, c->property("Tag").toString(), c->text(), CfgUsaConsultaLIKE, sqlServer);
            colaOrden_ = b.colaOrden;
            if (!CfgUsaConsultaLIKE)
                c->setText(b.textoCaja);
            SQL = b.sql;
        });
        c->setText(QString());
        sqlBase_ = SQL;
        Cargar();
        return;
    }
    // The paging and arrow keys act on the list, and focus moves there.
    if (KeyCode == keys::Down || KeyCode == keys::Up || KeyCode == keys::PageDown || KeyCode == keys::PageUp) {
        ListView1_KeyDown(KeyCode, 0);
        ListView1->setFocus();
    }
}

// ---- list keys, sorting, positioning ----------------------------------------------------------

long Lib_FrmCons3::Busqueda(long Clave, const QString& QueValor)
{
    // Returns the 1-based position of the first row whose trimmed text in column Clave starts with
    // the trimmed value, ignoring case, or 0 when none does. Clave is taken as a 0-based column
    // and anything below 1 means column 0. An empty value matches the first row.
    const int col = Clave < 1 ? 0 : int(Clave);
    const QString buscado = vb::Trim(QueValor);
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QString celda = vb::Trim(ListView1->topLevelItem(i)->text(col));
        if (celda.left(buscado.size()).compare(buscado, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

short Lib_FrmCons3::IndiceColumna(const QString& Columna)
{
    // Returns the 1-based position of the first header that matches after trimming under vb::Same,
    // or 0 when none does; callers subtract 1 to get the item column.
    const QString buscada = vb::Trim(Columna);
    QTreeWidgetItem* h = ListView1->headerItem();
    for (int i = 0; i < ListView1->columnCount(); ++i)
        if (vb::Same(vb::Trim(h->text(i)), buscada))
            return short(i + 1);
    return 0;
}

void Lib_FrmCons3::ListView1_ColumnClick(int columna)
{
    // Each click flips the direction, whichever column was clicked, and ordenada_ keeps later
    // loads sorted.
    ordenada_ = true;
    claveOrden_ = columna;
    descendente_ = !descendente_;
    ordenar();
}

void Lib_FrmCons3::cambiarCantidad(int delta)
{
    // Adding 1 marks the row. Taking 1 unmarks it once the quantity is 0 or below and writes 0.00;
    // for example 1 − 1 = 0 leaves the row unmarked. Without a selected row or a quantity column
    // past the first column it throws, and the caller's handler decides what to do.
    QTreeWidgetItem* fila = filaSeleccionada();
    const int c = IndiceColumna(kCantidad);
    if (!fila || c < 2)
        throw AppError(35600, QStringLiteral("Índice fuera de los límites"));
    const double n = consulta::NumeroCelda(fila->text(c - 1)) + delta;
    fila->setText(c - 1, consulta::FormatoCantidad(n, 1));
    const int i = ListView1->indexOfTopLevelItem(fila);
    if (delta > 0) {
        Marcar(i, true);
    } else if (consulta::NumeroCelda(fila->text(c - 1)) <= 0) {
        Marcar(i, false);
        fila->setText(c - 1, QStringLiteral("0.00"));
    }
}

void Lib_FrmCons3::ingresarCantidad()
{
    // Asks for a quantity, offering the current cell. A non-zero number is written with two
    // decimals and marks the row.
    QTreeWidgetItem* fila = filaSeleccionada();
    const int c = IndiceColumna(kCantidad);
    if (!fila || c < 2)
        throw AppError(35600, QStringLiteral("Índice fuera de los límites"));
    const QString respuesta = plat::Prompts()
                                  .InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                            QStringLiteral("Carga de Datos"), fila->text(c - 1))
                                  .value_or(QString());
    const double n = consulta::NumeroCelda(respuesta);
    // A cancelled box or an entry that is no quantity leaves the row as it was.
    if (n != 0) {
        fila->setText(c - 1, consulta::FormatoCantidad(n, 2));
        Marcar(ListView1->indexOfTopLevelItem(fila), true);
    }
}

void Lib_FrmCons3::ListView1_KeyDown(int KeyCode, int Shift, const QString& texto)
{
    // With check boxes on, Space is left to the list to toggle the mark. Everything else runs
    // under RunRetrying, with ManejoErrores deciding after an error.
    if (KeyCode == keys::Space && CheckBoxes)
        return;
    plat::RunRetrying(
        [&] {
            if (KeyCode == keys::Return) {
                CmdAceptar_Click();
            } else if (KeyCode == keys::Insert && Shift == 1 && UsaCantidades) {
                ingresarCantidad();
            } else if (KeyCode == keys::Insert && Shift == 0 && UsaCantidades) {
                cambiarCantidad(+1);
            } else if (KeyCode == keys::Delete && Shift == 0 && UsaCantidades) {
                cambiarCantidad(-1);
            } else if ((KeyCode >= 47 && KeyCode <= 93) || KeyCode == keys::Space) {
                // Characters go to the box the operator was last in, clamped to the boxes that
                // exist; the key code is used as the character itself.
                QLineEdit* c = caja(std::clamp(indiceBusqueda_, 0, int(CmbSearch.size()) - 1));
                c->setText(c->text() + (KeyCode == keys::Space ? QStringLiteral(" ") : QString(QChar(KeyCode))));
                c->setFocus();
            } else if ((KeyCode >= keys::Numpad0 && KeyCode <= keys::NumpadDivide) || KeyCode == keys::Back) {
                // The keypad types its own digit or sign; Backspace takes back the last character.
                QLineEdit* c = caja(std::clamp(indiceBusqueda_, 0, int(CmbSearch.size()) - 1));
                if (KeyCode == keys::Back)
                    c->setText(c->text().left(c->text().size() - 1));
                else if (!texto.isEmpty())
                    c->setText(c->text() + texto);
                c->setFocus();
            }
        },
        [&](const AppError& e) { return ManejoErrores(e, -1, QStringLiteral("ListView1_KeyDown")); });
}

// ---- buttons ----------------------------------------------------------------------------------

void Lib_FrmCons3::CmdAceptar_Click()
{
    // Gathers the result and hides the dialog. A step the handler leaves returns with the dialog
    // still open, and the collections keep whatever was added so far.
    QString T;
    // Each step may be repeated (4) or passed over (5) after an error; other answers
    // leave the routine with the dialog open.
    auto paso = [&](const std::function<void()>& f) {
        return plat::RunRetrying(f, [](const AppError& e) { return ManejoErrores(e, -1, QStringLiteral("CmdAceptar_Click")); })
            != plat::StepEnd::Left;
    };
    if (!Valores)
        Valores = std::make_shared<QStringList>();
    if (!Cantidades)
        Cantidades = std::make_shared<QList<double>>();

    // In check mode each marked row gives its CampoDevuelto cell, taken from the first header when
    // none is set, and beside it the quantity column's number or 0. ValorDevuelto is not changed
    // here.
    if (CheckBoxes) {
        if (!paso([&] {
                if (CampoDevuelto.isEmpty())
                    CampoDevuelto = ListView1->headerItem()->text(0);
            }))
            return;
        const int cCant = IndiceColumna(kCantidad);
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            if (!Marcada(i))
                continue;
            QTreeWidgetItem* fila = ListView1->topLevelItem(i);
            if (!paso([&] {
                    T = textoColumna(fila, IndiceColumna(CampoDevuelto));
                    Valores->append(T);
                    Cantidades->append(cCant > 1 ? consulta::NumeroCelda(fila->text(cCant - 1)) : 0.0);
                }))
                return;
        }
    } else if (QTreeWidgetItem* fila = filaSeleccionada()) {
        if (CmpsDevueltos) {
            for (const QString& n : *CmpsDevueltos)
                if (!paso([&] {
                        T = textoColumna(fila, IndiceColumna(n));
                        Valores->append(T);
                    }))
                    return;
        }
        if (!vb::Trim(CampoDevuelto).isEmpty())
            if (!paso([&] { T = textoColumna(fila, IndiceColumna(CampoDevuelto)); }))
                return;
        ValorDevuelto = T;
    }
    hide();
}

void Lib_FrmCons3::CmdCancelar_Click() { lookup::Cancelar(*this); }

// Escape and the window's close button come through reject, so they cancel the same way as the
// Cancelar button.
void Lib_FrmCons3::reject() { CmdCancelar_Click(); }

void Lib_FrmCons3::CmdNueva_Click()
{
    // Loading reports its own errors.
    SQL = sqlInicial_;
    // Reloads from the dialog's first statement, which drops the conditions added by F5.
    Cargar();
    caja(0)->setFocus();
}

void Lib_FrmCons3::cmdTodos_Click()
{
    // Flips each row's mark rather than marking them all.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        Marcar(i, !Marcada(i));
}

void Lib_FrmCons3::CmdNuevo_Click()
{
    // Starting the program reports its own errors.
    const consulta::Lanzamiento l = consulta::LanzamientoPara(tablaConsulta_);
    // LanzamientoPara picks the program and its parameter from the lookup's table.
    QString parametro = l.parametro;
    long pid = 0;
    MenuExes(l.programa, parametro, pid);
}

// ---- F12: shortage report ------------------------------------------------------------------------

void Lib_FrmCons3::Form_KeyDown(int& KeyCode, int Shift)
{
    // F12 acts only in article lookups. KeyCode set to 0 tells eventFilter to swallow the key.
    if (KeyCode != keys::F12 || !esConsultaArticulos_)
        return;
    KeyCode = 0;
    informarFaltante();
}

void Lib_FrmCons3::informarFaltante()
{
    // Asks first, then inserts the current time, the row's idarticulo formatted to 25, its
    // description and the user, each through SQLValue. When the list has no such column,
    // textoColumna gives an empty string. The first connection error, if there is one, is shown.
    QTreeWidgetItem* fila = filaSeleccionada();
    if (!fila)
        return;   // no row to report
    const QString id = textoColumna(fila, IndiceColumna(QStringLiteral("idarticulo")));
    const QString desc = textoColumna(fila, IndiceColumna(QStringLiteral("Descripcion")));
    const int r = plat::MsgBox(QStringLiteral("Desea informar el articulo ") + vb::Trim(id) + QLatin1Char(' ')
                                   + vb::Trim(desc) + vb::CRLF + QStringLiteral("como un faltante de stock?"),
                               mb::YesNo + mb::Question, QString::fromUtf8("Atención!"));
    if (r != mb::IdYes)
        return;
    DB_Dll& db = gDB();
    const QString sentencia = QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(")
        + db.SQLValue(vb::FormatDateTime(QDateTime::currentDateTime())) + QLatin1Char(',')
        + db.SQLValue(util().FormatearCodigo(id, 25)) + QLatin1Char(',') + db.SQLValue(vb::Trim(desc))
        + QLatin1Char(',') + db.SQLValue(db.gUsuario) + QLatin1Char(')');
    db.EjecutaConsultaSQL(sentencia);
    const ado::ErrorList& errores = db.gCnn().Errors();
    if (errores.Count() > 0)
        plat::MsgBox(QStringLiteral("No se pudo informar el faltante: ") + errores.Item(0).Description,
                     mb::Critical, QStringLiteral("Aviso al Operador"));
}

// ---- key routing -------------------------------------------------------------------------------

bool Lib_FrmCons3::eventFilter(QObject* obj, QEvent* e)
{
    // Objects other than the boxes give indice −1. Focus events set a box's colours, and key
    // presses go to Form_KeyDown first, then to the box or list handler.
    const int indice = CmbSearch.indexOf(qobject_cast<QLineEdit*>(obj));
    if (e->type() == QEvent::FocusIn && indice >= 0)
        CmbSearch_GotFocus(indice);
    else if (e->type() == QEvent::FocusOut && indice >= 0)
        CmbSearch_LostFocus(indice);
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(obj, e);

    auto* k = static_cast<QKeyEvent*>(e);
    int codigo = keys::CodeOf(k);
    const int shift = keys::ShiftOf(k->modifiers());
    // The dialog sees every key first.
    Form_KeyDown(codigo, shift);
    // F12 is consumed only when Form_KeyDown acted on it.
    if (codigo == 0 && k->key() == Qt::Key_F12)
        return true;

    if (indice >= 0) {
        CmbSearch_KeyDown(indice, codigo, shift);
        // Only F5 is consumed in a box; other keys still reach the box and edit it.
        return codigo == keys::F5;
    }
    if (obj == ListView1) {
        if (codigo == keys::Space && CheckBoxes)
            return false;   // the list toggles the check mark itself
        ListView1_KeyDown(codigo, shift, k->text());
        // Characters went to a search box; Enter was taken by acceptance.
        return escribeEnCaja(codigo) || codigo == keys::Return;
    }
    return QDialog::eventFilter(obj, e);
}
