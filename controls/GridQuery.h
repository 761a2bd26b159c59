#pragma once
// The text side of the paged grid: the host statement read once into its model, the
// alias table, the column lists, the WHERE and ORDER BY texts, the statement of one
// page for each dialect written from the model, the counting query and the search
// conditions. No window and no database: the grid feeds it and runs what it builds.
#include "controls/OrdenGrid.h"
#include "controls/SentenciaGrid.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <optional>
#include <vector>

namespace controls {

enum class DialectoGrid { SqlServer, Oracle, Sqlite };

// A field of the probe: its name and its kind (the data layer's type code).
struct CampoSondeo {
    QString nombre;
    int tipo = 200;
};

// Field kinds as the grid groups them.
bool EsTipoFecha(int tipo);
bool EsTipoDecimal(int tipo);
bool EsTipoLargo(int tipo);   // long text and long binary: never shown
// Numbers the list shows with a decimal comma: decimal, currency and floating point.
bool EsTipoConDecimales(int tipo);

// How a search text is compared with a column.
enum class ClaseBusqueda { Texto, Fecha, Decimal };

// The items of a column list, split at commas and "|" outside parentheses, names
// and literals; each trimmed.
QStringList ItemsLista(const QString& lista);

// The terms of an ORDER BY text (what follows its BY), each trimmed.
QStringList TerminosOrden(const QString& orderBy);

class GridQuery {
public:
    // ---- values the control holds (same names as its members) -------------------
    QString SQL;
    QString PrimaryKey = QStringLiteral("ID");
    long PageSize = 4000;
    int Find = 2;
    int Order = 1;
    int OrdenSent = 0;
    QString OrderBy;
    int FormatDate = 103;
    QString Campos;
    QString CamposSel;
    QString CamposSelNombres;
    QString CamposTodos;
    QString ColumnasFecha;
    QString ClausulaWhere;
    QString FiltroBusqueda;
    QString UltimaConsulta;
    std::vector<AliasGrid> TablaAlias;   // ends with one empty entry
    QSet<QString> nombresFecha;           // normalised names of the date fields
    QSet<QString> nombresDecimal;         // normalised names of the fields shown with a decimal comma
    QStringList nombresSondeo;            // every field the probe gave, long ones included, in order

    // ---- the host statement ----------------------------------------------------
    // The statement in SQL as read once (read again only when SQL changes).
    const SentenciaGrid& Modelo() const;
    void ParsearAlias();
    // The alias of an expression (equivalencia true) or the expression of an alias.
    QString EquiCampo(const QString& campo, bool equivalencia) const;
    // The expression the vez-th column captioned so (0 the first) shows: a caption
    // given twice names two expressions. Around a statement searched by wrapping it, the
    // column of the wrapped result.
    QString ExpresionColumna(const QString& titulo, int vez) const;
    // The expression a sort on that column orders by: ExpresionColumna on a statement the
    // grid pages, the column of the wrapped result on one it shows whole.
    QString ExpresionOrden(const QString& titulo, int vez) const;
    // A name the wrapped result gives to two columns that no search around the statement
    // can tell apart (its list holds a "*", or it keeps its order inside); empty when
    // every column can be searched.
    QString NombreSinBusqueda() const;
    // Why no all-pages search can be made on the statement, as the operator is told; empty
    // when one can.
    QString MotivoSinBusqueda() const;
    // The statement can be read around it, each column of the result under a name of its
    // own: what a sort of a statement shown whole needs.
    bool Envolvible() const;
    // OrderBy holds an order the operator asked for, not the statement's own (nor none).
    bool OrdenDelOperador() const;
    // Each item of the list that names an alias gets its expression (and the alias).
    QString AplicarAlias(const QString& lista) const;
    QString TablaSQL() const;
    // The table with a function's arguments and the alias the statement gives it, as
    // written (its hints aside): the statement's qualified names hold where it is read.
    QString OrigenSQL() const;
    // The name of the page's derived table: the statement's alias, or its table's name
    // when the statement qualifies names with it, else "Paginacion".
    QString Derivada() const;
    // The statement's ORDER BY (from its ORDER keyword) with every term that names a
    // select-list alias or a position replaced by the expression it stands for, as
    // the statement itself reads it; resuelto false when a position cannot be.
    QString OrdenDelHost(bool* resuelto = nullptr) const;
    // A statement the paging clause can be built on (one table, no grouping,
    // DISTINCT, set operator or procedure call, nothing the model does not hold, and no
    // column under the key's name that is not the key).
    bool Paginable() const;
    bool EsExec() const;
    // PrimaryKey, set to "ID" when empty.
    QString Clave();

