#pragma once
// Handing a file to the desktop: the application the desktop associates with the
// file's kind opens it (a spreadsheet for .xlsx). One seam, so tests record the call
// instead of starting anything.
#include <QString>
#include <functional>

namespace plat {

// True when an application was started for the file.
bool OpenWithDesktop(const QString& path);

using FileOpener = std::function<bool(const QString& path)>;
void SetFileOpener(FileOpener opener);   // empty restores the desktop's own
// For a test's scope.
class ScopedFileOpener {
public:
    explicit ScopedFileOpener(FileOpener opener) { SetFileOpener(std::move(opener)); }
    ~ScopedFileOpener() { SetFileOpener({}); }
};

} // namespace plat
