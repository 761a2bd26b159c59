/*
 * Points the program folder at the store's folder, then starts the system with the suite's command
 * line naming that store and user.
 */
#include "tests/chequebooks/BonosFixture.h"
#include "app/ModGlobal.h"
#include "platform/AppFiles.h"

namespace bonosfx {

void Iniciar(const testing_support::TestStore& s, const QString& usuario)
{
    plat::AppFiles::SetProgramFolder(s.folder());
    InicializarSistema(false, LineaComando(s, usuario), QString(), 3);
}

} // namespace bonosfx
