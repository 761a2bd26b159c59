// Translate: a statement of a batch as the embedded store runs it. The statement's
// shape (transaction word, session option, IF EXISTS ...) comes from the batch
// splitter's classifier; plain SQL goes through the rewriter.
#include "platform/SqlBatch.h"
#include "platform/SqlBridge.h"
#include "platform/SqlDates.h"
#include "platform/SqliteRewriter.h"

namespace plat::bridge {

namespace {

using plat::sql::StatementShape;
using plat::sql::Tok;

// The token buffer of the outermost call is kept per thread, so a statement
// usually costs no allocation for its tokens.
thread_local std::vector<Tok> tlTokens;
thread_local int tlDepth = 0;

// whole: the caller's string when text is all of it, handed back untouched when
// the statement needs no change.
// made: the statement's tokens when the batch splitter already read them.
Statement translateText(QStringView text, const SchemaHints& hints, const QString* whole,
                        const std::vector<Tok>* made = nullptr, ColumnListMemo* memo = nullptr)
{
    struct Depth {
        Depth() { ++tlDepth; }
        ~Depth() { --tlDepth; }
    } depth;
    std::vector<Tok> local;
    std::vector<Tok>& toks = tlDepth == 1 ? tlTokens : local;
    if (made && !made->empty()) {
        toks.assign(made->begin(), made->end());
    } else {
        toks.reserve(size_t(text.size() / 3 + 8));
        plat::sql::tokenize(text, toks, true);
    }

    Statement st;
    const StatementShape shape = plat::sql::classify(toks);
    switch (shape.kind) {
    case StatementShape::Begin: st.kind = Statement::Begin; return st;
    case StatementShape::Commit: st.kind = Statement::Commit; return st;
    case StatementShape::Rollback: st.kind = Statement::Rollback; return st;
    case StatementShape::Nothing: st.kind = Statement::Nothing; return st;
    case StatementShape::Savepoint:
        st.sql = QStringLiteral("SAVEPOINT ") + text.sliced(toks[size_t(shape.name)].pos, toks[size_t(shape.name)].len).toString();
        return st;
    case StatementShape::IfExists: {
        st.kind = Statement::IfExists;
        st.negate = shape.negate;
        // The buffer is reused by the inner calls: take the ranges' text first.
        const QStringView condition = plat::sql::textOf(text, toks, shape.condition);
        const QStringView then = plat::sql::textOf(text, toks, shape.then);
        st.sql = translateText(condition, hints, nullptr).sql;
        if (!then.isEmpty())
            st.then = std::make_shared<Statement>(translateText(then, hints, nullptr));
        return st;
    }
    case StatementShape::Sql:
        break;
    }
    detail::Rewriter rw(text, hints);
    rw.memo = memo;
    rw.t.swap(toks);
    st.sql = rw.rewrite();
    if (rw.unchanged)
        st.sql = whole ? *whole : text.toString();
    st.tooLong = rw.tooLong;
    rw.t.swap(toks);
    return st;
}

} // namespace

QStringList SplitBatch(const QString& text)
{
    return plat::sql::splitBatch(text);
}

Statement Translate(const QString& statement, const SchemaHints& hints)
{
    return translateText(QStringView(statement), hints, &statement);
}

std::vector<plat::sql::BatchPiece> SplitBatchPieces(const QString& text, const std::vector<plat::sql::Tok>* read)
{
    return plat::sql::splitBatchPieces(text, read);
}

Statement Translate(const plat::sql::BatchPiece& piece, const SchemaHints& hints, ColumnListMemo* memo)
{
    return translateText(QStringView(piece.text), hints, &piece.text, &piece.toks, memo);
}

QString Rewrite(const QString& statement, const SchemaHints& hints)
{
    const Statement st = Translate(statement, hints);
    switch (st.kind) {
    case Statement::Sql:
        return st.sql;
    case Statement::Begin:
        return QStringLiteral("BEGIN");
    case Statement::Commit:
        return QStringLiteral("COMMIT");
    case Statement::Rollback:
        return QStringLiteral("ROLLBACK");
    default:
        return {};
    }
}

QString DayFirstToIso(const QString& text)
{
    return plat::sql::isoText(plat::sql::readSlashDate(text));
}

} // namespace plat::bridge
