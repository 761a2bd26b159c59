// The shared SQL pieces: the tokenizer and the date-literal reader.
#include "platform/SqlDates.h"
#include "platform/SqlTokenizer.h"

#include <QString>
#include <gtest/gtest.h>

using namespace plat::sql;

// scan reads one token from the start of the text, and length counts the characters it consumed.
// Keywords match without regard to case and only as whole words, so "selection" is not Select. A
// doubled quote and "]]" stay inside their token, as in "[a]]b]" with length 6. A line comment
// stops before "\r\n", block comments nest (17 characters), "-1" yields only the one-character
// minus operator, and an unterminated token becomes Error covering the rest of the text.
TEST(SqlTokenizer, OneTokenAtTheStart)
{
    struct Case {
        const char* in;
        TokenKind kind;
        int length;
        Kw keyword;
    };
    const Case cases[] = {
        {"select * from t", TokenKind::Word, 6, Kw::Select},
        {"SeLeCt", TokenKind::Word, 6, Kw::Select},
        {"selection", TokenKind::Word, 9, Kw::None},
        {"@@identity)", TokenKind::Word, 10, Kw::AtAtIdentity},
        {"año = 1", TokenKind::Word, 3, Kw::None},
        {"'it''s' x", TokenKind::String, 7, Kw::None},
        {"N'x' y", TokenKind::NString, 4, Kw::None},
        {"[a]]b] c", TokenKind::QName, 6, Kw::None},
        {"\"x\"", TokenKind::QName, 3, Kw::None},
        {"1.5e+3x", TokenKind::Number, 6, Kw::None},
        {".5", TokenKind::Number, 2, Kw::None},
        {"-- note\r\nx", TokenKind::Comment, 7, Kw::None},
        {"/* a /* b */ c */x", TokenKind::Comment, 17, Kw::None},
        {" \t\r\n x", TokenKind::Blank, 5, Kw::None},
        {"<>1", TokenKind::Op, 2, Kw::None},
        {"!<1", TokenKind::Op, 2, Kw::None},
        {"-1", TokenKind::Op, 1, Kw::None},
        {"'open", TokenKind::Error, 5, Kw::None},
        {"[open", TokenKind::Error, 5, Kw::None},
        {"/* open", TokenKind::Error, 7, Kw::None},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        const Token t = scan(in);
        EXPECT_EQ(t.kind, c.kind) << c.in;
        EXPECT_EQ(t.length, c.length) << c.in;
        EXPECT_EQ(t.keyword, c.keyword) << c.in;
    }
    // Keywords carry category flags: Nolock is flagged as a table hint, while Select lacks
    // KwStatement.
    EXPECT_TRUE(hasFlag(Kw::Nolock, KwTableHint));
    EXPECT_FALSE(hasFlag(Kw::Select, KwStatement));
}

TEST(SqlTokenizer, StreamPairsParentheses)
{
    std::vector<Tok> t;
    const QString sql = QStringLiteral("f(a, (b)) -- x\n)");
    tokenize(sql, t, false);
    // Blanks and the comment are not stored, which leaves f ( a , ( b ) ) ) at indexes 0 to 8.
    ASSERT_EQ(t.size(), 9u);
    // match holds the index of the paired parenthesis, parent holds the enclosing open
    // parenthesis, and depth counts how many are open around the token.
    EXPECT_EQ(t[1].match, 7);
    EXPECT_EQ(t[4].match, 6);
    EXPECT_EQ(t[5].parent, 4);
    EXPECT_EQ(t[5].depth, 2);
    // The comment before the last ")" is recorded as a flag on that token.
    EXPECT_TRUE(t[8].gapComment);
    EXPECT_EQ(t[8].match, -1);   // a stray ")" pairs with nothing
    // With the third argument true, an unterminated literal throws.
    EXPECT_THROW(tokenize(QStringLiteral("SELECT 'x"), t, true), std::exception);
}

// With TwoOrFour, a two-digit year is widened (24 gives 2024, 50 gives 1950), while FourOnly
// rejects it. Single-digit day and month are accepted, and PM adds twelve hours. A day the month
// lacks or a three-digit year makes the date invalid, and isoText then returns empty text.
TEST(SqlDates, OneReaderForBothDialects)
{
    struct Case {
        const char* in;
        YearDigits years;
        const char* iso;
        bool hasTime;
    };
    const Case cases[] = {
        {"05/03/2024", YearDigits::TwoOrFour, "2024-03-05 00:00:00", false},
        {"05/03/24 10:00", YearDigits::TwoOrFour, "2024-03-05 10:00:00", true},
        {"05/03/50", YearDigits::TwoOrFour, "1950-03-05 00:00:00", false},
        {"05/03/24 10:00", YearDigits::FourOnly, "", false},
        {"5/3/2024 10:30", YearDigits::FourOnly, "2024-03-05 10:30:00", true},
        {"05/03/2024 10:30 PM", YearDigits::FourOnly, "2024-03-05 22:30:00", true},
        {"31/02/2020", YearDigits::FourOnly, "", false},
        {"05/03/024", YearDigits::TwoOrFour, "", false},
    };
    for (const Case& c : cases) {
        const DateParts d = readSlashDate(QString::fromUtf8(c.in), DateOrder::DayFirst, c.years);
        EXPECT_EQ(isoText(d).toStdString(), std::string(c.iso)) << c.in;
        // hasTime is checked only for valid dates.
        if (d.valid) {
            EXPECT_EQ(d.hasTime, c.hasTime) << c.in;
        }
    }
    // MonthFirst reads 03/05 as March 5. readIsoDate takes both the compact and the T-separated
    // form, while readDateLiteral rejects an unpadded month and day.
    EXPECT_EQ(isoText(readSlashDate(u"03/05/2024", DateOrder::MonthFirst)), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(isoText(readIsoDate(u"20240305")), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(isoText(readIsoDate(u"2024-03-05T08:09:10")), QStringLiteral("2024-03-05 08:09:10"));
    EXPECT_EQ(isoText(readDateLiteral(u"2024-3-5")), QString());
}
