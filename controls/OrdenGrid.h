#pragma once
// An order text as the grid reads it ("ORDER BY a DESC, [b] Asc "): its terms with
// their places, direction, NULLS and COLLATE. Sorting edits the terms and writes the
// text again keeping what stood around them, so the status panel reads as it always has.
#include <QString>
#include <QStringList>
#include <vector>

namespace controls {

struct TerminoOrden {
    int ini = 0, fin = 0;     // the term in the text, from its first token to its last
    int exprFin = 0;          // where its expression ends (before COLLATE, direction, NULLS)
    int sinDirFin = 0;        // where its expression and COLLATE end (before the direction)
    int coma = -1;            // the comma after it; -1 for the last term
    QString expresion;        // as written
    QString collate;          // "COLLATE name" as written; empty without
    bool desc = false;
    bool conDireccion = false;   // ASC or DESC written
    int nulos = 0;            // 1 NULLS FIRST, 2 NULLS LAST
    bool nombre = false;      // the expression is a (dotted) name
    QString ultimoNombre;     // its last part, brackets off (names only)
    QString calificador;      // the parts before it as written, without the last dot (names only)
    bool literal = false;     // a number or a literal alone: a position, or no column
    bool unToken = false;     // the expression is one token
    bool error = false;       // it holds an unclosed literal, name or comment
};

struct OrdenGrid {
    QString texto;
    int porFin = -1;          // just after its BY; -1 when the text holds no ORDER BY
    std::vector<TerminoOrden> terminos;

    QStringList Textos() const;   // each term as written, trimmed
    // Whether a term is the key column: a name, dotted or not, whose last part is the
    // key's own name (its last part, brackets off).
    bool NombraClave(const QString& nombreClave) const;
};

OrdenGrid LeerOrden(const QString& texto);

// The expression with its COLLATE: what a term sorts on, direction aside.
QString SinDireccion(const TerminoOrden& t);

// The order without the terms for which quitar is true. Each term goes with one comma
// next to it, the blanks around kept as the grid's own removal always left them.
QString SinTerminos(const OrdenGrid& o, const std::vector<bool>& quitar);

// A term of an order as a page is sought on it.
struct TerminoBusqueda {
    QString expr;
    bool desc = false;
    bool clave = false;   // the key column
};
// The terms of an order up to the key column (which makes the order total and ends
// what a seek compares); false when one cannot be sought (an ordinal or a literal,
// NULLS FIRST/LAST) or no term is the key.
bool TerminosBusqueda(const OrdenGrid& o, const QString& nombreClave, std::vector<TerminoBusqueda>& out);

// The order with every direction turned round (a term without one becomes DESC), and
// NULLS FIRST and NULLS LAST with them.
QString Invertida(const OrdenGrid& o);

} // namespace controls
