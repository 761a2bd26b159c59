/*
 * A dialog that prints a range of cheque books: two numeric boxes for the first and last book, and
 * a choice between the detail print and the certificates. The report button or F3 reads the boxes
 * into a RangoImpresion and shows its message when it is invalid. Otherwise it calls
 * ImprimirDetalle with a selection built from the range, or ImprimirCertificados. Escape hides and
 * rejects the dialog. Through the event filter the boxes get focus colours, and the keys
 * gObjCampos accepts move between fields.
 */
#include "chequebooks/FrmPrintChequeras.h"
#include "app/ModGlobal.h"
#include "chequebooks/Bonos.h"
#include "chequebooks/BonosImpresion.h"
#include "platform/Prompter.h"
#include "platform/ui/ColoresCaja.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmPrintChequeras::FrmPrintChequeras(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrintChequeras"));
    setWindowTitle(QStringLiteral("Impresión de Chequeras"));
    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Chequera Desde..: "), this);
    Label2 = new QLabel(QStringLiteral("Chequera Hasta..: "), this);
    const char* campos[] = {"Desde", "Hasta"};
    for (int i = 0; i < 2; ++i) {
        auto* caja = new QLineEdit(this);
        caja->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        caja->setProperty("DataField", QString::fromLatin1(campos[i]));
        caja->setProperty("Numerico", true);
        txtFields.push_back(caja);
        grid->addWidget(i == 0 ? Label1 : Label2, i, 0);
        grid->addWidget(caja, i, 1);
    }
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    optChequeras = new QRadioButton(QStringLiteral("Imprimir Chequeras"), Frame1);
    optChequeras->setObjectName(QStringLiteral("optChequeras"));
    optCertificados = new QRadioButton(QStringLiteral("Imprimir Certificados"), Frame1);
    optCertificados->setObjectName(QStringLiteral("optCertificados"));
    // The detail print is the default choice.
    optChequeras->setChecked(true);
    auto* opciones = new QVBoxLayout(Frame1);
    opciones->addWidget(optChequeras);
    opciones->addWidget(optCertificados);
    cmdReporte = new QPushButton(QStringLiteral("[F3] Reporte"), this);
    cmdReporte->setObjectName(QStringLiteral("cmdReporte"));
    cmdReporte->setAutoDefault(false);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(grid);
    raiz->addWidget(Frame1);
    raiz->addWidget(cmdReporte);
    // The size is fixed at the layout's hint, but never smaller than 340 by 200.
    setFixedSize(sizeHint().expandedTo(QSize(340, 200)));
    // The field filter is applied once both boxes exist.
    gObjCampos().FiltrarControles(brindel::CajasTexto(txtFields.begin(), txtFields.end()));
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(cmdReporte, &QPushButton::clicked, this, &FrmPrintChequeras::cmdReporte_Click);
}

void FrmPrintChequeras::cmdReporte_Click()
{
    const QString d = txtFields[0]->text();
    const QString h = txtFields[1]->text();
    const bool detalle = optChequeras->isChecked();
    // The boxes are book numbers: read as whole numbers before anything is printed.
    const bonos::RangoImpresion r = bonos::LeerRangoImpresion(d, h, detalle);
    if (!r.valido()) {
        plat::MsgBox(r.mensaje, plat::mb::OKOnly + plat::mb::Information, bonos::msg::TituloImpreso);
        return;
    }
    if (detalle)
        bonos::ImprimirDetalle(*r.desde, *r.hasta, bonos::SeleccionDetalle(*r.desde, *r.hasta));
    else
        bonos::ImprimirCertificados(r);
}

bool FrmPrintChequeras::FormKeyDown(int key)
{
    // The dialog is hidden before reject ends its modal run.
    if (key == Qt::Key_Escape) {
        hide();
        reject();
        return true;
    }
    if (key == Qt::Key_F3) {
        cmdReporte_Click();
        return true;
    }
    return false;
}

void FrmPrintChequeras::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event->key()))
        QDialog::keyPressEvent(event);
}

bool FrmPrintChequeras::eventFilter(QObject* watched, QEvent* event)
{
    // The boxes take the focus colours of the entry form.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        for (QLineEdit* caja : txtFields)
            if (watched == caja)
                plat::ColoresFocoCian(caja, event->type() == QEvent::FocusIn);
    // F3 and Escape are tested first, from any widget. Only after that does a valid field key in a
    // box move to the next field, and the key is consumed.
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(ke->key()))
            return true;
        for (QLineEdit* caja : txtFields) {
            if (watched == caja && gObjCampos().TeclaValida(ke->key())) {
                int tecla = ke->key();
                gObjCampos().SiguienteCampo(tecla);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
