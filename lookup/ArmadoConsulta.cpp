/*
 * Builds the lookup statements as plain text, with no window involved. BuscarMascara with
 * RutaDefinicion, RutaSentencia and RutaColumnas are the three routes a driver picks from; each
 * takes the caller's Where and search column and gives back the SELECT to load. ArmarBusquedaLista
 * and ArmarBusquedaArbol add one LIKE condition per F5 before any ORDER BY tail, and return the
 * new statement as the base of the next search. Tail and WHERE positions come from the SQL
 * tokenizer, not from text search. The other functions are small conversions both dialogs share,
 * several of them through one shared Utilidades instance.
 */
#include "lookup/ArmadoConsulta.h"
#include "platform/SqlClauses.h"
#include "platform/SqlTokenizer.h"
#include "platform/Vb.h"
#include "platform/brindel/Brindel2.h"
#include <algorithm>
#include <cmath>

namespace consulta {

namespace {

// One Utilidades object, built on the first call and shared by every function here for its text
// replacement helpers.
brindel::Utilidades& util()
{
    static brindel::Utilidades u;
    return u;
}

// Passes characters 0 and 255 to QuitarCaracteres and trims the result; used on table names and
// conditions read from the definition file before they are compared or placed in a statement.
QString sinNulos(const QString& s)
{
    return vb::Trim(util().QuitarCaracteres(s, QString(QChar(0)), QString(QChar(255))));
}

} // namespace

// ---- consultas.zbw -------------------------------------------------------------------

std::optional<MascaraConsulta> BuscarMascara(const QString& ruta, const QString& tabla)
{
    // Only the searched name is trimmed here; each record's table goes through sinNulos, so a
    // stored name padded with those characters still matches. The first match wins, so a later
    // duplicate record is never returned.
    const QString buscada = vb::Trim(tabla);
    for (const MascaraConsulta& m : LeerMascarasConsultas(ruta))
        if (vb::Same(sinNulos(m.Tabla), buscada))
            return m;
    return std::nullopt;
}

// ---- driver routes ---------------------------------------------------------------------

QString EnvolverWhere(const QString& where)
{
    // Example: "x=1" becomes " (x=1) "; "(x=1) or y=2" and "a" come back unchanged. The
    // first-character test reads the untrimmed text, so " (x=1)" with a leading blank is wrapped
    // again.
    if (vb::Trim(where).size() > 1 && !where.startsWith(QLatin1Char('(')))
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    return where;
}

long LimiteFilas(const QString& valorCfg)
{
    // Example: "250.5" rounds half to even to 250; "abc", "0" or "-3" give 1000, and the negated
    // test also sends NaN to 1000. Values beyond the 32-bit range fall back too, rather than
    // overflow the long.
    const double n = vb::RoundBank(vb::Val(valorCfg));
    if (!(n > 0) || n > 2147483647.0)
        return 1000;
    return long(n);
}

QString RutaSentencia(const QString& sqlIn, QString& where)
{
    QString sql = sqlIn;
    // The view name is swapped through ReemplazarTexto before the split, even when no Where
    // follows.
    if (vb::Contains(sql, QStringLiteral("V_MA_ARTICULOS")))
        sql = util().ReemplazarTexto(sql, QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS"));
    if (vb::Trim(where).isEmpty())
        return sql;

    // A Where that the caller already began with the word WHERE is taken as its condition.
    QString condicion = where;
    const QString recortada = vb::LTrim(condicion);
    // Example: " WHERE x=1" left-trimmed starts with the keyword, and mid(5) keeps " x=1".
    if (plat::sql::StartsWithKeyword(recortada, u"WHERE"))
        condicion = recortada.mid(5);

    // The condition goes before the statement's own top-level tail, found by tokens so
    // that nothing inside a literal or a subquery decides where it lands.
    const plat::sql::Split partes = plat::sql::SplitTail(sql);
    where = (partes.hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + condicion;
    // Example: head "SELECT a FROM T WHERE b=1", tail "ORDER BY a" and Where " (x=1) " give
    // "SELECT a FROM T WHERE b=1 AND  (x=1) ORDER BY a", and where now holds " AND  (x=1) ".
    QString r = partes.head + where;
    if (!partes.tail.isEmpty()) {
        // A blank is added only when the joined text does not already end in one, so the tail
        // never runs into the condition.
        if (!r.endsWith(QLatin1Char(' ')))
            r += QLatin1Char(' ');
        r += partes.tail;
    }
    return r;
}

std::optional<QString> RutaDefinicion(const MascaraConsulta& m, long limite, QString& campoBusqueda,
                                      const QString& where)
{
    QString tabla = sinNulos(m.Tabla);
    // Example: Campos "|Cod|Desc|" becomes ",Cod,Desc," and then, with one leading and one
    // trailing comma cut, "Cod,Desc".
    QString columnas = vb::Trim(util().Reemplazar(m.Campos, QStringLiteral("|"), QStringLiteral(",")));
    if (columnas.startsWith(QLatin1Char(',')))
        columnas = columnas.mid(1);
    if (columnas.endsWith(QLatin1Char(',')))
        columnas.chop(1);
    if (vb::Trim(columnas).isEmpty())
        columnas = QStringLiteral("*");

    // With no search column given, the first listed column becomes it; a list without a comma, "*"
    // included, has fewer than two columns and yields nullopt. The chosen column goes back to the
    // caller through the reference.
    if (campoBusqueda.isEmpty()) {
        const int coma = int(columnas.indexOf(QLatin1Char(',')));
        if (coma < 0)
            return std::nullopt;
        campoBusqueda = columnas.left(coma);
    }

    QString condicion = sinNulos(m.Extra);
    // The definition's own condition wins; the caller's Where is used only when the definition has
    // none.
    if (condicion.isEmpty() && !vb::Trim(where).isEmpty())
        condicion = where;
    // These three tables get a default condition only when neither the definition nor the caller
    // gave one; the article view is also swapped for VT_MA_ARTICULOS whatever the condition.
    if (vb::Same(tabla, QStringLiteral("VT_PROVEEDORES")) || vb::Same(tabla, QStringLiteral("VT_CLIENTES"))) {
        if (vb::Trim(condicion).isEmpty())
            condicion = QStringLiteral("Dada_De_Baja = 0");
    } else if (vb::Same(tabla, QStringLiteral("V_MA_ARTICULOS"))) {
        tabla = QStringLiteral("VT_MA_ARTICULOS");
        if (vb::Trim(condicion).isEmpty())
            condicion = QStringLiteral("SUSPENDIDO = 0");
    }

    const QString w = vb::Trim(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    const QString top = QStringLiteral("SELECT TOP ") + QString::number(limite) + QLatin1Char(' ') + columnas
        + QStringLiteral(" FROM ") + tabla;
    // Example: limit 1000, columns "Cod,Desc", table T and condition "x=1" give "SELECT TOP 1000
    // Cod,Desc FROM T  with(nolock)  WHERE x=1 ORDER BY Cod".
    if (!campoBusqueda.isEmpty())
        return top + QStringLiteral("  with(nolock) ") + w + condicion + QStringLiteral(" ORDER BY ") + campoBusqueda;
    return top + QStringLiteral(" with(nolock) ") + w + condicion;
}

bool NecesitaColumnas(const QString& sql, const QString& sentenciaOpcional)
{
    // The column query is skipped when an optional statement replaces the route, or for
    // V_TA_DEPOSITO, which has its fixed column list in RutaColumnas.
    return sentenciaOpcional.isEmpty() && !vb::Same(vb::Trim(sql), QStringLiteral("V_TA_DEPOSITO"));
}

QString ConsultaColumnas(const QString& tabla) { return QStringLiteral("select top 1 * from ") + tabla; }

QString RutaColumnas(const QString& sql, const std::optional<QStringList>& campos, long limite,
                     QString& campoBusqueda, const QString& where, const QString& sentenciaOpcional)
{
    if (!sentenciaOpcional.isEmpty())
        return sentenciaOpcional;

    QString columnas;
    if (vb::Same(vb::Trim(sql), QStringLiteral("V_TA_DEPOSITO"))) {
        columnas = QStringLiteral("Descripcion,IdDeposito,UnidadNegocio,");
        campoBusqueda = QStringLiteral("IDDEPOSITO");
    } else if (campos) {
        const bool conSello = vb::Same(sql, QStringLiteral("v_mv_mutuales"))
            || vb::Same(sql, QStringLiteral("V_MV_TROPA_STOCK"));
        // Each field goes in front of the text built so far, so the statement lists them in
        // reverse. Example with fields ID, Codigo, Nombre, Precio on an ordinary table: ID is left
        // out, Codigo opens the list and becomes the search column, Nombre takes the search column
        // over, and the result is "Precio,Nombre,Codigo" searched by Nombre.
        for (const QString& f : *campos) {
            const QString coma = f + QLatin1Char(',');
            if (vb::Same(f, QStringLiteral("ID")) || vb::Same(f, QStringLiteral("FECHAHORA_MODIFICACION"))
                || vb::Same(f, QStringLiteral("FECHAHORA_GRABACION"))) {
                // ID and the two time-stamp fields are listed only for v_mv_mutuales and
                // V_MV_TROPA_STOCK, and each one listed also becomes the search column.
                if (conSello) {
                    columnas = coma + columnas;
                    campoBusqueda = f;
                }
            } else if (vb::Same(f, QStringLiteral("DESCRIPCION")) || vb::Same(f, QStringLiteral("NOMBRE"))
                       || vb::Same(f, QStringLiteral("DETALLE"))) {
                columnas = coma + columnas;
                campoBusqueda = f;
            } else if (vb::Trim(columnas).isEmpty()) {
                columnas = coma;
                campoBusqueda = f;
            } else {
                columnas = coma + columnas;
            }
        }
    }
    // A non-empty list always ends in a comma, which is cut; no columns at all selects everything.
    if (vb::Trim(columnas).isEmpty())
        columnas = QStringLiteral(" * ");
    else
        columnas.chop(1);

    // Where arrives already wrapped by EnvolverWhere; an empty one leaves just a blank, which
    // opens no WHERE.
    const QString condicion = QLatin1Char(' ') + where;
    const QString w = vb::Trim(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    return QStringLiteral("SELECT TOP ") + QString::number(limite) + QLatin1Char(' ') + columnas
        + QStringLiteral(" FROM ") + sql + w + condicion + QStringLiteral(" ORDER BY ") + campoBusqueda;
}

// ---- search text ---------------------------------------------------------------------------

QString EscaparPatron(const QString& texto, bool sqlServer)
{
    // Apostrophes are escaped first, then each "[" becomes "[[]": "a'b[c" turns into "a''b[[]c".
    QString r = vb::SqlEscape(texto);
    if (sqlServer)
        r.replace(QLatin1Char('['), QStringLiteral("[[]"));
    return r;
}

bool PatronesDeSqlServer(ado::Backend b) { return b == ado::Backend::SqlServer || b == ado::Backend::Sqlite; }

BusquedaLista ArmarBusquedaLista(const QString& sql, const QString& sqlBase, const QString& columna,
                                 const QString& texto, bool contiene, bool sqlServer)
{
    // The tail and the WHERE are found by tokens: earlier searches' texts sit in
    // literals of this very statement and must not decide where the next one goes.
    const plat::sql::Split partes = plat::sql::SplitTail(sql);
    BusquedaLista b;
    b.sqlBase = sqlBase;
    // With an ORDER BY or GROUP BY tail the base is the statement's head; without one the dialog's
    // base text is kept as it came.
    if (!partes.tail.isEmpty()) {
        b.colaOrden = partes.tail;
        b.sqlBase = partes.head;
    }
    QString prefijo;
    // A column prefix is added when the base names an article table in code; when both names
    // appear, the v_ma_articulos prefix, checked last, is used.
    if (plat::sql::ContainsInCode(b.sqlBase, u"stk_ma_articulos."))
        prefijo = QStringLiteral("stk_ma_articulos.");
    if (plat::sql::ContainsInCode(b.sqlBase, u"v_ma_articulos."))
        prefijo = QStringLiteral("v_ma_articulos.");

    QString condicion;
    b.textoCaja = texto;
    // Contains mode: each blank becomes a wildcard, so "rojo grande" gives like '%rojo%grande%'.
    // Prefix mode turns "*" into "%" before escaping and adds a trailing wildcard: "ab*c" gives
    // like 'ab%c%'.
    if (contiene) {
        condicion = prefijo + columna + QStringLiteral(" like '%")
            + EscaparPatron(texto, sqlServer).replace(QLatin1Char(' '), QLatin1Char('%')) + QStringLiteral("%' ");
    } else {
        b.textoCaja = util().Reemplazar(texto, QStringLiteral("*"), QStringLiteral("%"));
        condicion = prefijo + columna + QStringLiteral(" like '") + EscaparPatron(b.textoCaja, sqlServer)
            + QStringLiteral("%' ");
    }
    // hasWhere comes from sql, even when the base came from the sqlBase argument.
    const QString union_ = partes.hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ");
    b.sql = b.sqlBase + union_ + condicion + b.colaOrden;
    // The result becomes the next base, so a second search finds this condition's WHERE and joins
    // with " and "; the tail is appended again each time.
    b.sqlBase = b.sql;
    return b;
}

BusquedaArbol ArmarBusquedaArbol(const QString& sql, const QString& texto, bool sqlServer)
{
    const plat::sql::Split partes = plat::sql::SplitTail(sql);
    BusquedaArbol b;
    b.sqlBase = partes.head;
    b.colaOrden = partes.tail;
    // Only Descripcion is searched, always as a contains pattern, and blanks are not turned into
    // wildcards as in the list dialog.
    const QString c = QStringLiteral("Descripcion like '%") + EscaparPatron(texto, sqlServer) + QStringLiteral("%' ");
    b.sql = b.sqlBase + (partes.hasWhere ? QStringLiteral(" and ") : QStringLiteral(" where ")) + c + b.colaOrden;
    b.sqlBase = b.sql;
    return b;
}

// ---- small rules ------------------------------------------------------------------------------

QString TablaDeSentencia(const QString& sql)
{
    // The statement's own FROM: not one inside a literal, a comment, a longer name
    // or a sub-query of the column list.
    std::vector<plat::sql::Tok> toks;
    // Tokens inside sub-queries have a depth above zero, so only a FROM of the statement itself is
    // taken.
    plat::sql::tokenize(sql, toks, false);
    const auto from = std::find_if(toks.begin(), toks.end(), [](const plat::sql::Tok& t) {
        return t.depth == 0 && t.kind == plat::sql::TokenKind::Word && t.kw == plat::sql::Kw::From;
    });
    // A FROM that is the last token has no name after it and gives an empty result.
    if (from == toks.end() || from + 1 == toks.end())
        return {};
    const qsizetype inicio = (from + 1)->pos;
    qsizetype fin = inicio;
    // The name runs from the next token's position up to the next whitespace character of the raw
    // text: "SELECT * FROM T1 WHERE a=1" gives "T1", while anything joined to the name without a
    // blank comes with it.
    while (fin < sql.size() && !sql[fin].isSpace())
        ++fin;
    return sql.mid(inicio, fin - inicio);
}

bool EstaEnDefault(const QString& valor, const QString& valoresDefault)
{
    if (vb::Trim(valoresDefault).isEmpty())
        return false;
    const QString v = vb::Trim(valor);
    // Example: valor " 2" against "1, 2 ,3" is found, since each entry and the value are trimmed
    // before comparison.
    for (const QString& d : valoresDefault.split(QLatin1Char(',')))
        if (vb::Same(vb::Trim(d), v))
            return true;
    return false;
}

double NumeroCelda(const QString& texto) { return vb::Val(texto); }

QString FormatoCantidad(double valor, int decimales) { return QString::number(valor, 'f', decimales); }

int NivelStock(double pp, double st)
{
    // Checked in order: reorder point 0 with stock 5 gives 1; point 10 with stock 15 gives 2 and
    // with stock 5 gives 3; stock equal to the point, both zero, or a negative point give 4.
    if (pp == 0 && st > 0)
        return 1;
    if (pp > 0 && st > pp)
        return 2;
    if (pp > 0 && st < pp)
        return 3;
    return 4;
}

int AnchoColumnaCaracteres(long definedSize, int tipo, bool esArticuloPrecio, const QString& valoresDefault)
{
    // Columns of computed expressions carry no declared size: give them a usual width.
    long w = definedSize > 0 ? definedSize : 20;
    // Example: a size of 0 becomes 20, a size of 100 is capped at 60, and types 6 and 131 are
    // always 12 before the default-value bonus; with "@10" the width can reach 70.
    if (tipo == 6 || tipo == 131)
        w = 12;
    if (w >= 60)
        w = 60;
    if (!esArticuloPrecio && valoresDefault == QLatin1String("@10"))
        w += 10;
    return int(w);
}

int MaximoDesplazamiento(double anchoPanelTwips)
{
    // Example: 10000 twips gives (10000 + 480) * 0.6 = 6288. At 32700 and below the formula is
    // used, so exactly 32700 gives 19908, well under the cap.
    if (anchoPanelTwips > 32700)
        return 32700;
    return int(vb::RoundBank((anchoPanelTwips + 480) * 0.6));
}

Lanzamiento LanzamientoPara(const QString& tablaConsulta)
{
    const QString t = vb::Trim(tablaConsulta);
    auto es = [&](const char* n) { return vb::Same(t, QString::fromLatin1(n)); };
    // The trimmed name is compared, but the parameter carries the name as it came; any table not
    // listed gets the same code as this first case.
    if (es("V_TA_RUBROS") || es("V_TA_UNIDAD"))
        return {QStringLiteral("SHELL:Merovisk"), tablaConsulta};
    if (es("VT_CLIENTES"))
        return {QStringLiteral("SHELL:Doltraneo"), QStringLiteral("1")};
    if (es("VT_PROVEEDORES"))
        return {QStringLiteral("SHELL:Doltraneo"), QStringLiteral("0")};
    if (es("V_TA_Tecnicos"))
        return {QStringLiteral("SHELL:Quarbelo"), QString()};
    if (es("V_TA_VENDEDORES"))
        return {QStringLiteral("SHELL:Sintorap"), QString()};
    if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS"))
        return {QStringLiteral("SHELL:Plevunda"), QString()};
    return {QStringLiteral("SHELL:Merovisk"), tablaConsulta};
}

QStringList LineasDeTexto(const QString& texto)
{
    QStringList out;
    QString actual;
    bool hay = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // CR, LF and the pair CR LF each end one line, and the pair is consumed as one: a CR LF b
        // LF LF c gives a, b, an empty line and c.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out << actual;
            actual.clear();
            hay = false;
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n'))
                ++i;
            continue;
        }
        actual += c;
        hay = true;
    }
    // A final line is added only when it holds characters, so text ending in a line end gets no
    // empty last line, and empty text gives an empty list.
    if (hay)
        out << actual;
    return out;
}

} // namespace consulta
