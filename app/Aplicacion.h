#pragma once
// The programs' application object and the guard at the top of their event loop: an
// exception that escapes an event handler or the startup form's load (out of memory, a
// fault of the program) ends the run in order with one Spanish message, never with an
// abort.
#include <QApplication>
#include <functional>

class Aplicacion : public QApplication {
public:
    Aplicacion(int& argc, char** argv);
    // Every event is delivered under SinExcepcionesEscapadas.
    bool notify(QObject* receptor, QEvent* evento) override;
};

// Runs `paso`; true when nothing escaped it. An exception that escapes ends the program
// (plat::EndProgram(1)): an open transaction of the main connection is given up first
// (the connection is closed), the detail goes to the error log, and the operator is
// told once, whatever escapes after. A plat::LeaveProcedure is no error: it only
// leaves the handler that raised it.
bool SinExcepcionesEscapadas(const std::function<void()>& paso);
// The guard as at a program's start: the operator not yet told.
void ReiniciarGuardaExcepciones();
