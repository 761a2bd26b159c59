/*
 * Builds a modal tree of nesting codes from one statement, lets the operator find and pick or
 * check nodes, and leaves the answer in ValorDevuelto or Valores. Cargar chooses a builder: the
 * family builder hangs each family under the parent code its statement returns, and the automatic
 * builder hangs each code under the longest key already in the tree that begins it. Both builders
 * read every row into memory through prepararArbol before adding nodes. Nodes are reached through
 * two indexes kept by agregarNodo and emptied by quitarNodos: claves_ by upper-cased key and
 * nodos_ in the order added. The propagando_ flag stays set while code changes nodes, so the
 * itemChanged handler does not pass those changes down the tree.
 */
#include "lookup/Lib_FrmCons3Tree.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "lookup/ArmadoConsulta.h"
#include "lookup/Presentador.h"
#include "platform/Ado.h"
#include "platform/ui/ControlCharacters.h"
#include "platform/ui/KeyCodes.h"
#include "platform/SqlClauses.h"
#include "platform/StepRunner.h"
#include "platform/ui/Twips.h"
#include "platform/Vb.h"
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>
#include <functional>

using plat::AppError;

namespace {

// One helper is built on the first call and shared by every later call in this file.
brindel::Utilidades& util()
{
    static brindel::Utilidades u;
    return u;
}

// Runs one step of a procedure under the error report: true to go on.
bool paso(const QString& rutina, const std::function<void()>& f)
{
    // Errors go to ManejoErrores under the routine's name. The step ends the caller's procedure
    // only when the runner reports Left.
    return plat::RunRetrying(f, [&](const plat::AppError& e) { return ManejoErrores(e, -1, rutina); })
        != plat::StepEnd::Left;
}

} // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Consulta..."));
    setModal(true);

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    lblFieldName = new QLabel(picFields);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    // Only one search box exists, as index 0. The event filter is what turns its F5 into a new
    // search.
    auto* caja = new QLineEdit(picFields);
    caja->setObjectName(QStringLiteral("CmbSearch_0"));
    caja->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    caja->installEventFilter(this);
    plat::DropNuls({caja});
    CmbSearch.push_back(caja);
    connect(caja, &QLineEdit::textChanged, this, [this] { CmbSearch_Change(0); });

    TreeV = new QTreeWidget(picFields);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setHeaderHidden(true);
    TreeV->setColumnCount(1);
    TreeV->setRootIsDecorated(true);
    TreeV->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeV->installEventFilter(this);
    // Changes to column 0 pass down the tree only when the dialog shows check boxes and code is
    // not already changing nodes. Text and check changes made by the builders arrive here while
    // propagando_ is set and are skipped.
    connect(TreeV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
        if (col == 0 && !propagando_ && CheckBoxes)
            TreeV_NodeCheck(it);
    });
    connect(TreeV, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    CmdNueva = new QPushButton(QStringLiteral("&Nueva Busqueda"), Frame1);
    CmdNueva->setObjectName(QStringLiteral("CmdNueva"));
    CmdCancelar = new QPushButton(QStringLiteral("&Cancelar"), Frame1);
    CmdCancelar->setObjectName(QStringLiteral("CmdCancelar"));
    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), Frame1);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    // With no default button, Enter in the search box or tree does not press Aceptar.
    for (QPushButton* b : {CmdNueva, CmdCancelar, CmdAceptar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
    connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });

    MNU_Emergente = new QMenu(this);
    MNU_Emergente->setObjectName(QStringLiteral("MNU_Emergente"));
    MNU_Emergente->addAction(QStringLiteral("Llenar Con Posibles Valores"))->setObjectName(QStringLiteral("MNU_Llena"));
    MNU_Emergente->addSeparator()->setObjectName(QStringLiteral("MNU_Separador"));
    MNU_Emergente->addAction(QStringLiteral("Cancelar"))->setObjectName(QStringLiteral("MNU_Cancelar"));

    // A fixed layout: resizing the window moves nothing.
    auto px = [this](double t) { return plat::twips::ToPixels(t, this); };
    // Sizes are in twips and converted to pixels. For example, Cancelar starts at (6000 - 1695) /
    // 2 = 2152 twips, which centres it, and Aceptar starts at 6000 - 1755 = 4245 and ends at 5940,
    // leaving the same 60-twip margin as the left edge.
    const int ancho = 6000, alto = 7200;
    picFields->setGeometry(0, 0, px(ancho), px(alto - 600));
    lblFieldName->setGeometry(px(60), px(30), px(ancho - 120), px(255));
    caja->setGeometry(px(60), px(300), px(ancho - 120), px(315));
    TreeV->setGeometry(px(60), px(660), px(ancho - 120), px(alto - 1320));
    Frame1->setGeometry(0, px(alto - 540), px(ancho), px(375));
    CmdNueva->setGeometry(px(60), 0, px(1695), px(375));
    CmdCancelar->setGeometry(px((ancho - 1695) / 2), 0, px(1695), px(375));
    CmdAceptar->setGeometry(px(ancho - 1755), 0, px(1695), px(375));
    resize(px(ancho), px(alto - 120));
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

