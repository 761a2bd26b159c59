// DorvamexBonos: the cheque-book module. Its startup form lists the books and takes
// the suite's command line (one argument, pairs "@Key=value;").
#include "chequebooks/FrmBONOSGrid.h"
#include "platform/Prompter.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));

    bool terminado = false;
    int codigo = 0;
    plat::SetEndProgramHandler([&](int c) {
        terminado = true;
        codigo = c;
        QCoreApplication::exit(c);
    });

    FrmBONOSGrid frm;
    frm.Form_Load();
    if (terminado)
        return codigo;
    frm.show();
    const int r = app.exec();
    return terminado ? codigo : r;
}
