// DorvamexBonos: the cheque-book module. Its startup form lists the books and takes
// the suite's command line (one argument, pairs "@Key=value;").
#include "app/Aplicacion.h"
#include "app/MedicionArranque.h"
#include "app/ModGlobal.h"
#include "chequebooks/FrmBONOSGrid.h"
#include "data/ui/frmAcceso.h"
#include "platform/MensajesRetenidos.h"
#include "platform/ui/QtPrompter.h"
#include "platform/ui/TraduccionesQt.h"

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
    FrmBONOSGrid frm;
    return EjecutarPrograma(frm, [&] { frm.Form_Load(); });
}
