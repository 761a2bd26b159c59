#pragma once
// The host's statement as the grid reads it once: the select items, the table it
// reads (with its alias, hints and a function's arguments), the WHERE condition,
// grouping, the order, and whether anything is left that this model does not hold.
// The grid edits and writes its statements from this, never from the text again.
#include <QString>
#include <QStringList>
#include <vector>

namespace controls {

// A field name between brackets, each "]" in it doubled.
QString EntreCorchetes(const QString& nombre);
// Brackets removed, blanks removed, lower-cased: how names are compared.
QString NombreNormal(const QString& nombre);

// One alias of the host's select list: the expression and the bracketed alias.
struct AliasGrid {
    QString Expresion;
    QString Alias;
};

// One item of the select list.
struct ItemSelect {
    QString expresion;        // the item without its alias
    QString alias;            // bracketed; empty without one
    QString titulo;           // the column's caption: the alias or a name's last part; empty for neither
    QString columna;          // the column the expression is (a name's last part, brackets off); empty for others
    QString muestra;          // what it shows under its alias when that names something else (the
                              // alias table's expression); empty for a column under its own name
    bool estrella = false;    // * or t.*: columns the text does not name
};

// The table (or table function) the statement reads.
struct FuenteGrid {
    QString nombre;           // its dotted name as written
    QString origen;           // the name, a function's arguments and the alias, as written
    QString alias;            // as written; empty without one
    QString sugerencias;      // the table hints as written (WITH (NOLOCK), (NOLOCK)); empty without
    QString nombreTabla;      // the name's last part as written
    QStringList partes;       // each part of its name as written
    bool argumentos = false;  // a table function's call
};

struct SentenciaGrid {
    QString texto;            // the statement read
    bool select = false;      // a SELECT with a FROM
    bool exec = false;        // EXEC / EXECUTE
    bool distinct = false;
    bool top = false;
    bool groupBy = false;
    bool agregado = false;    // an aggregate or window over the whole result, or HAVING
    bool sinNombre = false;   // a column with no name of its own
    bool conjunto = false;    // UNION, EXCEPT, INTERSECT
    bool join = false;        // JOIN, APPLY
    bool variasTablas = false;   // FROM a, b
    bool offset = false;      // ORDER BY ... OFFSET / FETCH: the order decides which rows
    bool para = false;        // FOR XML / BROWSE / JSON ...: the result is not the rows
    bool into = false;        // SELECT ... INTO: it writes a table
    // Anything the model does not hold: joins, set operations, several tables, a table
    // that is no name, OFFSET/FETCH, OPTION, FOR, INTO or any other clause. Such a
    // statement is shown as written on one page and searched by wrapping it.
    bool resto = false;
    bool nombraTabla = false; // some name is qualified with the table's own name
    bool ordenResuelto = true;   // every position in the order names a column the text shows

    // Places in the text (-1 when absent).
    int selectFin = -1;       // just after SELECT (and DISTINCT / ALL)
    int listaIni = -1, listaFin = -1;   // the select list
    int fromPos = -1;
    int wherePos = -1;        // the WHERE keyword
    int condIni = -1, condFin = -1;     // the condition after it (or where one goes)
    int orderPos = -1;        // the ORDER keyword of ORDER BY
    int finCuerpo = -1;       // the statement without its order and trailing clauses ends here
    int finOrden = -1;        // the order ends here; OPTION, FOR... follow
    int fin = -1;             // the statement ends here: the text, or a closing semicolon

    std::vector<ItemSelect> items;
    FuenteGrid fuente;
    std::vector<AliasGrid> alias;   // items whose alias names something else than the item itself
    QString condicion;        // the WHERE condition, trimmed
    QString ordenHost;        // "ORDER BY ..." with aliases and positions as the expressions they stand for
    // What follows the statement when it is wrapped to be searched: its order as the
    // wrapped result reads it, and the clauses after it.
    QString colaEnvuelta;

    // The statement can be paged (one table, no grouping, DISTINCT, TOP, aggregate, set
    // operator, procedure call, unnamed column or order by a position it cannot read).
    bool Paginable() const;
    // The name of the page's derived table: the alias, or the table's name when the
    // statement qualifies names with it, else "Paginacion".
    QString Derivada() const;
    // The table as every read of the page writes it: with its alias and its hints.
    QString FuenteLectura() const;
    // Every column has a caption in the text (no "*", no unnamed expression).
    bool NombraCadaColumna() const;
    // The first caption the text gives to two columns (letter case aside); empty for none.
    QString TituloRepetido() const;
    // Read around it (searched or sorted), the statement's columns take their positions'
    // names inside and their captions back outside, so that two columns of one name stay
    // apart: it repeats a caption, names every column and no OFFSET picks its rows.
    bool Posicional() const;
    // A search goes around the statement, not into its WHERE: what the model does not hold,
    // and an aggregate or grouping, whose values a WHERE would change.
    bool BuscaEnvolviendo() const;
    // The item shown as the vez-th column of that caption (0 the first); -1 for none.
    int ItemDe(const QString& titulo, int vez) const;
};

// The name the wrapped statement gives its i-th column (0 the first).
QString NombrePosicional(int i);

SentenciaGrid LeerSentencia(const QString& sql);

// The statement with a search condition: joined to its WHERE (or a WHERE of its own)
// where the model holds it, around it ("SELECT * FROM (...) Busqueda WHERE ...") when
// it is searched so (BuscaEnvolviendo), its columns then under their positions' names
// when two share a caption (Posicional); unchanged when it cannot be wrapped (a procedure
// call, FOR XML ...).
QString ConCondicion(const SentenciaGrid& m, const QString& condicion);

// The statement searched as ConCondicion does and sorted around it on `orden` (an ORDER BY
// over the wrapped result's columns: captions, or positions' names when Posicional);
// empty when it cannot be read around it.
QString ConOrden(const SentenciaGrid& m, const QString& condicion, const QString& orden);

// The statement's COUNT(*): its select list replaced, or the statement wrapped when
// its rows are not its table's (DISTINCT, TOP, grouping, set operation, OFFSET);
// empty when it cannot be counted so (it is then counted row by row).
QString ConteoDe(const SentenciaGrid& m);

// The statement's first `hasta` characters with "TOP n" after its SELECT (and
// DISTINCT); unchanged when it has its own TOP or OFFSET, or is no SELECT.
QString ConTopHasta(const SentenciaGrid& m, int hasta, long n);

// A piece of a statement trimmed; one that ends in a line comment keeps the end of
// its line, so what is written after it is not commented out.
QString Recortado(QStringView s);

} // namespace controls
