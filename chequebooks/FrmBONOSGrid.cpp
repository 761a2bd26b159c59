/*
 * The cheque-book module's main window: a paged grid of stored books, a toggle that adds and
 * shades voided ones, and F1 to F3 and Esc buttons to reload, open the entry form, open the print
 * form or close. Form_Load starts the run, applies the skin and loads the list as steps, with
 * errors passed to TratarError. Child forms are shown through one opener shared by every instance,
 * and the grid reloads after the entry form closes. Keys of the child controls pass through the
 * form's filter first, so the function keys work wherever focus is.
 */
#include "chequebooks/FrmBONOSGrid.h"
#include "app/ModGlobal.h"
#include "chequebooks/FrmPrintChequeras.h"
#include "chequebooks/frmV_MV_BONOS.h"
#include "controls/ZbDbGrid.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A single opener shared by every instance; it stays empty until SetAbridor sets one.
FrmBONOSGrid::Abridor& AbridorActual()
{
    static FrmBONOSGrid::Abridor a;
    return a;
}

void Abrir(QDialog& formulario)
{
    // With an opener set, the form is handed to it; otherwise it runs modally through exec.
    if (AbridorActual())
        AbridorActual()(formulario);
    else
        formulario.exec();
}

} // namespace

void FrmBONOSGrid::SetAbridor(Abridor abridor)
{
    AbridorActual() = std::move(abridor);
}

FrmBONOSGrid::FrmBONOSGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmBONOSGrid"));
    setWindowTitle(QStringLiteral("Emisión de Bonos (Chequeras)"));
    ZbDbGrid1 = new controls::ZbDbGrid(this);
    ZbDbGrid1->setObjectName(QStringLiteral("ZbDbGrid1"));
    // Design values of this list: paged on ID, no column chooser, day-first dates.
    ZbDbGrid1->setPrimaryKey(QStringLiteral("ID"));
    // cmdCargar_Click sets the page size to 2000 before each load.
    ZbDbGrid1->setPageSize(4000);
    ZbDbGrid1->setAnchoColFijo(false);
    ZbDbGrid1->setColumnas(false);
    ZbDbGrid1->setOrdenSent(0);
    ZbDbGrid1->setFormatDate(103);

    chkAnuladas = new QCheckBox(QStringLiteral("Ver Anuladas"), this);
    chkAnuladas->setObjectName(QStringLiteral("chkAnuladas"));
    // Each entry's destino points at the member that receives its button, so the connects below
    // can use those members.
    struct Boton {
        QPushButton** destino;
        const char* nombre;
        const char* titulo;
        const char* ayuda;
    };
    const Boton botones[] = {
        {&cmdCargar, "cmdCargar", "[F1] Cargar", "Cargar Grilla"},
        {&cmdEdit, "cmdEdit", "[F2] ABM", "Altas, Bajas y Modificaciones"},
        {&cmdPrint, "cmdPrint", "[F3] Imprimir", "Imprime las Constancias de las Chequeras No Impresas"},
        {&cmdSalir, "cmdSalir", "[ESC] Salir", "Salir"},
    };
    auto* fila = new QHBoxLayout;
    fila->addWidget(chkAnuladas);
    fila->addStretch();
    for (const Boton& b : botones) {
        *b.destino = new QPushButton(QString::fromUtf8(b.titulo), this);
        (*b.destino)->setObjectName(QString::fromLatin1(b.nombre));
        (*b.destino)->setToolTip(QString::fromUtf8(b.ayuda));
        (*b.destino)->setAutoDefault(false);
        fila->addWidget(*b.destino);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(fila);
    raiz->addWidget(ZbDbGrid1, 1);
    resize(900, 560);

    // These connects must follow the loop, which fills the button members.
    connect(cmdCargar, &QPushButton::clicked, this, &FrmBONOSGrid::cmdCargar_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &FrmBONOSGrid::cmdEdit_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &FrmBONOSGrid::cmdPrint_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &FrmBONOSGrid::cmdSalir_Click);
    // The form sees the keys of all its controls first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

FrmBONOSGrid::~FrmBONOSGrid() = default;

void FrmBONOSGrid::Form_Load(const QString& lineaComando)
{
    // The list is first loaded only after the run has started and the skin has been applied.
    const std::vector<plat::Step> pasos = {
        [&] { IniciarFormularioPrincipal(lineaComando, DB_Dll::TablasChequeras()); },
        [&] { AplicarSkin(this); },
        [&] { cmdCargar_Click(); },
    };
    plat::RunSteps(pasos, [](const plat::AppError& e) { return gUtil().TratarError(e, -1, QStringLiteral("Form_Load")); });
}

void FrmBONOSGrid::cmdCargar_Click()
{
    // With the toggle on, the ANULADO column is added and the filter dropped. In both queries the
    // book number is column 1, which cmdEdit_Click reads.
    if (chkAnuladas->isChecked())
        ZbDbGrid1->setSQL(QStringLiteral("SELECT IDBONO AS [Nro Chequera],Cuenta,DescripcionCuenta as Descripcion,DESDE,HASTA,"
                                         "UNITARIO,TOTAL, FECHACARGA,DIASVENCIMIENTO, ANULADO FROM v_mv_bonos order by idbono"));
    else
        ZbDbGrid1->setSQL(QStringLiteral("SELECT IDBONO AS [Nro Chequera],Cuenta,DescripcionCuenta as Descripcion,DESDE,HASTA,"
                                         "UNITARIO,TOTAL, (FECHACARGA)as FECHACARGA,DIASVENCIMIENTO FROM v_mv_bonos where "
                                         "anulado=0  order by idbono"));
    ZbDbGrid1->setPageSize(2000);
    ZbDbGrid1->LoadZbDBGrid();
    // Shading runs only when voided books are listed, since only that query returns their mark.
    if (chkAnuladas->isChecked())
        PintarAnuladas();
}

void FrmBONOSGrid::PintarAnuladas()
{
    plat::FlexGrid* g = ZbDbGrid1->MsFlexGrid;
    const int columnas = g->cols();
    // The mark is found by its caption (else it is the column before the key).
    int marcaCol = columnas - 2;
    // The search starts at column 1, and the last matching caption wins.
    for (int c = 1; c < columnas; ++c)
        if (g->text(0, c).compare(QLatin1String("ANULADO"), Qt::CaseInsensitive) == 0)
            marcaCol = c;
    // Cells are painted where they are: the cursor stays where the load left it.
    for (int r = 1; r < g->rows(); ++r) {
        const QString marca = vb::Trim(g->text(r, marcaCol));
        bool numero = false;
        const double v = marca.toDouble(&numero);
        // A numeric mark counts as voided when it is non-zero; a text mark is upper-cased for
        // TextoABooleano. Unvoided rows are painted white.
        const bool anulado = numero ? v != 0 : TextoABooleano(marca.toUpper());
        for (int c = 1; c < columnas; ++c)
            ZbDbGrid1->setCellBackColor(r, c, anulado ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white));
    }
}

