/*
 * Opens a file with the desktop's associated application, unless a replaceable opener kept in a
 * static takes the call.
 */
#include "platform/ui/Desktop.h"
#include <QDesktopServices>
#include <QUrl>

namespace plat {

namespace {
FileOpener& opener()
{
    static FileOpener o;
    return o;
}
} // namespace

bool OpenWithDesktop(const QString& path)
{
    if (opener())
        return opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetFileOpener(FileOpener o) { opener() = std::move(o); }

} // namespace plat
