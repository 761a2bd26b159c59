// The second station of the two-station test: starts the run's services on the store
// its arguments name (program folder, the suite's command line), writes "listo", waits
// for one line on its input, stores its books, and ends with the number of books it
// could not store plus the messages nobody expected (0 when all went well).
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/MensajesRetenidos.h"
#include "platform/Prompter.h"
#include "tests/chequebooks/Estaciones.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    if (argc != 3)
        return 100;
    int fallas = 0;
    plat::RetenerMensajesEnTransacciones();
    plat::ScriptedPrompter prompts;
    plat::ScopedPrompter usar(&prompts);
    plat::ScriptedPrompter::SetUnscriptedHandler([&](const plat::ScriptedPrompter::Shown& s) {
        ++fallas;
        std::fprintf(stderr, "%s: %s\n", qPrintable(s.title), qPrintable(s.prompt));
    });
    plat::AppFiles::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    InicializarSistema(false, QString::fromLocal8Bit(argv[2]), QString(), 3);
    if (!gDB().gOpenFlag)
        return 101;
    std::printf("listo\n");
    std::fflush(stdout);
    char linea[16];
    if (!std::fgets(linea, sizeof linea, stdin))
        return 102;
    for (int i = 0; i < bonosfx::kLibrosPorEstacion; ++i)
        if (!bonos::GrabarLibro(bonosfx::LibroDeEstacion(2, i)))
            ++fallas;
    CerrarSistema();
    return fallas;
}
