#include "controls/GridQuery.h"
#include "controls/GridQueryTextos.h"
#include "platform/SqlTokenizer.h"
#include "platform/Vb.h"

#include <QDate>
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

QString sinBlancos(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

QString conCorchetes(const QString& nombre)
{
    QString n = nombre.trimmed();
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')) && n.size() >= 2)
        n = n.mid(1, n.size() - 2);
    return n.startsWith(QLatin1Char('[')) ? n : QLatin1Char('[') + n + QLatin1Char(']');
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

// The terms with every direction turned round (a term without one becomes DESC).
QString invertirOrden(const QString& ob)
{
    QStringList out;
    for (const QString& term : terminosOrden(ob)) {
        const Tokens k(term);
        const int last = k.size() - 1;
        if (k.word(last, "DESC"))
            out << term.left(k.t[size_t(last)].pos).trimmed() + QStringLiteral(" ASC");
        else if (k.word(last, "ASC"))
            out << term.left(k.t[size_t(last)].pos).trimmed() + QStringLiteral(" DESC");
        else
            out << term + QStringLiteral(" DESC");
    }
    return QStringLiteral(" ORDER BY ") + out.join(QStringLiteral(", "));
}

QString literalFecha(const QDate& d, DialectoGrid dialecto)
{
    switch (dialecto) {
    case DialectoGrid::SqlServer:
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
    case DialectoGrid::Sqlite:
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'");
    case DialectoGrid::Oracle:
        return QStringLiteral("TO_DATE('") + d.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("','DD/MM/YYYY')");
    }
    return {};
}

// The statement with the condition added to its WHERE (both parenthesised), or a
// WHERE holding it put where the clause belongs.
QString conCondicion(const QString& sql, const QString& condicion)
{
    const PartesSql p = AnalizarSql(sql);
    if (!p.select || condicion.trimmed().isEmpty())
        return sql;
    if (p.wherePos >= 0) {
        const QString cond = sql.mid(p.condIni, p.condFin - p.condIni).trimmed();
        return sql.left(p.wherePos) + QStringLiteral("WHERE (") + cond + QStringLiteral(") AND (") + condicion.trimmed()
            + QStringLiteral(") ") + sql.mid(p.condFin);
    }
    return sql.left(p.condIni).trimmed() + QStringLiteral(" WHERE (") + condicion.trimmed() + QStringLiteral(") ")
        + sql.mid(p.condIni);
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
    if (k.is(k.size() - 1, Kind::QName))
        n = n.mid(1, n.size() - 2);
    return n;
}

QString InvertirOrden(const QString& ob) { return invertirOrden(ob); }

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
    p.finCuerpo = int(sql.size());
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
        finWhere = int(sql.size());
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
            const Tokens k(item);
            const int last = k.size() - 1;
            if (last < 2 || !k.word(last - 1, "AS") || !k.name(last))
                continue;
            QString expr = item.left(k.t[size_t(last - 1)].pos).trimmed();
            const QString alias = conCorchetes(k.tx(last).toString());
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
    for (const AliasGrid& a : TablaAlias) {
        if (a.Alias.isEmpty())
            continue;
        if (equivalencia) {
            if (a.Expresion.compare(campo, Qt::CaseInsensitive) == 0)
                return a.Alias;
        } else if (sinBlancos(a.Alias).trimmed().compare(sinBlancos(campo).trimmed(), Qt::CaseInsensitive) == 0) {
            return a.Expresion;
        }
    }
    return campo;
}

QString GridQuery::AplicarAlias(const QString& lista) const
{
    QStringList out;
    for (const QString& item : ItemsLista(lista)) {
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
            const QString expr = EquiCampo(nombre, false);
            if (expr == nombre)
                continue;
            nuevo.replace(k.t[size_t(i)].pos, k.t[size_t(i)].len, expr);
            cambiado = true;
        }
        if (cambiado && k.size() == 1)
            nuevo = nuevo + QStringLiteral(" as ") + conCorchetes(item);
        out << nuevo;
    }
    return out.join(QStringLiteral(", "));
}

QString GridQuery::TablaSQL() const { return AnalizarSql(SQL).tabla.trimmed(); }

bool GridQuery::EsExec() const { return AnalizarSql(SQL).exec; }

bool GridQuery::Paginable() const
{
    const PartesSql p = AnalizarSql(SQL);
    return p.select && !p.join && !p.groupBy && !p.distinct && !p.conjunto && !p.top && !p.variasTablas
        && !p.tabla.isEmpty();
}

QString GridQuery::Clave()
{
    if (PrimaryKey.trimmed().isEmpty())
        PrimaryKey = QStringLiteral("ID");
    return PrimaryKey;
}

// ---------------------------------------------------------------------------------
// Column lists

QString ConTop(const QString& sql, long n)
{
    const PartesSql p = AnalizarSql(sql);
    if (!p.select || p.top || p.selectFin < 0)
        return sql;
    return sql.left(p.selectFin) + QStringLiteral(" TOP ") + QString::number(n) + sql.mid(p.selectFin);
}

