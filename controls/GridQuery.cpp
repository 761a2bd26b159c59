/*
 * Builds the SQL texts of the paged grid from the host statement's model: the select list with
 * aliases resolved, the WHERE and ORDER BY texts, the paged FROM for each dialect, the counting
 * query and the key check. The statement, the displayed columns, the page's list, order texts and
 * the ordered-with-key text are each cached in mutable members and rebuilt only when the texts
 * they came from (SQL, probe names, alias table, OrderBy, key) differ. Callers fill SQL,
 * PrimaryKey and the probe names, then call ParsearAlias, ArmarWhere and ArmarOrderBy before
 * SentenciaPagina reads ClausulaWhere and OrderBy. Whether paging is allowed joins the statement's
 * shape with the key state told by FijarEstadoClave, which is bound to the statement and key it
 * was told for.
 */
#include "controls/GridQuery.h"
#include "controls/GridQueryTextos.h"
#include "controls/GridTokens.h"
#include "platform/Vb.h"

#include <QHash>
#include <algorithm>

namespace controls {

using tokens::Kind;
using tokens::Tokens;

namespace {

// Removes only plain spaces, so alias names are compared regardless of blanks such as "[Mi Campo]"
// against "[MiCampo]"; tabs and line breaks stay.
QString sinBlancos(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

} // namespace

bool EsTipoFecha(int tipo) { return tipo == 135 || tipo == 7 || tipo == 133; }
bool EsTipoDecimal(int tipo) { return tipo == 131 || tipo == 6 || tipo == 14; }
bool EsTipoLargo(int tipo) { return tipo == 203 || tipo == 205 || tipo == 201; }
bool EsTipoConDecimales(int tipo) { return EsTipoDecimal(tipo) || tipo == 4 || tipo == 5; }

// Splits only at tokens of depth 0, so "a, f(b,c) | d" gives "a", "f(b,c)" and "d"; empty items
// such as those from ",," or a blank text are dropped, and a blank list gives an empty list.
QStringList ItemsLista(const QString& lista)
{
    const Tokens k(lista);
    QStringList items;
    int start = 0;
    for (int i = 0; i < k.size(); ++i) {
        if (k.at(i).depth == 0 && (k.is(i, Kind::Comma) || k.op(i, "|"))) {
            items << lista.mid(start, k.at(i).pos - start).trimmed();
            // The next item starts after the separator token, whatever its length.
            start = k.end(i);
        }
    }
    items << lista.mid(start).trimmed();
    items.removeAll(QString());
    return items;
}

QStringList TerminosOrden(const QString& orderBy) { return LeerOrden(orderBy).Textos(); }

// ---------------------------------------------------------------------------------
// The host statement

const SentenciaGrid& GridQuery::Modelo() const
{
    // The model is read again only when SQL no longer equals the text it was read from.
    if (!modelo_ || modelo_->texto != SQL)
        modelo_ = LeerSentencia(SQL);
    return *modelo_;
}

const OrdenGrid& GridQuery::ordenDe(const QString& texto) const
{
    // A linear search of at most four cached order texts; a hit returns the kept reading.
    for (const OrdenGrid& o : ordenes_)
        if (o.texto == texto)
            return o;
    // The oldest reading is dropped before a fifth is added. Earlier references into the deque
    // stay valid until their own entry is dropped.
    if (ordenes_.size() >= 4)
        ordenes_.erase(ordenes_.begin());
    ordenes_.push_back(LeerOrden(texto));
    return ordenes_.back();
}

const QString& GridQuery::nombreClave() const
{
    // A blank key counts as "ID", like Clave, but PrimaryKey is left unchanged here; the last-name
    // part is recomputed only when the key text changes.
    const QString k = PrimaryKey.trimmed().isEmpty() ? QStringLiteral("ID") : PrimaryKey;
    if (k != clave_) {
        clave_ = k;
        nombreClave_ = textos::UltimoNombre(k);
    }
    return nombreClave_;
}

void GridQuery::ParsearAlias()
{
    TablaAlias = Modelo().alias;
    // The empty entry keeps the table ending in one blank alias, as the header states; lookups
    // skip entries with an empty Alias.
    TablaAlias.push_back({});
}

QString GridQuery::EquiCampo(const QString& campo, bool equivalencia) const
{
    // With equivalencia false the first alias of that name gives its expression; with true the
    // first alias whose expression matches case-insensitively is returned, else campo unchanged.
    if (!equivalencia)
        return expresionDeAlias(campo, 0);
    for (const AliasGrid& a : TablaAlias)
        if (!a.Alias.isEmpty() && a.Expresion.compare(campo, Qt::CaseInsensitive) == 0)
            return a.Alias;
    return campo;
}

QString GridQuery::ExpresionColumna(const QString& titulo, int vez) const
{
    // A statement searched by wrapping it is searched on its result.
    if (Modelo().BuscaEnvolviendo())
        return columnaEnvuelta(titulo, vez);
    // An empty result means the column shows what its caption names, so the caption itself is
    // used, as EntreCorchetes writes it.
    const QString e = muestraDe(titulo, vez);
    return e.isEmpty() ? EntreCorchetes(titulo) : e;
}

QString GridQuery::ExpresionOrden(const QString& titulo, int vez) const
{
    return Paginable() ? ExpresionColumna(titulo, vez) : columnaEnvuelta(titulo, vez);
}

QString GridQuery::columnaEnvuelta(const QString& titulo, int vez) const
{
    // Around the statement each column is its caption, or its position's name when two
    // share one.
    const SentenciaGrid& m = Modelo();
    // Only a positional statement names columns by position; otherwise, or when the item is not
    // found (-1), the caption is used.
    const int i = m.Posicional() ? m.ItemDe(titulo, vez) : -1;
    return i >= 0 ? NombrePosicional(i) : EntreCorchetes(titulo);
}

const std::vector<GridQuery::ColumnaMostrada>& GridQuery::columnasMostradas() const
{
    // Reused while both SQL and the probe's names are the ones it was built from.
    if (columnas_ && columnas_->sql == SQL && columnas_->sondeo == nombresSondeo)
        return columnas_->lista;
    const SentenciaGrid& m = Modelo();
    const auto estrellas = std::count_if(m.items.begin(), m.items.end(), [](const ItemSelect& x) { return x.estrella; });
    const qsizetype n = nombresSondeo.size();
    const qsizetype propios = qsizetype(m.items.size()) - estrellas;
    std::vector<ColumnaMostrada> lista;
    // A "*" spans the columns of the probe the other items do not take.
    const bool vale = m.select && !m.items.empty()
        && (estrellas == 0 ? n == 0 || n == propios : estrellas == 1 && n >= propios);
    for (size_t i = 0, pos = 0; vale && i < m.items.size(); ++i) {
        const ItemSelect& it = m.items[i];
        // pos walks the probe names in step with the items, so each displayed column takes the
        // probe's name at its position.
        for (qsizetype j = 0; j < (it.estrella ? n - propios : 1); ++j, ++pos)
            lista.push_back({n > 0 ? nombresSondeo[qsizetype(pos)] : it.titulo, it.estrella ? QString() : it.muestra});
    }
    columnas_ = Columnas{SQL, nombresSondeo, std::move(lista)};
    return columnas_->lista;
}

QString GridQuery::muestraDe(const QString& titulo, int vez) const
{
    const std::vector<ColumnaMostrada>& columnas = columnasMostradas();
    // Without displayed columns the alias table decides; an expression equal to the bracketed
    // caption means there is no alias, reported as empty.
    if (columnas.empty()) {
        const QString c = EntreCorchetes(titulo);
        const QString e = expresionDeAlias(c, vez);
        return e == c ? QString() : e;
    }
    for (const ColumnaMostrada& c : columnas)
        if (c.titulo.compare(titulo, Qt::CaseInsensitive) == 0 && vez-- == 0)
            return c.muestra;
    return {};
}

QString GridQuery::NombreSinBusqueda() const
{
    const SentenciaGrid& m = Modelo();
    // Only a SELECT searched by wrapping, with neither para nor into set, can lose a column to a
    // shared name.
    if (!m.select || !m.BuscaEnvolviendo() || m.para || m.into)
        return {};
    return nombreRepetidoFuera();
}

QString GridQuery::MotivoSinBusqueda() const
{
    if (const QString nombre = NombreSinBusqueda(); !nombre.isEmpty())
        return QStringLiteral("No se puede buscar en todas las páginas: la consulta muestra más de una columna con el "
                              "nombre «")
            + nombre + QStringLiteral("». Puede buscar en la página actual.");
    // Around a grouping every column needs a name of its own to be searched by.
    const SentenciaGrid& m = Modelo();
    // A wrapped statement with no resto and a column without a name cannot have that column
    // searched, so a reason is returned.
    if (m.BuscaEnvolviendo() && !m.resto && m.sinNombre)
        return QStringLiteral("No se puede buscar en todas las páginas: la consulta muestra una columna sin nombre. "
                              "Puede buscar en la página actual.");
    return {};
}

bool GridQuery::Envolvible() const
{
    const SentenciaGrid& m = Modelo();
    // Any of these makes the result unreadable from outside: no select list start, an unnamed
    // column, or two columns under one name.
    if (!m.select || m.para || m.into || m.listaIni < 0 || m.sinNombre || !nombreRepetidoFuera().isEmpty())
        return false;
    // Inside, a TOP keeps its order, whose aliases must then be read as what they stand for.
    return !m.Posicional() || !m.top || m.orderPos < 0 || m.ordenResuelto;
}

bool GridQuery::OrdenDelOperador() const
{
    const SentenciaGrid& m = Modelo();
    // ArmarOrderBy stores the host's order as " " plus ordenHost; that exact text, or a blank one,
    // is not the operator's.
    return !OrderBy.trimmed().isEmpty() && !(m.orderPos >= 0 && OrderBy == QLatin1Char(' ') + m.ordenHost);
}

QString GridQuery::nombreRepetidoFuera() const
{
    const SentenciaGrid& m = Modelo();
    // Positional names are unique by construction, so no name can repeat.
    if (m.Posicional())
        return {};
    const QString repetido = m.TituloRepetido();
    if (!repetido.isEmpty() || m.NombraCadaColumna())
        return repetido;
    // A "*" or an unnamed column: the result's own names, as the probe read them.
    for (qsizetype i = 0; i < nombresSondeo.size(); ++i)
        for (qsizetype j = 0; j < i && !nombresSondeo[i].isEmpty(); ++j)
            if (nombresSondeo[j].compare(nombresSondeo[i], Qt::CaseInsensitive) == 0)
                return nombresSondeo[i];
    return {};
}

QString GridQuery::expresionDeAlias(const QString& campo, int vez) const
{
    // With no matching alias the name itself comes back; when vez exceeds the matches, the last
    // match's expression stays in hallada.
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
    // Each item is one column: a caption given twice is, the second time, the statement's
    // second column of that caption, whether the first was an alias or not.
    QHash<QString, int> veces;
    for (const QString& item : ItemsLista(lista)) {
        // Per item, so an item naming one caption twice advances its count only once.
        QSet<QString> vistos;
        const Tokens k(item);
        int fin = k.size();
        // Needs at least three tokens so a trailing "AS name" is left out of the scan, and the
        // alias is never replaced.
        if (fin >= 3 && k.word(fin - 2, "AS") && k.name(fin - 1))
            fin -= 2;   // the item's own alias stays
        QString nuevo = item;
        bool cambiado = false;
        // Walks the tokens backwards so replacing a later token leaves the positions of earlier
        // tokens in nuevo valid.
        for (int i = fin - 1; i >= 0; --i) {
            // Skips function names, either side of a dot, and keywords: only bare names can be
            // captions.
            if (!k.name(i) || k.is(i + 1, Kind::LParen) || k.is(i + 1, Kind::Dot) || k.is(i - 1, Kind::Dot)
                || k.keyword(i))
                continue;
            const QString titulo = tokens::lastPart(k, i);
            const QString clave = titulo.toLower();
            const QString expr = muestraDe(titulo, veces.value(clave));
            vistos.insert(clave);
            if (expr.isEmpty())
                continue;
            nuevo.replace(k.at(i).pos, k.at(i).len, expr);
            cambiado = true;
        }
        // A lone name replaced by its expression gets " as " and the original item, as
        // conCorchetes writes it, so the page column keeps its caption.
        if (cambiado && k.size() == 1)
            nuevo = nuevo + QStringLiteral(" as ") + tokens::conCorchetes(item);
        for (const QString& v : vistos)
            ++veces[v];
        out << nuevo;
    }
    // Items are joined with ", ", so "|" separators in a stored list come out as commas.
    return out.join(QStringLiteral(", "));
}

QString GridQuery::TablaSQL() const { return Modelo().fuente.nombre.trimmed(); }

QString GridQuery::OrigenSQL() const { return Modelo().fuente.origen; }

QString GridQuery::Derivada() const { return Modelo().Derivada(); }

QString GridQuery::OrdenDelHost(bool* resuelto) const
{
    const SentenciaGrid& m = Modelo();
    // resuelto is written only when a pointer is passed.
    if (resuelto)
        *resuelto = m.ordenResuelto;
    return m.orderPos < 0 ? QString() : m.ordenHost;
}

bool GridQuery::EsExec() const { return Modelo().exec; }

// A key never checked (SinConsultar) still pages; only a key known not to be unique stops paging.
bool GridQuery::Paginable() const { return paginableSinClave() && EstadoClave() != ClaveTabla::NoUnica; }

// The NUL between the trimmed statement and the key name keeps two different pairs from giving the
// same signature; trailing blanks of SQL do not change it.
QString GridQuery::firmaClave() const { return vb::RTrim(SQL) + QChar(0) + nombreClave(); }

GridQuery::ClaveTabla GridQuery::EstadoClave() const
{
    // A state told for another statement or key reads as SinConsultar.
    return firmaEstadoClave_ == firmaClave() ? estadoClave_ : ClaveTabla::SinConsultar;
}

void GridQuery::FijarEstadoClave(ClaveTabla estado, JuicioClave juicio, const QString& sello)
{
    estadoClave_ = estado;
    firmaEstadoClave_ = firmaClave();
    juicioClave_ = juicio;
    selloClave_ = sello;
    // Telling the state answers any pending RevisarClave.
    revisarClave_ = false;
}

void GridQuery::RevisarClave() { revisarClave_ = true; }

bool GridQuery::ClavePendiente() const
{
    return paginableSinClave() && (EstadoClave() == ClaveTabla::SinConsultar || revisarClave_);
}

bool GridQuery::ConservarClave(const QString& selloDatos, const QString& selloEsquema)
{
    // Nothing to keep when the key was never told or no stamp came with it.
    if (EstadoClave() == ClaveTabla::SinConsultar || selloClave_.isEmpty())
        return false;
    // A key told by counting rows is kept only while the data stamp holds; one told by the schema
    // only while the schema stamp holds.
    if (selloClave_ != (juicioClave_ == JuicioClave::Filas ? selloDatos : selloEsquema))
        return false;
    revisarClave_ = false;
    return true;
}

QString GridQuery::SentenciaClaves() const
{
    const SentenciaGrid& m = Modelo();
    // Uses PrimaryKey as written (blank as "ID"), not its last-name part.
    const QString k = PrimaryKey.trimmed().isEmpty() ? QStringLiteral("ID") : PrimaryKey;
    // COUNT(DISTINCT) leaves NULL keys out, so Claves equals Filas only when the key is both
    // unique and never NULL: ten rows with one NULL key give 9 against 10.
    return QStringLiteral("SELECT COUNT(*) AS Filas, COUNT(DISTINCT ") + k + QStringLiteral(") AS Claves FROM ")
        + m.FuenteLectura() + (m.condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m.condicion);
}

bool GridQuery::paginableSinClave() const
{
    const SentenciaGrid& m = Modelo();
    if (!m.Paginable())
        return false;
    // Another value under the key's name would be paged as if it were the key: such a
    // statement is run as written, on one page.
    const QString& k = nombreClave();
    // Example: with key ID, "SELECT Codigo AS ID ..." is refused, while "SELECT t.ID AS ID" is
    // accepted because its column is the key.
    return std::none_of(m.items.begin(), m.items.end(), [&](const ItemSelect& it) {
        return !it.alias.isEmpty() && it.titulo.compare(k, Qt::CaseInsensitive) == 0
            && it.columna.compare(k, Qt::CaseInsensitive) != 0;
    });
}

QString GridQuery::Clave()
{
    // Unlike nombreClave, this writes the default back into PrimaryKey.
    if (PrimaryKey.trimmed().isEmpty())
        PrimaryKey = QStringLiteral("ID");
    return PrimaryKey;
}

// ---------------------------------------------------------------------------------
// Clauses

QString GridQuery::filtroEntre() const
{
    const QString f = FiltroBusqueda.trimmed();
    // Parentheses keep an OR inside the search together once it is joined with AND.
    return f.isEmpty() ? QString() : QLatin1Char('(') + f + QLatin1Char(')');
}

void GridQuery::ArmarWhere()
{
    const SentenciaGrid& m = Modelo();
    const QString f = filtroEntre();
    // The host's own condition is kept in parentheses and the search is ANDed after it; without a
    // host WHERE only the search appears.
    if (m.wherePos >= 0) {
        ClausulaWhere = QStringLiteral("WHERE (") + m.condicion + QLatin1Char(')')
            + (f.isEmpty() ? QString() : QStringLiteral(" AND ") + f) + QLatin1Char(' ');
    } else {
        ClausulaWhere = f.isEmpty() ? QString() : QStringLiteral(" where ") + f;
    }
}

bool GridQuery::mismaColumna(const TerminoOrden& t, const QString& e) const
{
    // Same normalised text, or the host's qualified name for the same column.
    if (NombreNormal(t.expresion) == NombreNormal(e))
        return true;
    // The host's own qualified name for it (g.Codigo, T.Codigo, dbo.T.Codigo).
    if (!t.nombre || t.calificador.isEmpty())
        return false;
    const QString nombre = textos::UltimoNombre(e);
    if (nombre.isEmpty() || t.ultimoNombre.compare(nombre, Qt::CaseInsensitive) != 0)
        return false;
    const FuenteGrid& f = Modelo().fuente;
    const QString q = NombreNormal(t.calificador);
    // A qualifier matches the source's alias when it has one, else the table's name or the
    // source's name.
    return (!f.alias.isEmpty() && q == NombreNormal(f.alias))
        || (f.alias.isEmpty() && (q == NombreNormal(f.nombreTabla) || q == NombreNormal(f.nombre)));
}

void GridQuery::ArmarOrderBy(const QString& caption, int vez)
{
    // Mode 3 leaves OrderBy exactly as it is.
    if (OrdenSent == 3)
        return;
    // A sort needs a column: without one the statement's own order stands (never "[]").
    if (OrdenSent == 0 || caption.trimmed().isEmpty()) {
        const SentenciaGrid& m = Modelo();
        if (m.orderPos < 0)
            OrderBy.clear();
        else
            OrderBy = QLatin1Char(' ') + m.ordenHost;
        return;
    }
    const QString e = ExpresionOrden(caption, vez);
    const QString d = OrdenSent == 1 ? QStringLiteral(" Asc ") : QStringLiteral(" Desc ");
    // Around a statement shown whole, its own order is read inside it: the operator's
    // terms start afresh.
    if (Order == 1 || OrderBy.trimmed().isEmpty() || (!Paginable() && !OrdenDelOperador())) {
        OrderBy = QStringLiteral(" Order by ") + e + d;
        return;
    }
    // The column's earlier terms go, however they name it, so a column sorted again
    // moves to the end and is named once.
    const OrdenGrid& o = ordenDe(OrderBy);
    // One flag per term, in term order, as SinTerminos takes them.
    std::vector<bool> quitar;
    for (const TerminoOrden& t : o.terminos)
        quitar.push_back(mismaColumna(t, e));
    if (std::find(quitar.begin(), quitar.end(), true) != quitar.end())
        OrderBy = SinTerminos(o, quitar);
    // Example: terms A and B with a new sort on A keep B and append A, so A becomes the last
    // tie-breaker; when nothing but "Order by" is left the term follows a blank, otherwise a
    // comma.
    OrderBy += (OrderBy.trimmed().compare(QLatin1String("Order by"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" ")
                                                                                               : QStringLiteral(", "))
        + e + d;
}

const GridQuery::ListaEscrita& GridQuery::listaEscrita() const
{
    // The chosen columns win unless blank, then the full list.
    const QString& lista = CamposSel.trimmed().isEmpty() ? Campos : CamposSel;
    auto mismo = [](const AliasGrid& a, const AliasGrid& b) { return a.Expresion == b.Expresion && a.Alias == b.Alias; };
    // The cached list holds only while the list, every alias entry, the statement and the probe
    // names are unchanged.
    const bool igual = lista_ && lista_->lista == lista && lista_->alias.size() == TablaAlias.size()
        && std::equal(TablaAlias.begin(), TablaAlias.end(), lista_->alias.begin(), mismo) && lista_->sql == SQL
        && lista_->sondeo == nombresSondeo;
    if (igual)
        return *lista_;
    ListaEscrita l{lista, TablaAlias, SQL, nombresSondeo, AplicarAlias(lista), {}};
    // Names the page's list shows under a caption with other values: a date or an
    // amount turned to text, an expression under a column's name.
    for (const QString& item : ItemsLista(l.pagina)) {
        const Tokens k(item);
        const int last = k.size() - 1;
        // Only items ending in "AS name" can show a caption over other values; "a.Codigo AS
        // Codigo" is not added because its expression's last name is its alias.
        if (last < 2 || !k.word(last - 1, "AS") || !k.name(last))
            continue;
        const QString expr = item.left(k.at(last - 1).pos).trimmed();
        const QString nombre = tokens::lastPart(k, last);
        if (textos::UltimoNombre(expr).compare(nombre, Qt::CaseInsensitive) != 0)
            l.relabel.insert(NombreNormal(nombre));
    }
    lista_ = std::move(l);
    return *lista_;
}

QString GridQuery::ListaPagina() const { return listaEscrita().pagina; }

QString GridQuery::OrderByConClave(bool exterior)
{
    const QString k = Clave();
    const ListaEscrita& l = listaEscrita();
    // The cache covers both forms, so the inner and outer calls of one page build once.
    if (orden_ && orden_->orderBy == OrderBy && orden_->clave == k && orden_->lista == l.pagina && orden_->sql == SQL)
        return exterior ? orden_->exterior : orden_->interior;
    const OrdenGrid& o = ordenDe(OrderBy);
    QString ob;
    if (o.terminos.empty()) {
        // Without terms the key alone orders the rows, as paging by key needs a fixed order.
        ob = QStringLiteral(" ORDER BY ") + k;
    } else {
        // SQL Server refuses a column named twice in an ORDER BY: the key goes last
        // only when no term already names it.
        ob = vb::RTrim(OrderBy);
        if (!o.NombraClave(nombreClave()))
            ob += QStringLiteral(", ") + k;
    }
    // Outside, a bare name would be the page's column of that caption, which may show
    // other values: names the page's list re-labels are read from the derived table.
    QString fuera = ob;
    if (!l.relabel.isEmpty()) {
        const QString prefijo = Derivada() + QLatin1Char('.');
        const Tokens t(ob);
        // Backwards, so inserting the prefix leaves earlier token positions valid.
        for (int i = t.size() - 1; i >= 0; --i) {
            // Only bare names are prefixed: qualified names, function names, keywords and names
            // after AS or COLLATE stay.
            if (!t.name(i) || t.is(i - 1, Kind::Dot) || t.is(i + 1, Kind::Dot) || t.is(i + 1, Kind::LParen)
                || t.keyword(i) || t.word(i - 1, "AS", false) || t.word(i - 1, "COLLATE", false))
                continue;
            bool subconsulta = false;
            // Walks up the enclosing parentheses; a name inside a parenthesis opening a SELECT
            // belongs to that subquery and is left alone.
            for (int p = t.at(i).parent; p >= 0 && !subconsulta; p = t.at(p).parent)
                subconsulta = t.word(p + 1, "SELECT", false);
            if (!subconsulta && l.relabel.contains(NombreNormal(tokens::lastPart(t, i))))
                fuera.insert(t.at(i).pos, prefijo);
        }
    }
    orden_ = OrdenEscrito{OrderBy, k, l.pagina, SQL, ob, fuera};
    return exterior ? fuera : ob;
}

QString GridQuery::ArmarFromPaginado(long pagina, DialectoGrid dialecto, long total)
{
    if (!Paginable())
        return {};
    const SentenciaGrid& m = Modelo();
    const QString tabla = m.FuenteLectura();
    const QString k = Clave();
    // Page size at least 1 and offset never negative: page 3 of 4000 gives offset 8000, page 0 or
    // 1 gives 0.
    const long s = std::max(PageSize, 1L);
    const long offset = std::max(0L, (pagina - 1) * s);
    const QString ob = OrderByConClave(false);
    const QString f = filtroEntre();
    const QString& b = m.condicion;
    const QString extra = (f.isEmpty() ? QString() : QStringLiteral(" and ") + f)
        + (b.isEmpty() ? QString() : QStringLiteral(" and (") + b + QLatin1Char(')'));
    switch (dialecto) {
    case DialectoGrid::SqlServer:
        // Takes s rows whose key is not among the first offset keys in the same order; on page 1
        // the inner TOP 0 is empty, so no row is excluded. The outer part repeats the search and
        // host condition through extra.
        return QStringLiteral(" FROM (SELECT TOP ") + QString::number(s) + QStringLiteral(" *  FROM ") + tabla
            + QStringLiteral(" WHERE ") + k + QStringLiteral(" NOT IN (SELECT TOP ") + QString::number(offset)
            + QLatin1Char(' ') + k + QStringLiteral(" FROM ") + tabla + QLatin1Char(' ') + ClausulaWhere + QLatin1Char(' ')
            + ob + QStringLiteral(") ") + extra + QLatin1Char(' ') + ob + QStringLiteral(") AS ") + m.Derivada()
            + QLatin1Char(' ');
    case DialectoGrid::Oracle:
        return QStringLiteral(" FROM (SELECT *  FROM ") + tabla + QStringLiteral(" WHERE ROWNUM<=") + QString::number(s)
            + QStringLiteral(" AND ") + k + QStringLiteral(" NOT IN (SELECT ") + k + QStringLiteral(" FROM ") + tabla
            + QLatin1Char(' ') + ClausulaWhere
            + (ClausulaWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "))
            + QStringLiteral(" ROWNUM<=") + QString::number(offset) + QLatin1Char(' ') + ob + QStringLiteral(") ") + extra
            + QLatin1Char(' ') + ob + QStringLiteral(")  ") + m.Derivada() + QLatin1Char(' ');
    case DialectoGrid::Sqlite:
        // The embedded store pages through fromAlmacen instead.
        break;
    }
    return fromAlmacen(pagina, total);
}

QString GridQuery::SentenciaPagina(long pagina, DialectoGrid dialecto, long total)
{
    const QString from = ArmarFromPaginado(pagina, dialecto, total);
    // A statement that cannot be paged is shown whole, with its search.
    if (from.isEmpty())
        return SentenciaSinPaginar();
    return QStringLiteral("SELECT ") + QLatin1Char(' ') + ListaPagina() + QLatin1Char(' ') + from + ClausulaWhere
        + QLatin1Char(' ') + OrderByConClave(true);
}

QString GridQuery::SentenciaSinPaginar() const
{
    // An operator's sort is applied around the statement only when it can be wrapped; an empty
    // result falls back to the plain forms.
    if (OrdenDelOperador() && Envolvible()) {
        const QString s = ConOrden(Modelo(), FiltroBusqueda, OrderBy);
        if (!s.isEmpty())
            return s;
    }
    if (FiltroBusqueda.trimmed().isEmpty())
        return SQL;
    return ConCondicion(Modelo(), FiltroBusqueda);
}

QString GridQuery::SentenciaUnaPagina() const { return ConTopHasta(Modelo(), int(SQL.size()), std::max(PageSize, 1L)); }

QString GridQuery::ConsultaConteo()
{
    const SentenciaGrid& m = Modelo();
    // What the statement gives when it gives no rows of its own (FOR XML) is counted whole;
    // a TOP keeps the order it takes its rows by.
    const int fin = m.para ? m.fin : m.top && m.orderPos >= 0 ? m.finOrden : m.finCuerpo;
    // Without a search, or for a procedure call, UltimaConsulta keeps the whole statement while
    // the returned text is cut at fin.
    if (FiltroBusqueda.trimmed().isEmpty() || m.exec) {
        UltimaConsulta = SQL;
        return SQL.left(fin);
    }
    QString base;
    // DISTINCT, TOP and a set operation decide which rows there are: the page's list
    // would drop them or stand in one branch only; a statement not paged has no key
    // column of the page's list.
    if (m.orderPos >= 0 || !m.select || m.distinct || m.top || m.resto || !Paginable())
        base = SQL.left(fin);
    else
        base = QStringLiteral("SELECT ") + ListaPagina() + QLatin1Char(' ') + SQL.mid(m.fromPos);
    UltimaConsulta = ConCondicion(LeerSentencia(base), FiltroBusqueda);
    return UltimaConsulta;
}

QString GridQuery::SentenciaConteo(const QString& consulta) { return ConteoDe(LeerSentencia(consulta)); }

long GridQuery::Paginas(long total, long pageSize)
{
    // No records or no page size still gives one page.
    if (pageSize <= 0 || total <= 0)
        return 1;
    // Rounds up: 8001 records at 4000 a page give 3 pages.
    return (total + pageSize - 1) / pageSize;
}

QString ConTop(const QString& sql, long n) { return ConTopHasta(LeerSentencia(sql), int(sql.size()), n); }

} // namespace controls
