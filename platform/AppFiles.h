#pragma once
// Where the program keeps the files it writes "next to the program" (ZBERR.LOG,
// BASES.TXT, consultas.zbw, CONSULTASLEN.ZBW): the program folder when it is
// writable, else the user's data folder. Files are opened without following links.
#include <QByteArray>
#include <QString>

namespace plat {

class AppFiles {
public:
    // The program folder (App.Path), without a trailing separator.
    static QString ProgramFolder();
    // The folder the program's own files go to (see above), without a trailing separator.
    static QString DataFolder();
    // DataFolder() + "/" + name; a file already there whose name differs only in
    // letter case ("bases.txt" for "BASES.TXT") is the one meant.
    static QString PathFor(const QString& name);
    // folder + "/" + name, with the letter case of a file already in the folder whose
    // name matches without regard to case (the exact name first).
    static QString ResolveName(const QString& folder, const QString& name);
    // The program's file name without extension (App.EXEName).
    static QString ExeName();
    // Tests point the program folder somewhere else (empty restores the real one).
    static void SetProgramFolder(const QString& folder);
    static void SetExeName(const QString& name);

    // File access that refuses to follow a symbolic link at the final component.
    // AppendText appends to a regular file (never a link, pipe or device), creating it
    // 0644, or owner-only (0600) with ownerOnly, which also takes group and other
    // access away from an existing file of this user. With recordLength, an incomplete
    // last record is cut off first so the bytes start on a record boundary.
    static bool AppendText(const QString& path, const QByteArray& bytes, bool ownerOnly = false,
                           qint64 recordLength = 0);
    static bool WriteWhole(const QString& path, const QByteArray& bytes, bool ownerOnly = false); // atomic replace
    // The whole of a regular file; false, as for a file that may not be read, when it
    // is larger than MaxReadSize: the program's own files (INI files, the connections
    // and lookup files) are a few kilobytes, and a huge one is never taken into memory.
    static bool ReadWhole(const QString& path, QByteArray* bytes);
    static constexpr qint64 MaxReadSize = qint64(64) * 1024 * 1024;
};

} // namespace plat
