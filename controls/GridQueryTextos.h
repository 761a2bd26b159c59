#pragma once
// The grid's names and order texts read on their tokens: what the files of GridQuery share.
#include <QString>
#include <QStringList>

namespace controls::textos {

// The last part of a (dotted) name as the tokenizer reads it, brackets or quotes
// off; empty when the text is anything else.
QString UltimoNombre(const QString& texto);

// An order text with only these terms, its own ORDER BY words kept.
QString ConTerminos(const QString& ob, const QStringList& terminos);

} // namespace controls::textos
