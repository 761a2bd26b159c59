/*
 * Computes where the grid's parts go in twips from the control's size and the two bar alignments,
 * and returns the updated copy. Each case sets the grid to the control's width less 100 and its
 * height less 1000 and the status bar's height.
 */
#include "controls/ZbDbGridDiseno.h"

namespace controls {

DisenoGrid Distribuir(DisenoGrid d)
{
    // Single precision, as the control computed it.
    const float alto = float(d.H) - 1000.0f - float(d.S);
    const float ancho = float(d.W) - 100.0f;
    switch (d.alignCommandBar) {
    case 1:
        d.gridHeight = alto;
        d.gridWidth = ancho;
        d.cmdWidth = ancho;
        d.cmdTop = 0;
        d.gridTop = d.cmdHeight;
        break;
    case 0: case 2: case 3: case 4:
        d.gridHeight = alto;
        d.gridWidth = ancho;
        // With the default gridTop of 400, this is the grid's bottom edge. For example, H=5000 and
        // S=300 give alto=3700 and cmdTop=4100.
        d.cmdTop = alto + 400.0f;
        d.cmdWidth = ancho;
        break;
    default:
        break;
    }
    switch (d.alignFilterBar) {
    case 2:
        d.gridHeight = alto;
        d.gridWidth = ancho;
        d.filtTop = alto + 600.0f;
        d.filtWidth = ancho;
        break;
    case 0: case 1: case 3: case 4:
        d.gridHeight = alto;
        d.gridWidth = ancho;
        d.filtWidth = ancho;
        break;
    default:
        break;
    }
    d.pbarTop = d.statusTop + 60;
    d.pbarLeft = d.W - d.pbarWidth - 100;
    d.cancelTop = d.pbarTop;
    // For W=9000, the progress bar lands at 7400 and Cancel at 7400-1600=5800. That leaves a
    // 100-twip gap between them.
    d.cancelLeft = d.pbarLeft - (d.pbarWidth + 100);
    return d;
}

} // namespace controls
