/*
 * Masks secrets in two passes: a case-insensitive pattern first replaces the value after each pwd=
 * or password= key with ****, whether that value is brace-quoted (with }} for a brace) or runs to
 * the next semicolon. Then each non-empty listed password is searched for and replaced.
 */
#include "platform/Secrets.h"
#include <QRegularExpression>

namespace plat {

namespace {
bool partOfWord(const QString& text, qsizetype at)
{
    return at >= 0 && at < text.size() && (text[at].isLetterOrNumber() || text[at] == QLatin1Char('_'));
}
} // namespace

QString MaskPasswords(const QString& text, const QStringList& passwords)
{
    static const QRegularExpression keys(QStringLiteral("((?:pwd|password)\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}?|[^;]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString r = text;
    r.replace(keys, QStringLiteral("\\1****"));
    for (const QString& password : passwords) {
        if (password.isEmpty())
            continue;
        const bool alone = password.size() < 4;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = r.indexOf(password, from);
            if (at < 0)
                break;
            if (alone && (partOfWord(r, at - 1) || partOfWord(r, at + password.size()))) {
                from = at + 1;
                continue;
            }
            r.replace(at, password.size(), QStringLiteral("****"));
            // Searching resumes past the four mask characters, so a password that itself occurs
            // inside **** is not found again.
            from = at + 4;
        }
    }
    return r;
}

} // namespace plat
