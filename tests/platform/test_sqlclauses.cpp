// Where a condition goes in a statement: found by tokens, never inside a literal,
// a name, a comment or a subquery.
#include "platform/AppError.h"
#include "platform/SqlClauses.h"
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Lets gtest print a QString as quoted text, so a failing EXPECT_EQ shows both statements in
// readable form.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace plat::sql;

// AddCondition appends " WHERE c = 1" when there is no top-level WHERE and " AND c = 1" when there
// is one. It inserts before the first top-level ORDER BY, GROUP BY or HAVING, a trailing comment
// or ";". The space before the tail is kept, so "FROM t " plus " WHERE c = 1 " plus "ORDER BY a"
// gives the double space in the expected strings.
TEST(SqlClauses, CondicionEnSuLugar)
{
    struct Caso {
        QString sql;
        QString esperado;   // AddCondition(sql, "c = 1")
    };
    const std::vector<Caso> casos{
        {"SELECT a FROM t", "SELECT a FROM t WHERE c = 1"},
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t  WHERE c = 1 ORDER BY a"},
        {"SELECT a FROM t where x = 1 order  by a", "SELECT a FROM t where x = 1  AND c = 1 order  by a"},
        {"SELECT a, COUNT(*) FROM t GROUP BY a ORDER BY a", "SELECT a, COUNT(*) FROM t  WHERE c = 1 GROUP BY a ORDER BY a"},
        {"SELECT SUM(a) FROM t HAVING SUM(a) > 0", "SELECT SUM(a) FROM t  WHERE c = 1 HAVING SUM(a) > 0"},
        // words inside literals, names, comments and subqueries do not count
        {"SELECT a FROM t WHERE b = 'x order by y' ", "SELECT a FROM t WHERE b = 'x order by y'  AND c = 1"},
        {"SELECT a FROM t WHERE b = N'it''s where group by'", "SELECT a FROM t WHERE b = N'it''s where group by' AND c = 1"},
        {"SELECT [order by], \"where\" FROM t", "SELECT [order by], \"where\" FROM t WHERE c = 1"},
        {"SELECT a FROM t /* where */ -- order by", "SELECT a FROM t WHERE c = 1 /* where */ -- order by"},
        {"SELECT a FROM (SELECT a FROM u WHERE z = 1 ORDER BY a) q", "SELECT a FROM (SELECT a FROM u WHERE z = 1 ORDER BY a) q WHERE c = 1"},
        {"SELECT orders, wherever FROM t", "SELECT orders, wherever FROM t WHERE c = 1"},
        // a trailing line comment cannot swallow the condition; a ";" ends the statement
        {"SELECT a FROM t -- note", "SELECT a FROM t WHERE c = 1 -- note"},
        {"SELECT a FROM t;", "SELECT a FROM t WHERE c = 1 ;"},
        {"SELECT a FROM t ORDER BY a\r\n-- x", "SELECT a FROM t  WHERE c = 1 ORDER BY a\r\n-- x"},
    };
    // The input statement is streamed after the failure message, so a broken case names itself.
    for (const Caso& c : casos)
        EXPECT_EQ(AddCondition(c.sql, QStringLiteral("c = 1")), c.esperado) << c.sql.toStdString();

    // The ")" sits inside a literal, so it must not count as a parenthesis. The head keeps the
    // blank before ORDER BY, the tail starts at the keyword, and hasWhere reports the WHERE found
    // in the head.
    const Split s = SplitTail(QStringLiteral("SELECT a FROM t WHERE b = ')' ORDER BY a"));
    EXPECT_EQ(s.head, QStringLiteral("SELECT a FROM t WHERE b = ')' "));
    EXPECT_EQ(s.tail, QStringLiteral("ORDER BY a"));
    EXPECT_TRUE(s.hasWhere);
}

// An unterminated literal, bracketed name, block comment or double-quoted name must make
// AddCondition throw instead of returning a statement.
TEST(SqlClauses, TextoSinCerrarNoRecibeCondicion)
{
    for (const QString& sql : {QStringLiteral("SELECT a FROM t WHERE b = 'x"), QStringLiteral("SELECT [a FROM t"),
                              QStringLiteral("SELECT a FROM t /* x"), QStringLiteral("SELECT \"a FROM t")}) {
        try {
            AddCondition(sql, QStringLiteral("c = 1"));
            // Reached only when no exception was thrown, and it names the input that was accepted.
            ADD_FAILURE() << sql.toStdString();
        } catch (const plat::AppError& e) {
            // An exception of another type is not caught here, so it fails the test by itself.
            EXPECT_EQ(e.Number(), plat::err::ProviderSyntax);
        }
    }
}

// ContainsInCode matches the needle ignoring case, but only in code text. Literals and comments
// are skipped, and an unclosed literal hides everything after its quote.
TEST(SqlClauses, PalabrasFueraDeLiterales)
{
    EXPECT_TRUE(ContainsInCode(u"SELECT v_ma_articulos.ID FROM V_MA_ARTICULOS", u"V_MA_ARTICULOS."));
    EXPECT_FALSE(ContainsInCode(u"SELECT a FROM t WHERE b like 'v_ma_articulos.%'", u"v_ma_articulos."));
    EXPECT_FALSE(ContainsInCode(u"SELECT a FROM t -- ORDER BY a", u"ORDER BY"));
    EXPECT_FALSE(ContainsInCode(u"SELECT a FROM t WHERE b = 'unclosed ORDER BY", u"ORDER BY"));
    // Spaces in the needle are matched like any other character, so " WHERE " needs blanks on both
    // sides.
    EXPECT_TRUE(ContainsInCode(u"x = 1 WHERE y = 'a'", u" WHERE "));
    EXPECT_FALSE(ContainsInCode(u"x = ' WHERE '", u" WHERE "));

    // StartsWithKeyword skips leading blanks and needs a whole word. A longer word, a literal or a
    // leading comment all make it false.
    EXPECT_TRUE(StartsWithKeyword(u"  where x = 1", u"WHERE"));
    EXPECT_FALSE(StartsWithKeyword(u"whereabouts = 1", u"WHERE"));
    EXPECT_FALSE(StartsWithKeyword(u"'where' = x", u"WHERE"));
    EXPECT_FALSE(StartsWithKeyword(u"/**/ where x", u"WHERE"));
}

} // namespace