    // ---- the key in what the statement reads ---------------------------------------
    // Whether the key is unique and never NULL in the table the statement reads: the grid
    // asks the connection, and pages only on a key so known. A query never told pages as
    // its text allows.
    enum class ClaveTabla { SinConsultar, Unica, NoUnica };
    // How it was told: by what the store declares of its table, or by counting the rows.
    enum class JuicioClave { Esquema, Filas };
    ClaveTabla EstadoClave() const;   // SinConsultar again once the statement or the key changes
    // sello: the store's stamp of what it was told by (its schema, or its data); empty
    // where the store gives none.
    void FijarEstadoClave(ClaveTabla estado, JuicioClave juicio = JuicioClave::Esquema, const QString& sello = {});
    // The rows, or the schema, may have changed since the key was told (the grid reads the
    // data again): it is told again unless the stamp it was told by still holds.
    void RevisarClave();
    // The statement's shape pages and what its key is has not been told, or is to be told
    // again.
    bool ClavePendiente() const;
    // Keeps the key as told when it is only to be told again and the store's stamps now
    // (of its data, of its schema) are the ones it was told by; true when kept.
    bool ConservarClave(const QString& selloDatos, const QString& selloEsquema);
    // Where the store cannot tell (a view, a table function): the rows and the distinct
    // keys of what the statement reads under its own WHERE, counted now.
    QString SentenciaClaves() const;

    // ---- column lists ------------------------------------------------------------
    // The probe: the statement without its ORDER BY and limited to one row.
    QString SentenciaSondeo() const;
    // Branch A (no chosen columns): Campos, CamposTodos, ColumnasFecha; returns the
    // field names for the search combo (after "Todos").
    QStringList ArmarCampos(const std::vector<CampoSondeo>& campos);
    // Branch B (chosen columns): Campos and CamposTodos; returns the combo names
    // taken from CamposSelNombres without the last one (the key).
    QStringList ArmarCamposElegidos(const std::vector<CampoSondeo>& campos);
    // The list the page shows (chosen columns, else all), with the aliases applied.
    QString ListaPagina() const;

    // ---- clauses -----------------------------------------------------------------
    void ArmarWhere();
    // Sort on the column with this caption (OrdenSent 1 / 2), the host's order (0),
    // or none (3); vez tells which of the columns under that caption.
    void ArmarOrderBy(const QString& caption, int vez = 0);
    // OrderBy with the key as the last tie-breaker; `exterior` qualifies with the
    // derived table the names the page's list re-labels (a date or amount turned to
    // text, an expression under a column's name), so the page sorts on the values the
    // rows were chosen by.
    QString OrderByConClave(bool exterior);
    // The paged FROM clause of a page (1-based): empty when the statement cannot be
    // paged. total: the records counted (used by the embedded store's form).
    QString ArmarFromPaginado(long pagina, DialectoGrid dialecto, long total = -1);
    // The whole statement of a page (after ArmarWhere and ArmarOrderBy).
    QString SentenciaPagina(long pagina, DialectoGrid dialecto, long total = -1);
    // The statement shown when it cannot be paged: the host's, with the filter.
    QString SentenciaSinPaginar() const;
    // The host statement limited to one page (after a missing column).
    QString SentenciaUnaPagina() const;
    // The query the count runs (sets UltimaConsulta) and its COUNT(*) form (empty
    // for a statement that cannot be wrapped: it is then counted row by row).
    QString ConsultaConteo();
    static QString SentenciaConteo(const QString& consulta);
    static long Paginas(long total, long pageSize);

