// The application services are tested under the programs' own application object, so
// every event of their forms passes the guard at the top of the event loop.
#include "app/Aplicacion.h"
#include "tests/support/Principal.h"

int main(int argc, char** argv) { return testing_support::CorrerPruebas<Aplicacion>(argc, argv); }
