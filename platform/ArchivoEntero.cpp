#include "platform/ArchivoEntero.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr int kNombresLibres = 100;

// rename() that leaves a name already taken alone; where the file system cannot refuse
// in the rename itself, a hard link does (it never replaces either).
bool MoverSinReemplazar(const QByteArray& desde, const QByteArray& hacia)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, desde.constData(), AT_FDCWD, hacia.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    if (::link(desde.constData(), hacia.constData()) != 0)
        return false;
    ::unlink(desde.constData());
    return true;
}

// "<folder>/<base>_<n>.<ext>" for a name already taken.
QString NombreLibre(const QString& destino, int n)
{
    const QFileInfo info(destino);
    const QString sufijo = info.suffix();
    const QString base = info.completeBaseName() + QStringLiteral("_%1").arg(n);
    return QDir(info.path()).filePath(sufijo.isEmpty() ? base : base + QLatin1Char('.') + sufijo);
}

} // namespace

ArchivoEntero::ArchivoEntero(const QString& destino, Nombre nombre) : destino_(destino), nombre_(nombre) {}

ArchivoEntero::~ArchivoEntero() = default;

bool ArchivoEntero::fallar(const QString& causa)
{
    error_ = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(destino_, causa);
    return false;
}

QString ArchivoEntero::rutaDeTrabajo()
{
    const QFileInfo info(destino_);
    if (!trabajo_) {
        errno = 0;
        trabajo_ = std::make_unique<QTemporaryDir>(
            QDir(info.path()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral("-XXXXXX")));
        if (!trabajo_->isValid()) {
            const int numero = errno;
            trabajo_.reset();
            fallar(CausaDelSistema(numero));
            return {};
        }
    }
    return trabajo_->filePath(info.fileName());
}

bool ArchivoEntero::colocar()
{
    const QString ruta = rutaDeTrabajo();
    if (ruta.isEmpty())
        return false;
    const QByteArray desde = QFile::encodeName(ruta);
    struct stat st {};
    if (::lstat(desde.constData(), &st) != 0 || !S_ISREG(st.st_mode) || ::chmod(desde.constData(), 0600) != 0) {
        const int numero = errno;
        trabajo_.reset();
        return fallar(CausaDelSistema(numero));
    }
    bool movido = false;
    if (nombre_ == Nombre::Reemplazar) {
        movido = ::rename(desde.constData(), QFile::encodeName(destino_).constData()) == 0;
    } else {
        const QString pedido = destino_;
        for (int n = 1; n <= kNombresLibres && !movido; ++n) {
            const QString nombre = n == 1 ? pedido : NombreLibre(pedido, n);
            movido = MoverSinReemplazar(desde, QFile::encodeName(nombre));
            if (movido)
                destino_ = nombre;
            else if (errno != EEXIST)
                break;
        }
    }
    const int numero = errno;
    trabajo_.reset();
    return movido || fallar(CausaDelSistema(numero));
}

QString CarpetaPropia(const QString& nombre, QString* error)
{
    auto fallar = [&](const QString& m) {
        if (error)
            *error = m;
        return QString();
    };
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return fallar(QStringLiteral("No se encontró la carpeta de datos del usuario."));
    const QString carpeta = QDir(base).filePath(nombre);
    const QByteArray ruta = QFile::encodeName(carpeta);
    if (!QDir().mkpath(base) || (::mkdir(ruta.constData(), 0700) != 0 && errno != EEXIST))
        return fallar(QStringLiteral("No se pudo crear la carpeta %1: %2").arg(carpeta, CausaDelSistema(errno)));
    // Opened without following a link, so what is checked and narrowed is the folder itself.
    const int fd = ::open(ruta.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool propia = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    const bool cerrada = propia && ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    if (fd >= 0)
        ::close(fd);
    if (!propia)
        return fallar(QStringLiteral("La carpeta %1 no es una carpeta propia del usuario.").arg(carpeta));
    if (!cerrada)
        return fallar(QStringLiteral("No se pudo reservar la carpeta %1 al usuario.").arg(carpeta));
    return carpeta;
}

QString CausaDelSistema(int numeroError)
{
    switch (numeroError) {
    case ENOENT:
        return QStringLiteral("la carpeta no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("no hay permiso para escribir allí");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("no queda espacio en el disco");
    case EROFS:
        return QStringLiteral("el disco es de solo lectura");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case ELOOP:
        return QStringLiteral("la ruta pasa por un enlace");
    case EEXIST:
        return QStringLiteral("ya hay un archivo con ese nombre");
    case EISDIR:
        return QStringLiteral("el nombre es el de una carpeta");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case EIO:
        return QStringLiteral("falló la escritura en el disco");
    default:
        return QStringLiteral("error %1 del sistema").arg(numeroError);
    }
}

} // namespace plat
