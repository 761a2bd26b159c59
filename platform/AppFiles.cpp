/*
 * Locates the program's folder, the folder its own files are written to, and the on-disk spelling
 * of a file name. It appends and reads with POSIX calls that do not follow a final symbolic link,
 * and replaces whole files through QSaveFile. The two globals override the program folder and file
 * name when set; when empty, the values Qt reports for the running executable are used.
 */
#include "platform/AppFiles.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
QString gProgramFolder;
QString gExeName;

// Repeats write() until every byte is out, since one call may write only part. It stops with false
// at the first call that writes nothing or fails, and whatever was already written stays.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
} // namespace

QString AppFiles::ProgramFolder()
{
    if (!gProgramFolder.isEmpty())
        return gProgramFolder;
    return QCoreApplication::applicationDirPath();
}

QString AppFiles::DataFolder()
{
    const QString program = ProgramFolder();
    const QFileInfo info(program);
    // A writable program folder wins. Otherwise the per-user application data folder is used, or a
    // folder under home when Qt reports none, and it is created if missing.
    if (info.isDir() && info.isWritable())
        return program;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/Dorvamex");
    QDir().mkpath(data);
    return data;
}

QString AppFiles::PathFor(const QString& name) { return ResolveName(DataFolder(), name); }

QString AppFiles::ResolveName(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // An empty name, a name with a slash, or one that exists exactly is used as given. Otherwise
    // the first entry differing only in letter case is taken, hidden entries included; if there is
    // none, the name is used as given.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

QString AppFiles::ExeName()
{
    if (!gExeName.isEmpty())
        return gExeName;
    const QString path = QCoreApplication::applicationFilePath();
    // completeBaseName drops only the last extension.
    return path.isEmpty() ? QStringLiteral("Dorvamex") : QFileInfo(path).completeBaseName();
}

void AppFiles::SetProgramFolder(const QString& folder) { gProgramFolder = folder; }
void AppFiles::SetExeName(const QString& name) { gExeName = name; }

bool AppFiles::AppendText(const QString& path, const QByteArray& bytes, bool ownerOnly, qint64 recordLength)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, ownerOnly ? 0600 : 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Narrowing happens only for a file this user owns that grants group or other access.
    if (ok && ownerOnly && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0)
        ok = ::fchmod(fd, st.st_mode & 0700) == 0;
    // A partial last record is cut off first, so a 250-byte file with recordLength 100 is
    // truncated to 200 before the append.
    if (ok && recordLength > 0 && st.st_size % recordLength != 0)
        ok = ::ftruncate(fd, st.st_size - st.st_size % recordLength) == 0;
    ok = ok && writeAll(fd, bytes);
    ::close(fd);
    return ok;
}

bool AppFiles::WriteWhole(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    // QSaveFile writes to a temporary file and commit() moves it into place, so a failed or short
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AppFiles::ReadWhole(const QString& path, QByteArray* bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    QFile f;
    // The QFile takes ownership of the descriptor and closes it; the descriptor is closed here
    // only when QFile could not take it.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // A file over MaxReadSize is refused, and *bytes is left untouched on every false return.
    if (!QFileInfo(path).isFile() || f.size() > MaxReadSize) {
        f.close();
        return false;
    }
    // Read up to one byte past the bound: a file that grew meanwhile is refused too.
    QByteArray read = f.read(MaxReadSize + 1);
    if (read.size() > MaxReadSize)
        return false;
    *bytes = std::move(read);
    return true;
}

} // namespace plat
