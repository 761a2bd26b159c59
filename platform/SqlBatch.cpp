/*
 * Cuts a SQL Server batch into statements in one pass over its tokens, and tells afterwards what
 * one statement's tokens are. Splitter holds the offset and first token of the piece being built
 * and flushes it at a semicolon, a GO line or a line that starts a statement. An IF's BEGIN ...
 * END and any CASE ... END are counted so that lines inside the block stay in one piece.
 * splitBatch and splitBatchPieces share Splitter, the second also keeping each piece's tokens;
 * classify reads such tokens and keeps no state.
 */
#include "platform/SqlBatch.h"
#include "platform/AppError.h"
#include <algorithm>

namespace plat::sql {

namespace {

using TK = TokenKind;

// The splitter's state over one batch: where the current piece began and what
// kind of statement it is so far.
class Splitter {
public:
    // t refers to the caller's tokens when read is given, otherwise to own, which is filled here;
    // n is taken only afterwards, as own is empty until tokenize runs.
    explicit Splitter(QStringView text, std::vector<BatchPiece>* keep = nullptr, const std::vector<Tok>* read = nullptr)
        : s(text), keep(keep), t(read ? *read : own)
    {
        if (!read) {
            own.reserve(size_t(text.size() / 4 + 8));
            tokenize(s, own, false);
        }
        n = int(t.size());
    }

    // Each token is stepped once, then the text after the last cut becomes the final piece; with
    // keep set, flush stores into keep and the returned list stays empty.
    QStringList run()
    {
        for (int i = 0; i < n; ++i)
            step(i);
        flush(s.size());
        return pieces;
    }

private:
    QStringView s;
    std::vector<BatchPiece>* keep;
    std::vector<Tok> own;
    const std::vector<Tok>& t;
    int n = 0;
    QStringList pieces;
    qsizetype start = 0;
    int first = 0;            // first token of the current piece
    int inner = 0;            // first token of its statement (after an IF's condition)
    int block = 0;            // BEGIN ... END around the statement of an IF
    int cases = 0;
    bool updateSet = false;   // the current UPDATE has reached its SET

    bool kw(int i, Kw k) const { return i >= 0 && i < n && t[size_t(i)].kw == k; }

    // True when a CR or LF lies in the blanks between the previous token's end and this token; the
    // first token counts as a line start.
    bool lineStart(int i) const
    {
        if (i == 0)
            return true;
        const int from = t[size_t(i - 1)].pos + t[size_t(i - 1)].len;
        for (int k = from; k < t[size_t(i)].pos; ++k)
            if (s[k] == u'\n' || s[k] == u'\r')
                return true;
        return false;
    }

    // GO alone on its line (optionally with a count): the index after it, or -1.
    int goLine(int i) const
    {
        if (!kw(i, Kw::Go) || !lineStart(i))
            return -1;
        // Example: "GO 5" followed by a new line gives the index after 5; "GO x" on one line gives
        // -1, because x does not start a line.
        int j = i + 1;
        if (j < n && t[size_t(j)].kind == TK::Number && !lineStart(j))
            ++j;
        if (j < n && !lineStart(j))
            return -1;
        return j;
    }

    void flush(qsizetype end)
    {
        // Trimmed, so a piece holding only blanks, as between ";;", is skipped.
        const QStringView piece = s.sliced(start, end - start).trimmed();
        if (piece.isEmpty())
            return;
        if (!keep) {
            pieces << piece.toString();
            return;
        }
        BatchPiece& b = keep->emplace_back();
        b.text = piece.toString();
        keepTokens(b, int(piece.data() - s.data()), int(piece.size()));
    }

    // The piece's tokens as tokenizing its text alone gives them; none when they
    // would differ (an unclosed literal, parentheses open across pieces).
    void keepTokens(BatchPiece& b, int from, int size) const
    {
        const int to = from + size;
        auto at = [](const Tok& k, int pos) { return k.pos < pos; };
        // Tokens are in text order, so lower_bound finds the first token starting at or after
        // from, and likewise at or after to.
        const int first = int(std::lower_bound(t.begin(), t.end(), from, at) - t.begin());
        const int last = int(std::lower_bound(t.begin(), t.end(), to, at) - t.begin());
        // A piece that opens with a comment is read again: its first token's blanks differ.
        if (first >= last || t[size_t(first)].pos != from || t[size_t(first)].depth != 0
            || t[size_t(last - 1)].pos + t[size_t(last - 1)].len > to)
            return;
        b.toks.assign(t.begin() + first, t.begin() + last);
        for (Tok& k : b.toks) {
            if (k.kind == TK::Error || (k.match >= 0 && (k.match < first || k.match >= last))) {
                b.toks.clear();
                return;
            }
            // Rebased to the piece: a token at 120 in a piece starting at 100 moves to 20, gaps
            // that began earlier clamp to 0, and match and parent shift by first.
            k.pos -= from;
            k.gap = std::max(k.gap - from, 0);
            if (k.match >= 0)
                k.match -= first;
            if (k.parent >= 0)
                k.parent -= first;
        }
        b.toks.front().gap = 0;
        b.toks.front().gapComment = false;
    }

