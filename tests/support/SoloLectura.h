#pragma once
// Makes a file or folder refuse writes for this process while it lives: its write bits
// taken away, or for root (whom modes do not stop) the file system's immutable flag, which
// leaves the mode as it is. hecho() is false where neither holds (a file system without
// the flag); the test then skips that case and says why.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

class SoloLectura {
public:
    explicit SoloLectura(const QString& ruta) : ruta_(QFile::encodeName(ruta))
    {
        struct stat st {};
        if (::stat(ruta_.constData(), &st) != 0)
            return;
        modo_ = st.st_mode & 07777;
        if (::geteuid() != 0) {
            hecho_ = ::chmod(ruta_.constData(), modo_ & ~0222) == 0;
            return;
        }
        fd_ = ::open(ruta_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int banderas = 0;
        hecho_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &banderas) == 0
            && ::ioctl(fd_, FS_IOC_SETFLAGS, &(banderas |= FS_IMMUTABLE_FL)) == 0;
    }
    ~SoloLectura()
    {
        if (fd_ >= 0) {
            int banderas = 0;
            if (::ioctl(fd_, FS_IOC_GETFLAGS, &banderas) == 0)
                ::ioctl(fd_, FS_IOC_SETFLAGS, &(banderas &= ~FS_IMMUTABLE_FL));
            ::close(fd_);
        } else if (hecho_) {
            ::chmod(ruta_.constData(), modo_);
        }
    }
    SoloLectura(const SoloLectura&) = delete;
    SoloLectura& operator=(const SoloLectura&) = delete;
    bool hecho() const { return hecho_; }

private:
    QByteArray ruta_;
    mode_t modo_ = 0;
    int fd_ = -1;
    bool hecho_ = false;
};

} // namespace testing_support
