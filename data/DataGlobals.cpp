/*
 * Keeps five lazily created DB_Dll instances in private slots. Each accessor builds its instance
 * on first use, and each release destroys it so the next call builds a fresh one.
 * ReiniciarGlobalesDatos also resets the shared dialog, table and file settings.
 */
#include "data/DataGlobals.h"
#include "data/LBM_Common.h"
#include <memory>

bool gConfidencialidad = false;

namespace {
std::unique_ptr<DB_Dll> gMain, g2, g3, g5, gEst;

DB_Dll& obtener(std::unique_ptr<DB_Dll>& slot)
{
    if (!slot)
        slot = std::make_unique<DB_Dll>();
    return *slot;
}
} // namespace

DB_Dll& gDB() { return obtener(gMain); }
DB_Dll& gDB2() { return obtener(g2); }
DB_Dll& gDB3() { return obtener(g3); }
DB_Dll& gDB5() { return obtener(g5); }
DB_Dll& gDBEstadisticas() { return obtener(gEst); }

void ReleaseGDB() { gMain.reset(); }
void ReleaseGDB2() { g2.reset(); }
void ReleaseGDB3() { g3.reset(); }
void ReleaseGDB5() { g5.reset(); }
void ReleaseGDBEstadisticas() { gEst.reset(); }

bool GDBExists() { return static_cast<bool>(gMain); }

void ReiniciarGlobalesDatos()
{
    // Every slot is reset, so any reference an accessor returned earlier dangles after this call.
    for (auto* slot : {&gMain, &g2, &g3, &g5, &gEst})
        slot->reset();
    gConfidencialidad = false;
    DB_Dll::SetDialogoAcceso({});
    DB_Dll::SetTablasPrograma(std::nullopt);
    bases::SetRutaArchivo(QString());
}
