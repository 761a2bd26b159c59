// The grid's shell: child controls, properties and their saved values, layout,
// the events forwarded to the host and the highlight of the current cell.
#include "controls/ZbDbGrid.h"
#include "data/DataGlobals.h"
#include "platform/AppError.h"
#include "platform/StepRunner.h"
#include "platform/ui/ControlCharacters.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>

namespace controls {

namespace {
// Background of the highlighted current cell. The edit box's focus style sheet uses the same
// colour.
const QColor kCian(0, 255, 255);
// Colour a cell returns to when its highlight is removed. CellBackColor also reports it for cells
// with no stored colour.
const QColor kBlanco(255, 255, 255);

// Packs the row into the high 32 bits and the column into the low 32; row 2, column 3 gives
// 0x0000000200000003. Row 0 is the caption row, so model row r is keyed as row r + 1.
quint64 claveCelda(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

// Removes every "» " marker that marcarMenu puts before a caption, then trims. The trim also
// strips the captions' two leading spaces, so after the first marking neither entry keeps them.
QString sinMarca(const QString& texto)
{
    QString t = texto;
    t.replace(QStringLiteral("» "), QString());
    return t.trimmed();
}
} // namespace

// ---------------------------------------------------------------------------------
// Pieces of the inner grid's drawing: cell colours and bold, the sorted header.

class CeldaDelegado : public QStyledItemDelegate {
public:
    // Reads estilos_ directly from the grid for every body cell it paints. It is parented to the
    // grid, so it goes away with it.
    CeldaDelegado(ZbDbGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The model row is one less than the grid row, hence the +1 when the key is built.
        const auto it = grid_->estilos_.constFind(claveCelda(index.row() + 1, index.column()));
        if (it == grid_->estilos_.constEnd())
            return;
        // An invalid colour keeps the style's own background. Bold, by contrast, is set from the
        // entry whenever one exists, even if only the colour was ever stored for it.
        if (it->fondo.isValid())
            option->backgroundBrush = it->fondo;
        option->font.setBold(it->negrita);
    }

private:
    ZbDbGrid* grid_;
};

class EncabezadoGrid : public QHeaderView {
public:
    // Horizontal header that paints a section by hand only when a colour is stored for its caption
    // cell.
    EncabezadoGrid(ZbDbGrid* grid) : QHeaderView(Qt::Horizontal), grid_(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // Caption cells are keyed on row 0. Without a valid colour the section is left to the
        // standard painting; with one, it gets a fill, a border in the palette's Mid colour, and
        // left-aligned caption text with 4 pixels of margin.
        const auto it = grid_->estilos_.constFind(claveCelda(0, logicalIndex));
        if (it == grid_->estilos_.constEnd() || !it->fondo.isValid()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        painter->save();
        painter->fillRect(rect, it->fondo);
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          model()->headerData(logicalIndex, Qt::Horizontal).toString());
        painter->restore();
    }

private:
    ZbDbGrid* grid_;
};

// The page selector's items are computed, not stored: a million rows in pages of
// five make two hundred thousand items.
class PaginasModelo : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A flat list: any valid parent has no children, and the top level has paginas_ rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : paginas_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the display and edit roles answer. The item in row r shows r + 1, so page numbers
        // start at 1.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return QString::number(index.row() + 1);
    }
    // A model reset makes views re-read the count. No per-item data is kept, so any count costs
    // the same.
    void setPaginas(int n)
    {
        beginResetModel();
        paginas_ = n;
        endResetModel();
    }

private:
    int paginas_ = 0;
};

// ---------------------------------------------------------------------------------
// Construction

ZbDbGrid::ZbDbGrid(QWidget* parent) : QWidget(parent)
{
    // construir must run first, because the defaults below touch CboRegistros and setEnabled
    // applies to the children built there.
    construir();
    // A new instance.
    q_.SQL.clear();
    q_.PrimaryKey = QStringLiteral("ID");
    q_.Find = 2;
    q_.Order = 1;
    alignCommandBar_ = 2;
    alignFilterBar_ = 1;
    // LeerPropiedades falls back to 5 when PageSize is absent from the map, so a restored grid
    // need not keep this 4000.
    q_.PageSize = 4000;
    q_.FormatDate = 103;
    // Initialisation of every instance.
    paginaActual_ = 1;
    q_.CamposSel.clear();
    CboRegistros->setEditText(QString());
    // The grid starts disabled and takes no input until something enables it; Inicializa disables
    // it again.
    setEnabled(false);
}

