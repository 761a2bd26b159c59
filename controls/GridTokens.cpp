/*
 * Reads an order's tokens for the grid. Each term between top-level commas is split into its
 * expression, COLLATE, direction and NULLS parts. Dotted names are followed to their last part,
 * and names are unquoted or put in brackets. partirOrden looks only at the range it is given, so
 * the caller picks the tokens after BY.
 */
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

// For a . b . c starting at i, the walk moves two tokens per dot and returns c. A trailing dot
// stops it, so "a." returns a.
int Tokens::chainEnd(int i) const
{
    if (!name(i))
        return -1;
    while (is(i + 1, Kind::Dot) && name(i + 2))
        i += 2;
    return i;
}

std::vector<PartesTermino> partirOrden(const Tokens& k, int desde, int hasta)
{
    std::vector<PartesTermino> out;
    // Suffixes are peeled from the end: NULLS, then ASC/DESC, then COLLATE. For "x COLLATE y DESC
    // NULLS LAST" with a=0 and b=6: nulos is 2, e becomes 4, then 3 (sinDir), then expr is 1. The
    // guards keep at least one token for the expression.
    auto cerrar = [&](int a, int b) {
        if (b <= a)
            return;
        PartesTermino t;
        t.a = a;
        t.b = b;
        int e = b;
        if (e - a > 2 && k.word(e - 2, "NULLS", false)
            && (k.word(e - 1, "FIRST", false) || k.word(e - 1, "LAST", false))) {
            t.nulos = k.word(e - 1, "FIRST", false) ? 1 : 2;
            e -= 2;
        }
        if (e > a + 1 && (k.word(e - 1, "ASC", false) || k.word(e - 1, "DESC", false))) {
            t.conDireccion = true;
            t.desc = k.word(e - 1, "DESC", false);
            --e;
        }
        t.sinDir = e;
        if (e > a + 2 && k.word(e - 2, "COLLATE", false))
            e -= 2;
        t.expr = e;
        out.push_back(t);
    };
    int a = desde;
    // Commas inside parentheses have depth above 0 and stay within their term.
    for (int i = desde; i < hasta; ++i)
        if (k.is(i, Kind::Comma) && k.at(i).depth == 0) {
            cerrar(a, i);
            // An empty term (",,") is not pushed, so the earlier term's comma is not overwritten.
            if (!out.empty() && out.back().coma < 0 && i > a)
                out.back().coma = i;
            a = i + 1;
        }
    cerrar(a, hasta);
    return out;
}

// A quoted token loses its first and last character and its doubled closer. For example, [a]]b]
// gives a]b.
QString lastPart(const Tokens& k, int e)
{
    QString n = k.tx(e).toString();
    if (k.is(e, Kind::QName)) {
        const QString cierre = n.startsWith(QLatin1Char('[')) ? QStringLiteral("]") : QStringLiteral("\"");
        n = n.mid(1, n.size() - 2).replace(cierre + cierre, cierre);
    }
    return n;
}

// A name already starting with '[' is returned trimmed as it is. A lone '"' fails the size check
// and becomes ["].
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
