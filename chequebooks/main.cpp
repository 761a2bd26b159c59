// DorvamexBonos: the cheque-book module. Its startup form lists the books and takes
// the suite's command line (one argument, pairs "@Key=value;").
#include "app/MedicionArranque.h"
#include "app/ModGlobal.h"
#include "chequebooks/FrmBONOSGrid.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    InstalarMedicionArranque(app);
    FrmBONOSGrid frm;
    return EjecutarPrograma(frm, [&] { frm.Form_Load(); });
}