// The grid borrows the main connection: destroying it leaves gDB as it is. The
// page-size box, losing the focus as the window goes, would ask for a load of pages.
ZbDbGrid::~ZbDbGrid() { CboRegistros->blockSignals(true); }

// Builds every child control, fills the two bars, and wires the signals and event filters. No
// top-level layout is set, because resizeEvent places the frames, the grid and the status bar
// itself.
void ZbDbGrid::construir()
{
    MSFlexGrid1 = new plat::FlexGrid(this);
    // The header and delegate are the only painters that read estilos_, so they must be in place
    // before any cell look is set.
    MSFlexGrid1->setHorizontalHeader(new EncabezadoGrid(this));
    MSFlexGrid1->horizontalHeader()->setHighlightSections(false);
    MSFlexGrid1->setItemDelegate(new CeldaDelegado(this));
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // MsFlexGrid and TxtEdit are second names for the same two widgets, which are children of this
    // one.
    MsFlexGrid = MSFlexGrid1;
    txtEdit1 = new QLineEdit(this);
    txtEdit1->setObjectName(QStringLiteral("txtEdit1"));
    txtEdit1->setMouseTracking(true);
    txtEdit1->hide();
    TxtEdit = txtEdit1;

    // Filter bar.
    auto barra = [this](QFrame*& marco) {
        marco = new QFrame(this);
        auto* l = new QHBoxLayout(marco);
        l->setContentsMargins(4, 2, 4, 2);
        return l;
    };
    QHBoxLayout* lf = barra(FrmFiltros);
    Label2 = new QLabel(QStringLiteral("Buscar por:"), FrmFiltros);
    CboFiltroCampo = new QComboBox(FrmFiltros);
    CboFiltroCampo->setObjectName(QStringLiteral("CboFiltroCampo"));
    txtBuscar = new QLineEdit(FrmFiltros);
    txtBuscar->setObjectName(QStringLiteral("txtBuscar"));
    Label1 = new QLabel(QStringLiteral("Registros:"), FrmFiltros);
    CboRegistros = new QComboBox(FrmFiltros);
    CboRegistros->setObjectName(QStringLiteral("CboRegistros"));
    CboRegistros->setEditable(true);
    // Sizes typed into the box are not added to the list of choices.
    CboRegistros->setInsertPolicy(QComboBox::NoInsert);
    // The page size is taken as typed: "3" must not complete to the listed "30".
    CboRegistros->setCompleter(nullptr);
    for (const char* n : {"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "100", "500", "1000", "2000"})
        CboRegistros->addItem(QString::fromLatin1(n));
    Toolbar1 = new QToolBar(FrmFiltros);
    menuBuscar = new QMenu(this);
    menuBuscar->addAction(QStringLiteral("  Buscar en Página Actual"));
    menuBuscar->addAction(QStringLiteral("  Buscar en todas las Páginas"));
    accBuscar = new QAction(QStringLiteral("Buscar"), this);
    accBuscar->setData(QStringLiteral("BUSCAR"));
    accBuscar->setToolTip(QStringLiteral("Buscar"));
    accBuscar->setMenu(menuBuscar);
    Toolbar1->addAction(accBuscar);
    // The tool button exists only once the action has been added. The null check covers a tool bar
    // that gives no button for it.
    btnBuscar = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(accBuscar));
    if (btnBuscar)
        btnBuscar->setPopupMode(QToolButton::MenuButtonPopup);
    accActualizar = Toolbar1->addAction(QStringLiteral("Actualizar"));
    accActualizar->setData(QStringLiteral("ACTUALIZAR"));
    accAjustaCol = Toolbar1->addAction(QStringLiteral("Ajustar Columnas"));
    accAjustaCol->setData(QStringLiteral("AJUSTACOL"));
    accExcel = Toolbar1->addAction(QStringLiteral("Excel"));
    accExcel->setData(QStringLiteral("Excel"));
    accExcel->setToolTip(QStringLiteral("Exportar a Excel"));
    // The bar keeps room for all four buttons (the search box gives way), so none of them
    // ends up behind the tool bar's overflow arrow.
    Toolbar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(CboFiltroCampo),
                       static_cast<QWidget*>(txtBuscar), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(CboRegistros), static_cast<QWidget*>(Toolbar1)})
        lf->addWidget(w);

    // Command bar.
    QHBoxLayout* lc = barra(FrmComandos);
    lblPagSelect = new QLabel(QStringLiteral("Página:"), FrmComandos);
    cboPagSelect = new QComboBox(FrmComandos);
    cboPagSelect->setObjectName(QStringLiteral("cboPagSelect"));
    // Parented to the combo, so the model is destroyed with it.
    paginas_ = new PaginasModelo(cboPagSelect);
    cboPagSelect->setModel(paginas_);
    lblPaginas = new QLabel(FrmComandos);
    auto boton = [this](const QString& texto, const QString& tip) {
        auto* b = new QPushButton(texto, FrmComandos);
        b->setToolTip(tip);
        return b;
    };
    cmdPrimero = boton(QStringLiteral("|<"), QStringLiteral("Primer Página"));
    cmdAnterior = boton(QStringLiteral("<"), QStringLiteral("Página Anterior"));
    cmdSiguiente = boton(QStringLiteral(">"), QStringLiteral("Página Siguiente"));
    cmdUltimo = boton(QStringLiteral(">|"), QStringLiteral("Última Página"));
    cmdColumnas = boton(QStringLiteral("Columnas"), QString());
    auto imagen = [this](const QString& texto, const QString& tip) {
        auto* b = new QToolButton(FrmComandos);
        b->setText(texto);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    ImgOrdenN = imagen(QStringLiteral("N"), QStringLiteral("Orden Natural"));
    ImgOrdenAsc = imagen(QStringLiteral("▲"), QStringLiteral("Orden Ascendente"));
    ImgOrdenDesc = imagen(QStringLiteral("▼"), QStringLiteral("Orden Descendente"));
    Toolbar2 = new QToolBar(FrmComandos);
    menuOrden = new QMenu(this);
    menuOrden->addAction(QStringLiteral("  Ordemaniento Individual"));
    menuOrden->addAction(QStringLiteral("  Ordenamiento Múltiple"));
    auto* accOrden = new QAction(QStringLiteral("Orden"), this);
    accOrden->setData(QStringLiteral("Orden"));
    accOrden->setToolTip(QStringLiteral("Opciones de Ordenamiento"));
    accOrden->setMenu(menuOrden);
    Toolbar2->addAction(accOrden);
    btnOrden = qobject_cast<QToolButton*>(Toolbar2->widgetForAction(accOrden));
    if (btnOrden)
        btnOrden->setPopupMode(QToolButton::InstantPopup);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPagSelect, cboPagSelect, lblPaginas, cmdPrimero, cmdAnterior,
                                                      cmdSiguiente, cmdUltimo, cmdColumnas, ImgOrdenN, ImgOrdenAsc,
                                                      ImgOrdenDesc, Toolbar2})
        lc->addWidget(w);
    lc->addStretch();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(21);
    panelOrden = new QLabel(StatusBar1);
    StatusBar1->addWidget(panelOrden, 1);
    // Pbar and CmdCancel are children of this widget rather than of a bar. The raises below stack
    // them over the inner grid, with CmdCancel on top.
    Pbar = new QProgressBar(this);
    Pbar->setRange(0, 100);
    Pbar->setValue(0);
    Pbar->setTextVisible(false);
    CmdCancel = new QPushButton(QStringLiteral("Cancelar carga..."), this);
    CmdCancel->hide();
    MSFlexGrid1->raise();
    Pbar->raise();
    CmdCancel->raise();

    // Wiring.
    connect(cmdPrimero, &QPushButton::clicked, this, &ZbDbGrid::cmdPrimero_Click);
    connect(cmdAnterior, &QPushButton::clicked, this, &ZbDbGrid::cmdAnterior_Click);
    connect(cmdSiguiente, &QPushButton::clicked, this, &ZbDbGrid::cmdSiguiente_Click);
    connect(cmdUltimo, &QPushButton::clicked, this, &ZbDbGrid::cmdUltimo_Click);
    connect(cmdColumnas, &QPushButton::clicked, this, &ZbDbGrid::cmdColumnas_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &ZbDbGrid::CmdCancel_Click);
    connect(ImgOrdenN, &QToolButton::clicked, this, &ZbDbGrid::ImgOrdenN_Click);
    connect(ImgOrdenAsc, &QToolButton::clicked, this, &ZbDbGrid::ImgOrdenAsc_Click);
    connect(ImgOrdenDesc, &QToolButton::clicked, this, &ZbDbGrid::ImgOrdenDesc_Click);
    // currentIndexChanged also fires on programmatic changes, which is why actualizarPaginas
    // blocks the combo's signals while it rebuilds it.
    connect(cboPagSelect, &QComboBox::currentIndexChanged, this, &ZbDbGrid::cboPagSelect_Click);
    // activated fires only on a user's choice, so setting the edit text in the constructor loads
    // nothing.
    connect(CboRegistros, &QComboBox::activated, this, &ZbDbGrid::CboRegistros_Click);
    // Each action passes its data string, so Toolbar1_ButtonClick is keyed by "BUSCAR",
    // "ACTUALIZAR", "AJUSTACOL" or "Excel", never by the caption.
    for (QAction* a : {accBuscar, accActualizar, accAjustaCol, accExcel})
        connect(a, &QAction::triggered, this, [this, a] { Toolbar1_ButtonClick(a->data().toString()); });
    // The menu entries report 1 or 2, the same numbering that setFind and setOrder use for their
    // markers.
    for (int i = 0; i < 2; ++i) {
        connect(menuBuscar->actions()[i], &QAction::triggered, this, [this, i] { Toolbar1_ButtonMenuClick(i + 1); });
        connect(menuOrden->actions()[i], &QAction::triggered, this, [this, i] { Toolbar2_ButtonMenuClick(i + 1); });
    }
    // A click on a column's caption selects that column, as in the grid the list is built
    // on: the cursor goes to its first row, so the sort pictures act on it.
    MSFlexGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(MSFlexGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &ZbDbGrid::seleccionarColumna);
    // The model row is shifted up by one to give the grid row, because row 0 is the caption row
    // and lies outside the model.
    connect(MSFlexGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual, const QModelIndex&) {
                if (actual.isValid())
                    celdaActualCambio(actual.row() + 1, actual.column());
            });
    connect(txtEdit1, &QLineEdit::textChanged, this, [this] { emit txtEditChange(); });
    // Keys arrive at the grid widget and mouse clicks at its viewport, so both are watched. The
    // page-size box and its edit line are watched for the same reason.
    MSFlexGrid1->installEventFilter(this);
    MSFlexGrid1->viewport()->installEventFilter(this);
    txtEdit1->installEventFilter(this);
    txtBuscar->installEventFilter(this);
    CboRegistros->installEventFilter(this);
    CboRegistros->lineEdit()->installEventFilter(this);
    plat::DropNuls({txtBuscar, txtEdit1});
    // The page size is a whole number: a paste keeps only its digits.
    plat::KeepDigits({CboRegistros->lineEdit()});
    resize(640, 360);
}

