// Paging on the embedded store: each page is read from what the grid already knows
// (the page on show, the count), so no page move passes over every row before it.
#include "controls/GridQuery.h"
#include "platform/Vb.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace controls {

namespace {

// A key value written as a literal; empty when it cannot be written exactly (a text
// holding a NUL, a fraction, anything but a whole number or a text).
QString literalClave(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Double: {
        // A whole number read as a decimal (a key declared NUMERIC), within exact reach.
        const double d = v.toDouble();
        return d == std::trunc(d) && std::fabs(d) < 9007199254740992.0 ? QString::number(qint64(d)) : QString();
    }
    case QMetaType::QString: {
        const QString s = v.toString();
        return s.contains(QChar(0)) ? QString() : vb::SqlQuoted(s);
    }
    default:
        return {};
    }
}

// A condition that may be known to hold for no row or for every row.
struct Cond {
    enum Tipo { Nada, Todo, Texto };
    Tipo tipo = Nada;
    QString texto;
    static Cond de(const QString& t) { return {Texto, t}; }
};

Cond y(const Cond& a, const Cond& b)
{
    if (a.tipo == Cond::Nada || b.tipo == Cond::Nada)
        return {};
    if (a.tipo == Cond::Todo)
        return b;
    if (b.tipo == Cond::Todo)
        return a;
    return Cond::de(a.texto + QStringLiteral(" AND ") + b.texto);
}

Cond o(const Cond& a, const Cond& b)
{
    if (a.tipo == Cond::Todo || b.tipo == Cond::Todo)
        return {Cond::Todo, {}};
    if (a.tipo == Cond::Nada)
        return b;
    if (b.tipo == Cond::Nada)
        return a;
    return Cond::de(QLatin1Char('(') + a.texto + QStringLiteral(" OR ") + b.texto + QLatin1Char(')'));
}

} // namespace

QString GridQuery::SentenciaSello()
{
    return QStringLiteral("SELECT total_changes() AS Cambios, (SELECT data_version FROM pragma_data_version) AS Version, "
                          "(SELECT schema_version FROM pragma_schema_version) AS Esquema");
}

QString GridQuery::NombreClave()
{
    Clave();
    return nombreClave();
}

QString GridQuery::firmaAlmacen()
{
    return vb::RTrim(SQL) + QLatin1Char('\n') + ClausulaWhere + QLatin1Char('\n') + OrderByConClave(false)
        + QLatin1Char('\n') + QString::number(PageSize) + QLatin1Char('\n') + Clave();
}

QString GridQuery::claveConteo() const { return vb::RTrim(SQL) + QLatin1Char('\n') + FiltroBusqueda; }

void GridQuery::RecordarConteo(const QString& sello, long total)
{
    if (sello.isEmpty() || total <= 0)
        return;
    const QString clave = claveConteo();
    std::erase_if(conteos_, [&](const Conteo& c) { return c.clave == clave; });
    if (conteos_.size() >= 8)
        conteos_.erase(conteos_.begin());
    conteos_.push_back({clave, sello, total});
}

long GridQuery::ConteoConocido(const QString& sello) const
{
    if (sello.isEmpty())
        return -1;
    const QString clave = claveConteo();
    for (const Conteo& c : conteos_)
        if (c.clave == clave && c.sello == sello)
            return c.total;
    return -1;
}

void GridQuery::RecordarPagina(long pagina, const QString& sello, const QVariant& primera, const QVariant& ultima)
{
    vista_ = {};
    const QString a = literalClave(primera);
    const QString b = literalClave(ultima);
    if (sello.isEmpty() || a.isEmpty() || b.isEmpty() || !Paginable())
        return;
    vista_ = {firmaAlmacen(), sello, pagina, a, b};
}