// The relative column is the largest smaller code whose trimmed length is shorter. For families
// 01, 0101 and 010101, the row 010101 gets 0101, and 01 gets NULL and goes under the root. ORDER
// BY IdFamilia brings each parent before its children, and empty codes are left out.
QString Lib_FrmCons3Tree::SentenciaFamilias()
{
    // Both levels name the family view plainly, so a user limited to the restricted
    // views reads the same families in the tree and in its parents.
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ")
        + QStringLiteral("(SELECT     TOP 1 idfamilia FROM v_ta_familias a  ")
        + QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia)))) ")
        + QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia");
}

// ---- nodes ----------------------------------------------------------------------------------

QTreeWidgetItem* Lib_FrmCons3Tree::Nodo(const QString& clave) const { return claves_.value(clave.toUpper()); }

// Returns the key as it was given to agregarNodo, which is not upper-cased, or an empty string for
// a null node.
QString Lib_FrmCons3Tree::ClaveDe(const QTreeWidgetItem* nodo) const
{
    return nodo ? nodo->data(0, Qt::UserRole).toString() : QString();
}

QString Lib_FrmCons3Tree::PadreDe(const QString& clave) const
{
    QTreeWidgetItem* n = Nodo(clave);
    return n && n->parent() ? ClaveDe(n->parent()) : QString();
}

