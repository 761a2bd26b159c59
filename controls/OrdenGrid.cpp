// Order texts read on their tokens, edited term by term and written again.
#include "controls/OrdenGrid.h"
#include "controls/GridQueryTextos.h"
#include "controls/GridTokens.h"

#include <algorithm>

namespace controls {

using tokens::Kind;
using tokens::Tokens;

OrdenGrid LeerOrden(const QString& texto)
{
    OrdenGrid o;
    o.texto = texto;
    const Tokens k(o.texto);
    int desde = -1;
    for (int i = 0; i < k.size() && desde < 0; ++i)
        if (k.word(i, "BY")) {
            o.porFin = k.end(i);
            desde = i + 1;
        }
    if (desde < 0)
        return o;
    auto cerrar = [&](int a, int b) {   // tokens [a, b)
        if (b <= a)
            return;
        TerminoOrden t;
        t.ini = k.pos(a);
        t.fin = k.end(b - 1);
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
        t.sinDirFin = k.end(e - 1);
        if (e > a + 2 && k.word(e - 2, "COLLATE", false)) {
            t.collate = o.texto.mid(k.pos(e - 2), k.end(e - 1) - k.pos(e - 2));
            e -= 2;
        }
        t.exprFin = k.end(e - 1);
        t.expresion = o.texto.mid(t.ini, t.exprFin - t.ini);
        t.unToken = e == a + 1;
        t.nombre = k.chainEnd(a) == e - 1;
        if (t.nombre) {
            t.ultimoNombre = tokens::lastPart(k, e - 1);
            if (e - 1 > a)
                t.calificador = o.texto.mid(t.ini, k.pos(e - 2) - t.ini);
        }
        t.literal = t.unToken && (k.is(a, Kind::Number) || k.is(a, Kind::String) || k.is(a, Kind::NString));
        for (int i = a; i < b; ++i)
            t.error = t.error || k.is(i, Kind::Error);
        o.terminos.push_back(t);
    };
    int a = desde;
    for (int i = desde; i < k.size(); ++i)
        if (k.is(i, Kind::Comma) && k.at(i).depth == 0) {
            cerrar(a, i);
            if (!o.terminos.empty() && o.terminos.back().coma < 0 && i > a)
                o.terminos.back().coma = k.pos(i);
            a = i + 1;
        }
    cerrar(a, k.size());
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
        out << SinDireccion(t) + (t.desc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")) + nulos;
    }
    return QStringLiteral(" ORDER BY ") + out.join(QStringLiteral(", "));
}

bool TerminosBusqueda(const OrdenGrid& o, const QString& k, std::vector<TerminoBusqueda>& out)
{
    out.clear();
    for (const TerminoOrden& t : o.terminos) {
        if (t.literal || t.nulos != 0 || t.error || (t.unToken && !t.nombre && t.collate.isEmpty()))
            return false;
        const QString e = SinDireccion(t);
        const bool esClave = t.nombre && t.collate.isEmpty() && !k.isEmpty()
            && t.ultimoNombre.compare(k, Qt::CaseInsensitive) == 0;
        const bool simple = t.unToken && t.collate.isEmpty();
        out.push_back({simple ? e : QLatin1Char('(') + e + QLatin1Char(')'), t.desc, esClave});
        if (esClave)
            return true;   // the key is unique: the terms after it never decide
    }
    return false;
}

namespace textos {

QString UltimoNombre(const QString& texto)
{
    const Tokens k(texto);
    if (k.size() == 0 || k.chainEnd(0) != k.size() - 1)
        return {};
    return tokens::lastPart(k, k.size() - 1);
}

QString ConTerminos(const QString& ob, const QStringList& terminos)
{
    const OrdenGrid o = LeerOrden(ob);
    const QString lista =
        terminos.isEmpty() ? QString() : QLatin1Char(' ') + terminos.join(QStringLiteral(", ")) + QLatin1Char(' ');
    if (o.porFin >= 0)
        return ob.left(o.porFin) + lista;
    return terminos.isEmpty() ? QString() : QStringLiteral(" Order by") + lista;
}

} // namespace textos

} // namespace controls
