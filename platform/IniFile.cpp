/*
 * Reads and rewrites INI files as whole Windows-1252 files, with sections and keys matched by
 * trimmed, case-insensitive comparison. readLines loads and splits the text, and isSection picks
 * out "[name]" headers. Read returns the value of the first matching key inside a matching
 * section. Write edits that key's line in the list of lines, or adds one, then writes every line
 * back with CRLF endings.
 */
#include "platform/IniFile.h"
#include "platform/AppFiles.h"
#include <QFileInfo>
#include <QStringConverter>
#include <QStringList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace plat {

QByteArray ToCp1252(const QString& text)
{
    QStringEncoder enc("windows-1252");
    // When no Windows-1252 codec is available, Latin-1 is used instead; the two differ only in
    // bytes 0x80 to 0x9F.
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

QString FromCp1252(const QByteArray& bytes)
{
    QStringDecoder dec("windows-1252");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QString FromUtf8OrCp1252(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // hasError is set by any invalid sequence (a lone byte 0xE9, say), and the bytes are then read
    // as Windows-1252.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? FromCp1252(bytes) : text;
}

namespace {
// The file's lines; none for a missing file. `readable` tells whether a file that is
// there could be read.
QStringList readLines(const QString& path, bool* readable = nullptr)
{
    QByteArray bytes;
    const bool read = AppFiles::ReadWhole(path, &bytes);
    // A missing file counts as readable, so Write can create it; only a file that exists but
    // failed to load is refused.
    if (readable)
        *readable = read || !QFileInfo::exists(path);
    if (!read)
        return {};
    QString text = FromCp1252(bytes);
    // CRLF is joined first, so that a Windows line break does not become two breaks and an empty
    // line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

bool isSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.contains(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
    return true;
}
} // namespace

QString IniFile::Read(const QString& path, const QString& section, const QString& key, const QString& defaultValue)
{
    bool inSection = false;
    for (const QString& line : readLines(path)) {
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        // A line whose first non-blank character is ";" is a comment and never matches a key.
        if (!inSection || line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return defaultValue;
}

bool IniFile::Write(const QString& path, const QString& section, const QString& key, const QString& value)
{
    // A file that is there but cannot be read (a huge one) is not replaced by one key.
    bool readable = true;
    QStringList lines = readLines(path, &readable);
    if (!readable)
        return false;
    // Trailing blank lines are dropped, so a key added at the end follows the last entry and the
    // file ends with exactly one CRLF.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // sectionAt is the index of the matching header; insertAt is the first header after it, where
    // the section ends and a new key goes.
    int sectionAt = -1, insertAt = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            if (sectionAt >= 0 && insertAt < 0)
                insertAt = i;
            if (name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
                sectionAt = i;
            continue;
        }
        if (sectionAt >= 0 && insertAt < 0) {
            const int eq = lines[i].indexOf(QLatin1Char('='));
            if (eq >= 0 && lines[i].left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
                // The replaced line is written as key=value, without the blanks the old line had
                // around "=".
                lines[i] = key + QLatin1Char('=') + value;
                return AppFiles::WriteWhole(path, ToCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
            }
        }
    }
    if (sectionAt < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    } else {
        if (insertAt < 0)
            insertAt = int(lines.size());
        lines.insert(insertAt, key + QLatin1Char('=') + value);
    }
    return AppFiles::WriteWhole(path, ToCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

} // namespace plat