    // ---- paging on the embedded store ---------------------------------------------
    // A page is read from what the grid already knows instead of skipping rows: the
    // first page in order, the last one in the reverse order (while the count holds),
    // the page before or after the one on show (or that page again) from the keys
    // that follow its edge row, and any other page from its keys, found in one ordered
    // read of the keys from the nearer end. What is known holds while the store's data
    // stamp (its change counters) stays as it was when it was learnt.

    // The statement reading the store's data stamp (one row).
    static QString SentenciaSello();
    // What the grid reads before the statement of a page.
    struct PasoAlmacen {
        enum Tipo { Ninguno, Nulos, Claves };
        Tipo tipo = Ninguno;
        // Nulos: one statement giving one row, per order term 1 when the edge row's
        // value is NULL. Claves: statements giving keys in the order (or the reverse
        // order), read one after the other until `tomar` keys are in.
        QStringList sentencias;
        long saltar = 0;   // Claves: rows of the first statement passed over first
        long tomar = 0;    // Claves: keys of the page
    };
    // Plans the reading of a page (after ArmarWhere and ArmarOrderBy) for the stamp now
    // (empty when it could not be read).
    PasoAlmacen PlanificarAlmacen(long pagina, long total, const QString& sello);
    // The row of a Nulos step (null flags in term order); none when the edge row is no
    // longer there. Returns what to read next.
    PasoAlmacen FijarNulos(const QList<bool>* nulos);
    // The keys a Claves step read; none when they could not be read.
    void FijarClaves(const QVariantList* claves);
    // The page planned last is sought from the edge row of the page on show.
    bool PaginaBuscada() const { return plan_.buscada; }
    // The page just read: its first and last keys (null for an empty page).
    void RecordarPagina(long pagina, const QString& sello, const QVariant& primera, const QVariant& ultima);
    // The count of the query in force, taken with this stamp; a later count of the same
    // query with the same stamp is known (-1: not known).
    void RecordarConteo(const QString& sello, long total);
    long ConteoConocido(const QString& sello) const;
    // The key column's name as a field of the page.
    QString NombreClave();

