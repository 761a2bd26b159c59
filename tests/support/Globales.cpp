/*
 * Returns the process to a program's start by running the resets of rooms above the library, then
 * the library's own resets and setters. Rooms above register their reset during static start-up
 * through SalaReiniciable. The list is held in a function-local static. AbrirGDB points gDB at a
 * test store as a given user and opens it.
 */
#include "tests/support/Globales.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "data/ui/frmAcceso.h"
#include "lookup/Presentador.h"
#include "numbering/ast.h"
#include "platform/AppFiles.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Prompter.h"
#include "tests/support/TestStore.h"
#include <vector>

namespace testing_support {

namespace {
std::vector<void (*)()>& salasSuperiores()
{
    // A function-local static is built on first use. A SalaReiniciable in another translation unit
    // can therefore register during static initialisation without running into a vector that has
    // not been constructed yet.
    static std::vector<void (*)()> salas;
    return salas;
}
} // namespace

SalaReiniciable::SalaReiniciable(void (*reiniciar)()) { salasSuperiores().push_back(reiniciar); }

void ReiniciarGlobales()
{
    // Registered resets run in the order they were pushed. The library's floors run after them.
    for (auto reiniciar : salasSuperiores())
        reiniciar();
    lookup::ReiniciarGlobales();
    ast::ReiniciarGlobales();
    ReiniciarGlobalesAplicacion();
    ReiniciarGlobalesDatos();
    // The connection dialog's and the platform's values each have their setter beside them.
    frmAcceso::SetCarpetaEscritorio(QString());
    plat::SetEndProgramHandler({});
    plat::SetPrompter(nullptr);
    plat::SetFileOpener({});
    ImpresorReportes::SetObservador({});
    plat::AppFiles::SetProgramFolder(QString());
    plat::AppFiles::SetExeName(QString());
}

void AbrirGDB(const TestStore& store, const QString& usuario)
{
    gDB().gServidor = store.server();
    gDB().gDBName = store.name();
    gDB().gUsuario = usuario;
    // Clearing the password makes the open use the store with none.
    gDB().gUserPassWord.clear();
    gDB().OpenServerADODB(false, 3, QString(), true, false);
}

} // namespace testing_support