void ZbDbGrid::actualizarPaginas(int paginas)
{
    // Rebuilt with its signal blocked: no page is loaded until MostrarPagina chooses one.
    const QSignalBlocker bloqueo(cboPagSelect);
    // At least one page is always listed, so a count of zero or less shows page 1.
    paginas_->setPaginas(std::max(paginas, 1));
    // With no current index, any later choice of page, page 1 included, counts as a change and
    // emits.
    cboPagSelect->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------------
// Properties

void ZbDbGrid::setConString(const QString& valor)
{
    pConnString = valor;
    // Opens the shared connection only when it is not already open. A later string is stored, but
    // the open connection is kept.
    if (!gDB().gOpenFlag)
        gDB().OpenServerADODB(false, 3, valor, true, true);
}

// Puts the "» " marker before entry valor and removes it from the other entry. Only 1 and 2 are
// accepted; any other value throws error 9 before any caption changes.
void ZbDbGrid::marcarMenu(QMenu* menu, int valor)
{
    const auto acciones = menu->actions();
    if (valor < 1 || valor > 2)
        throw plat::AppError(9, QStringLiteral("Subscript out of range"), QStringLiteral("ZbDbGrid"));
    // sinMarca runs first, so marking the same entry twice still leaves a single marker.
    acciones[valor - 1]->setText(QStringLiteral("» ") + sinMarca(acciones[valor - 1]->text()));
    QAction* otra = acciones[valor == 1 ? 1 : 0];
    otra->setText(sinMarca(otra->text()));
}

// Keeps the number in q_ and shows it as the marked entry of the search menu.
void ZbDbGrid::setFind(int valor)
{
    q_.Find = valor;
    marcarMenu(menuBuscar, valor);
}

// The same as setFind, for the sort menu.
void ZbDbGrid::setOrder(int valor)
{
    q_.Order = valor;
    marcarMenu(menuOrden, valor);
}

// Each name falls back to a default when the map lacks it; these defaults match the constructor's
// except PageSize.
void ZbDbGrid::LeerPropiedades(const QVariantMap& bolsa)
{
    auto leer = [&bolsa](const char* nombre, const QVariant& defecto) {
        return bolsa.value(QString::fromLatin1(nombre), defecto);
    };
    // Each entry on its own: a failing one is skipped and the next is read.
    const auto paso = [](const plat::Step& f) { plat::GoOnAfterError(f); };
    paso([&] { q_.SQL = leer("SQL", QString()).toString(); });
    paso([&] { q_.PrimaryKey = leer("PrimaryKey", QStringLiteral("ID")).toString(); });
    // This goes through setFind rather than setting q_.Find directly, so the menu marker follows
    // the value that was read.
    paso([&] { setFind(leer("Find", 2).toInt()); });
    paso([&] { setOrder(leer("Order", 1).toInt()); });
    paso([&] { alignCommandBar_ = leer("AlignCommandBar", 2).toInt(); });
    paso([&] { alignFilterBar_ = leer("AlignFilterBar", 1).toInt(); });
    paso([&] { q_.PageSize = leer("PageSize", 5).toInt(); });
    paso([&] { anchoColFijo_ = leer("AnchoColFijo", true).toBool(); });
    paso([&] { q_.CamposSel = leer("CamposSel", QString()).toString(); });
    paso([&] { q_.Campos = leer("Campos", QString()).toString(); });
    paso([&] { ordinalSel_ = leer("OrdinalSel", QString()).toString(); });
    paso([&] { columnas_ = leer("Columnas", false).toBool(); });
    paso([&] { q_.OrderBy = leer("OrderBy", QString()).toString(); });
    paso([&] { q_.OrdenSent = leer("OrdenSent", 0).toInt(); });
    paso([&] { q_.FormatDate = leer("FormatDate", 103).toInt(); });
}

// Find, Order and the two alignments are left out when they equal the defaults LeerPropiedades
// uses, so reading the map back restores the same values. Every other entry is always written.
QVariantMap ZbDbGrid::EscribirPropiedades() const
{
    QVariantMap b;
    b.insert(QStringLiteral("SQL"), q_.SQL);
    b.insert(QStringLiteral("PrimaryKey"), q_.PrimaryKey);
    if (q_.Find != 2)
        b.insert(QStringLiteral("Find"), q_.Find);
    if (q_.Order != 1)
        b.insert(QStringLiteral("Order"), q_.Order);
    if (alignCommandBar_ != 2)
        b.insert(QStringLiteral("AlignCommandBar"), qlonglong(alignCommandBar_));
    if (alignFilterBar_ != 1)
        b.insert(QStringLiteral("AlignFilterBar"), qlonglong(alignFilterBar_));
    b.insert(QStringLiteral("PageSize"), qlonglong(q_.PageSize));
    b.insert(QStringLiteral("AnchoColFijo"), anchoColFijo_);
    b.insert(QStringLiteral("CamposSel"), q_.CamposSel);
    b.insert(QStringLiteral("Campos"), q_.Campos);
    b.insert(QStringLiteral("OrdinalSel"), ordinalSel_);
    b.insert(QStringLiteral("Columnas"), columnas_);
    b.insert(QStringLiteral("OcultarOrdenar"), ocultarOrdenar_);
    b.insert(QStringLiteral("OrderBy"), q_.OrderBy);
    b.insert(QStringLiteral("OrdenSent"), q_.OrdenSent);
    b.insert(QStringLiteral("FormatDate"), q_.FormatDate);
    return b;
}

// Clears the texts and every stored cell look, empties and hides the edit box, and disables the
// grid. OrdenSent is set to 3.
void ZbDbGrid::Inicializa()
{
    MSFlexGrid1->clearTexts();
    limpiarEstilos();
    setEnabled(false);
    txtEdit1->clear();
    txtEdit1->hide();
    q_.OrdenSent = 3;
}

// ---------------------------------------------------------------------------------
// Layout

void ZbDbGrid::resizeEvent(QResizeEvent* event)
{
    // Measures in twips, lets Distribuir work out the positions and sizes, then converts them back
    // to pixels. The frames and the grid always start at x = 0.
    QWidget::resizeEvent(event);
    auto tw = [this](int pixels) { return double(plat::twips::FromPixels(pixels, this)); };
    auto px = [this](double twips) { return plat::twips::ToPixels(twips, this); };
    DisenoGrid d;
    d.H = tw(height());
    d.W = tw(width());
    d.S = tw(StatusBar1->height());
    d.statusTop = d.H - d.S;
    d.alignCommandBar = alignCommandBar_;
    d.alignFilterBar = alignFilterBar_;
    d.gridTop = tw(MSFlexGrid1->y());
    d.cmdTop = tw(FrmComandos->y());
    d.filtTop = tw(FrmFiltros->y());
    d.gridHeight = tw(MSFlexGrid1->height());
    d.gridWidth = tw(MSFlexGrid1->width());
    d.cmdWidth = tw(FrmComandos->width());
    d.filtWidth = tw(FrmFiltros->width());
    d.pbarWidth = tw(Pbar->width());
    if (MSFlexGrid1->y() == 0 && FrmComandos->y() == 0)
        d.gridTop = 400;   // the design position before the first layout
    d = Distribuir(d);
    FrmFiltros->setGeometry(0, px(d.filtTop), px(d.filtWidth), px(d.filtHeight));
    MSFlexGrid1->setGeometry(0, px(d.gridTop), px(d.gridWidth), px(d.gridHeight));
    FrmComandos->setGeometry(0, px(d.cmdTop), px(d.cmdWidth), px(d.cmdHeight));
    // The status bar is placed straight from pixel sizes, pinned to the bottom edge at full width.
    StatusBar1->setGeometry(0, height() - StatusBar1->height(), width(), StatusBar1->height());
    // Only the position comes from Distribuir. Pbar keeps its own width, or 100 pixels while it
    // has none, and is always 12 pixels high.
    Pbar->setGeometry(px(d.pbarLeft), px(d.pbarTop), Pbar->width() > 0 ? Pbar->width() : 100, 12);
    // CmdCancel is moved but keeps its size.
    CmdCancel->move(px(d.cancelLeft), px(d.cancelTop));
}

// ---------------------------------------------------------------------------------
// Current cell, cell looks and the events of the inner controls

void ZbDbGrid::setRowCol(int row, int col)
{
    // The current cell is always a cell of the grid (row 0 is the caption row).
    if (row < 0 || row >= MSFlexGrid1->rows() || col < 0 || col >= MSFlexGrid1->cols())
        return;
    // Row 0 is accepted but only stored, because the caption row has no model index to make
    // current. For body rows, setting the index fires currentChanged, so celdaActualCambio runs
    // with its leave and enter signals before the lines below, unless moviendoCelda_ is set.
    if (row >= 1)
        MSFlexGrid1->setCurrentIndex(MSFlexGrid1->model()->index(row - 1, col));
    fila_ = row;
    columna_ = col;
}

void ZbDbGrid::seleccionarColumna(int col)
{
    // The row-number column is no column of the statement; during a load the page is not there yet.
    if (cargando_ || col < 1 || col >= MSFlexGrid1->cols() || MSFlexGrid1->rows() < 2)
        return;
    // Row 1 of the column becomes current first. The whole column is then selected, replacing any
    // earlier selection.
    setRowCol(1, col);
    QAbstractItemModel* m = MSFlexGrid1->model();
    MSFlexGrid1->selectionModel()->select(QItemSelection(m->index(0, col), m->index(m->rowCount() - 1, col)),
                                          QItemSelectionModel::ClearAndSelect);
}

QColor ZbDbGrid::CellBackColor(int row, int col) const
{
    const auto it = estilos_.constFind(claveCelda(row, col));
    // Cells with no entry, or with an invalid colour, report white, the same colour resaltarCelda
    // restores.
    return it == estilos_.constEnd() || !it->fondo.isValid() ? kBlanco : it->fondo;
}

void ZbDbGrid::setCellBackColor(int row, int col, const QColor& color)
{
    // operator[] creates the entry, so even setting white stores one. Row 0 colours belong to the
    // header, so only its viewport is repainted.
    estilos_[claveCelda(row, col)].fondo = color;
    if (row == 0)
        MSFlexGrid1->horizontalHeader()->viewport()->update();
    else
        MSFlexGrid1->viewport()->update();
}

bool ZbDbGrid::CellFontBold(int row, int col) const
{
    const auto it = estilos_.constFind(claveCelda(row, col));
    return it != estilos_.constEnd() && it->negrita;
}

void ZbDbGrid::setCellFontBold(int row, int col, bool bold)
{
    estilos_[claveCelda(row, col)].negrita = bold;
    // Only the body is repainted, because the header painter uses the colour and ignores bold.
    MSFlexGrid1->viewport()->update();
}

void ZbDbGrid::limpiarEstilos()
{
    estilos_.clear();
    MSFlexGrid1->viewport()->update();
    MSFlexGrid1->horizontalHeader()->viewport()->update();
}

void ZbDbGrid::resaltarCelda(int row, int col, bool entrar)
{
    // Leaving a cell writes white and not-bold rather than removing the entry, so the cell looks
    // plain but keeps a stored style.
    setCellBackColor(row, col, entrar ? kCian : kBlanco);
    setCellFontBold(row, col, entrar);
}

void ZbDbGrid::celdaActualCambio(int row, int col)
{
    // Nothing happens while moviendoCelda_ is set, or when the cell did not change, so a repeated
    // current index emits nothing.
    if (moviendoCelda_ || (row == fila_ && col == columna_))
        return;
    // The unhighlight uses fila_ and columna_ while they still hold the previous cell. They change
    // only between the two signals, so LeaveCell handlers see the old cell and EnterCell handlers
    // the new one.
    if (pPintaFilaSel)
        resaltarCelda(fila_, columna_, false);
    emit MSFlexGridLeaveCell();
    fila_ = row;
    columna_ = col;
    if (pPintaFilaSel)
        resaltarCelda(row, col, true);
    emit MsFlexGridEnterCell();
    emit MSFlexGridRowColChange();
}

// The key-down signal passes the code and the shift state by reference, so handlers may change
// them; the code as they left it is returned. A key-press with the character's code follows only
// when the key produces printable text.
int ZbDbGrid::teclaAbajo(QKeyEvent* ke, void (ZbDbGrid::*abajo)(int&, int&), void (ZbDbGrid::*pulsada)(int&))
{
    int code = plat::keys::CodeOf(ke);
    int shift = plat::keys::ShiftOf(ke->modifiers());
    emit(this->*abajo)(code, shift);
    if (!ke->text().isEmpty() && ke->text()[0].isPrint()) {
        int ascii = ke->text()[0].unicode();
        emit(this->*pulsada)(ascii);
    }
    return code;
}

// The position stays in the coordinates of the widget that got the event. Only its unit changes,
// to twips at this widget's scale, before the signal passes button, shift, x and y by reference.
void ZbDbGrid::raton(QMouseEvent* me, void (ZbDbGrid::*senal)(int&, int&, float&, float&))
{
    int boton = plat::keys::ButtonOf(me->button());
    int shift = plat::keys::ShiftOf(me->modifiers());
    float x = float(plat::twips::FromPixels(me->position().x(), this));
    float y = float(plat::twips::FromPixels(me->position().y(), this));
    emit(this->*senal)(boton, shift, x, y);
}

bool ZbDbGrid::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (watched == MSFlexGrid1) {
        if (t == QEvent::KeyPress) {
            // The key-down handlers run first and may change the code. MSFlexGrid1_KeyDown then
            // receives that result, not the raw key.
            const int code = teclaAbajo(static_cast<QKeyEvent*>(event), &ZbDbGrid::MSFlexGridKeyDown,
                                        &ZbDbGrid::MSFlexGridKeyPress);
            MSFlexGrid1_KeyDown(code);
            // For codes 33 and 34 the event is consumed, so the inner grid's own key handling
            // never sees it. Every other key goes on to the grid.
            return code == 33 || code == 34;
        }
        if (t == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(event);
            int code = plat::keys::CodeOf(ke);
            int shift = plat::keys::ShiftOf(ke->modifiers());
            emit MSFlexGridKeyUp(code, shift);
        } else if (t == QEvent::FocusIn) {
            emit MsFlexGridGotFocus();
        } else if (t == QEvent::FocusOut) {
            emit MsFlexGridLostFocus();
        }
        return false;
    }
    if (watched == MSFlexGrid1->viewport()) {
        if (t == QEvent::MouseButtonPress) {
            raton(static_cast<QMouseEvent*>(event), &ZbDbGrid::MSFlexGridMouseDown);
        } else if (t == QEvent::MouseButtonRelease) {
            // Releasing the mouse applies the highlight to the current cell again after the click.
            if (pPintaFilaSel)
                resaltarCelda(fila_, columna_, true);
            emit MsFlexGridClick();
        } else if (t == QEvent::MouseButtonDblClick) {
            emit MsFlexGridDblClick();
        }
        return false;
    }
    if (watched == txtEdit1) {
        switch (t) {
        // Entering the edit box takes the highlight off the current cell and puts it on the box,
        // through a style sheet with the same cyan and bold.
        case QEvent::FocusIn:
            setCellFontBold(fila_, columna_, false);
            setCellBackColor(fila_, columna_, kBlanco);
            txtEdit1->setStyleSheet(QStringLiteral("background: rgb(0,255,255); font-weight: bold;"));
            emit txtEditGotFocus();
            break;
        case QEvent::FocusOut:
            // Leaving the edit box only resets its own look; the cell's highlight is not restored
            // here.
            txtEdit1->setStyleSheet(QStringLiteral("background: rgb(255,255,255); font-weight: normal;"));
            emit txtEditLostFocus();
            break;
        case QEvent::MouseButtonRelease:
            emit txtEditClick();
            break;
        case QEvent::MouseButtonDblClick:
            emit txtEditDblClick();
            break;
        case QEvent::MouseMove:
            // The edit box reports its mouse moves under this name.
            raton(static_cast<QMouseEvent*>(event), &ZbDbGrid::txtEditMouseDown);
            break;
        case QEvent::KeyPress:
            teclaAbajo(static_cast<QKeyEvent*>(event), &ZbDbGrid::txtEditKeyDown, &ZbDbGrid::txtEditKeyPress);
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == txtBuscar && t == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Enter in the search box runs Buscar and is consumed, so the box itself never handles it.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Buscar();
            return true;
        }
        return false;
    }
    // The keyboard reaches the page-size box itself (its edit box is handed the keys
    // without being told), so both are watched.
    if ((watched == CboRegistros || watched == CboRegistros->lineEdit()) && t == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            CboRegistros_KeyDown();
            return true;
        }
        // Delete passes through, so selected digits can still be removed.
        if (ke->key() == Qt::Key_Delete)
            return false;
        // Only digits can be typed (backspace neither).
        const QString txt = ke->text();
        // Arrows and other keys without text pass through. Backspace is stopped whether or not it
        // carries text, because a "\b" text fails the digit test below.
        if (txt.isEmpty())
            return ke->key() == Qt::Key_Backspace;
        // A single typed digit passes, while any other text, or several characters at once, is
        // consumed.
        return !(txt.size() == 1 && txt[0] >= u'0' && txt[0] <= u'9');
    }
    // Events on other objects, and other events on the search and page-size boxes, get the base
    // handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace controls