    // ---- search ------------------------------------------------------------------
    // The condition for text t on one column (expression e); empty for a date column
    // when t is no date. decimales: the decimals the list shows an amount column with
    // (-1: as the number reads), which its text is searched with.
    static QString CondicionColumna(const QString& e, const QString& t, ClaseBusqueda clase, DialectoGrid dialecto,
                                    int decimales = -1);
    // The "Todos" group over the columns; empty when no column gets a term.
    static QString CondicionTodos(const QStringList& expresiones, const QList<ClaseBusqueda>& clases,
                                  const QString& t, DialectoGrid dialecto, const QList<int>& decimales = {});
    // Adds a condition to FiltroBusqueda (" and " between conditions).
    void AgregarFiltro(const QString& condicion);
    // How the column of this name is searched (by name: a chosen order moves positions).
    ClaseBusqueda ClaseCampo(const QString& nombre) const;

private:
    QString filtroEntre() const;
    // The statement's shape pages (Paginable, its key aside).
    bool paginableSinClave() const;
    QString firmaClave() const;
    ClaveTabla estadoClave_ = ClaveTabla::SinConsultar;
    QString firmaEstadoClave_;   // the statement and key it was told for
    JuicioClave juicioClave_ = JuicioClave::Esquema;
    QString selloClave_;         // the stamp it was told by
    bool revisarClave_ = false;
    // The key's own name (its last part), read once per key.
    const QString& nombreClave() const;
    // An order text read, kept while it is in use.
    const OrdenGrid& ordenDe(const QString& texto) const;
    // Whether a term of an order sorts on the column e (however it names it).
    bool mismaColumna(const TerminoOrden& t, const QString& e) const;
    // The expression of the vez-th alias of that name (0 the first; the last one when
    // fewer), or the name itself when it is no alias.
    QString expresionDeAlias(const QString& campo, int vez) const;
    // What the vez-th column under that caption (brackets off) shows when it is not the
    // column its caption names; empty when it is that column, or there is no such column.
    QString muestraDe(const QString& titulo, int vez) const;
    // The vez-th column of that caption in the result read around the statement.
    QString columnaEnvuelta(const QString& titulo, int vez) const;
    // A name two columns of the result read around the statement would share; empty for none.
    QString nombreRepetidoFuera() const;
    // The statement's columns in order: each caption (the probe's name once it is read)
    // with what it shows. Empty when their places cannot be told (more than one "*", or a
    // "*" before the probe): the alias table then stands in.
    struct ColumnaMostrada {
        QString titulo, muestra;
    };
    struct Columnas {
        QString sql;
        QStringList sondeo;
        std::vector<ColumnaMostrada> lista;
    };
    mutable std::optional<Columnas> columnas_;
    const std::vector<ColumnaMostrada>& columnasMostradas() const;
    // The embedded store's paged FROM clause.
    QString fromAlmacen(long pagina, long total);
    QString fromOffset(long pagina, long total, bool invertible);
    QString fromClaves() const;
    // The key reads of a page sought from the edge row, nearest rows first.
    PasoAlmacen pasoBuscar();
    // What a page of the store was read for: statement, WHERE, order, page size, key.
    QString firmaAlmacen();
    QString claveConteo() const;

    // The page on show, as read on the store.
    struct Vista {
        QString firma, sello;
        long pagina = 0;
        QString primera, ultima;   // its first and last keys as literals
    };
    // How the next page of the store is read.
    struct Plan {
        enum Modo { Offset, Buscar, Claves };
        QString firma, sello;
        long pagina = 0;
        long total = -1;
        Modo modo = Offset;
        bool invertible = true;    // the count holds: a page may be read from the end
        bool buscada = false;      // sought from the edge row
        QString ancla;             // Buscar: the edge row's key as a literal
        bool despues = true;       // Buscar: the rows after it (else before it)
        bool incluida = false;     // Buscar: the edge row itself too
        QList<bool> nulos;         // Buscar: per order term, the edge row's value is NULL
        QStringList claves;        // Claves: the page's keys as literals
    };
    struct Conteo {
        QString clave, sello;
        long total = 0;
    };
    Vista vista_;
    Plan plan_;
    std::vector<Conteo> conteos_;   // the latest counts, the newest last

    // What was read or written from texts that have not changed since.
    mutable std::optional<SentenciaGrid> modelo_;
    mutable std::deque<OrdenGrid> ordenes_;   // the latest order texts read, the newest last
    mutable QString clave_, nombreClave_;
    struct ListaEscrita {
        QString lista;
        std::vector<AliasGrid> alias;
        QString sql;
        QStringList sondeo;
        QString pagina;           // the list with the aliases applied
        QSet<QString> relabel;    // names the page's list shows other values under
    };
    mutable std::optional<ListaEscrita> lista_;
    const ListaEscrita& listaEscrita() const;
    struct OrdenEscrito {
        QString orderBy, clave, lista, sql;
        QString interior, exterior;
    };
    mutable std::optional<OrdenEscrito> orden_;
};

// Inserts "TOP n" after the outer SELECT (and DISTINCT) of a statement that has no TOP
// (nor OFFSET, which decides its rows itself).
QString ConTop(const QString& sql, long n);

} // namespace controls
