#pragma once
// A text's tokens as the grid's statement code walks them: each token's text, kind
// and place, read once with the project's tokenizer. Internal to the grid's files.
#include "platform/SqlTokenizer.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace controls::tokens {

using Kind = plat::sql::TokenKind;

struct Tokens {
    const QString& text;
    std::vector<plat::sql::Tok> t;
    explicit Tokens(const QString& s) : text(s), t() { plat::sql::tokenize(s, t, false); }
    int size() const { return int(t.size()); }
    const plat::sql::Tok& at(int i) const { return t[size_t(i)]; }
    QStringView tx(int i) const { return QStringView(text).mid(at(i).pos, at(i).len); }
    int pos(int i) const { return i < size() ? at(i).pos : int(text.size()); }
    int end(int i) const { return at(i).pos + at(i).len; }
    bool is(int i, Kind k) const { return i >= 0 && i < size() && at(i).kind == k; }
    // A word spelled so at the text's outer level (or at any level).
    bool word(int i, const char* w, bool outer = true) const
    {
        return is(i, Kind::Word) && (!outer || at(i).depth == 0) && plat::sql::equalsIgnoringCase(tx(i), w);
    }
    bool name(int i) const { return is(i, Kind::Word) || is(i, Kind::QName); }
    bool op(int i, const char* o) const { return is(i, Kind::Op) && tx(i) == QLatin1String(o); }
    bool reserved(int i) const { return plat::sql::hasFlag(at(i).kw, plat::sql::KwReserved); }
    // A word the grid's order and search grammar uses, never a column.
    bool keyword(int i) const;
    // The last token of the dotted name starting at i (a.b.c), or -1.
    int chainEnd(int i) const;
};

// One term of an order (what stands between two commas after its BY): its tokens and
// where its expression ends without COLLATE, ASC/DESC and NULLS FIRST/LAST.
struct PartesTermino {
    int a = 0, b = 0;         // its tokens [a, b)
    int expr = 0;             // its expression's tokens end here
    int sinDir = 0;           // ... and with COLLATE
    int coma = -1;            // the comma after it; -1 for the last term
    int nulos = 0;            // 1 NULLS FIRST, 2 NULLS LAST
    bool conDireccion = false, desc = false;
};
std::vector<PartesTermino> partirOrden(const Tokens& k, int desde, int hasta);

// The last part of a dotted name, brackets or quotes off (i..e: its tokens).
QString lastPart(const Tokens& k, int e);

// A name between brackets (a quoted one too), as the grid writes column names.
QString conCorchetes(const QString& nombre);

} // namespace controls::tokens
