// The cheque books' state joins the one reset in their test program: the list form's
// way of opening the entry form.
#include "chequebooks/FrmBONOSGrid.h"
#include "tests/support/Globales.h"

namespace {
void reiniciar() { FrmBONOSGrid::SetAbridor({}); }
const testing_support::SalaReiniciable sala(&reiniciar);
} // namespace
