#pragma once
// A stand-in print spooler: lp and lpstat scripts in a folder of their own, which is the
// whole PATH while the holder lives (so the system's own are never found). The scripts use
// shell built-ins only. The printer's name picks the road:
//   lpstat -p: "desconocida" unknown (exit 1), "lenta" no answer; any other is known.
//   lp -d: "apagada" refuses (exit 1, a line on stderr), "colgada" no answer, "rota" dies
//          by a signal, "espera" refuses once seguir() was called; any other queues.
// lp writes the arguments it was given, one a line, to argumentos().
#include "platform/ui/Impresora.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testing_support {

class SpoolerDePrueba {
public:
    explicit SpoolerDePrueba(bool conLp = true, bool conLpstat = true) : path_(qgetenv("PATH"))
    {
        if (conLp)
            Script(QStringLiteral("lp"), "printf '%s\\n' \"$@\" > \"${0%/*}/args\"\n"
                                         "case \"$2\" in\n"
                                         "apagada) echo 'lp: printer apagada is not accepting jobs' >&2; exit 1;;\n"
                                         "colgada) exec /bin/sleep 30;;\n"
                                         "rota) kill -9 $$;;\n"
                                         "espera) while [ ! -e \"${0%/*}/sigue\" ]; do /bin/sleep 0.02; done; exit 1;;\n"
                                         "esac\nexit 0\n");
        if (conLpstat)
            Script(QStringLiteral("lpstat"), "case \"$2\" in\n"
                                             "desconocida) exit 1;;\n"
                                             "lenta) exec /bin/sleep 30;;\n"
                                             "esac\nexit 0\n");
        qputenv("PATH", QFile::encodeName(dir_.path()));
        plat::FijarEsperasImpresora(5000, 500);
    }
    ~SpoolerDePrueba()
    {
        seguir();
        plat::FijarEsperasImpresora(0, 0);
        qputenv("PATH", path_);
    }
    SpoolerDePrueba(const SpoolerDePrueba&) = delete;
    SpoolerDePrueba& operator=(const SpoolerDePrueba&) = delete;

    QByteArray argumentos() const
    {
        QFile f(dir_.filePath(QStringLiteral("args")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lets lp for "espera" end.
    void seguir() const { static_cast<void>(QFile(dir_.filePath(QStringLiteral("sigue"))).open(QIODevice::WriteOnly)); }

private:
    void Script(const QString& nombre, const char* cuerpo)
    {
        QFile f(dir_.filePath(nombre));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("#!/bin/sh\n") + cuerpo);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir dir_;
    QByteArray path_;
};

} // namespace testing_support
