#pragma once
// A stand-in print spooler: lp and lpstat scripts in a folder of their own, which is the
// whole PATH while the holder lives (so the system's own are never found). The scripts use
// shell built-ins only. The printer's name, attached to the first option, picks the road:
//   lpstat -p<name>: "desconocida" unknown (exit 1), "lenta" no answer; any other is known.
//   lp -d<name>: "apagada" refuses (exit 1, a line on stderr), "charlatana" refuses after a
//          first line of 2,000 characters and a megabyte more on stderr, "colgada" no answer,
//          "rota" dies by a signal, "espera" tells it was called (esperarLlamada()) and refuses
//          once seguir() was called; any other queues.
// lp and lpstat write the arguments they were given, one a line, to argumentos() and
// argumentosLpstat().
#include "platform/ui/Impresora.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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
                                         "espera) echo > \"${0%/*}/llamado\"; read x < \"${0%/*}/sigue\"; exit 1;;\n"
                                         "esac\nexit 0\n");
        if (conLpstat)
            Script(QStringLiteral("lpstat"), "printf '%s\\n' \"$@\" > \"${0%/*}/args-lpstat\"\n"
                                             "case \"${1#-p}\" in\n"
                                             "desconocida) exit 1;;\n"
                                             "lenta) exec /bin/sleep 30;;\n"
                                             "esac\nexit 0\n");
        // lp "espera" and the test meet at these pipes: each side blocks until the other is there.
        for (const char* tubo : {"llamado", "sigue"})
            mkfifo(QFile::encodeName(dir_.filePath(QString::fromLatin1(tubo))).constData(), 0600);
        qputenv("PATH", QFile::encodeName(dir_.path()));
        plat::FijarEsperasImpresora(5000, 500);
    }
    ~SpoolerDePrueba()
    {
        // an lp "espera" still waiting is let go; none waiting, nothing is waited for
        const int fd = open(QFile::encodeName(dir_.filePath(QStringLiteral("sigue"))).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            static_cast<void>(write(fd, "\n", 1));
            close(fd);
        }
        plat::FijarEsperasImpresora(0, 0);
        qputenv("PATH", path_);
    }
    SpoolerDePrueba(const SpoolerDePrueba&) = delete;
    SpoolerDePrueba& operator=(const SpoolerDePrueba&) = delete;

    QByteArray argumentos() const { return Leer(QStringLiteral("args")); }
    QByteArray argumentosLpstat() const { return Leer(QStringLiteral("args-lpstat")); }
    // Blocks until lp for "espera" has been called; false when it was not within `plazoMs`.
    bool esperarLlamada(int plazoMs = 60000) const
    {
        const int fd = open(QFile::encodeName(dir_.filePath(QStringLiteral("llamado"))).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const bool llamado = poll(&p, 1, plazoMs) == 1;
        close(fd);
        return llamado;
    }
    // Lets lp for "espera", already called, end.
    void seguir() const
    {
        QFile sigue(dir_.filePath(QStringLiteral("sigue")));
        if (sigue.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            sigue.write("\n");
    }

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
