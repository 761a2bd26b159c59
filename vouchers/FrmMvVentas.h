#pragma once
// A sales form the program carries but never opens: two grids, a serial control that
// opens no port, and two public methods that do nothing.
#include <QObject>
#include <QVariant>
#include <QWidget>

namespace plat { class FlexGrid; }

// Stands in for the serial communications control: it never opens a port, so no
// event ever arrives; the form's handler can still be called.
class MSCommStandIn : public QObject {
    Q_OBJECT
public:
    explicit MSCommStandIn(QObject* parent = nullptr) : QObject(parent) {}
    int CommEvent() const { return 0; }
    bool PortOpen() const { return false; }
};

class FrmMvVentas : public QWidget {
    Q_OBJECT
public:
    explicit FrmMvVentas(QWidget* parent = nullptr);

    void AgregoRegargo(const QVariant& cualquierimporte);
    void AnulacionCompleta(const QString& tc, const QString& Sucursal, const QString& Numero, const QString& letra);
    void MSComm1_OnComm();

    plat::FlexGrid* MSFlexGrid3 = nullptr;
    plat::FlexGrid* MSFlexGrid1 = nullptr;
    MSCommStandIn* MSComm1 = nullptr;
};
