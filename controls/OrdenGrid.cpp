// Order texts read on their tokens, edited term by term and written again.
#include "controls/OrdenGrid.h"
#include "controls/GridQueryTextos.h"
#include "controls/GridTokens.h"

#include <algorithm>

namespace controls {

using tokens::Kind;
using tokens::Tokens;

// Finds the first BY token and records porFin just after it. The tokens from there to the end are
// split into terms by partirOrden, and each term's token indices become character positions.
// Without a BY, the result has no terms and porFin stays -1.
OrdenGrid LeerOrden(const QString& texto)
{
    OrdenGrid o;
    o.texto = texto;
    // Every position taken from k indexes o.texto, which is the string the term spans and mid
    // calls read.
    const Tokens k(o.texto);
    int desde = -1;
    for (int i = 0; i < k.size() && desde < 0; ++i)
        if (k.word(i, "BY")) {
            o.porFin = k.end(i);
            desde = i + 1;
        }
    if (desde < 0)
        return o;
    for (const tokens::PartesTermino& p : tokens::partirOrden(k, desde, k.size())) {
        TerminoOrden t;
        t.ini = k.pos(p.a);
        t.fin = k.end(p.b - 1);
        t.nulos = p.nulos;
        t.conDireccion = p.conDireccion;
        t.desc = p.desc;
        t.sinDirFin = k.end(p.sinDir - 1);
        t.exprFin = k.end(p.expr - 1);
        // A COLLATE exists when the expression stops before the direction part; it runs from its
        // first token to sinDirFin.
        if (p.expr < p.sinDir)
            t.collate = o.texto.mid(k.pos(p.expr), t.sinDirFin - k.pos(p.expr));
        t.expresion = o.texto.mid(t.ini, t.exprFin - t.ini);
        t.coma = p.coma >= 0 ? k.pos(p.coma) : -1;
        t.unToken = p.expr == p.a + 1;
        // A name is a dotted chain that starts at the term's first token and ends exactly at the
        // expression's last token.
        t.nombre = k.chainEnd(p.a) == p.expr - 1;
        if (t.nombre) {
            t.ultimoNombre = tokens::lastPart(k, p.expr - 1);
            // For "dbo.T.ID" the token before ID is the dot, so calificador stops there and reads
            // "dbo.T"; a one-part name has none.
            if (p.expr - 1 > p.a)
                t.calificador = o.texto.mid(t.ini, k.pos(p.expr - 2) - t.ini);
        }
        t.literal = t.unToken && (k.is(p.a, Kind::Number) || k.is(p.a, Kind::String) || k.is(p.a, Kind::NString));
        for (int i = p.a; i < p.b; ++i)
            t.error = t.error || k.is(i, Kind::Error);
        o.terminos.push_back(t);
    }
    return o;
}

QStringList OrdenGrid::Textos() const
{
    QStringList out;
    for (const TerminoOrden& t : terminos)
        out << texto.mid(t.ini, t.fin - t.ini);
    return out;
}

bool OrdenGrid::NombraClave(const QString& k) const
{
    // An empty key never matches, and a term with COLLATE or NULLS never counts as the key.
    return !k.isEmpty() && std::any_of(terminos.begin(), terminos.end(), [&](const TerminoOrden& t) {
        return t.nombre && t.collate.isEmpty() && t.nulos == 0 && t.ultimoNombre.compare(k, Qt::CaseInsensitive) == 0;
    });
}

QString SinDireccion(const TerminoOrden& t)
{
    return t.collate.isEmpty() ? t.expresion : t.expresion + QLatin1Char(' ') + t.collate;
}

QString SinTerminos(const OrdenGrid& o, const std::vector<bool>& quitar)
{
    QString s = o.texto;
    const auto& ts = o.terminos;
    auto blanco = [&](int pos) { return pos >= 0 && pos < s.size() && s[pos] == QLatin1Char(' '); };
    // From the last term back, so the places of the ones before stay; a term goes with
    // the comma after it while a kept term follows, else with the comma before it.
    for (size_t j = ts.size(); j-- > 0;) {
        if (j >= quitar.size() || !quitar[j])
            continue;
        bool siguenGuardados = false;
        for (size_t m = j + 1; m < ts.size(); ++m)
            siguenGuardados = siguenGuardados || m >= quitar.size() || !quitar[m];
        int ini = ts[j].ini, fin = ts[j].fin;
        if (siguenGuardados && ts[j].coma >= 0) {
            fin = ts[j].coma + 1;
        } else if (j > 0 && ts[j - 1].coma >= 0) {
            ini = ts[j - 1].coma;
            fin += blanco(fin) ? 1 : 0;
        } else {
            // A term with no comma on either side takes at most one blank from each side.
            ini -= blanco(ini - 1) ? 1 : 0;
            fin += blanco(fin) ? 1 : 0;
        }
        s.remove(ini, fin - ini);
    }
    return s;
}

QString Invertida(const OrdenGrid& o)
{
    QStringList out;
    for (const TerminoOrden& t : o.terminos) {
        const QString nulos =
            t.nulos == 1 ? QStringLiteral(" NULLS LAST") : t.nulos == 2 ? QStringLiteral(" NULLS FIRST") : QString();
        // Terms with no direction, like ASC ones, become DESC; NULLS 1 and 2 swap.
        out << SinDireccion(t) + (t.desc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) + nulos;
    }
    return QStringLiteral(" ORDER BY ") + out.join(QStringLiteral(", "));
}

bool TerminosBusqueda(const OrdenGrid& o, const QString& k, std::vector<TerminoBusqueda>& out)
{
    out.clear();
    for (const TerminoOrden& t : o.terminos) {
        // These terms make the whole order unsearchable; out keeps whatever terms were pushed
        // before.
        if (t.literal || t.nulos != 0 || t.error || (t.unToken && !t.nombre && t.collate.isEmpty()))
            return false;
        const QString e = SinDireccion(t);
        const bool esClave = t.nombre && t.collate.isEmpty() && !k.isEmpty()
            && t.ultimoNombre.compare(k, Qt::CaseInsensitive) == 0;
        const bool simple = t.unToken && t.collate.isEmpty();
        // Anything but a single token without COLLATE is parenthesised, so "a+b" becomes "(a+b)".
        out.push_back({simple ? e : QLatin1Char('(') + e + QLatin1Char(')'), t.desc, esClave});
        if (esClave)
            return true;   // the key is unique: the terms after it never decide
    }
    // No term was the key: out holds every term, yet the order is reported as unsearchable.
    return false;
}

namespace textos {

QString UltimoNombre(const QString& texto)
{
    const Tokens k(texto);
    // Empty unless the whole text is one dotted name.
    if (k.size() == 0 || k.chainEnd(0) != k.size() - 1)
        return {};
    return tokens::lastPart(k, k.size() - 1);
}

QString ConTerminos(const QString& ob, const QStringList& terminos)
{
    const OrdenGrid o = LeerOrden(ob);
    const QString lista =
        terminos.isEmpty() ? QString() : QLatin1Char(' ') + terminos.join(QStringLiteral(", ")) + QLatin1Char(' ');
    // Everything after BY is dropped and replaced, so " ORDER BY a DESC" with {"b"} gives " ORDER
    // BY b ".
    if (o.porFin >= 0)
        return ob.left(o.porFin) + lista;
    return terminos.isEmpty() ? QString() : QStringLiteral(" Order by") + lista;
}

} // namespace textos

} // namespace controls
