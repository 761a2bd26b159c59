#include "tests/support/Globales.h"
#include "app/ConsultasDriver.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "lookup/Presentador.h"
#include "numbering/ast.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "tests/support/TestStore.h"

namespace testing_support {

void ReiniciarGlobales()
{
    ReleaseGDB();
    ReleaseGDB2();
    ReleaseGDB3();
    ReleaseGDB5();
    ReleaseGDBEstadisticas();
    gConfidencialidad = false;
    ReiniciarValoresGlobales();
    RegistrarFabricaConsultas({});
    SetLanzadorProgramas({});
    lookup::SetPresentador({});
    ast::TalonarioActual = 0;
    ast::TalonarioActualTC.clear();
    DB_Dll::SetDialogoAcceso({});
    plat::SetEndProgramHandler({});
    plat::SetPrompter(nullptr);
    plat::AppFiles::SetProgramFolder(QString());
}

void AbrirGDB(const TestStore& store, const QString& usuario)
{
    gDB().gServidor = store.server();
    gDB().gDBName = store.name();
    gDB().gUsuario = usuario;
    gDB().gUserPassWord.clear();
    gDB().OpenServerADODB(false, 3, QString(), true, false);
}

} // namespace testing_support
