#pragma once
// A stand-in print spooler: lp and lpstat scripts in a folder of their own, which is the
// whole PATH while the holder lives (so the system's own are never found). The scripts use
// shell built-ins only. The printer's name, attached to the first option, picks the road:
//   lpstat -p<name>: "desconocida" unknown (exit 1), "lenta" no answer; any other is known.
//   lp -d<name>: "apagada" refuses (exit 1, a line on stderr), "charlatana" refuses after a
//          first line of 2,000 characters and a megabyte more on stderr, "colgada" no answer,
//          "rota" dies by a signal, "espera" refuses once seguir() was called; any other queues.
// lp and lpstat write the arguments they were given, one a line, to argumentos() and
// argumentosLpstat().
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
                                         "case \"${1#-d}\" in\n"
                                         "apagada) echo 'lp: printer apagada is not accepting jobs' >&2; exit 1;;\n"
                                         "charlatana) l=xxxxxxxxxx; l=$l$l$l$l$l$l$l$l$l$l; l=$l$l$l$l$l$l$l$l$l$l\n"
                                         "  printf 'lp: %s%s\\n' \"$l\" \"$l\" >&2; i=0\n"
                                         "  while [ $i -lt 1000 ]; do printf '%s\\n' \"$l\" >&2; i=$((i+1)); done; exit 1;;\n"
                                         "colgada) exec /bin/sleep 30;;\n"
                                         "rota) kill -9 $$;;\n"
                                         "espera) while [ ! -e \"${0%/*}/sigue\" ]; do /bin/sleep 0.02; done; exit 1;;\n"
                                         "esac\nexit 0\n");
        if (conLpstat)
            Script(QStringLiteral("lpstat"), "printf '%s\\n' \"$@\" > \"${0%/*}/args-lpstat\"\n"
                                             "case \"${1#-p}\" in\n"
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

    QByteArray argumentos() const { return Leer(QStringLiteral("args")); }
    QByteArray argumentosLpstat() const { return Leer(QStringLiteral("args-lpstat")); }
    // Lets lp for "espera" end.
    void seguir() const { static_cast<void>(QFile(dir_.filePath(QStringLiteral("sigue"))).open(QIODevice::WriteOnly)); }

private:
    QByteArray Leer(const QString& nombre) const
    {
        QFile f(dir_.filePath(nombre));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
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
