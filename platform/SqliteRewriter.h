#pragma once
// The T-SQL -> SQLite rewriter behind Translate: first an analysis of the token
// stream that notes on a few tokens what changes (left out, replaced, text before
// or after), then one emission pass that writes unchanged runs as slices of the
// source and rebuilds the calls whose arguments move. Internal to platform/.
#include "platform/SqlBridge.h"
#include "platform/SqlTokenizer.h"

#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace plat::bridge::detail {

using L1 = QLatin1String;
using K = plat::sql::TokenKind;
using plat::sql::Kw;
using plat::sql::Tok;
using plat::sql::hasFlag;
using plat::sql::KwReserved;
using plat::sql::KwCharType;
using plat::sql::KwDateType;
using plat::sql::KwTableHint;
using plat::sql::KwTextCall;
using plat::sql::KwIntType;

// What few tokens get: text before (after its blanks), instead of, and after them.
struct Ann {
    QString prefix;
    QString repl;
    QString suffix;
    bool hasRepl = false;
};

struct Range {
    int b = 0;
    int e = 0;
};

inline const QString& collateNocase()
{
    static const QString c = QStringLiteral(" COLLATE NOCASE");
    return c;
}

// Concatenation with one allocation.
QString cat(std::initializer_list<QStringView> parts);

// Output written into a buffer sized up front: many short pieces per statement.
class Sink {
public:
    explicit Sink(qsizetype expected) : buf_(expected, Qt::Uninitialized) {}
    void put(QStringView v)
    {
        if (v.isEmpty())
            return;
        if (n_ + v.size() > buf_.size())
            buf_.resize(std::max(buf_.size() * 2, n_ + v.size()));
        std::copy(v.begin(), v.end(), buf_.data() + n_);
        n_ += v.size();
    }
    void put(QChar c) { put(QStringView(&c, 1)); }
    // The text without its surrounding blanks.
    QString take();

private:
    QString buf_;
    qsizetype n_ = 0;
};

class Rewriter {
public:
    Rewriter(QStringView text, const SchemaHints& hints) : s(text), h(hints) {}

    QStringView s;
    const SchemaHints& h;
    std::vector<Tok> t;
    QVarLengthArray<Ann, 8> anns;
    int n = 0;
    QString tail;           // written at the end of the statement
    int setBegin = -1;      // UPDATE ... SET ... [WHERE|FROM]: the assignments
    int setEnd = -1;
    QString tooLong;        // a column given a literal longer than its declared length
    ColumnListMemo* memo = nullptr;

    QStringView tx(int i) const { return s.mid(t[size_t(i)].pos, t[size_t(i)].len); }
    bool is(int i, K k) const { return i >= 0 && i < n && t[size_t(i)].kind == k; }
    bool kw(int i, Kw k) const { return i >= 0 && i < n && t[size_t(i)].kw == k; }
    bool op(int i, L1 o) const;
    bool isStr(int i) const { return is(i, K::String) || is(i, K::NString); }
    bool isName(int i) const { return is(i, K::QName) || (is(i, K::Word) && !hasFlag(t[size_t(i)].kw, KwReserved)); }
    Tok& at(int i) { return t[size_t(i)]; }
    Ann& ann(int i);
    bool hasRepl(int i) const { return t[size_t(i)].ann >= 0 && anns[t[size_t(i)].ann].hasRepl; }
    void replace(int i, const QString& text);
    void bracketedName(int i);

    // Literal text of a string token (apostrophes undoubled).
    QString literal(int i) const;
    qsizetype literalLength(int i) const;

    // A date-shaped literal as the store keeps it, without building its text first.
    QString literalDate(int i) const;

    void dropTokens(int from, int to, bool keepFirstGap);

    void addCollate(int i);

    bool arithmetic(int i) const;

    // = <> != < <= > >= !< !> ==
    bool comparison(int i) const;

    // A literal is a whole operand when no operator binds it to its neighbour.
    bool plainRight(int i) const { return isStr(i) && !arithmetic(i + 1) && !kw(i + 1, Kw::Collate); }
    bool plainLeft(int i) const { return isStr(i) && !arithmetic(i - 1); }

