// A writer cut off outright, as a report killed while it renders: starts the file its
// argument names, writes part of it, tells where on its output and is killed there.
#include "platform/ArchivoEntero.h"
#include <QFile>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 100;
    plat::ArchivoEntero archivo(QFile::decodeName(argv[1]), plat::ArchivoEntero::Nombre::Libre);
    const QString ruta = archivo.rutaDeTrabajo();
    QFile f(ruta);
    if (ruta.isEmpty() || !f.open(QIODevice::WriteOnly))
        return 101;
    f.write("%PDF-1.4 a medias");
    f.flush();
    std::printf("%s\n", QFile::encodeName(ruta).constData());
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 102;
}
