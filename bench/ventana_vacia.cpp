// The start-up benchmark's yardstick: a bare Qt program that shows an empty main window,
// with the same first-paint hook as the programs.
#include "app/MedicionArranque.h"
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstalarMedicionArranque(app);
    QMainWindow ventana;
    ventana.show();
    return QApplication::exec();
}