    // The name token of a column reference ending at e (a.b.c), or -1.
    int columnEndingAt(int e) const { return isName(e) && !kw(e, Kw::Null) && !kw(e, Kw::End) ? e : -1; }

    // The name token of a column reference starting at b, or -1.
    int columnStartingAt(int b) const;

    // A column reference that is the whole operand left of an operator at e+1 (its
    // name token), or -1 for an expression, a call or a literal.
    int plainColumnLeft(int e) const;

    int plainColumnRight(int b) const;

    // Cheap test before any name is looked up: 'd/m/yy' .. 'yyyy-mm-ddThh:mm:ss.fff pm'.
    bool dateShaped(int i) const;

    // The bare lower-case name of a name token in a stack buffer, as a QString
    // that borrows it (valid while buf lives).
    QString borrowedName(int nameTok, QVarLengthArray<QChar, 64>& buf) const;
    // The same name in a string of its own, to keep.
    QString ownedName(int nameTok) const;

    // Decimals SQL Server writes for the column in text, -1 when not listed.
    int textScaleOf(int nameTok) const;

    bool isDateColumn(int nameTok) const;

    // Day-first (or ISO-like) literal on a date column -> the stored form.
    void normaliseDate(int i, int column = -2);

    // ---- analysis -------------------------------------------------------------

    void tableHints(int i);

    void top(int i);

    void compare(int i);

    void between(int i);

    void prefixRange(int i);

    void inList(int i);

    // The declared lengths of a table's text columns (nullptr when none are known).
    const QHash<QString, int>* lengthsOf(int tableTok) const;

    // A literal given to a column longer than the column holds.
    void checkLength(const QHash<QString, int>* lengths, int nameTok, int valueTok);
    // The lengths and date flags of an INSERT's listed columns (name tokens, -1 for
    // an expression); from the memo when the same list was seen under these hints.
    const ColumnListMemo::Entry& columnList(int tableTok, int closeTok, const QVarLengthArray<int, 32>& columns,
                                            ColumnListMemo::Entry& local);

    // UPDATE t SET col = 'literal', ...: the literals against their columns.
    void updateLengths();

    void insertValues();

    void alterAdd();

    // ---- "+" between texts ----------------------------------------------------

    bool callName(int i) const;

    bool operandEnd(int i) const;

    int primaryStart(int e) const;

    int primaryEnd(int b) const;

    bool textCall(int name) const;

    bool textOperand(Range r) const;

    bool binaryPlus(int i) const { return op(i, L1("+")) && operandEnd(i - 1); }

    void concatenations(QVarLengthArray<int, 16>& pluses);

    void analyse();

    // ---- emission -------------------------------------------------------------

    QString arg(Range r);

    QVarLengthArray<Range, 4> args(int open) const;

    // Numbers in a type's parentheses: varchar(20), decimal(10,2).
    void typeParams(Range type, int& p1, int& p2) const;

    QString roundTo(const QString& x, int scale) const;

    QString toDate(Range xr, const QString& x, int style, bool dateOnly) const;

    QString convertCall(const QVarLengthArray<Range, 4>& a);

    QString castCall(int open);

    // A call whose SQLite form differs. Returns the index of its closing parenthesis
    // when written, i when only the name was written, -1 when not ours.
    int writeCall(int i, Sink& out);

    // DATEADD(unit, n, d), DATEDIFF(unit, a, b), DATEPART(unit, d): the unit becomes text.
    QString datePartCall(int i, int open, int count);

    // Tokens that stay as written go out as one slice of the source with their blanks.
    void writeRange(int from, int to, Sink& out);

    // The SQLite text; sets `unchanged` (and returns nothing) when the statement
    // needs no change at all, so the caller can hand back its own text.
    QString rewrite();
    bool needsEmission() const;
    bool unchanged = false;
    bool edited = false;   // a token was dropped or a "+" became "||"
};

} // namespace plat::bridge::detail