QString GridQuery::SentenciaSondeo() const
{
    const PartesSql p = AnalizarSql(SQL);
    if (!p.select)
        return SQL;
    return ConTop(SQL.left(p.finCuerpo), 1);
}

QStringList GridQuery::ArmarCampos(const std::vector<CampoSondeo>& campos)
{
    Campos.clear();
    CamposTodos.clear();
    ColumnasFecha.clear();
    nombresFecha.clear();
    QStringList combo;
    bool tieneId = false;
    int pos = 0;
    const QString fmt = QString::number(FormatDate);
    for (const CampoSondeo& f : campos) {
        if (EsTipoLargo(f.tipo))
            continue;
        const QString& n = f.nombre;
        combo << n;
        tieneId = tieneId || NombreNormal(n) == QLatin1String("id");
        const bool primero = CamposTodos.isEmpty();
        const bool esAlias = EquiCampo(conCorchetes(n), false) != conCorchetes(n);
        if (EsTipoFecha(f.tipo)) {
            ColumnasFecha += QLatin1Char('|') + QString::number(pos) + QLatin1Char('|');
            nombresFecha.insert(NombreNormal(n));
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(",[")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral(" CONVERT(NVARCHAR,[") : QStringLiteral(", CONVERT(NVARCHAR,["))
                + n + QStringLiteral("],") + fmt + QStringLiteral(") AS [") + n + QLatin1Char(']');
        } else if (EsTipoDecimal(f.tipo)) {
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(",[")) + n + QLatin1Char(']');
            if (esAlias)
                Campos += (Campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
            else
                Campos += (Campos.isEmpty() ? QStringLiteral(" CONVERT(decimal(10,2),[")
                                            : QStringLiteral(", CONVERT(Decimal(10,2),["))
                    + n + QStringLiteral("]) AS [") + n + QLatin1Char(']');
        } else {
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
        }
        ++pos;
    }
    if (!tieneId) {
        const QString k = Clave();
        CamposTodos += (CamposTodos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
        Campos += (Campos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
    }
    return combo;
}

QStringList GridQuery::ArmarCamposElegidos(const std::vector<CampoSondeo>& campos)
{
    Campos.clear();
    CamposTodos.clear();
    nombresFecha.clear();
    bool tieneId = false;
    const QString fmt = QString::number(FormatDate);
    for (const CampoSondeo& f : campos) {
        if (EsTipoLargo(f.tipo))
            continue;
        const QString& n = f.nombre;
        tieneId = tieneId || NombreNormal(n) == QLatin1String("id");
        const bool primero = CamposTodos.isEmpty();
        if (EsTipoFecha(f.tipo)) {
            nombresFecha.insert(NombreNormal(n));
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(",[")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral("convert(nvarchar,[") : QStringLiteral(",convert(nvarchar,["))
                + n + QStringLiteral("],") + fmt + QStringLiteral(") as [") + n + QLatin1Char(']');
        } else {
            CamposTodos += (primero ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
            Campos += (Campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + QLatin1Char(']');
        }
    }
    if (!tieneId) {
        const QString k = Clave();
        CamposTodos += (CamposTodos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
        Campos += (Campos.isEmpty() ? QString() : QStringLiteral(", ")) + k;
    }
    QStringList combo;
    for (QString item : ItemsLista(CamposSelNombres))
        combo << item.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (!combo.isEmpty())
        combo.removeLast();
    return combo;
}

QString GridQuery::ListaPagina() const
{
    return AplicarAlias(CamposSel.trimmed().isEmpty() ? Campos : CamposSel);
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
        const QString cond = SQL.mid(p.condIni, p.condFin - p.condIni).trimmed();
        ClausulaWhere = QStringLiteral("WHERE (") + cond + QLatin1Char(')')
            + (f.isEmpty() ? QString() : QStringLiteral(" AND ") + f) + QLatin1Char(' ');
    } else {
        ClausulaWhere = f.isEmpty() ? QString() : QStringLiteral(" where ") + f;
    }
}

void GridQuery::ArmarOrderBy(const QString& caption)
{
    if (OrdenSent == 3)
        return;
    // A sort needs a column: without one the statement's own order stands (never "[]").
    if (OrdenSent == 0 || caption.trimmed().isEmpty()) {
        const PartesSql p = AnalizarSql(SQL);
        if (p.orderPos < 0)
            OrderBy.clear();
        else
            OrderBy = QLatin1Char(' ') + SQL.mid(p.orderPos);
        return;
    }
    const QString e = EquiCampo(QLatin1Char('[') + caption + QLatin1Char(']'), false);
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
    if (!exterior || nombresFecha.isEmpty())
        return ob;
    const Tokens t(ob);
    for (int i = t.size() - 1; i >= 0; --i) {
        if (!t.name(i) || t.t[size_t(i)].depth != 0 || t.is(i - 1, Kind::Dot) || t.is(i + 1, Kind::Dot)
            || t.is(i + 1, Kind::LParen) || (t.is(i, Kind::Word) && keyword(t.tx(i))))
            continue;
        if (nombresFecha.contains(NombreNormal(t.tx(i).toString())))
            ob.insert(t.t[size_t(i)].pos, QStringLiteral("Paginacion."));
    }
    return ob;
}

QString GridQuery::ArmarFromPaginado(long pagina, DialectoGrid dialecto, long total)
{
    if (!Paginable())
        return {};
    const PartesSql p = AnalizarSql(SQL);
    const QString tabla = p.tabla;
    const QString k = Clave();
    const long s = std::max(PageSize, 1L);
    const long offset = std::max(0L, (pagina - 1) * s);
    const QString ob = OrderByConClave(false);
    const QString f = filtroEntre();
    const QString b = p.wherePos >= 0 ? SQL.mid(p.condIni, p.condFin - p.condIni).trimmed() : QString();
    const QString extra = (f.isEmpty() ? QString() : QStringLiteral(" and ") + f)
        + (b.isEmpty() ? QString() : QStringLiteral(" and (") + b + QLatin1Char(')'));
    switch (dialecto) {
    case DialectoGrid::SqlServer:
        return QStringLiteral(" FROM (SELECT TOP ") + QString::number(s) + QStringLiteral(" *  FROM ") + tabla
            + QStringLiteral(" WHERE ") + k + QStringLiteral(" NOT IN (SELECT TOP ") + QString::number(offset)
            + QLatin1Char(' ') + k + QStringLiteral(" FROM ") + tabla + QLatin1Char(' ') + ClausulaWhere + QLatin1Char(' ')
            + ob + QStringLiteral(") ") + extra + QLatin1Char(' ') + ob + QStringLiteral(") AS Paginacion ");
    case DialectoGrid::Oracle:
        return QStringLiteral(" FROM (SELECT *  FROM ") + tabla + QStringLiteral(" WHERE ROWNUM<=") + QString::number(s)
            + QStringLiteral(" AND ") + k + QStringLiteral(" NOT IN (SELECT ") + k + QStringLiteral(" FROM ") + tabla
            + QLatin1Char(' ') + ClausulaWhere
            + (ClausulaWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + QStringLiteral(" ROWNUM<=") + QString::number(offset) + QLatin1Char(' ') + ob + QStringLiteral(") ") + extra
            + QLatin1Char(' ') + ob + QStringLiteral(")  Paginacion ");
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
    if (p.orderPos >= 0 || !p.select)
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
    if (p.distinct || p.groupBy || p.conjunto || p.top)
        return QStringLiteral("SELECT COUNT(*) FROM (") + cuerpo + QStringLiteral(") Conteo");
    return cuerpo.left(p.listaIni) + QStringLiteral("COUNT(*) ") + cuerpo.mid(p.listaFin);
}

long GridQuery::Paginas(long total, long pageSize)
{
    if (pageSize <= 0 || total <= 0)
        return 1;
    return (total + pageSize - 1) / pageSize;
}

// ---------------------------------------------------------------------------------
// Search

QString GridQuery::CondicionColumna(const QString& e, const QString& t, bool fecha, DialectoGrid dialecto)
{
    if (!fecha) {
        // The whole text is searched: a CONVERT without a length would cut it at 30.
        const QString conv = dialecto == DialectoGrid::Oracle ? QStringLiteral(" CONVERT(NVARCHAR,")
                                                               : QStringLiteral(" CONVERT(NVARCHAR(MAX),");
        return conv + e + QStringLiteral(") LIKE '%") + vb::SqlEscape(t) + QStringLiteral("%'");
    }
    const QDateTime d = vb::ParseDate(t.trimmed());
    if (!d.isValid())
        return {};
    // The whole day, so dates that carry a time match too.
    return QStringLiteral(" (") + e + QStringLiteral(" >= ") + literalFecha(d.date(), dialecto) + QStringLiteral(" AND ")
        + e + QStringLiteral(" < ") + literalFecha(d.date().addDays(1), dialecto) + QLatin1Char(')');
}

QString GridQuery::CondicionTodos(const QStringList& expresiones, const QList<bool>& fechas, const QString& t,
                                  DialectoGrid dialecto)
{
    QStringList terms;
    for (int i = 0; i < expresiones.size(); ++i) {
        const QString c = CondicionColumna(expresiones[i], t, i < fechas.size() && fechas[i], dialecto);
        if (!c.isEmpty())
            terms << c;
    }
    if (terms.isEmpty())
        return {};
    return QStringLiteral(" (") + terms.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

void GridQuery::AgregarFiltro(const QString& condicion)
{
    if (condicion.trimmed().isEmpty())
        return;
    FiltroBusqueda += (FiltroBusqueda.trimmed().isEmpty() ? QString() : QStringLiteral(" and ")) + condicion;
}

bool GridQuery::EsCampoFecha(const QString& nombre) const { return nombresFecha.contains(NombreNormal(nombre)); }

} // namespace controls