GridQuery::PasoAlmacen GridQuery::PlanificarAlmacen(long pagina, long total, const QString& sello)
{
    plan_ = {};
    plan_.firma = firmaAlmacen();
    plan_.sello = sello;
    plan_.pagina = pagina;
    plan_.total = total;
    // Reading from the end needs the count to hold: the rows are the ones counted.
    plan_.invertible = ConteoConocido(sello) == total;
    std::vector<TerminoBusqueda> terms;
    if (!Paginable() || pagina <= 1 || !TerminosBusqueda(ordenDe(OrderByConClave(false)), NombreClave(), terms))
        return {};
    // The page on show, or one next to it, with the rows as they were when it was read.
    if (!sello.isEmpty() && vista_.sello == sello && vista_.firma == plan_.firma) {
        if (pagina == vista_.pagina + 1)
            plan_.ancla = vista_.ultima;
        else if (pagina == vista_.pagina - 1 || pagina == vista_.pagina)
            plan_.ancla = vista_.primera;
        if (!plan_.ancla.isEmpty()) {
            plan_.modo = Plan::Buscar;
            plan_.buscada = true;
            plan_.despues = pagina >= vista_.pagina;
            plan_.incluida = pagina == vista_.pagina;
            if (terms.size() == 1) {
                plan_.nulos = {false};   // the key alone: never NULL
                return pasoBuscar();
            }
            QStringList cols;
            for (size_t i = 0; i < terms.size(); ++i)
                cols << QStringLiteral("CASE WHEN ") + terms[i].expr + QStringLiteral(" IS NULL THEN 1 ELSE 0 END AS N")
                        + QString::number(i);
            return {PasoAlmacen::Nulos,
                    {QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                     + Modelo().FuenteLectura() + QStringLiteral(" WHERE ") + Clave() + QStringLiteral(" = ")
                     + plan_.ancla},
                    0, 0};
        }
    }
    const long s = std::max(PageSize, 1L);
    if (plan_.invertible && pagina >= Paginas(total, s))
        return {};   // the last page: the first rows of the reverse order
    // Any other page: its keys, passing over the rows before it in one read of the
    // keys in order, from the nearer end when the count holds.
    const long offset = (pagina - 1) * s;
    const QString ob = OrderByConClave(false);
    PasoAlmacen paso{PasoAlmacen::Claves, {}, offset, s};
    QString orden = ob;
    if (plan_.invertible && offset < total && offset > total / 2) {
        paso.tomar = std::min(s, total - offset);
        paso.saltar = total - offset - paso.tomar;
        orden = Invertida(ordenDe(ob));
    }
    paso.sentencias << QStringLiteral("SELECT ") + Clave() + QStringLiteral(" FROM ") + Modelo().FuenteLectura()
            + QLatin1Char(' ') + ClausulaWhere + QLatin1Char(' ') + orden;
    return paso;
}

GridQuery::PasoAlmacen GridQuery::FijarNulos(const QList<bool>* nulos)
{
    std::vector<TerminoBusqueda> terms;
    if (nulos && TerminosBusqueda(ordenDe(OrderByConClave(false)), NombreClave(), terms)
        && size_t(nulos->size()) == terms.size()) {
        plan_.nulos = *nulos;
        return pasoBuscar();
    }
    // The edge row is gone: the page is found as any other.
    vista_ = {};
    return PlanificarAlmacen(plan_.pagina, plan_.total, plan_.sello);
}

void GridQuery::FijarClaves(const QVariantList* claves)
{
    plan_.claves.clear();
    plan_.modo = Plan::Offset;
    if (!claves)
        return;
    QStringList literales;
    for (const QVariant& v : *claves) {
        const QString k = literalClave(v);
        if (k.isEmpty())
            return;
        literales << k;
    }
    plan_.claves = literales;
    plan_.modo = Plan::Claves;
}

QString GridQuery::fromAlmacen(long pagina, long total)
{
    const bool vale = plan_.pagina == pagina && plan_.total == total && plan_.firma == firmaAlmacen();
    if (vale && plan_.modo == Plan::Claves)
        return fromClaves();
    return fromOffset(pagina, total, !vale || plan_.invertible);
}

