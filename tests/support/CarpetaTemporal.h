#pragma once
// TMPDIR, and the user's data folder (XDG_DATA_HOME, where reports and exports go),
// pointed at a folder of the holder's own while it lives, then put back as they were;
// the folder goes with everything written into it.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class CarpetaTemporal {
public:
    CarpetaTemporal()
        : tmp_(qgetenv("TMPDIR")), datos_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/datos")).toLocal8Bit());
    }
    ~CarpetaTemporal()
    {
        volver("TMPDIR", tmp_);
        volver("XDG_DATA_HOME", datos_);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

    QString path() const { return dir_.path(); }

private:
    static void volver(const char* variable, const QByteArray& anterior)
    {
        if (anterior.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, anterior);
    }

    QTemporaryDir dir_;
    QByteArray tmp_;
    QByteArray datos_;
};

} // namespace testing_support
