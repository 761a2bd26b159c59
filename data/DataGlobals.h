#pragma once
// The process-wide connection objects. Each is created, unconnected, on its first use
// and can be released; the next use after a release creates a new instance.
#include "data/DB_Dll.h"

DB_Dll& gDB();               // the main connection, through which nearly all work goes
DB_Dll& gDB2();
DB_Dll& gDB3();
DB_Dll& gDB5();
DB_Dll& gDBEstadisticas();   // the statistics database ZB_ESTADISTICAS

void ReleaseGDB();
void ReleaseGDB2();
void ReleaseGDB3();
void ReleaseGDB5();
void ReleaseGDBEstadisticas();

// True when the instance exists (without creating it).
bool GDBExists();

// The confidentiality switch (configuration key SS_CONFIDENCIALIDAD): while it is off,
// statements naming MV_ASIENTOS are not redirected to the restricted views.
extern bool gConfidencialidad;

// Every process-wide value of the connection layer back at a program's start: the
// connection objects released, the switch off, the connection dialog, the program's
// tables and the registered connections file at their defaults. (The connection
// dialog's desktop folder has its setter beside it.)
void ReiniciarGlobalesDatos();
