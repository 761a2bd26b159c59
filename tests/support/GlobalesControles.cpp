// The controls' state joins the one reset in the test programs that link them: the Excel
// export's module values, the grid's seams, and the notice banner as the library
// registers it.
#include "controls/Dll_Display.h"
#include "controls/ModExportarExcel.h"
#include "controls/ZbDbGrid.h"
#include "tests/support/Globales.h"

namespace {
void reiniciar()
{
    ReiniciarExportacionExcel();
    controls::ZbDbGrid::SetExportador({});
    controls::ZbDbGrid::SetSelectorColumnas({});
    RegistrarDisplay();
}
const testing_support::SalaReiniciable sala(&reiniciar);
} // namespace
