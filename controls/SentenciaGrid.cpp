// Reading the host's statement into the grid's model: one pass over its tokens.
#include "controls/SentenciaGrid.h"
#include "controls/GridTokens.h"

#include <algorithm>

namespace controls {

using tokens::Kind;
using tokens::Tokens;

namespace {

using plat::sql::equalsIgnoringCase;

// Words after a table that are no alias of it.
bool noAlias(QStringView w)
{
    static const char* const list[] = {"OPTION", "FOR", "WINDOW", "NATURAL", "USING", "APPLY", "PIVOT", "UNPIVOT",
                                       "TABLESAMPLE", "OFFSET", "FETCH", "COMPUTE"};
    return std::any_of(std::begin(list), std::end(list), [&](const char* k) { return equalsIgnoringCase(w, k); });
}

// Whether token i stands inside a subquery (a parenthesis that opens with SELECT).
bool enSubconsulta(const Tokens& k, int i)
{
    for (int p = k.at(i).parent; p >= 0; p = k.at(p).parent)
        if (k.word(p + 1, "SELECT", false))
            return true;
    return false;
}

// Whether the select list (tokens ini..fin) aggregates the whole result: an aggregate
// call or a window (OVER) outside any subquery. MIN and MAX with more than one
// argument are the store's scalar functions.
bool agregaTodo(const Tokens& k, int ini, int fin)
{
    static const char* const funciones[] = {"COUNT", "COUNT_BIG", "SUM", "AVG", "MIN", "MAX", "STDEV", "STDEVP",
                                            "VAR", "VARP", "GROUP_CONCAT", "STRING_AGG", "TOTAL", "CHECKSUM_AGG"};
    for (int i = ini; i < fin; ++i) {
        if (!k.is(i, Kind::Word) || !k.is(i + 1, Kind::LParen) || k.is(i - 1, Kind::Dot) || enSubconsulta(k, i))
            continue;
        const QStringView w = k.tx(i);
        if (equalsIgnoringCase(w, "OVER"))
            return true;
        for (const char* f : funciones) {
            if (!equalsIgnoringCase(w, f))
                continue;
            bool escalar = false;
            if (equalsIgnoringCase(w, "MIN") || equalsIgnoringCase(w, "MAX"))
                for (int c = i + 2; c < k.at(i + 1).match && c < k.size(); ++c)
                    escalar = escalar || (k.is(c, Kind::Comma) && k.at(c).parent == i + 1);
            if (!escalar)
                return true;
        }
    }
    return false;
}

// The parenthesis opening at i holds table hints only ((NOLOCK), (NOLOCK, READPAST)).
bool soloSugerencias(const Tokens& k, int i)
{
    if (!k.is(i, Kind::LParen) || k.at(i).match <= i + 1)
        return false;
    for (int j = i + 1; j < k.at(i).match; ++j)
        if (!k.is(j, Kind::Comma) && !(k.is(j, Kind::Word) && plat::sql::hasFlag(k.at(j).kw, plat::sql::KwTableHint)))
            return false;
    return true;
}

// A word that can stand as a column's alias: no keyword of the list's grammar, no variable.
bool palabraAlias(const Tokens& k, int i)
{
    return k.is(i, Kind::Word) && !k.reserved(i) && k.at(i).kw != plat::sql::Kw::End && !k.tx(i).startsWith(u'@');
}

bool puedeSerAlias(const Tokens& k, int i)
{
    return k.is(i, Kind::QName) || k.is(i, Kind::String) || palabraAlias(k, i);
}

// Where an operand ends, so that a name after it is its alias ("e a").
bool finOperando(const Tokens& k, int i)
{
    return k.is(i, Kind::RParen) || k.is(i, Kind::Number) || k.is(i, Kind::String) || k.is(i, Kind::NString)
        || k.is(i, Kind::QName) || palabraAlias(k, i) || (k.is(i, Kind::Word) && k.at(i).kw == plat::sql::Kw::End);
}

QString nombreAlias(const Tokens& k, int i)
{
    if (!k.is(i, Kind::String))
        return tokens::conCorchetes(k.tx(i).toString());
    const QString texto = k.tx(i).mid(1, k.tx(i).size() - 2).toString();
    return EntreCorchetes(QString(texto).replace(QStringLiteral("''"), QStringLiteral("'")));
}

QString sinBlancos(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

// The dotted name tokens i..e as one lower-cased name, brackets off.
QString nombreCompuesto(const Tokens& k, int i, int e)
{
    QStringList partes;
    for (int j = i; j <= e; j += 2)
        partes << tokens::lastPart(k, j).toLower();
    return partes.join(QLatin1Char('.'));
}

// A piece of the text written again with some of its spans replaced.
struct Cambio {
    int ini, fin;
    QString texto;
};

QString escribir(const QString& s, int ini, int fin, std::vector<Cambio> cambios)
{
    std::sort(cambios.begin(), cambios.end(), [](const Cambio& a, const Cambio& b) { return a.ini < b.ini; });
    QString out;
    int desde = ini;
    for (const Cambio& c : cambios) {
        if (c.ini < desde || c.fin > fin)
            continue;
        out += QStringView(s).mid(desde, c.ini - desde);
        out += c.texto;
        desde = c.fin;
    }
    out += QStringView(s).mid(desde, fin - desde);
    return out;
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

} // namespace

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

QString Recortado(QStringView s)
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

SentenciaGrid LeerSentencia(const QString& sql)
{
    SentenciaGrid m;
    m.texto = sql;
    const Tokens k(sql);
    int n = k.size();
    // A closing semicolon ends the statement: what the grid adds goes before it.
    const bool puntoYComa = n > 0 && k.is(n - 1, Kind::Semi) && k.at(n - 1).depth == 0;
    m.fin = puntoYComa ? k.pos(n - 1) : int(sql.size());
    if (puntoYComa)
        --n;
    m.finCuerpo = m.finOrden = m.fin;
    m.resto = true;
    if (n == 0)
        return m;
    if (k.word(0, "EXEC") || k.word(0, "EXECUTE")) {
        m.exec = true;
        return m;
    }
    if (!k.word(0, "SELECT"))
        return m;
    int i = 1;
    if (k.word(i, "DISTINCT")) {
        m.distinct = true;
        ++i;
    } else if (k.word(i, "ALL")) {
        ++i;
    }
    m.selectFin = k.end(i - 1);
    if (k.word(i, "TOP")) {
        m.top = true;
        ++i;
        i = k.is(i, Kind::LParen) && k.at(i).match > i ? k.at(i).match + 1 : i + 1;
        if (k.word(i, "PERCENT"))
            ++i;
        if (k.word(i, "WITH") && k.word(i + 1, "TIES"))
            i += 2;
    }
    m.listaIni = k.pos(i);
    const int primerItem = i;
    bool into = false;
    while (i < n && !k.word(i, "FROM")) {
        into = into || k.word(i, "INTO");
        ++i;
    }
    if (i >= n)
        return m;
    m.select = true;
    m.listaFin = m.fromPos = k.pos(i);
    const int from = i;

    // The table, a function's arguments, its alias and its hints.
    bool sobrante = false;
    int fuenteIni = -1, fuenteFin = -1;   // the source's tokens (name, arguments, alias)
    int p = from + 1;
    if (k.name(p)) {
        const int e = k.chainEnd(p);
        fuenteIni = p;
        m.fuente.nombre = sql.mid(k.pos(p), k.end(e) - k.pos(p));
        m.fuente.nombreTabla = k.tx(e).toString();
        for (int j = p; j <= e; j += 2)
            m.fuente.partes << k.tx(j).toString();
        int ultimo = e;
        int q = e + 1;
        if (k.is(q, Kind::LParen) && !soloSugerencias(k, q)) {
            m.fuente.argumentos = true;
            if (k.at(q).match < 0)
                sobrante = true;
            else
                ultimo = q = k.at(q).match;
            ++q;
        }
        const int a = k.word(q, "AS") ? q + 1 : q;
        if (k.is(a, Kind::QName) || (k.is(a, Kind::Word) && !k.reserved(a) && !noAlias(k.tx(a)))) {
            m.fuente.alias = k.tx(a).toString();
            ultimo = a;
            q = a + 1;
        } else if (a != q) {
            sobrante = true;
        }
        fuenteFin = ultimo;
        m.fuente.origen = sql.mid(k.pos(p), k.end(ultimo) - k.pos(p));
        const int h = k.word(q, "WITH") ? q + 1 : q;
        if (k.is(h, Kind::LParen) && k.at(h).match > h && (h != q || soloSugerencias(k, h))) {
            m.fuente.sugerencias = sql.mid(k.pos(q), k.end(k.at(h).match) - k.pos(q));
            q = k.at(h).match + 1;
        }
        p = q;
        // What may follow the table: a clause the model holds, or one it does not.
        static const char* const siguientes[] = {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT",
                                                 "OPTION", "FOR"};
        auto sigue = [&](const char* w) { return k.word(p, w); };
        sobrante = sobrante || (p < n && std::none_of(std::begin(siguientes), std::end(siguientes), sigue));
    } else {
        sobrante = true;   // a derived table, a variable, a VALUES list...
        p = from + 1;
    }

    int finWhere = -1, clausula = -1, ordenTok = -1, traTok = -1;
    bool limite = false, medio = false;
    for (int j = p; j < n; ++j) {
        if (k.at(j).depth != 0)
            continue;
        const int pos = k.pos(j);
        bool corta = false;
        if ((k.word(j, "GROUP") && k.word(j + 1, "BY")) || k.word(j, "HAVING")) {
            m.groupBy = m.groupBy || k.word(j, "GROUP");
            m.agregado = m.agregado || k.word(j, "HAVING");
            corta = true;
        } else if (k.word(j, "UNION") || k.word(j, "EXCEPT") || k.word(j, "INTERSECT")) {
            m.conjunto = corta = true;
        } else if (k.word(j, "ORDER") && k.word(j + 1, "BY")) {
            if (m.orderPos < 0) {
                m.orderPos = pos;
                ordenTok = j;
            }
            corta = true;
        } else if ((k.word(j, "OPTION") && k.is(j + 1, Kind::LParen)) || k.word(j, "FOR") || k.word(j, "COMPUTE")) {
            if (traTok < 0)
                traTok = j;
            m.para = m.para || k.word(j, "FOR");
            corta = true;
        } else if (k.word(j, "OFFSET") || k.word(j, "FETCH")) {
            m.offset = m.offset || (ordenTok >= 0 && traTok < 0);
        } else if (k.word(j, "JOIN") || k.word(j, "APPLY")) {
            m.join = true;
        } else if (k.word(j, "INTO")) {
            into = true;
        } else if (k.word(j, "LIMIT")) {
            limite = true;
        } else if (k.is(j, Kind::Semi)) {
            medio = true;
        } else if (k.is(j, Kind::Comma) && m.wherePos < 0 && clausula < 0) {
            m.variasTablas = true;
        } else if (k.word(j, "WHERE") && m.wherePos < 0 && clausula < 0) {
            m.wherePos = pos;
            m.condIni = k.end(j);
        }
        if (corta && clausula < 0)
            clausula = j;
        if (corta && finWhere < 0)
            finWhere = pos;
    }
    if (finWhere < 0)
        finWhere = m.fin;
    if (m.wherePos >= 0) {
        m.condFin = finWhere;
    } else {
        m.condIni = m.condFin = finWhere;
    }
    const int finOrdenTok = traTok >= 0 ? traTok : n;
    m.finOrden = traTok >= 0 ? k.pos(traTok) : m.fin;
    m.finCuerpo = m.orderPos >= 0 && !m.offset ? m.orderPos : m.finOrden;
    m.into = into;
    m.resto = m.join || m.conjunto || m.variasTablas || sobrante || traTok >= 0 || m.offset || into || limite || medio;

    // The select list, item by item.
    std::vector<std::pair<int, int>> rangos;   // each item's tokens, [a, b)
    for (int a = primerItem, j = primerItem; j <= from; ++j)
        if (j == from || (k.is(j, Kind::Comma) && k.at(j).depth == 0)) {
            if (j > a)
                rangos.push_back({a, j});
            a = j + 1;
        }
    m.agregado = m.agregado || agregaTodo(k, primerItem, from);

    // Names qualified with the owner and the table (dbo.T.ID) read the table by its own
    // name, which every read of the page gives it: the owner goes.
    std::vector<Cambio> duenos;
    const QString nombreFuente = fuenteIni >= 0 ? nombreCompuesto(k, fuenteIni, k.chainEnd(fuenteIni)) : QString();
    const QString tablaFuente = fuenteIni >= 0 ? tokens::lastPart(k, k.chainEnd(fuenteIni)).toLower() : QString();
    for (int j = 0; j < n && fuenteIni >= 0; ++j) {
        if (!k.name(j) || k.is(j - 1, Kind::Dot) || !k.is(j + 1, Kind::Dot) || (j >= fuenteIni && j <= fuenteFin))
            continue;
        const int e = k.chainEnd(j);
        if (e < j + 2)
            continue;
        if (tokens::lastPart(k, e - 2).toLower() == tablaFuente)
            m.nombraTabla = true;
        if (e >= j + 4 && m.fuente.alias.isEmpty() && !m.resto && nombreCompuesto(k, j, e - 2) == nombreFuente)
            duenos.push_back({k.pos(j), k.pos(e - 2), QString()});
    }
    auto escrito = [&](int ini, int fin, std::vector<Cambio> extra = {}) {
        for (const Cambio& c : duenos)
            if (c.ini >= ini && c.fin <= fin)
                extra.push_back(c);
        return escribir(sql, ini, fin, std::move(extra));
    };

    for (const auto& [a, b] : rangos) {
        ItemSelect it;
        const int last = b - 1;
        it.estrella = k.op(last, "*") && (last == a || k.is(last - 1, Kind::Dot));
        int exprFin = b;
        if (last - a >= 2 && k.word(last - 1, "AS") && puedeSerAlias(k, last))
            exprFin = last - 1;
        else if (last - a >= 1 && puedeSerAlias(k, last) && finOperando(k, last - 1))
            exprFin = last;
        it.expresion = escrito(k.pos(a), k.end(exprFin - 1)).trimmed();
        const bool nombre = k.chainEnd(a) == exprFin - 1;
        // A name, or a name in parentheses: the column itself.
        const bool entreParentesis = k.is(a, Kind::LParen) && k.at(a).match == exprFin - 1
            && k.chainEnd(a + 1) == exprFin - 2;
        if (nombre || entreParentesis)
            it.columna = tokens::lastPart(k, exprFin - (nombre ? 1 : 2));
        if (exprFin < b) {
            it.alias = nombreAlias(k, last);
            it.titulo = it.alias.mid(1, it.alias.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
            QString expr = exprFin == a + 1 && k.name(a) ? tokens::conCorchetes(it.expresion) : it.expresion;
            QString desnudo = expr;
            desnudo.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            // «(FECHACARGA)as FECHACARGA»: the column under its own name
            if (NombreNormal(desnudo) != NombreNormal(it.alias)) {
                m.alias.push_back({expr, it.alias});
                it.muestra = expr;
            }
        } else if (nombre) {
            it.titulo = tokens::lastPart(k, exprFin - 1);
        }
        m.sinNombre = m.sinNombre || (!it.estrella && it.titulo.isEmpty());
        m.items.push_back(it);
    }

    if (m.wherePos >= 0)
        m.condicion = Recortado(escrito(m.condIni, m.condFin));

    // The order: a term that names an alias or a position is the expression it stands for.
    if (ordenTok >= 0) {
        std::vector<Cambio> cambios, envuelto;
        for (const tokens::PartesTermino& t : tokens::partirOrden(k, ordenTok + 2, finOrdenTok)) {
            const int pos = k.pos(t.a), finExpr = k.end(t.expr - 1);
            const bool uno = t.expr == t.a + 1;
            QString por;
            if (uno && k.is(t.a, Kind::Number)) {
                bool entero = false;
                const int v = k.tx(t.a).toInt(&entero);
                // A "*" before the position spans columns the text does not name.
                auto esEstrella = [](const ItemSelect& x) { return x.estrella; };
                const bool estrella = entero && v >= 1 && v <= int(m.items.size())
                    && std::any_of(m.items.begin(), m.items.begin() + v, esEstrella);
                if (entero && v >= 1 && v <= int(m.items.size()) && !estrella)
                    por = m.items[size_t(v - 1)].expresion;
                else
                    m.ordenResuelto = false;
            } else if (uno && (k.is(t.a, Kind::QName) || (k.is(t.a, Kind::Word) && !k.keyword(t.a)))) {
                const QString nombre = tokens::conCorchetes(k.tx(t.a).toString());
                for (const AliasGrid& x : m.alias)
                    if (sinBlancos(x.Alias).compare(sinBlancos(nombre), Qt::CaseInsensitive) == 0) {
                        por = x.Expresion;
                        break;
                    }
            }
            if (!por.isEmpty())
                cambios.push_back({pos, finExpr, por});
            // Around the statement, a term reads the wrapped result's columns: a position
            // or a caption stays, an expression the list shows becomes its position.
            const QString expr = sql.mid(pos, finExpr - pos);
            const bool propio = (uno && k.is(t.a, Kind::Number))
                || (uno && k.name(t.a) && std::any_of(m.items.begin(), m.items.end(), [&](const ItemSelect& x) {
                        return x.titulo.compare(tokens::lastPart(k, t.a), Qt::CaseInsensitive) == 0;
                    }));
            for (size_t c = 0; c < m.items.size() && !propio && !m.items[c].estrella; ++c)
                if (NombreNormal(m.items[c].expresion) == NombreNormal(expr)) {
                    envuelto.push_back({pos, finExpr, QString::number(c + 1)});
                    break;
                }
        }
        m.ordenHost = sinComentarios(escrito(m.orderPos, m.finOrden, cambios));
        m.colaEnvuelta = m.offset ? sql.mid(m.finOrden) : escribir(sql, m.orderPos, int(sql.size()), envuelto);
    } else {
        m.colaEnvuelta = sql.mid(m.finCuerpo);
    }
    return m;
}

bool SentenciaGrid::Paginable() const
{
    return select && !resto && !distinct && !top && !groupBy && !agregado && !sinNombre && ordenResuelto
        && !fuente.nombre.isEmpty();
}

QString SentenciaGrid::Derivada() const
{
    if (!fuente.alias.isEmpty())
        return fuente.alias;
    if (nombraTabla)
        return fuente.nombreTabla;
    return QStringLiteral("Paginacion");
}

QString SentenciaGrid::FuenteLectura() const
{
    return fuente.sugerencias.isEmpty() ? fuente.origen : fuente.origen + QLatin1Char(' ') + fuente.sugerencias;
}

bool SentenciaGrid::NombraCadaColumna() const
{
    return !items.empty()
        && std::none_of(items.begin(), items.end(), [](const ItemSelect& x) { return x.estrella || x.titulo.isEmpty(); });
}

QString SentenciaGrid::TituloRepetido() const
{
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = 0; j < i && !items[i].titulo.isEmpty(); ++j)
            if (items[j].titulo.compare(items[i].titulo, Qt::CaseInsensitive) == 0)
                return items[i].titulo;
    return {};
}

bool SentenciaGrid::Posicional() const
{
    return select && !para && !into && !offset && listaIni >= 0 && NombraCadaColumna() && !TituloRepetido().isEmpty();
}

bool SentenciaGrid::BuscaEnvolviendo() const { return select && (resto || groupBy || agregado); }

int SentenciaGrid::ItemDe(const QString& titulo, int vez) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].titulo.compare(titulo, Qt::CaseInsensitive) == 0 && vez-- == 0)
            return int(i);
    return -1;
}

