// Dorvamex: records voided fiscal vouchers. The startup form takes the suite's
// command line (one argument, pairs "@Key=value;").
#include "app/Aplicacion.h"
#include "app/MedicionArranque.h"
#include "app/ModGlobal.h"
#include "data/ui/frmAcceso.h"
#include "platform/MensajesRetenidos.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/TraduccionesQt.h"
#include "vouchers/FrmQuelvani.h"

int main(int argc, char** argv)
{
    Aplicacion app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    // Qt's own menus and buttons speak Spanish too, whatever the machine's language.
    plat::InstalarTraduccionesQt();
    // The operator answers in Qt's boxes and in the connection dialog.
    plat::InstallQtPrompter();
    // No box is up while a transaction of this program holds the store.
    plat::RetenerMensajesEnTransacciones();
    DB_Dll::SetDialogoAcceso(EjecutarFrmAcceso);
    InstalarMedicionArranque(app);
    FrmQuelvani frm;
    return EjecutarPrograma(frm, [&] { frm.Form_Load(); });
}
