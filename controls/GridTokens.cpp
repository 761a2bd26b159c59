#include "controls/GridTokens.h"

namespace controls::tokens {

bool Tokens::keyword(int i) const
{
    static const char* const list[] = {"ORDER", "BY", "ASC", "DESC", "AS", "COLLATE", "NULLS", "FIRST", "LAST",
                                       "AND", "OR", "NOT", "NULL", "IS", "LIKE", "IN", "BETWEEN"};
    if (!is(i, Kind::Word))
        return false;
    for (const char* w : list)
        if (plat::sql::equalsIgnoringCase(tx(i), w))
            return true;
    return false;
}

int Tokens::chainEnd(int i) const
{
    if (!name(i))
        return -1;
    while (is(i + 1, Kind::Dot) && name(i + 2))
        i += 2;
    return i;
}

QString lastPart(const Tokens& k, int e)
{
    QString n = k.tx(e).toString();
    if (k.is(e, Kind::QName)) {
        const QString cierre = n.startsWith(QLatin1Char('[')) ? QStringLiteral("]") : QStringLiteral("\"");
        n = n.mid(1, n.size() - 2).replace(cierre + cierre, cierre);
    }
    return n;
}

QString conCorchetes(const QString& nombre)
{
    QString n = nombre.trimmed();
    if (n.startsWith(QLatin1Char('[')))
        return n;
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')) && n.size() >= 2)
        n = n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return QLatin1Char('[') + n.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
}

} // namespace controls::tokens