    void restart(int tok, qsizetype at)
    {
        start = at;
        first = inner = tok;
        updateSet = false;
    }

    // Example: "IF NOT EXISTS (SELECT 1 FROM t)" followed by an INSERT line: the ')' before INSERT
    // pairs with the '(' after EXISTS, so INSERT stays in the IF's piece.
    bool ifConditionJustClosed(int i) const
    {
        if (!kw(first, Kw::If) || i < 1 || t[size_t(i - 1)].kind != TK::RParen)
            return false;
        const int o = t[size_t(i - 1)].match;
        return o >= 1 && kw(o - 1, Kw::Exists) && t[size_t(i - 1)].parent == -1;
    }

    // A SELECT line is a statement of its own unless it continues this one
    // (INSERT ... SELECT, CREATE VIEW ... AS SELECT, UNION, a list, an operator).
    bool newSelect(int i) const
    {
        if (!kw(i, Kw::Select) || i <= first)
            return false;
        const Kw head = t[size_t(first)].kw;
        if (head == Kw::Insert || head == Kw::Create || head == Kw::Alter || head == Kw::With || head == Kw::Declare
            || head == Kw::If)
            return false;
        const Tok& prev = t[size_t(i - 1)];
        return !(prev.kw == Kw::Union || prev.kw == Kw::All || prev.kw == Kw::Except || prev.kw == Kw::Intersect
                 || prev.kw == Kw::As || prev.kind == TK::Op || prev.kind == TK::Comma || prev.kind == TK::LParen);
    }

    void step(int& i)
    {
        const Tok& k = t[size_t(i)];
        if (k.kind == TK::Semi && block == 0) {
            flush(k.pos);
            restart(i + 1, k.pos + 1);
            return;
        }
        // Only words outside every parenthesis cut or are counted, so a sub-query's SELECT does
        // not split its statement.
        if (k.kind != TK::Word || k.parent != -1)
            return;
        const int afterGo = goLine(i);
        if (afterGo >= 0 && block == 0) {
            flush(k.pos);
            // The next piece starts right after GO or its count; i = afterGo - 1 lets the loop's
            // ++i land on afterGo.
            restart(afterGo, t[size_t(afterGo - 1)].pos + t[size_t(afterGo - 1)].len);
            i = afterGo - 1;
            return;
        }
        // Example: in IF EXISTS (...) BEGIN UPDATE t SET a = CASE WHEN b = 1 THEN 2 END END, the
        // first END closes the CASE and the second closes the block.
        if (k.kw == Kw::Case) {
            ++cases;
        } else if (k.kw == Kw::End) {
            if (cases > 0)
                --cases;
            else if (block > 0)
                --block;
        }
        if (i > first && lineStart(i) && block == 0 && (hasFlag(k.kw, KwStatement) || newSelect(i))) {
            bool keep = false;
            // inner rather than first, so an UPDATE after an IF's condition keeps its first SET
            // line.
            if (k.kw == Kw::Set && kw(inner, Kw::Update) && !updateSet) {
                keep = true;
            } else if ((k.kw == Kw::Drop || k.kw == Kw::Alter) && (kw(i + 1, Kw::Column) || kw(i + 1, Kw::Constraint))) {
                keep = true;
            } else if (ifConditionJustClosed(i)) {
                keep = true;
                inner = i;
            }
            if (!keep) {
                flush(k.pos);
                restart(i, k.pos);
            }
        }
        // Set after the cut test, so a later SET line of the same UPDATE starts a new piece.
        if (k.kw == Kw::Set && kw(inner, Kw::Update))
            updateSet = true;
        if (k.kw == Kw::Begin && kw(first, Kw::If) && !kw(i + 1, Kw::Tran) && !kw(i + 1, Kw::Transaction)
            && !kw(i + 1, Kw::Distributed))
            ++block;
    }
};

} // namespace

QStringList splitBatch(const QString& text)
{
    // Most calls carry one statement on one line (the searches below are vectorised).
    const bool simple = !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u';');
    if (simple) {
        QStringList pieces;
        const QString one = text.trimmed();
        if (!one.isEmpty() && !equalsIgnoringCase(one, "GO"))
            pieces << one;
        return pieces;
    }
    return Splitter(text).run();
}

