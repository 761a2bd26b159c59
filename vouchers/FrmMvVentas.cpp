/*
 * Builds a widget with two FlexGrid grids stacked in a vertical layout and an MSCommStandIn object
 * as its child. AgregoRegargo and AnulacionCompleta have empty bodies, and MSComm1_OnComm reads
 * CommEvent and drops the value.
 */
#include "vouchers/FrmMvVentas.h"
#include "platform/ui/FlexGrid.h"
#include <QVBoxLayout>

FrmMvVentas::FrmMvVentas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMvVentas"));
    setWindowTitle(QStringLiteral("Form1"));
    MSFlexGrid3 = new plat::FlexGrid(this);
    MSFlexGrid3->setObjectName(QStringLiteral("MSFlexGrid3"));
    MSFlexGrid1 = new plat::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // MSComm1 is a QObject, not a widget, so it is parented to the form but never added to the
    // layout.
    MSComm1 = new MSCommStandIn(this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(MSFlexGrid3);
    raiz->addWidget(MSFlexGrid1);
}

void FrmMvVentas::AgregoRegargo(const QVariant&) {}

void FrmMvVentas::AnulacionCompleta(const QString&, const QString&, const QString&, const QString&) {}

void FrmMvVentas::MSComm1_OnComm()
{
    // The event kind is read and nothing is done with it.
    [[maybe_unused]] const int evento = MSComm1->CommEvent();
}