QTreeWidgetItem* Lib_FrmCons3Tree::NodoSeleccionado() const
{
    const auto sel = TreeV->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

// An unknown key leaves the selection as it is.
void Lib_FrmCons3Tree::Seleccionar(const QString& clave)
{
    if (QTreeWidgetItem* n = Nodo(clave)) {
        TreeV->setCurrentItem(n);
        n->setSelected(true);
        TreeV->scrollToItem(n);
    }
}

bool Lib_FrmCons3Tree::Marcado(const QString& clave) const
{
    QTreeWidgetItem* n = Nodo(clave);
    return n && n->checkState(0) == Qt::Checked;
}

void Lib_FrmCons3Tree::Marcar(const QString& clave, bool marcado)
{
    if (QTreeWidgetItem* n = Nodo(clave))
        n->setCheckState(0, marcado ? Qt::Checked : Qt::Unchecked);   // itemChanged propagates
}

// A repeated key, with case ignored, throws 35602 before any item is created, so the two indexes
// stay in step with the tree.
QTreeWidgetItem* Lib_FrmCons3Tree::agregarNodo(QTreeWidgetItem* padre, const QString& clave, const QString& texto)
{
    const QString k = clave.toUpper();
    if (claves_.contains(k))
        throw AppError(35602, QStringLiteral("La clave no es única en la colección"));
    auto* n = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(TreeV);
    n->setText(0, texto);
    n->setData(0, Qt::UserRole, clave);
    // A node becomes checkable only if CheckBoxes is set at the time it is added, so changing
    // CheckBoxes later does not affect nodes already in the tree.
    if (CheckBoxes) {
        n->setFlags(n->flags() | Qt::ItemIsUserCheckable);
        n->setCheckState(0, Qt::Unchecked);
    }
    claves_.insert(k, n);
    nodos_.push_back(n);
    return n;
}

void Lib_FrmCons3Tree::quitarNodos()
{
    // Clearing the tree can emit item signals, and the flag stops them from reaching
    // TreeV_NodeCheck.
    propagando_ = true;
    TreeV->clear();
    claves_.clear();
    nodos_.clear();
    propagando_ = false;
}

// ---- load and builders ------------------------------------------------------------------------

void Lib_FrmCons3Tree::showEvent(QShowEvent* e)
{
    // The first display loads the tree. After Descargar resets the flag, the next display loads it
    // again.
    if (!cargado_)
        Cargar();
    QDialog::showEvent(e);
}

void Lib_FrmCons3Tree::Cargar()
{
    // The flag is set before the steps run, so a failed load is not retried by the next showEvent.
    cargado_ = true;
    const std::vector<plat::Step> pasos = {
        [&] { Valores = std::make_shared<QStringList>(); },
        [&] { quitarNodos(); },
        [&] { /* check boxes follow CheckBoxes as the nodes are added */ },
        [&] {
            // Any statement that mentions the family view is replaced by SentenciaFamilias,
            // whatever else it selects.
            if (plat::sql::ContainsInCode(SQL, u"v_ta_familias"))
                ArmarTreeVFamilias();
            else
                ArmarTreeVAutomatico();
        },
    };
    plat::RunSteps(pasos, [](const AppError& e) { return ManejoErrores(e, -1, QStringLiteral("FORM_LOAD")); });
}

bool Lib_FrmCons3Tree::prepararArbol(const QString& sentencia, std::vector<QVariantList>& filas)
{
    quitarNodos();
    propagando_ = true;
    // Root key "A" is the prefix of every code key, and it stays even when the statement returns
    // no rows.
    QTreeWidgetItem* raiz = agregarNodo(nullptr, QStringLiteral("A"), QStringLiteral("Consulta..."));
    raiz->setExpanded(true);
    TreeV->setCurrentItem(raiz);
    propagando_ = false;

    QString s = sentencia;
    ado::Recordset rs;
    gDB().AbrirRecordset(s, rs, &gDB().gCnn(), 0, 1, -1, true);
    // Both builders pass SQL itself, so SQL takes back the statement text s holds after the open.
    if (sentencia == SQL)
        SQL = s;
    // A statement that fails to open or returns no rows leaves only the root, and the builder
    // stops.
    if (rs.State() != ado::adStateOpen || (rs.BOF() && rs.EOF_())) {
        gDB().CierraRecordset(rs);
        return false;
    }
    while (!rs.EOF_()) {
        QVariantList fila;
        // Every field of each row is kept. The builders use field 0 as the code, field 1 as the
        // description and, for families, field 2 as the parent.
        for (int i = 0; i < rs.FieldCount(); ++i)
            fila << rs.Fields(i).Value;
        filas.push_back(fila);
        rs.MoveNext();
    }
    gDB().CierraRecordset(rs);
    return true;
}

namespace {
QString codigoDe(const QVariant& v)
{
    // A NULL code throws 94 inside the row's step, so the error report decides whether to skip
    // that row or stop building.
    if (v.isNull())
        throw AppError(94, QStringLiteral("Uso no válido de Null"));
    return vb::Str(v);
}
} // namespace

void Lib_FrmCons3Tree::ArmarTreeVFamilias()
{
    const QString rutina = QStringLiteral("ArmarTreeVFamilias");
    std::vector<QVariantList> filas;
    // SQL is overwritten with the family statement, which is why F5 conditions do not survive this
    // builder.
    if (!paso(rutina, [&] { SQL = SentenciaFamilias(); }))
        return;
    bool hay = false;
    if (!paso(rutina, [&] { hay = prepararArbol(SQL, filas); }) || !hay)
        return;
    propagando_ = true;
    for (const QVariantList& f : filas) {
        const bool sigue = paso(rutina, [&] {
            const QString codigo = codigoDe(f.value(0));
            const QVariant relativo = f.value(2);
            // A NULL relative puts the family directly under the root, which is always the first
            // node added.
            QTreeWidgetItem* padre = nodos_.first();
            if (!relativo.isNull()) {
                padre = Nodo(QStringLiteral("A") + vb::Str(relativo));
                // The parent must already be in the tree. Because the statement sorts by code, a
                // missing parent means the relative code produced no node of its own.
                if (!padre)
                    throw AppError(35601, QStringLiteral("No se encontró el elemento"));
            }
            // The node text is "code - description", which CmbSearch_Change splits at the first
            // dash. A NULL description goes through vb::NZ.
            agregarNodo(padre, QStringLiteral("A") + codigo, codigo + QStringLiteral(" - ") + vb::NZ(f.value(1)));
        });
        if (!sigue)
            break;
    }
    propagando_ = false;
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico()
{
    const QString rutina = QStringLiteral("ArmarTreeVAutomatico");
    std::vector<QVariantList> filas;
    bool hay = false;
    if (!paso(rutina, [&] { hay = prepararArbol(SQL, filas); }) || !hay)
        return;
    propagando_ = true;
    for (const QVariantList& f : filas) {
        const bool sigue = paso(rutina, [&] {
            const QString codigo = codigoDe(f.value(0));
            const QString clave = QStringLiteral("A") + codigo;
            // The longest key already in the tree that begins the new key.
            QTreeWidgetItem* padre = nullptr;
            // The search starts with the full key and shortens it one character at a time. For
            // rows 1, 11, 111 and 12, key A111 finds A11, and A12 falls back to A1. A code that
            // arrives before its shorter prefix hangs higher up, because only nodes already added
            // are searched.
            for (qsizetype largo = clave.size(); largo >= 1 && !padre; --largo)
                padre = Nodo(clave.left(largo));
            if (!padre)
                padre = nodos_.first();
            agregarNodo(padre, clave, codigo + QStringLiteral(" - ") + vb::NZ(f.value(1)));
        });
        if (!sigue)
            break;
    }
    propagando_ = false;
}

// ---- events -----------------------------------------------------------------------------------

void Lib_FrmCons3Tree::Descargar()
{
    // Resetting cargado_ makes the next display rebuild the tree from SQL.
    quitarNodos();
    cargado_ = false;
}

void Lib_FrmCons3Tree::ResponderSinMostrar(const QVariant& valor)
{
    Valores = std::make_shared<QStringList>();
    // An invalid value is answered as an empty string, and Valores is replaced by an empty list.
    ValorDevuelto = valor.isValid() ? valor : QVariant(QString());
}

void Lib_FrmCons3Tree::CmbSearch_KeyDown(int Index, int KeyCode, int)
{
    // An index with no box yields null, and the key is ignored.
    QLineEdit* caja = CmbSearch.value(Index);
    if (!caja)
        return;
    if (KeyCode == plat::keys::F5) {
        caja->setProperty("Tag", QStringLiteral("Descripcion"));
        // If ArmarBusquedaArbol throws, nothing after it in the block runs, so SQL, sqlBase_ and
        // the box text stay as they were.
        const bool sqlServer = consulta::PatronesDeSqlServer(gDB().gCnn().backend());
        // A statement no condition can safely be added to (an unclosed literal) is
        // neither changed nor loaded again.
        plat::GoOnAfterError([&] {
            const consulta::BusquedaArbol b = consulta::ArmarBusquedaArbol(SQL, caja->text(), sqlServer);
            colaOrden_ = b.colaOrden;
            SQL = b.sql;
            // Emptying the box fires CmbSearch_Change with an empty string. That text matches the
            // first node, so the root is selected before the reload.
            caja->setText(QString());
            sqlBase_ = b.sqlBase;
            Cargar();
        });
    } else if (KeyCode == plat::keys::Down || KeyCode == plat::keys::Up || KeyCode == plat::keys::PageDown
               || KeyCode == plat::keys::PageUp) {
        TreeV->setFocus();
    }
}

void Lib_FrmCons3Tree::CmbSearch_Change(int Index)
{
    const QString texto = CmbSearch.value(Index) ? CmbSearch[Index]->text() : QString();
    // Nodes are tried in the order they were added and the first match wins. The root's text has
    // no dash, so its code part is empty and its description is "Consulta...".
    for (QTreeWidgetItem* n : nodos_) {
        const QString t = n->text(0);
        const int guion = int(t.indexOf(QLatin1Char('-')));
        const QString codigo = guion < 0 ? QString() : vb::Trim(t.left(guion));
        const QString desc = guion < 0 ? vb::Trim(t) : vb::Trim(t.mid(guion + 1));
        // The match is on the start of either part with case ignored. Typing "01" finds the first
        // node whose code or description begins with 01.
        if (desc.startsWith(texto, Qt::CaseInsensitive) || codigo.startsWith(texto, Qt::CaseInsensitive)) {
            TreeV->setCurrentItem(n);
            n->setSelected(true);
            TreeV->scrollToItem(n);
            return;
        }
    }
}

void Lib_FrmCons3Tree::TreeV_NodeCheck(QTreeWidgetItem* nodo)
{
    // The whole subtree takes the node's state; nodes above it are never changed.
    if (!nodo)
        return;
    propagando_ = true;
    const Qt::CheckState estado = nodo->checkState(0);
    // Each child gets the node's state and then passes it to its own children, depth first. The
    // flag keeps these setCheckState calls from re-entering through itemChanged.
    std::function<void(QTreeWidgetItem*)> bajar = [&](QTreeWidgetItem* n) {
        for (int i = 0; i < n->childCount(); ++i) {
            n->child(i)->setCheckState(0, estado);
            bajar(n->child(i));
        }
    };
    bajar(nodo);
    propagando_ = false;
}

void Lib_FrmCons3Tree::CmdAceptar_Click()
{
    const QString rutina = QStringLiteral("CmdAceptar_Click");
    const bool esFamilia = vb::Same(CampoDevuelto, QStringLiteral("IDFAMILIA"));
    const bool esPosicion = vb::Same(CampoDevuelto, QStringLiteral("IDPOSICION"));
    const bool esCodigo = vb::Same(CampoDevuelto, QStringLiteral("CODIGO"));
    if (!Valores)
        Valores = std::make_shared<QStringList>();

    if (CheckBoxes) {
        // Checked nodes are read in the order they were added. The returned code is the key
        // without its leading "A".
        for (QTreeWidgetItem* n : nodos_) {
            if (n->checkState(0) != Qt::Checked)
                continue;
            const bool sigue = paso(rutina, [&] {
                const QString codigo = ClaveDe(n).mid(1);
                if (esFamilia || esCodigo) {
                    Valores->append(vb::Trim(codigo));
                } else if (esPosicion) {
                    // A position code is looked up in MA_POSICIONES, and only codes found there
                    // add a value. For any other CampoDevuelto, checked nodes add nothing.
                    ado::Recordset rs;
                    if (gDB().ExisteEnTabla(QStringLiteral("MA_POSICIONES"), codigo, QStringLiteral("IDPOSICION"), &rs,
                                            8, QString(), true))
                        Valores->append(util().ValorNoNulo(rs.Value(CampoDevuelto)));
                    gDB().CierraRecordset(rs);
                }
            });
            // A step that ends the procedure returns without hiding, so the dialog stays open.
            if (!sigue)
                return;
        }
    } else {
        const bool sigue = paso(rutina, [&] {
            QTreeWidgetItem* n = NodoSeleccionado();
            if (!n)
                throw AppError(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
            const QString codigo = ClaveDe(n).mid(1);
            auto buscar = [&](const QString& tabla, const QString& campo) -> std::optional<QString> {
                ado::Recordset rs;
                std::optional<QString> r;
                if (gDB().ExisteEnTabla(tabla, codigo, campo, &rs, 8, QString(), true))
                    r = util().ValorNoNulo(rs.Value(CampoDevuelto));
                gDB().CierraRecordset(rs);
                return r;
            };
            std::optional<QString> valor;
            if (esFamilia) {
                valor = buscar(QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"));
            } else if (esPosicion) {
                valor = buscar(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"));
            } else if (esCodigo) {
                // A code is looked up first among the cost centres, then among the accounts. A
                // code found in neither returns an empty string.
                valor = buscar(QStringLiteral("TA_CCOSTO"), QStringLiteral("CODIGO"));
                if (!valor)
                    valor = buscar(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"));
            } else {
                // Other values of CampoDevuelto leave ValorDevuelto untouched, but the dialog
                // still closes.
                return;
            }
            ValorDevuelto = valor.value_or(QString());
        });
        if (!sigue)
            return;
    }
    // Hiding a modal QDialog ends its exec loop, and the driver then reads the members.
    hide();
}

void Lib_FrmCons3Tree::CmdCancelar_Click() { lookup::Cancelar(*this); }

// Escape and the close button go through the same cancel path as the Cancelar button.
void Lib_FrmCons3Tree::reject() { CmdCancelar_Click(); }

void Lib_FrmCons3Tree::CmdNueva_Click()
{
    // The builder reports its own errors.
    ArmarTreeVAutomatico();
}

bool Lib_FrmCons3Tree::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && obj == CmbSearch.value(0)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A code of 0 means the key is not one this dialog handles. Only F5 is swallowed, so typed
        // characters and arrow keys still reach the box. Key presses on the tree go to the base
        // filter.
        const int codigo = plat::keys::CodeOf(k);
        if (codigo != 0)
            CmbSearch_KeyDown(0, codigo, 0);
        return codigo == plat::keys::F5;
    }
    return QDialog::eventFilter(obj, e);
}