void FrmBONOSGrid::cmdEdit_Click()
{
    plat::FlexGrid* g = ZbDbGrid1->MsFlexGrid;
    // Row() is the grid's current row, and row 0 holds the captions.
    const int fila = ZbDbGrid1->Row();
    // The current row's book; the caption row, or an empty list, leaves the number box empty
    // for the clerk to type the first book's number.
    const QString libro = fila >= 1 && fila < g->rows() ? vb::Trim(g->text(fila, 1)) : QString();
    {
        // The form lives only in this block, so it is destroyed before the grid reloads.
        frmV_MV_BONOS frm(this);
        frm.lEsModificacion = true;
        frm.setAbiertoPorLista(true);
        frm.Form_Load();
        frm.Campo(QStringLiteral("IDBONO"))->setText(libro);
        Abrir(frm);
    }
    // The list is reloaded so changes made in the entry form show.
    cmdCargar_Click();
}

void FrmBONOSGrid::cmdPrint_Click()
{
    FrmPrintChequeras frm(this);
    Abrir(frm);
}

void FrmBONOSGrid::cmdSalir_Click()
{
    close();
}

void FrmBONOSGrid::closeEvent(QCloseEvent* event)
{
    // The close is always accepted, so the run ends through TerminarFormularioPrincipal.
    event->accept();
    // The module's top-level form: the run ends here, with its exit time logged.
    TerminarFormularioPrincipal(descargado_);
}

bool FrmBONOSGrid::FormKeyDown(int key)
{
    // True means the key was handled here and must go no further.
    switch (key) {
    case Qt::Key_F1: cmdCargar_Click(); return true;
    case Qt::Key_F2: cmdEdit_Click(); return true;
    case Qt::Key_F3: cmdPrint_Click(); return true;
    case Qt::Key_Escape: cmdSalir_Click(); return true;
    default: return false;
    }
}

void FrmBONOSGrid::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

bool FrmBONOSGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys from widgets whose window is this form are taken. A dialog's widgets report the
    // dialog as their window.
    if (event->type() == QEvent::KeyPress && static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (FormKeyDown(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