// The rows of the page in order and no more; a page in the second half is read from
// the end in the reverse order.
QString GridQuery::fromOffset(long pagina, long total, bool invertible)
{
    const long s = std::max(PageSize, 1L);
    const long offset = std::max(0L, (pagina - 1) * s);
    QString orden = OrderByConClave(false);
    long limite = s;
    long salto = offset;
    if (invertible && total > 0 && offset < total && offset > total / 2) {
        limite = std::min(s, total - offset);
        salto = total - offset - limite;
        orden = Invertida(ordenDe(orden));
    }
    return QStringLiteral(" FROM (SELECT * FROM ") + Modelo().FuenteLectura() + QLatin1Char(' ') + ClausulaWhere
        + QLatin1Char(' ') + orden + QStringLiteral(" LIMIT ") + QString::number(limite) + QStringLiteral(" OFFSET ")
        + QString::number(salto) + QStringLiteral(") AS ") + Modelo().Derivada() + QLatin1Char(' ');
}

QString GridQuery::fromClaves() const
{
    const QString cond = plan_.claves.isEmpty()
        ? QStringLiteral("1 = 0")
        : PrimaryKey + QStringLiteral(" IN (") + plan_.claves.join(QStringLiteral(", ")) + QLatin1Char(')');
    return QStringLiteral(" FROM (SELECT * FROM ") + Modelo().FuenteLectura() + QStringLiteral(" WHERE ") + cond
        + QStringLiteral(") AS ") + Modelo().Derivada() + QLatin1Char(' ');
}

