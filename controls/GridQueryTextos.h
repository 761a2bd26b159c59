#pragma once
// The grid's statement texts read on their tokens: what the files of GridQuery share.
#include "platform/SqlTokenizer.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace controls::textos {

using plat::sql::Tok;
using Kind = plat::sql::TokenKind;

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

// The last part of a (dotted) name as the tokenizer reads it, brackets or quotes
// off; empty when the text is anything else.
QString UltimoNombre(const QString& texto);

// The terms of an order text (after its ORDER BY), each trimmed.
QStringList TerminosOrden(const QString& ob);
// The same order with every direction turned round (a term without one becomes DESC).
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
