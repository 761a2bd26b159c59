#pragma once
// The grid's order texts read on their tokens: what the files of GridQuery share.
#include <QString>
#include <vector>

namespace controls::textos {

// The last part of a (dotted) name as the tokenizer reads it, brackets or quotes
// off; empty when the text is anything else.
QString UltimoNombre(const QString& texto);

// An order term without its ASC or DESC, trimmed.
QString SinDireccion(const QString& termino);

// An order text with only these terms, its own ORDER BY words kept.
QString ConTerminos(const QString& ob, const QStringList& terminos);

// An order text with every direction turned round (a term without one becomes DESC).
QString InvertirOrden(const QString& ob);

// A term of an order as a page is sought on it.
struct TerminoBusqueda {
    QString expr;
    bool desc = false;
    bool clave = false;   // the key column
};
// The terms of an order up to the key column (which makes the order total and ends
// what a seek compares); false when one cannot be sought (an ordinal or a literal,
// NULLS FIRST/LAST) or no term is the key.
bool TerminosBusqueda(const QString& ob, const QString& clave, std::vector<TerminoBusqueda>& out);

} // namespace controls::textos
