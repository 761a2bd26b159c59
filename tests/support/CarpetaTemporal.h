#pragma once
// TMPDIR pointed at a folder of the holder's own while it lives, then put back as it
// was; the folder goes with everything written into it.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class CarpetaTemporal {
public:
    CarpetaTemporal() : anterior_(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir_.path().toLocal8Bit()); }
    ~CarpetaTemporal()
    {
        if (anterior_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", anterior_);
    }
    CarpetaTemporal(const CarpetaTemporal&) = delete;
    CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray anterior_;
};

} // namespace testing_support
