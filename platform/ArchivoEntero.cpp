#include "platform/ArchivoEntero.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

constexpr int kNombresLibres = 100;
// The mark of a working folder in use, and the name it has until its writer holds its lock.
constexpr char kMarca[] = ".dorvamex-en-uso";
constexpr char kMarcaNueva[] = ".dorvamex-nueva";
constexpr size_t kSufijo = 7;   // "-XXXXXX" after the file's name

// The names in a folder; false when something there is not a plain file of this user.
bool ArchivosPropios(int carpeta, std::vector<std::string>& nombres)
{
    const int copia = ::dup(carpeta);   // the listing takes the copy and closes it
    DIR* d = copia < 0 ? nullptr : ::fdopendir(copia);
    if (!d) {
        if (copia >= 0)
            ::close(copia);
        return false;
    }
    bool propios = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(carpeta, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid()) {
            propios = false;
            break;
        }
        nombres.emplace_back(e->d_name);
    }
    ::closedir(d);
    return propios;
}

// ".<name>-XXXXXX": the name of a working folder, and of the file written in it.
bool NombreDeTrabajo(const std::string& nombre, std::string& archivo)
{
    if (nombre.size() < kSufijo + 2 || nombre.front() != '.' || nombre[nombre.size() - kSufijo] != '-')
        return false;
    for (size_t i = nombre.size() - kSufijo + 1; i < nombre.size(); ++i) {
        const char c = nombre[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    archivo = nombre.substr(1, nombre.size() - kSufijo - 1);
    return true;
}

// Removes one working folder of `padre` when it is this user's, 0700, marked, its mark free
// (its writer is gone) and nothing in it but the mark and the file it was writing.
bool QuitarResto(int padre, const std::string& nombre)
{
    std::string archivo;
    struct stat st {};
    if (!NombreDeTrabajo(nombre, archivo) || ::fstatat(padre, nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
        return false;
    const int carpeta = ::openat(padre, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (carpeta < 0)
        return false;
    struct stat abierta {};
    const bool misma = ::fstat(carpeta, &abierta) == 0 && abierta.st_dev == st.st_dev && abierta.st_ino == st.st_ino;
    const int marca = misma ? ::openat(carpeta, kMarca, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    bool quitada = false;
    std::vector<std::string> nombres;
    if (marca >= 0 && ::flock(marca, LOCK_EX | LOCK_NB) == 0 && ArchivosPropios(carpeta, nombres)) {
        bool nuestros = true;
        for (const std::string& n : nombres)
            nuestros = nuestros && (n == kMarca || n == archivo);
        if (nuestros) {
            // The mark goes last: a folder cut off halfway is still known as ours.
            for (const std::string& n : nombres)
                if (n != kMarca)
                    ::unlinkat(carpeta, n.c_str(), 0);
            ::unlinkat(carpeta, kMarca, 0);
            quitada = ::unlinkat(padre, nombre.c_str(), AT_REMOVEDIR) == 0;
        }
    }
    if (marca >= 0)
        ::close(marca);
    ::close(carpeta);
    return quitada;
}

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

int BarrerRestos(const QString& carpeta)
{
    const int padre = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (padre < 0)
        return 0;
    std::vector<std::string> candidatos;
    const int copia = ::dup(padre);
    if (DIR* d = copia < 0 ? nullptr : ::fdopendir(copia)) {
        std::string archivo;
        while (const dirent* e = ::readdir(d))
            if (NombreDeTrabajo(e->d_name, archivo))
                candidatos.emplace_back(e->d_name);
        ::closedir(d);
    } else if (copia >= 0) {
        ::close(copia);
    }
    int quitadas = 0;
    for (const std::string& nombre : candidatos)
        quitadas += QuitarResto(padre, nombre) ? 1 : 0;
    ::close(padre);
    return quitadas;
}

ArchivoEntero::ArchivoEntero(const QString& destino, Nombre nombre) : destino_(destino), nombre_(nombre) {}

ArchivoEntero::~ArchivoEntero() { soltar(); }

void ArchivoEntero::soltar()
{
    if (!trabajo_.isEmpty()) {
        // Emptied and removed while its mark is still held.
        const QByteArray carpeta = QFile::encodeName(trabajo_);
        ::unlink(QFile::encodeName(ruta_).constData());
        for (const char* m : {kMarca, kMarcaNueva})
            ::unlink((carpeta + '/' + m).constData());
        ::rmdir(carpeta.constData());
        trabajo_.clear();
        ruta_.clear();
    }
    if (marca_ >= 0)
        ::close(marca_);
    marca_ = -1;
}

bool ArchivoEntero::fallar(const QString& causa)
{
    error_ = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(destino_, causa);
    return false;
}

QString ArchivoEntero::rutaDeTrabajo()
{
    const QFileInfo info(destino_);
    if (trabajo_.isEmpty()) {
        BarrerRestos(info.path());
        QByteArray plantilla =
            QFile::encodeName(QDir(info.path()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral("-XXXXXX")));
        errno = 0;
        if (!::mkdtemp(plantilla.data())) {
            fallar(CausaDelSistema(errno));
            return {};
        }
        trabajo_ = QFile::decodeName(plantilla);
        ruta_ = QDir(trabajo_).filePath(info.fileName());
        // The mark is locked before it bears its name, so a sweep never finds it free while
        // this writer lives.
        const int carpeta = ::open(plantilla.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        marca_ = carpeta < 0 ? -1
                             : ::openat(carpeta, kMarcaNueva, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const bool marcada = marca_ >= 0 && ::flock(marca_, LOCK_EX | LOCK_NB) == 0
            && ::renameat(carpeta, kMarcaNueva, carpeta, kMarca) == 0;
        const int numero = errno;
        if (carpeta >= 0)
            ::close(carpeta);
        if (!marcada) {
            soltar();
            fallar(CausaDelSistema(numero));
            return {};
        }
    }
    return ruta_;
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
        soltar();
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
    soltar();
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
    // Only others' rights are taken away: a right the user took from the folder (write, to
    // keep it read-only) stays taken, and writing there is then refused as anywhere else.
    const int fd = ::open(ruta.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool propia = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    const mode_t modo = st.st_mode & 07777;
    const bool cerrada = propia && ((modo & ~mode_t(0700)) == 0 || ::fchmod(fd, modo & 0700) == 0);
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
