#pragma once
// Where the grid's parts stand when the control is resized, in twips (1/1440 inch),
// as a plain function so the arithmetic can be checked without a window.
namespace controls {

struct DisenoGrid {
    // inputs: the control's height and width, the status bar's height and top
    double H = 0, W = 0, S = 0, statusTop = 0;
    long alignCommandBar = 2, alignFilterBar = 1;
    // parts (inputs: where they stand now; outputs: where they go)
    double gridTop = 400, gridHeight = 0, gridWidth = 0;
    double cmdTop = 0, cmdWidth = 0, cmdHeight = 600;
    double filtTop = 0, filtWidth = 0, filtHeight = 540;
    double pbarTop = 0, pbarLeft = 0, pbarWidth = 1500;
    double cancelTop = 0, cancelLeft = 0;
};

// Applies the resize rule: command bar (1 on top, 0/2/3/4 below the grid), filter bar
// (2 below the grid, 0/1/3/4 on top), progress bar and Cancel beside the status bar.
// Any other alignment leaves that bar where it is.
DisenoGrid Distribuir(DisenoGrid d);

} // namespace controls