QString NombrePosicional(int i) { return QStringLiteral("[c") + QString::number(i + 1) + QLatin1Char(']'); }

namespace {

// The statement read around it: inside, the statement without its order unless a TOP picks
// its rows by it; outside, the condition, then the order given or else the statement's own
// as the wrapped result reads it, and whatever clauses followed the order. Empty when it
// cannot be read around (FOR XML and the like give no rows, INTO writes a table).
QString envuelta(const SentenciaGrid& m, const QString& condicion, const QString& orden)
{
    const QString& sql = m.texto;
    if (!m.select || m.para || m.into || m.listaIni < 0)
        return {};
    const bool ordenDentro = m.top && m.orderPos >= 0 && !m.offset;
    const int finInterior = ordenDentro ? m.finOrden : m.finCuerpo;
    QString out;
    if (!m.Posicional()) {
        out = QStringLiteral("SELECT * FROM (") + Recortado(QStringView(sql).left(finInterior));
    } else {
        // A derived table may not name two columns alike (the store would read the first):
        // inside, each column goes by its position; outside, it gets its caption back.
        if (ordenDentro && !m.ordenResuelto)
            return {};
        QStringList dentro, fuera;
        for (size_t i = 0; i < m.items.size(); ++i) {
            const QString p = NombrePosicional(int(i));
            dentro << m.items[i].expresion + QStringLiteral(" AS ") + p;
            fuera << p + QStringLiteral(" AS ") + EntreCorchetes(m.items[i].titulo);
        }
        // Inside, the order names what its aliases stood for: they are positions' names there.
        QString interior = sql.left(m.listaIni) + dentro.join(QStringLiteral(", ")) + QLatin1Char(' ')
            + sql.mid(m.listaFin, m.finCuerpo - m.listaFin);
        if (ordenDentro)
            interior += QLatin1Char(' ') + m.ordenHost;
        out = QStringLiteral("SELECT ") + fuera.join(QStringLiteral(", ")) + QStringLiteral(" FROM (")
            + Recortado(interior);
    }
    out += QStringLiteral(") Busqueda");
    if (!condicion.trimmed().isEmpty())
        out += QStringLiteral(" WHERE (") + condicion.trimmed() + QLatin1Char(')');
    out += QLatin1Char(' ');
    if (orden.trimmed().isEmpty())
        return out + m.colaEnvuelta;
    return out + orden.trimmed() + QLatin1Char(' ') + sql.mid(m.finOrden);
}

} // namespace

