#include "controls/GridQuery.h"
#include "controls/GridQueryTextos.h"
#include "platform/SqlTokenizer.h"
#include "platform/Vb.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace controls {

using plat::sql::Tok;
using Kind = plat::sql::TokenKind;

namespace {

struct Tokens {
    const QString& text;
    std::vector<Tok> t;
    explicit Tokens(const QString& s) : text(s), t() { plat::sql::tokenize(s, t, false); }
    int size() const { return int(t.size()); }
    QStringView tx(int i) const { return QStringView(text).mid(t[size_t(i)].pos, t[size_t(i)].len); }
    int end(int i) const { return t[size_t(i)].pos + t[size_t(i)].len; }
    bool is(int i, Kind k) const { return i >= 0 && i < size() && t[size_t(i)].kind == k; }
    bool word(int i, const char* w, bool outer = true) const
    {
        return is(i, Kind::Word) && (!outer || t[size_t(i)].depth == 0)
            && tx(i).compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool name(int i) const { return is(i, Kind::Word) || is(i, Kind::QName); }
    bool op(int i, const char* o) const { return is(i, Kind::Op) && tx(i) == QLatin1String(o); }
};

bool keyword(QStringView w)
{
    static const char* const list[] = {"ORDER", "BY", "ASC", "DESC", "AS", "COLLATE", "NULLS", "FIRST", "LAST",
                                       "AND", "OR", "NOT", "NULL", "IS", "LIKE", "IN", "BETWEEN"};
    for (const char* k : list)
        if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Words after a table that are no alias of it.
bool noAlias(QStringView w)
{
    static const char* const list[] = {"OPTION", "FOR", "WINDOW", "NATURAL", "USING", "APPLY", "PIVOT", "UNPIVOT",
                                       "TABLESAMPLE", "OFFSET", "FETCH"};
    for (const char* k : list)
        if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether token i stands inside a subquery (a parenthesis that opens with SELECT).
bool enSubconsulta(const Tokens& k, int i)
{
    for (int p = k.t[size_t(i)].parent; p >= 0; p = k.t[size_t(p)].parent)
        if (k.is(p + 1, Kind::Word) && k.tx(p + 1).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the select list (between two positions) aggregates the whole result: an
// aggregate call or a window (OVER) outside any subquery. MIN and MAX with more than
// one argument are the store's scalar functions.
bool agregaTodo(const Tokens& k, int ini, int fin)
{
    static const char* const funciones[] = {"COUNT", "COUNT_BIG", "SUM", "AVG", "MIN", "MAX", "STDEV", "STDEVP",
                                            "VAR", "VARP", "GROUP_CONCAT", "STRING_AGG", "TOTAL", "CHECKSUM_AGG"};
    for (int i = 0; i < k.size(); ++i) {
        if (k.t[size_t(i)].pos < ini || k.t[size_t(i)].pos >= fin || !k.is(i, Kind::Word) || !k.is(i + 1, Kind::LParen)
            || k.is(i - 1, Kind::Dot) || enSubconsulta(k, i))
            continue;
        const QStringView w = k.tx(i);
        if (w.compare(QLatin1String("OVER"), Qt::CaseInsensitive) == 0)
            return true;
        for (const char* f : funciones) {
            if (w.compare(QLatin1String(f), Qt::CaseInsensitive) != 0)
                continue;
            const bool minMax = w.compare(QLatin1String("MIN"), Qt::CaseInsensitive) == 0
                || w.compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0;
            bool escalar = false;
            for (int c = i + 2; minMax && c < k.t[size_t(i + 1)].match && c < k.size(); ++c)
                escalar = escalar || (k.is(c, Kind::Comma) && k.t[size_t(c)].parent == i + 1);
            if (!escalar)
                return true;
        }
    }
    return false;
}

// A piece of the statement trimmed; one that ends in a line comment keeps the end of
// its line, so what is written after it is not commented out.
QString recortado(QStringView s)
{
    QString t = s.trimmed().toString();
    QStringView v(t);
    int ultimo = -1, pos = 0;
    while (pos < v.size()) {
        ultimo = pos;
        pos += std::max(plat::sql::scan(v.mid(pos)).length, 1);
    }
    if (ultimo >= 0 && plat::sql::scan(v.mid(ultimo)).kind == Kind::Comment && v.mid(ultimo).startsWith(u"--"))
        t += QLatin1Char('\n');
    return t;
}

// The text with each comment turned into a blank: an order's terms are taken apart,
// wrapped and written after one another.
QString sinComentarios(const QString& s)
{
    QString out;
    QStringView v(s);
    for (int pos = 0; pos < v.size();) {
        const plat::sql::Token tok = plat::sql::scan(v.mid(pos));
        const int n = std::max(tok.length, 1);
        out += tok.kind == Kind::Comment ? QStringView(u" ") : v.mid(pos, n);
        pos += n;
    }
    return out;
}

QString sinBlancos(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

QString conCorchetes(const QString& nombre)
{
    QString n = nombre.trimmed();
    if (n.startsWith(QLatin1Char('[')))
        return n;
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')) && n.size() >= 2)
        n = n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return EntreCorchetes(n);
}

// ORDER BY terms of an order text (after its ORDER BY), each trimmed.
QStringList terminosOrden(const QString& ob)
{
    const Tokens k(ob);
    QStringList terms;
    int start = -1;
    for (int i = 0; i < k.size(); ++i) {
        if (start < 0) {
            if (k.word(i, "BY"))
                start = k.end(i);
            continue;
        }
        if (k.is(i, Kind::Comma) && k.t[size_t(i)].depth == 0) {
            terms << ob.mid(start, k.t[size_t(i)].pos - start).trimmed();
            start = k.end(i);
        }
    }
    if (start >= 0 && !ob.mid(start).trimmed().isEmpty())
        terms << ob.mid(start).trimmed();
    return terms;
}

// A select-list item taken apart into its expression and its alias (bracketed):
// "e AS a", "e a", "e 'a'". False for an item without an alias.
bool partirItem(const QString& item, QString& expr, QString& alias)
{
    const Tokens k(item);
    const int last = k.size() - 1;
    auto nombreAlias = [&](int i) {
        if (!k.is(i, Kind::String))
            return conCorchetes(k.tx(i).toString());
        return EntreCorchetes(k.tx(i).mid(1, k.tx(i).size() - 2).toString().replace(QStringLiteral("''"),
                                                                                      QStringLiteral("'")));
    };
    // A word that can stand as an alias: no keyword of the list's grammar, no variable.
    auto palabra = [&](int i) {
        return k.is(i, Kind::Word) && !plat::sql::hasFlag(k.t[size_t(i)].kw, plat::sql::KwReserved)
            && k.t[size_t(i)].kw != plat::sql::Kw::End && !k.tx(i).startsWith(u'@');
    };
    auto puedeSerAlias = [&](int i) { return k.is(i, Kind::QName) || k.is(i, Kind::String) || palabra(i); };
    if (last >= 2 && k.word(last - 1, "AS") && puedeSerAlias(last)) {
        expr = item.left(k.t[size_t(last - 1)].pos).trimmed();
        alias = nombreAlias(last);
        return true;
    }
    // "e a": the alias follows the end of an operand.
    if (last >= 1 && puedeSerAlias(last)
        && (k.is(last - 1, Kind::RParen) || k.is(last - 1, Kind::Number) || k.is(last - 1, Kind::String)
            || k.is(last - 1, Kind::NString) || k.is(last - 1, Kind::QName) || palabra(last - 1)
            || (k.is(last - 1, Kind::Word) && k.t[size_t(last - 1)].kw == plat::sql::Kw::End))) {
        expr = item.left(k.t[size_t(last)].pos).trimmed();
        alias = nombreAlias(last);
        return true;
    }
    return false;
}

// The items of a select list, each without its alias; empty for "*" or "t.*".
QStringList expresionesLista(const QString& lista)
{
    QStringList out;
    for (const QString& item : ItemsLista(lista)) {
        const Tokens k(item);
        const int last = k.size() - 1;
        QString expr, alias;
        if (last >= 0 && k.op(last, "*"))
            out << QString();
        else if (partirItem(item, expr, alias))
            out << expr;
        else
            out << item.trimmed();
    }
    return out;
}

// The terms of an order text, each as the positions of its expression (without its
// direction) in the text.
struct TerminoPos {
    int ini = 0, fin = 0;
};
std::vector<TerminoPos> posicionesOrden(const Tokens& k)
{
    std::vector<TerminoPos> out;
    int desde = -1;
    auto cerrar = [&](int hasta) {   // tokens [desde, hasta)
        int h = hasta;
        if (h > desde && (k.word(h - 1, "ASC", false) || k.word(h - 1, "DESC", false)))
            --h;
        if (h > desde)
            out.push_back({k.t[size_t(desde)].pos, k.end(h - 1)});
    };
    for (int i = 0; i < k.size(); ++i) {
        if (desde < 0) {
            if (k.word(i, "BY"))
                desde = i + 1;
            continue;
        }
        if (k.is(i, Kind::Comma) && k.t[size_t(i)].depth == 0) {
            cerrar(i);
            desde = i + 1;
        }
    }
    if (desde >= 0)
        cerrar(k.size());
    return out;
}

// An order term without its ASC or DESC.
QString sinDireccion(const QString& termino)
{
    const Tokens k(termino);
    const int last = k.size() - 1;
    if (last > 0 && (k.word(last, "ASC") || k.word(last, "DESC")))
        return termino.left(k.t[size_t(last)].pos).trimmed();
    return termino.trimmed();
}

// The terms with every direction turned round (a term without one becomes DESC), and
// NULLS FIRST and NULLS LAST with them.
QString invertirOrden(const QString& ob)
{
    QStringList out;
    for (QString term : terminosOrden(ob)) {
        QString nulos;
        {
            const Tokens k(term);
            const int last = k.size() - 1;
            if (last > 1 && k.word(last - 1, "NULLS") && (k.word(last, "FIRST") || k.word(last, "LAST"))) {
                nulos = k.word(last, "FIRST") ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
                term = term.left(k.t[size_t(last - 1)].pos).trimmed();
            }
        }
        const Tokens k(term);
        const int last = k.size() - 1;
        if (k.word(last, "DESC"))
            out << term.left(k.t[size_t(last)].pos).trimmed() + QStringLiteral(" ASC") + nulos;
        else if (k.word(last, "ASC"))
            out << term.left(k.t[size_t(last)].pos).trimmed() + QStringLiteral(" DESC") + nulos;
        else
            out << term + QStringLiteral(" DESC") + nulos;
    }
    return QStringLiteral(" ORDER BY ") + out.join(QStringLiteral(", "));
}

// The statement with the condition added to its WHERE (both parenthesised), or a
// WHERE holding it put where the clause belongs.
QString conCondicion(const QString& sql, const QString& condicion)
{
    const PartesSql p = AnalizarSql(sql);
    if (!p.select || condicion.trimmed().isEmpty())
        return sql;
    // A WHERE of its own would hold for one branch of a set operation only.
    if (p.conjunto)
        return QStringLiteral("SELECT * FROM (") + recortado(QStringView(sql).left(p.finCuerpo))
            + QStringLiteral(") Busqueda WHERE (") + condicion.trimmed() + QStringLiteral(") ") + sql.mid(p.finCuerpo);
    if (p.wherePos >= 0) {
        const QString cond = recortado(QStringView(sql).mid(p.condIni, p.condFin - p.condIni));
        return sql.left(p.wherePos) + QStringLiteral("WHERE (") + cond + QStringLiteral(") AND (") + condicion.trimmed()
            + QStringLiteral(") ") + sql.mid(p.condFin);
    }
    return recortado(QStringView(sql).left(p.condIni)) + QStringLiteral(" WHERE (") + condicion.trimmed()
        + QStringLiteral(") ") + sql.mid(p.condIni);
}

} // namespace

namespace textos {

QString UltimoNombre(const QString& texto)
{
    const Tokens k(texto);
    if (k.size() == 0 || k.size() % 2 == 0)
        return {};
    for (int i = 0; i < k.size(); ++i)
        if (i % 2 == 0 ? !k.name(i) : !k.is(i, Kind::Dot))
            return {};
    QString n = k.tx(k.size() - 1).toString();
    if (k.is(k.size() - 1, Kind::QName)) {
        const QString cierre = n.startsWith(QLatin1Char('[')) ? QStringLiteral("]") : QStringLiteral("\"");
        n = n.mid(1, n.size() - 2).replace(cierre + cierre, cierre);
    }
    return n;
}

QString InvertirOrden(const QString& ob) { return invertirOrden(ob); }

QString SinDireccion(const QString& termino) { return sinDireccion(termino); }

QString ConTerminos(const QString& ob, const QStringList& terminos)
{
    const Tokens k(ob);
    const QString lista =
        terminos.isEmpty() ? QString() : QLatin1Char(' ') + terminos.join(QStringLiteral(", ")) + QLatin1Char(' ');
    for (int i = 0; i < k.size(); ++i)
        if (k.word(i, "BY"))
            return ob.left(k.end(i)) + lista;
    return terminos.isEmpty() ? QString() : QStringLiteral(" Order by") + lista;
}

bool TerminosBusqueda(const QString& ob, const QString& clave, std::vector<TerminoBusqueda>& out)
{
    out.clear();
    for (const QString& term : terminosOrden(ob)) {
        const Tokens k(term);
        int fin = k.size();
        bool desc = false;
        if (fin > 0 && k.word(fin - 1, "DESC")) {
            desc = true;
            --fin;
        } else if (fin > 0 && k.word(fin - 1, "ASC")) {
            --fin;
        }
        if (fin == 0 || (fin == 1 && !k.name(0)))
            return false;
        for (int i = 0; i < fin; ++i)
            if (k.word(i, "NULLS", false) || k.is(i, Kind::Error))
                return false;
        const QString e = term.left(k.end(fin - 1)).trimmed();
        const bool esClave = EsTerminoClave(term, clave);
        out.push_back({fin == 1 ? e : QLatin1Char('(') + e + QLatin1Char(')'), desc, esClave});
        if (esClave)
            return true;   // the key is unique: the terms after it never decide
    }
    return false;
}

} // namespace textos

bool EsTerminoClave(const QString& termino, const QString& clave)
{
    const Tokens k(termino);
    int fin = k.size();
    if (fin > 0 && (k.word(fin - 1, "ASC") || k.word(fin - 1, "DESC")))
        --fin;
    const QString nombre = fin > 0 ? textos::UltimoNombre(termino.left(k.end(fin - 1))) : QString();
    return !nombre.isEmpty() && nombre.compare(textos::UltimoNombre(clave), Qt::CaseInsensitive) == 0;
}

bool EsTipoFecha(int tipo) { return tipo == 135 || tipo == 7 || tipo == 133; }
bool EsTipoDecimal(int tipo) { return tipo == 131 || tipo == 6 || tipo == 14; }
bool EsTipoLargo(int tipo) { return tipo == 203 || tipo == 205 || tipo == 201; }

PartesSql AnalizarSql(const QString& sql)
{
    PartesSql p;
    const Tokens k(sql);
    const int n = k.size();
    // A closing semicolon ends the statement: what the grid adds goes before it.
    p.fin = n > 0 && k.is(n - 1, Kind::Semi) && k.t[size_t(n - 1)].depth == 0 ? k.t[size_t(n - 1)].pos
                                                                             : int(sql.size());
    p.finCuerpo = p.fin;
    if (n == 0)
        return p;
    if (k.word(0, "EXEC") || k.word(0, "EXECUTE")) {
        p.exec = true;
        return p;
    }
    if (!k.word(0, "SELECT"))
        return p;
    int i = 1;
    if (k.word(i, "DISTINCT")) {
        p.distinct = true;
        ++i;
    } else if (k.word(i, "ALL")) {
        ++i;
    }
    p.selectFin = k.end(i - 1);
    if (k.word(i, "TOP")) {
        p.top = true;
        ++i;
        i = k.is(i, Kind::LParen) ? k.t[size_t(i)].match + 1 : i + 1;
        if (k.word(i, "PERCENT"))
            ++i;
        if (k.word(i, "WITH") && k.word(i + 1, "TIES"))
            i += 2;
    }
    p.listaIni = i < n ? k.t[size_t(i)].pos : int(sql.size());
    while (i < n && !k.word(i, "FROM"))
        ++i;
    if (i >= n)
        return p;
    p.select = true;
    p.listaFin = p.fromPos = k.t[size_t(i)].pos;
    int j = i + 1;
    while (k.name(j)) {
        p.tabla += k.tx(j);
        if (!k.is(j + 1, Kind::Dot))
            break;
        p.tabla += QLatin1Char('.');
        j += 2;
    }
    if (k.name(j)) {
        // The alias after the table (with or without AS); a hint or a clause is none.
        int a = k.word(j + 1, "AS") ? j + 2 : j + 1;
        const bool esAlias = k.is(a, Kind::QName)
            || (k.is(a, Kind::Word) && !plat::sql::hasFlag(k.t[size_t(a)].kw, plat::sql::KwReserved)
                && !noAlias(k.tx(a)));
        p.origen = sql.mid(k.t[size_t(i + 1)].pos, k.end(esAlias ? a : j) - k.t[size_t(i + 1)].pos);
        if (esAlias)
            p.alias = k.tx(a).toString();
        p.nombreTabla = k.tx(j).toString();
        const QString propio = textos::UltimoNombre(p.nombreTabla);
        for (int m = 0; m + 1 < n && !propio.isEmpty(); ++m)
            if (k.name(m) && k.is(m + 1, Kind::Dot) && !k.is(m - 1, Kind::Dot) && (m < i + 1 || m > j)
                && textos::UltimoNombre(k.tx(m).toString()).compare(propio, Qt::CaseInsensitive) == 0)
                p.nombraTabla = true;
    }
    p.agregado = agregaTodo(k, p.listaIni, p.listaFin);
    int finWhere = -1;
    for (int m = i + 1; m < n; ++m) {
        if (k.t[size_t(m)].depth != 0)
            continue;
        const int pos = k.t[size_t(m)].pos;
        const bool fin = (k.word(m, "GROUP") && k.word(m + 1, "BY")) || k.word(m, "HAVING") || k.word(m, "UNION")
            || k.word(m, "EXCEPT") || k.word(m, "INTERSECT") || (k.word(m, "ORDER") && k.word(m + 1, "BY"));
        if (k.is(m, Kind::Comma) && p.wherePos < 0 && finWhere < 0)
            p.variasTablas = true;
        if (k.word(m, "JOIN") || k.word(m, "APPLY"))
            p.join = true;
        if (k.word(m, "WHERE") && p.wherePos < 0 && finWhere < 0) {
            p.wherePos = pos;
            p.condIni = k.end(m);
        }
        if (k.word(m, "GROUP") && k.word(m + 1, "BY"))
            p.groupBy = true;
        if (k.word(m, "HAVING"))
            p.agregado = true;
        if (k.word(m, "UNION") || k.word(m, "EXCEPT") || k.word(m, "INTERSECT"))
            p.conjunto = true;
        if (k.word(m, "ORDER") && k.word(m + 1, "BY") && p.orderPos < 0) {
            p.orderPos = pos;
            p.finCuerpo = pos;
        }
        if (fin && finWhere < 0)
            finWhere = pos;
    }
    if (finWhere < 0)
        finWhere = p.fin;
    if (p.wherePos >= 0) {
        p.condFin = finWhere;
    } else {
        p.condIni = p.condFin = finWhere;
    }
    return p;
}

QStringList ItemsLista(const QString& lista)
{
    const Tokens k(lista);
    QStringList items;
    int start = 0;
    for (int i = 0; i < k.size(); ++i) {
        if (k.t[size_t(i)].depth == 0 && (k.is(i, Kind::Comma) || k.op(i, "|"))) {
            items << lista.mid(start, k.t[size_t(i)].pos - start).trimmed();
            start = k.end(i);
        }
    }
    items << lista.mid(start).trimmed();
    items.removeAll(QString());
    return items;
}

QString EntreCorchetes(const QString& nombre)
{
    QString n = nombre;
    return QLatin1Char('[') + n.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
}

QString NombreNormal(const QString& nombre)
{
    QString n = nombre;
    n.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char(' ')).remove(QLatin1Char('"'));
    return n.toLower();
}

QStringList TerminosOrden(const QString& orderBy) { return terminosOrden(orderBy); }

// ---------------------------------------------------------------------------------
// The host statement

void GridQuery::ParsearAlias()
{
    TablaAlias.clear();
    const PartesSql p = AnalizarSql(SQL);
    if (p.select) {
        const QString lista = SQL.mid(p.listaIni, p.listaFin - p.listaIni);
        for (const QString& item : ItemsLista(lista)) {
            QString expr, alias;
            if (!partirItem(item, expr, alias))
                continue;
            const Tokens e(expr);
            if (e.size() == 1 && e.name(0))
                expr = conCorchetes(expr);
            QString desnudo = expr;
            desnudo.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            if (NombreNormal(desnudo) == NombreNormal(alias))
                continue;   // «(FECHACARGA)as FECHACARGA»: the column under its own name
            TablaAlias.push_back({expr, alias});
        }
    }
    TablaAlias.push_back({});
}

QString GridQuery::EquiCampo(const QString& campo, bool equivalencia) const
{
    if (!equivalencia)
        return expresionDeAlias(campo, 0);
    for (const AliasGrid& a : TablaAlias)
        if (!a.Alias.isEmpty() && a.Expresion.compare(campo, Qt::CaseInsensitive) == 0)
            return a.Alias;
    return campo;
}

QString GridQuery::ExpresionColumna(const QString& titulo, int vez) const
{
    // The rows of a set operation are searched as its result, where each column is
    // its name.
    if (AnalizarSql(SQL).conjunto)
        return EntreCorchetes(titulo);
    return expresionDeAlias(EntreCorchetes(titulo), vez);
}

QString GridQuery::expresionDeAlias(const QString& campo, int vez) const
{
    QString hallada = campo;
    for (const AliasGrid& a : TablaAlias) {
        if (a.Alias.isEmpty()
            || sinBlancos(a.Alias).trimmed().compare(sinBlancos(campo).trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        hallada = a.Expresion;
        if (vez-- == 0)
            break;
    }
    return hallada;
}

QString GridQuery::AplicarAlias(const QString& lista) const
{
    QStringList out;
    // A caption given twice takes each time the next of its expressions.
    QHash<QString, int> veces;
    for (const QString& item : ItemsLista(lista)) {
        QSet<QString> usados;
        const Tokens k(item);
        int fin = k.size();
        if (fin >= 3 && k.word(fin - 2, "AS") && k.name(fin - 1))
            fin -= 2;   // the item's own alias stays
        QString nuevo = item;
        bool cambiado = false;
        for (int i = fin - 1; i >= 0; --i) {
            if (!k.name(i) || k.is(i + 1, Kind::LParen) || k.is(i + 1, Kind::Dot) || k.is(i - 1, Kind::Dot))
                continue;
            if (k.is(i, Kind::Word) && keyword(k.tx(i)))
                continue;
            const QString nombre = conCorchetes(k.tx(i).toString());
            const QString clave = NombreNormal(nombre);
            const QString expr = expresionDeAlias(nombre, veces.value(clave));
            if (expr == nombre)
                continue;
            usados.insert(clave);
            nuevo.replace(k.t[size_t(i)].pos, k.t[size_t(i)].len, expr);
            cambiado = true;
        }
        if (cambiado && k.size() == 1)
            nuevo = nuevo + QStringLiteral(" as ") + conCorchetes(item);
        for (const QString& u : usados)
            ++veces[u];
        out << nuevo;
    }
    return out.join(QStringLiteral(", "));
}

QString GridQuery::TablaSQL() const { return AnalizarSql(SQL).tabla.trimmed(); }

QString GridQuery::OrigenSQL() const
{
    const PartesSql p = AnalizarSql(SQL);
    return p.origen.isEmpty() ? p.tabla : p.origen;
}

QString GridQuery::Derivada() const
{
    const PartesSql p = AnalizarSql(SQL);
    if (!p.alias.isEmpty())
        return p.alias;
    if (p.nombraTabla)
        return p.nombreTabla;
    return QStringLiteral("Paginacion");
}

QString GridQuery::OrdenDelHost(bool* resuelto) const
{
    if (resuelto)
        *resuelto = true;
    const PartesSql p = AnalizarSql(SQL);
    if (p.orderPos < 0)
        return {};
    QString ob = SQL.mid(p.orderPos, p.fin - p.orderPos);
    const QStringList items = expresionesLista(SQL.mid(p.listaIni, p.listaFin - p.listaIni));
    const Tokens k(ob);
    const std::vector<TerminoPos> terms = posicionesOrden(k);
    // Each term is one token when it can name an alias or a position.
    for (auto it = terms.rbegin(); it != terms.rend(); ++it) {
        const Tokens t(ob.mid(it->ini, it->fin - it->ini));
        if (t.size() != 1)
            continue;
        QString por;
        if (t.is(0, Kind::Number)) {
            bool entero = false;
            const int n = t.tx(0).toInt(&entero);
            if (entero && n >= 1 && n <= items.size() && !items[n - 1].isEmpty())
                por = items[n - 1];
            else if (resuelto)
                *resuelto = false;
        } else if (t.is(0, Kind::QName) || (t.is(0, Kind::Word) && !keyword(t.tx(0)))) {
            const QString nombre = conCorchetes(t.tx(0).toString());
            const QString e = EquiCampo(nombre, false);
            if (e != nombre)
                por = e;
        }
        if (!por.isEmpty())
            ob.replace(it->ini, it->fin - it->ini, por);
    }
    return sinComentarios(ob);
}

bool GridQuery::EsExec() const { return AnalizarSql(SQL).exec; }

bool GridQuery::Paginable() const
{
    const PartesSql p = AnalizarSql(SQL);
    if (!p.select || p.join || p.groupBy || p.distinct || p.conjunto || p.top || p.variasTablas || p.agregado
        || p.tabla.isEmpty())
        return false;
    // A column without a name (an expression with no alias) cannot be read from the
    // page's derived table: such a statement is run as written, on one page.
    for (const QString& item : ItemsLista(SQL.mid(p.listaIni, p.listaFin - p.listaIni))) {
        const Tokens k(item);
        QString expr, alias;
        if (!k.op(k.size() - 1, "*") && textos::UltimoNombre(item).isEmpty() && !partirItem(item, expr, alias))
            return false;
    }
    // An order by a position the list cannot resolve is run as written, on one page.
    bool resuelto = true;
    OrdenDelHost(&resuelto);
    return resuelto;
}

QString GridQuery::Clave()
{
    if (PrimaryKey.trimmed().isEmpty())
        PrimaryKey = QStringLiteral("ID");
    return PrimaryKey;
}

// ---------------------------------------------------------------------------------
// Clauses

QString GridQuery::filtroEntre() const
{
    const QString f = FiltroBusqueda.trimmed();
    return f.isEmpty() ? QString() : QLatin1Char('(') + f + QLatin1Char(')');
}

void GridQuery::ArmarWhere()
{
    const PartesSql p = AnalizarSql(SQL);
    const QString f = filtroEntre();
    if (p.wherePos >= 0) {
        const QString cond = recortado(QStringView(SQL).mid(p.condIni, p.condFin - p.condIni));
        ClausulaWhere = QStringLiteral("WHERE (") + cond + QLatin1Char(')')
            + (f.isEmpty() ? QString() : QStringLiteral(" AND ") + f) + QLatin1Char(' ');
    } else {
        ClausulaWhere = f.isEmpty() ? QString() : QStringLiteral(" where ") + f;
    }
}

void GridQuery::ArmarOrderBy(const QString& caption, int vez)
{
    if (OrdenSent == 3)
        return;
    // A sort needs a column: without one the statement's own order stands (never "[]").
    if (OrdenSent == 0 || caption.trimmed().isEmpty()) {
        const PartesSql p = AnalizarSql(SQL);
        if (p.orderPos < 0)
            OrderBy.clear();
        else
            OrderBy = QLatin1Char(' ') + OrdenDelHost();
        return;
    }
    const QString e = ExpresionColumna(caption, vez);
    const QString d = OrdenSent == 1 ? QStringLiteral(" Asc ") : QStringLiteral(" Desc ");
    if (Order == 1 || OrderBy.trimmed().isEmpty()) {
        OrderBy = QStringLiteral(" Order by ") + e + d;
        return;
    }
    // The column's earlier keys go, so a column sorted again moves to the end.
    const QString quitar[] = {e + QStringLiteral(" Asc ,"),  QStringLiteral(", ") + e + QStringLiteral(" Asc "),
                              QStringLiteral(", ") + e + QStringLiteral(" Asc"), QStringLiteral(" ") + e + QStringLiteral(" Asc "),
                              QStringLiteral(" ") + e + QStringLiteral(" Asc"), e + QStringLiteral(" Desc ,"),
                              QStringLiteral(", ") + e + QStringLiteral(" Desc "), QStringLiteral(", ") + e + QStringLiteral(" Desc"),
                              QStringLiteral(" ") + e + QStringLiteral(" Desc "), QStringLiteral(" ") + e + QStringLiteral(" Desc")};
    for (const QString& q : quitar)
        OrderBy = vb::Replace(OrderBy, q, QString());
    // A term written otherwise for the same column (the host's own "Codigo") goes as
    // well: the column is named once.
    const QStringList terms = terminosOrden(OrderBy);
    QStringList quedan;
    for (const QString& t : terms)
        if (NombreNormal(sinDireccion(t)) != NombreNormal(e))
            quedan << t;
    if (quedan.size() != terms.size())
        OrderBy = textos::ConTerminos(OrderBy, quedan);
    OrderBy += (OrderBy.trimmed().compare(QLatin1String("Order by"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" ")
                                                                                               : QStringLiteral(", "))
        + e + d;
}

QString GridQuery::OrderByConClave(bool exterior)
{
    const QString k = Clave();
    QString ob;
    const QStringList terms = terminosOrden(OrderBy);
    if (terms.isEmpty()) {
        ob = QStringLiteral(" ORDER BY ") + k;
    } else {
        // SQL Server refuses a column named twice in an ORDER BY: the key goes last
        // only when no term already names it.
        ob = vb::RTrim(OrderBy);
        if (std::none_of(terms.begin(), terms.end(), [&](const QString& t) { return EsTerminoClave(t, k); }))
            ob += QStringLiteral(", ") + k;
    }
    if (!exterior)
        return ob;
    // Outside, a bare name would be the page's column of that caption, which may show
    // other values (a date or amount turned to text, an expression under a column's
    // name): names the page's list re-labels are read from the derived table.
    QSet<QString> relabel;
    for (const QString& item : ItemsLista(ListaPagina())) {
        const Tokens k(item);
        const int last = k.size() - 1;
        if (last < 2 || !k.word(last - 1, "AS") || !k.name(last))
            continue;
        const QString expr = item.left(k.t[size_t(last - 1)].pos).trimmed();
        const QString nombre = textos::UltimoNombre(k.tx(last).toString());
        if (textos::UltimoNombre(expr).compare(nombre, Qt::CaseInsensitive) != 0)
            relabel.insert(NombreNormal(nombre));
    }
    if (relabel.isEmpty())
        return ob;
    const QString prefijo = Derivada() + QLatin1Char('.');
    const Tokens t(ob);
    for (int i = t.size() - 1; i >= 0; --i) {
        if (!t.name(i) || t.is(i - 1, Kind::Dot) || t.is(i + 1, Kind::Dot) || t.is(i + 1, Kind::LParen)
            || (t.is(i, Kind::Word) && keyword(t.tx(i))) || t.word(i - 1, "AS", false)
            || t.word(i - 1, "COLLATE", false) || enSubconsulta(t, i))
            continue;
        if (relabel.contains(NombreNormal(textos::UltimoNombre(t.tx(i).toString()))))
            ob.insert(t.t[size_t(i)].pos, prefijo);
    }
    return ob;
}

QString GridQuery::ArmarFromPaginado(long pagina, DialectoGrid dialecto, long total)
{
    if (!Paginable())
        return {};
    const PartesSql p = AnalizarSql(SQL);
    const QString tabla = OrigenSQL();
    const QString k = Clave();
    const long s = std::max(PageSize, 1L);
    const long offset = std::max(0L, (pagina - 1) * s);
    const QString ob = OrderByConClave(false);
    const QString f = filtroEntre();
    const QString b =
        p.wherePos >= 0 ? recortado(QStringView(SQL).mid(p.condIni, p.condFin - p.condIni)) : QString();
    const QString extra = (f.isEmpty() ? QString() : QStringLiteral(" and ") + f)
        + (b.isEmpty() ? QString() : QStringLiteral(" and (") + b + QLatin1Char(')'));
    switch (dialecto) {
    case DialectoGrid::SqlServer:
        return QStringLiteral(" FROM (SELECT TOP ") + QString::number(s) + QStringLiteral(" *  FROM ") + tabla
            + QStringLiteral(" WHERE ") + k + QStringLiteral(" NOT IN (SELECT TOP ") + QString::number(offset)
            + QLatin1Char(' ') + k + QStringLiteral(" FROM ") + tabla + QLatin1Char(' ') + ClausulaWhere + QLatin1Char(' ')
            + ob + QStringLiteral(") ") + extra + QLatin1Char(' ') + ob + QStringLiteral(") AS ") + Derivada()
            + QLatin1Char(' ');
    case DialectoGrid::Oracle:
        return QStringLiteral(" FROM (SELECT *  FROM ") + tabla + QStringLiteral(" WHERE ROWNUM<=") + QString::number(s)
            + QStringLiteral(" AND ") + k + QStringLiteral(" NOT IN (SELECT ") + k + QStringLiteral(" FROM ") + tabla
            + QLatin1Char(' ') + ClausulaWhere
            + (ClausulaWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + QStringLiteral(" ROWNUM<=") + QString::number(offset) + QLatin1Char(' ') + ob + QStringLiteral(") ") + extra
            + QLatin1Char(' ') + ob + QStringLiteral(")  ") + Derivada() + QLatin1Char(' ');
    case DialectoGrid::Sqlite:
        break;
    }
    return fromAlmacen(pagina, total);
}

QString GridQuery::SentenciaPagina(long pagina, DialectoGrid dialecto, long total)
{
    const QString from = ArmarFromPaginado(pagina, dialecto, total);
    if (from.isEmpty())
        return SentenciaSinPaginar();
    return QStringLiteral("SELECT ") + QLatin1Char(' ') + ListaPagina() + QLatin1Char(' ') + from + ClausulaWhere
        + QLatin1Char(' ') + OrderByConClave(true);
}

QString GridQuery::SentenciaSinPaginar() const
{
    if (FiltroBusqueda.trimmed().isEmpty() || EsExec())
        return SQL;
    return conCondicion(SQL, FiltroBusqueda);
}

QString GridQuery::SentenciaUnaPagina() const { return ConTop(SQL, std::max(PageSize, 1L)); }

QString GridQuery::ConsultaConteo()
{
    const PartesSql p = AnalizarSql(SQL);
    if (FiltroBusqueda.trimmed().isEmpty() || p.exec) {
        UltimaConsulta = SQL;
        return SQL.left(p.finCuerpo);
    }
    QString base;
    // DISTINCT, TOP and a set operation decide which rows there are: the page's list
    // would drop them or stand in one branch only.
    if (p.orderPos >= 0 || !p.select || p.distinct || p.top || p.conjunto)
        base = SQL.left(p.finCuerpo);
    else
        base = QStringLiteral("SELECT ") + ListaPagina() + QLatin1Char(' ') + SQL.mid(p.fromPos);
    UltimaConsulta = conCondicion(base, FiltroBusqueda);
    return UltimaConsulta;
}

QString GridQuery::SentenciaConteo(const QString& consulta)
{
    const PartesSql p = AnalizarSql(consulta);
    if (!p.select)
        return {};
    const QString cuerpo = consulta.left(p.finCuerpo);
    if (p.distinct || p.groupBy || p.conjunto || p.top || p.agregado)
        return QStringLiteral("SELECT COUNT(*) FROM (") + recortado(cuerpo) + QStringLiteral(") Conteo");
    return cuerpo.left(p.listaIni) + QStringLiteral("COUNT(*) ") + cuerpo.mid(p.listaFin);
}

long GridQuery::Paginas(long total, long pageSize)
{
    if (pageSize <= 0 || total <= 0)
        return 1;
    return (total + pageSize - 1) / pageSize;
}

} // namespace controls
