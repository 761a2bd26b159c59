// Dorvamex: records voided fiscal vouchers. The startup form takes the suite's
// command line (one argument, pairs "@Key=value;").
#include "app/ModGlobal.h"
#include "platform/Prompter.h"
#include "vouchers/FrmQuelvani.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));

    // Ending the program leaves the event loop, so the form and the connection are
    // released in order.
    bool terminado = false;
    int codigo = 0;
    plat::SetEndProgramHandler([&](int c) {
        terminado = true;
        codigo = c;
        QCoreApplication::exit(c);
    });

    FrmQuelvani frm;
    frm.Form_Load();
    if (terminado)
        return codigo;
    frm.show();
    const int r = app.exec();
    return terminado ? codigo : r;
}