std::vector<BatchPiece> splitBatchPieces(const QString& text, const std::vector<Tok>* read)
{
    std::vector<BatchPiece> pieces;
    if (!text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u';')) {
        // One line: read again alone, as splitBatch's short way leaves it.
        for (const QString& one : splitBatch(text))
            pieces.push_back({one, {}});
        return pieces;
    }
    Splitter(text, &pieces, read).run();
    return pieces;
}

QStringView textOf(QStringView text, const std::vector<Tok>& toks, TokRange r)
{
    if (r.empty())
        return {};
    const qsizetype from = toks[size_t(r.begin)].pos;
    const qsizetype to = toks[size_t(r.end - 1)].pos + toks[size_t(r.end - 1)].len;
    return text.sliced(from, to - from);
}

StatementShape classify(const std::vector<Tok>& toks)
{
    StatementShape st;
    const int n = int(toks.size());
    auto kw = [&](int i, Kw k) { return i >= 0 && i < n && toks[size_t(i)].kw == k; };
    // Trailing ";" do not change what a statement is.
    int last = n;
    while (last > 0 && toks[size_t(last - 1)].kind == TK::Semi)
        --last;
    if (last == 0 || (kw(0, Kw::Go) && (last == 1 || (last == 2 && toks[1].kind == TK::Number)))
        || (kw(0, Kw::Use) && last <= 2) || (kw(0, Kw::Set) && last >= 2 && hasFlag(toks[1].kw, KwSession))) {
        st.kind = StatementShape::Nothing;
        return st;
    }
    // Transaction words with an optional name.
    auto tranWord = [&](int i) { return kw(i, Kw::Tran) || kw(i, Kw::Transaction); };
    // True when nothing, or one non-operator token, follows from i. Example: BEGIN TRAN t1 has
    // tokens 0..2 and nameOnlyFrom(2) holds, so it is Begin; BEGIN TRAN = x is not.
    auto nameOnlyFrom = [&](int i) { return i >= last || (i + 1 == last && toks[size_t(i)].kind != TK::Op); };
    if (kw(0, Kw::Begin)) {
        const int j = kw(1, Kw::Distributed) ? 2 : 1;
        if (tranWord(j) && nameOnlyFrom(j + 1)) {
            st.kind = StatementShape::Begin;
            return st;
        }
    }
    if (kw(0, Kw::Commit) || kw(0, Kw::Rollback)) {
        const int j = tranWord(1) || kw(1, Kw::Work) ? 2 : 1;
        if (nameOnlyFrom(j)) {
            st.kind = kw(0, Kw::Commit) ? StatementShape::Commit : StatementShape::Rollback;
            return st;
        }
    }
    if (kw(0, Kw::Save) && tranWord(1) && last == 3) {
        st.kind = StatementShape::Savepoint;
        st.name = 2;
        return st;
    }
    if (kw(0, Kw::If)) {
        const bool negate = kw(1, Kw::Not);
        const int j = negate ? 2 : 1;
        if (kw(j, Kw::Exists) && j + 1 < n && toks[size_t(j + 1)].kind == TK::LParen && toks[size_t(j + 1)].match > 0) {
            const int open = j + 1;
            const int close = toks[size_t(open)].match;
            if (close == open + 1)
                throw AppError(err::ProviderSyntax, QStringLiteral("Incorrect syntax near ')'."),
                               QStringLiteral("SqlBridge"));
            st.kind = StatementShape::IfExists;
            st.negate = negate;
            st.condition = {open + 1, close};
            int b = close + 1;
            int e = last;
            // IF ... BEGIN one statement END
            if (kw(b, Kw::Begin) && !tranWord(b + 1) && !kw(b + 1, Kw::Distributed) && kw(e - 1, Kw::End) && b < e - 1)
                ++b, --e;
            st.then = {b, std::max(b, e)};
            return st;
        }
    }
    return st;
}

} // namespace plat::sql