// The keys of the rows after (or before) the edge row, in the order, up to a page of
// them. The edge row's values are read from the store by its key, so they compare
// exactly as stored. NULLs come first ascending and last descending, as on the
// servers. The rows sought fall in ranges of the first term, nearest first, each read
// in order and only while the page is not full; the first range compares the terms
// as one row value, which an index on the first term enters at the edge row, and
// which costs one comparison a row where none is.
GridQuery::PasoAlmacen GridQuery::pasoBuscar()
{
    std::vector<TerminoBusqueda> terms;
    const QString ob = OrderByConClave(false);
    const QString tabla = Modelo().FuenteLectura();
    const QString k = Clave();
    const long s = std::max(PageSize, 1L);
    if (!TerminosBusqueda(ordenDe(ob), NombreClave(), terms) || size_t(plan_.nulos.size()) != terms.size()) {
        plan_.modo = Plan::Offset;
        return {};
    }
    const size_t n = terms.size();
    auto valor = [&](size_t i) {
        return terms[i].clave ? plan_.ancla
                              : QStringLiteral("(SELECT ") + terms[i].expr + QStringLiteral(" FROM ") + tabla
                + QStringLiteral(" WHERE ") + k + QStringLiteral(" = ") + plan_.ancla + QLatin1Char(')');
    };
    // Going back is going forward in the reverse order.
    auto desc = [&](size_t i) { return plan_.despues ? terms[i].desc : !terms[i].desc; };
    // The rows after the edge row on the terms from i on, the terms before being equal.
    std::function<Cond(size_t)> despues = [&](size_t i) -> Cond {
        if (i == n)
            return {plan_.incluida ? Cond::Todo : Cond::Nada, {}};
        const QString& e = terms[i].expr;
        const bool nulo = plan_.nulos[int(i)];
        const Cond resto = despues(i + 1);
        const Cond esNulo = Cond::de(e + QStringLiteral(" IS NULL"));
        // The NULLs that come last going down (a key is never NULL).
        const Cond nulosDetras = terms[i].clave ? Cond{} : esNulo;
        if (resto.tipo == Cond::Todo) {   // at the edge row or after it on this term
            if (nulo)
                return desc(i) ? esNulo : resto;
            return desc(i) ? o(Cond::de(e + QStringLiteral(" <= ") + valor(i)), nulosDetras)
                           : Cond::de(e + QStringLiteral(" >= ") + valor(i));
        }
        Cond mas;
        if (!nulo)
            mas = desc(i) ? o(Cond::de(e + QStringLiteral(" < ") + valor(i)), nulosDetras)
                          : Cond::de(e + QStringLiteral(" > ") + valor(i));
        else if (!desc(i))
            mas = Cond::de(e + QStringLiteral(" IS NOT NULL"));
        const Cond igual = nulo ? esNulo : Cond::de(e + QStringLiteral(" = ") + valor(i));
        return o(mas, y(igual, resto));
    };
    // One row value over every term when no value of the edge row is NULL and the terms
    // go one way; a whole-number key going the other way is compared negated. A row
    // value leaves out the rows with a NULL in a later term: right only where those
    // NULLs come first, in a term going up.
    auto filaValor = [&]() -> Cond {
        QStringList izq, der;
        for (size_t i = 0; i < n; ++i) {
            if (plan_.nulos[int(i)] || (i > 0 && !terms[i].clave && desc(i)))
                return {};
            if (desc(i) == desc(0)) {
                izq << terms[i].expr;
                der << valor(i);
            } else if (terms[i].clave && !plan_.ancla.startsWith(QLatin1Char('\''))) {
                izq << QStringLiteral("0 - ") + terms[i].expr;
                der << QStringLiteral("0 - ") + plan_.ancla;
            } else {
                return {};
            }
        }
        const QString op = QString(desc(0) ? QLatin1Char('<') : QLatin1Char('>'))
            + (plan_.incluida ? QStringLiteral("=") : QString());
        if (n == 1)
            return Cond::de(izq.front() + QLatin1Char(' ') + op + QLatin1Char(' ') + der.front());
        return Cond::de(QLatin1Char('(') + izq.join(QStringLiteral(", ")) + QStringLiteral(") ") + op + QStringLiteral(" (")
                        + der.join(QStringLiteral(", ")) + QLatin1Char(')'));
    };
    // The ranges of the first term, nearest first.
    const QString& e = terms[0].expr;
    std::vector<Cond> partes;
    if (!plan_.nulos[0]) {
        Cond fila = filaValor();
        if (fila.tipo == Cond::Nada) {
            const Cond resto = despues(1);
            const QString antes = desc(0) ? QStringLiteral(" < ") : QStringLiteral(" > ");
            const QString hasta = desc(0) ? QStringLiteral(" <= ") : QStringLiteral(" >= ");
            if (resto.tipo == Cond::Nada)
                fila = Cond::de(e + antes + valor(0));
            else if (resto.tipo == Cond::Todo)
                fila = Cond::de(e + hasta + valor(0));
            else
                fila = y(Cond::de(e + hasta + valor(0)), o(Cond::de(e + antes + valor(0)), resto));
        }
        partes.push_back(fila);
        if (desc(0) && !terms[0].clave)
            partes.push_back(Cond::de(e + QStringLiteral(" IS NULL")));
    } else {
        partes.push_back(y(Cond::de(e + QStringLiteral(" IS NULL")), despues(1)));
        if (!desc(0))
            partes.push_back(Cond::de(e + QStringLiteral(" IS NOT NULL")));
    }
    const QString orden = plan_.despues ? ob : Invertida(ordenDe(ob));
    const QString donde = ClausulaWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : ClausulaWhere + QStringLiteral(" AND ");
    PasoAlmacen paso{PasoAlmacen::Claves, {}, 0, s};
    for (const Cond& c : partes)
        if (c.tipo != Cond::Nada)
            paso.sentencias << QStringLiteral("SELECT ") + k + QStringLiteral(" FROM ") + tabla + QLatin1Char(' ')
                    + (c.tipo == Cond::Todo ? ClausulaWhere : donde + c.texto) + QLatin1Char(' ') + orden
                    + QStringLiteral(" LIMIT ") + QString::number(s);
    if (paso.sentencias.isEmpty()) {
        const QVariantList ninguna;
        FijarClaves(&ninguna);   // nothing follows the edge row
        return {};
    }
    return paso;
}

} // namespace controls
