#pragma once
// A stand-in print spooler: lp and lpstat scripts in a folder of their own, which is the
// whole PATH while the holder lives (so the system's own are never found). The scripts use
// shell built-ins only. The printer's name picks the road:
//   lpstat -p: "desconocida" unknown (exit 1), "lenta" no answer; any other is known.
//   lp -d: "apagada" refuses (exit 1, a line on stderr), "colgada" no answer, "rota" dies
//          by a signal, "espera" tells it was called (esperarLlamada()) and refuses once
//          seguir() was called; any other queues.
// lp writes the arguments it was given, one a line, to argumentos().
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
                                         "case \"$2\" in\n"
                                         "apagada) echo 'lp: printer apagada is not accepting jobs' >&2; exit 1;;\n"
                                         "colgada) exec /bin/sleep 30;;\n"
                                         "rota) kill -9 $$;;\n"
                                         "espera) echo > \"${0%/*}/llamado\"; read x < \"${0%/*}/sigue\"; exit 1;;\n"
                                         "esac\nexit 0\n");
        if (conLpstat)
            Script(QStringLiteral("lpstat"), "case \"$2\" in\n"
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

    QByteArray argumentos() const
    {
        QFile f(dir_.filePath(QStringLiteral("args")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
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
