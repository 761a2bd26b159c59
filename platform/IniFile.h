#pragma once
// INI files with the platform's rules: sections and keys without regard to case,
// values raw (text after "=" up to the line end, trimmed of blanks), the default
// when the file, section or key is missing. Text in Windows-1252.
#include <QString>

namespace plat {

class IniFile {
public:
    static QString Read(const QString& path, const QString& section, const QString& key,
                        const QString& defaultValue = {});
    static bool Write(const QString& path, const QString& section, const QString& key, const QString& value);
};

// Windows-1252 <-> Unicode, for files the original program wrote.
QByteArray ToCp1252(const QString& text);
QString FromCp1252(const QByteArray& bytes);
// Text files that this program writes in UTF-8 and earlier versions of the suite
// wrote in Windows-1252: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString FromUtf8OrCp1252(const QByteArray& bytes);

} // namespace plat
