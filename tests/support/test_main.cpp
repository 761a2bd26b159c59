/*
 * Runs every linked test under a QApplication.
 */
#include "tests/support/Principal.h"

int main(int argc, char** argv) { return testing_support::CorrerPruebas<QApplication>(argc, argv); }
