// Dorvamex: records voided fiscal vouchers. The startup form takes the suite's
// command line (one argument, pairs "@Key=value;").
#include "app/MedicionArranque.h"
#include "app/ModGlobal.h"
#include "vouchers/FrmQuelvani.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    InstalarMedicionArranque(app);
    FrmQuelvani frm;
    return EjecutarPrograma(frm, [&] { frm.Form_Load(); });
}