QString ConCondicion(const SentenciaGrid& m, const QString& condicion)
{
    const QString& sql = m.texto;
    if (!m.select || condicion.trimmed().isEmpty())
        return sql;
    if (m.BuscaEnvolviendo()) {
        const QString s = envuelta(m, condicion, {});
        return s.isEmpty() ? sql : s;
    }
    if (m.wherePos >= 0) {
        const QString cond = Recortado(QStringView(sql).mid(m.condIni, m.condFin - m.condIni));
        return sql.left(m.wherePos) + QStringLiteral("WHERE (") + cond + QStringLiteral(") AND (") + condicion.trimmed()
            + QStringLiteral(") ") + sql.mid(m.condFin);
    }
    return Recortado(QStringView(sql).left(m.condIni)) + QStringLiteral(" WHERE (") + condicion.trimmed()
        + QStringLiteral(") ") + sql.mid(m.condIni);
}

QString ConOrden(const SentenciaGrid& m, const QString& condicion, const QString& orden)
{
    // A search the statement's own WHERE takes goes there, and the order around it.
    if (!m.BuscaEnvolviendo() && m.select && !condicion.trimmed().isEmpty())
        return envuelta(LeerSentencia(ConCondicion(m, condicion)), {}, orden);
    return envuelta(m, condicion, orden);
}

QString ConTopHasta(const SentenciaGrid& m, int hasta, long n)
{
    if (!m.select || m.top || m.offset || m.selectFin < 0 || hasta < m.selectFin)
        return m.texto.left(hasta);
    return m.texto.left(m.selectFin) + QStringLiteral(" TOP ") + QString::number(n)
        + m.texto.mid(m.selectFin, hasta - m.selectFin);
}

QString ConteoDe(const SentenciaGrid& m)
{
    if (!m.select || m.para)
        return {};
    const QString cuerpo = m.texto.left(m.finCuerpo);
    if (m.distinct || m.groupBy || m.conjunto || m.top || m.agregado || m.offset)
        return QStringLiteral("SELECT COUNT(*) FROM (") + Recortado(cuerpo) + QStringLiteral(") Conteo");
    return cuerpo.left(m.listaIni) + QStringLiteral("COUNT(*) ") + cuerpo.mid(m.listaFin);
}

} // namespace controls
