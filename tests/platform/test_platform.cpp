// The small platform stand-ins: text and number rules, the step runner, INI files,
// files next to the program.
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/Secrets.h"
#include "platform/Settings.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include "platform/ui/CursorEspera.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <new>
#include <utility>

namespace {

TEST(Vb, NumbersFollowThePlatformRules)
{
    // Each pair is a text and the number vb::Val must read from it: digits are taken up to the
    // first character that is not part of a number ("12abc" gives 12), blanks between digits are
    // skipped ("  1 2" gives 12), a comma ends the number ("1,5" gives 1), and a text with no
    // leading number, or an empty one, gives 0 rather than an error.
    struct { const char* text; double val; } vals[] = {
        {"12abc", 12}, {"  1 2", 12}, {"2.5", 2.5}, {"-3", -3}, {"abc", 0}, {"", 0}, {"1,5", 1},
    };
    for (const auto& c : vals)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.val) << c.text;
    // CInt accepts a numeric text as well as a number, and the text goes through the same
    // rounding: "2.5" lands on 2, the even neighbour.
    EXPECT_EQ(vb::CInt(QStringLiteral("2.5")), 2);   // half to even
    EXPECT_EQ(vb::CInt(3.5), 4);
    EXPECT_EQ(vb::CInt(-2.5), -2);
    // 40000 is outside what CInt accepts, so it throws plat::AppError instead of wrapping; a text
    // that is not a number throws the same error instead of giving 0.
    EXPECT_THROW(vb::CInt(40000), plat::AppError);
    EXPECT_THROW(vb::CInt(QStringLiteral("x")), plat::AppError);
    // Str writes true as "-1", and a double with no fraction as a whole number with no decimal
    // point.
    EXPECT_EQ(vb::Str(QVariant(true)), QStringLiteral("-1"));
    EXPECT_EQ(vb::Str(QVariant(12.0)), QStringLiteral("12"));
    // ZeroPad fills to the given width with leading zeros: 124 at width 8 gets five zeros in
    // front.
    EXPECT_EQ(vb::ZeroPad(124, 8), QStringLiteral("00000124"));
}

TEST(Vb, TextHelpersIgnoreCaseAndNeverIndexOutOfRange)
{
    // InStr counts from 1 and ignores case: "MA_CUENTAS" starts at the 15th character, and a
    // needle that is absent gives 0, never -1.
    EXPECT_EQ(vb::InStr(QStringLiteral("select * from MA_CUENTAS"), QStringLiteral("ma_cuentas")), 15);
    EXPECT_EQ(vb::InStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
    // Replace finds the needle in any letter case, so both "@Admin_" and "@ADMIN_" are removed in
    // one call.
    EXPECT_EQ(vb::Replace(QStringLiteral("a @Admin_T, @ADMIN_U"), QStringLiteral("@admin_"), QString()),
              QStringLiteral("a T, U"));
    // Trim removes spaces only: the leading two go, but the trailing tab stays, and the space
    // before it stays with it.
    EXPECT_EQ(vb::Trim(QStringLiteral("  a b \t")), QStringLiteral("a b \t"));
    // Mid starting past the end gives an empty text rather than throwing; a negative length to
    // Left, or a start of 0 to Mid, throws plat::AppError because positions start at 1.
    EXPECT_EQ(vb::Mid(QStringLiteral("abc"), 5), QString());
    EXPECT_THROW(vb::Left(QStringLiteral("abc"), -1), plat::AppError);
    EXPECT_THROW(vb::Mid(QStringLiteral("abc"), 0), plat::AppError);
    // SqlQuoted doubles each single quote and wraps the result in quotes, so the "; DROP" stays
    // inside one literal; SqlEscape only doubles, turning two quotes into four, and adds no outer
    // quotes.
    EXPECT_EQ(vb::SqlQuoted(QStringLiteral("O'Brien'; DROP")), QStringLiteral("'O''Brien''; DROP'"));
    EXPECT_EQ(vb::SqlEscape(QStringLiteral("''")), QStringLiteral("''''"));
}

// The quick search for plain-ASCII needles answers as Qt's folding search does.
TEST(Vb, ContainsFoldsAsQtDoes)
{
    const struct {
        const char16_t* texto;
        const char16_t* buscado;
    } casos[] = {
        {u"begin transaction", u"TRANS"}, {u"COMMIT TRAN", u"TRANS"}, {u"x DROP y CREATE", u"drop"},
        {u"\u017Felect", u"SELECT"},      {u"\u212Aey", u"key"},       {u"AB", u"ABC"},
        {u"", u"A"},                      {u"abc", u""},              {u"\u00C1rbol", u"\u00E1RBOL"},
        {u"a@Admin_b", u"@ADMIN_"},       {u"aaab", u"aab"},          {u"x[y]", u"[Y]"},
    };
    // The expected answer is Qt's own case-insensitive contains, so the list tests agreement, not
    // fixed results: non-ASCII letters in the text against an ASCII needle, accented letters on
    // both sides, a needle longer than the text, an empty text or needle, and a partial match that
    // must restart ("aaab" against "aab").
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf16(c.texto), buscado = QString::fromUtf16(c.buscado);
        EXPECT_EQ(vb::Contains(texto, buscado), texto.contains(buscado, Qt::CaseInsensitive))
            << qPrintable(texto) << " / " << qPrintable(buscado);
    }
}

TEST(Vb, DatesAreDayFirstWhateverTheLocale)
{
    // "05/03/2024" is 5 March; a two-digit year "24" becomes 2024 and a time part is kept; a
    // year-first text with dashes is read year first.
    EXPECT_EQ(vb::ParseDate(QStringLiteral("05/03/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(vb::ParseDate(QStringLiteral("5/3/24 10:30")), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    EXPECT_EQ(vb::ParseDate(QStringLiteral("2024-03-05 10:30:15")), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
    // IsDate refuses a day that its month does not have, and any text that is not a date at all.
    EXPECT_FALSE(vb::IsDate(QStringLiteral("31/02/2024")));
    EXPECT_FALSE(vb::IsDate(QStringLiteral("hoy")));
    // FormatDate writes day, month and four-digit year with leading zeros and slashes.
    EXPECT_EQ(vb::FormatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));

    // The day alone: the hand-read "dd/mm/yyyy" and the patterns agree on every form.
    const struct {
        const char* texto;
        QDate dia;
    } dias[] = {
        {"05/03/2024", QDate(2024, 3, 5)},   {"31/12/2024", QDate(2024, 12, 31)}, {"31/02/2024", QDate()},
        {"00/03/2024", QDate()},             {"05/13/2024", QDate()},             {"05/03/0000", QDate()},
        {"5/3/2024", QDate(2024, 3, 5)},     {" 05/03/2024 ", QDate(2024, 3, 5)}, {"05-03-2024", QDate(2024, 3, 5)},
        {"05/03/24", QDate(2024, 3, 5)},     {"05/03/2024 23:59", QDate(2024, 3, 5)}, {"2024-03-05", QDate(2024, 3, 5)},
        {"0a/03/2024", QDate()},             {"05/03/202x", QDate()},             {"", QDate()},
    };
    // Each text goes through ParseDay and through the date part of ParseDate, and both must give
    // the same day; QDate() marks the refusals: day 0, month 13, year 0, a letter where a digit
    // belongs, or an empty text, while outer blanks, dashes, a two-digit year and a trailing time
    // are still accepted.
    for (const auto& d : dias) {
        const QString texto = QString::fromLatin1(d.texto);
        EXPECT_EQ(vb::ParseDay(texto), d.dia) << d.texto;
        EXPECT_EQ(vb::ParseDate(texto).date(), d.dia) << d.texto;
    }
}

TEST(StepRunner, RetryNextAndLeave)
{
    int tries = 0;
    QStringList ran;
    // The step records "b" on every run and throws on its first two runs only, so with Retry
    // answered each time it runs three times and the list ends "abbbc".
    auto failing = [&] {
        ran << QStringLiteral("b");
        if (++tries < 3)
            throw plat::AppError(11, QStringLiteral("div"));
    };
    // 4 repeats the failing step until it passes
    EXPECT_TRUE(plat::RunSteps({[&] { ran << "a"; }, failing, [&] { ran << "c"; }},
                               [](const plat::AppError&) { return plat::ActionRetry; }));
    EXPECT_EQ(ran.join(QString()), QStringLiteral("abbbc"));

    // 5 goes on with the next step; any other answer leaves
    ran.clear();
    // The first step throws, Next moves on, and the second step runs; RunSteps still gives true
    // because the list reached its end.
    EXPECT_TRUE(plat::RunSteps({[&] { throw plat::AppError(1, {}); }, [&] { ran << "n"; }},
                               [](const plat::AppError&) { return plat::ActionNext; }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("n")});
    ran.clear();
    // An answer of 3 is neither Retry nor Next, so the list stops at the failing step: the next
    // step never runs and RunSteps gives false.
    EXPECT_FALSE(plat::RunSteps({[&] { throw plat::AppError(1, {}); }, [&] { ran << "n"; }},
                                [](const plat::AppError&) { return 3; }));
    EXPECT_TRUE(ran.isEmpty());
    // a scripted reporter that always says retry is bounded
    EXPECT_FALSE(plat::RunSteps({[&] { throw plat::AppError(1, {}); }},
                                [](const plat::AppError&) { return plat::ActionRetry; }, 3));
}

TEST(StepRunner, OneStepRetriedWithABound)
{
    int runs = 0;
    auto always = [&] {
        ++runs;
        throw plat::AppError(7, QStringLiteral("x"));
    };
    // an operator who keeps answering Retry is let go after the bound
    EXPECT_EQ(plat::RunRetrying(always, [](const plat::AppError&) { return plat::ActionRetry; }), plat::StepEnd::Left);
    // With Retry answered every time the step runs once plus kRetryBound retries, then RunRetrying
    // gives up with Left instead of looping forever.
    EXPECT_EQ(runs, plat::kRetryBound + 1);
    runs = 0;
    EXPECT_EQ(plat::RunRetrying(always, [](const plat::AppError&) { return plat::ActionNext; }), plat::StepEnd::Skipped);
    EXPECT_EQ(plat::RunRetrying(always, [](const plat::AppError&) { return 0; }), plat::StepEnd::Left);
    // One run under Next and one under 0 make two: each answer is taken after the first failure,
    // with no retry, Next giving Skipped and 0 giving Left.
    EXPECT_EQ(runs, 2);
    // A step that does not throw gives Ran without reaching the reporter, so a null reporter is
    // enough there.
    EXPECT_EQ(plat::RunRetrying([] {}, nullptr), plat::StepEnd::Ran);
    // leaving the procedure from inside the step is not an error to report
    int reports = 0;
    EXPECT_THROW(plat::RunRetrying([] { throw plat::LeaveProcedure{}; },
                                   [&](const plat::AppError&) { return ++reports; }),
                 plat::LeaveProcedure);
    EXPECT_EQ(reports, 0);
}

TEST(StepRunner, OnlyTheProgramsErrorIsPassedOverOrReported)
{
    QStringList ran;
    // GoOnAfterError catches a plat::AppError and answers false, so "a" is recorded before the
    // throw and the caller carries on to the next call.
    EXPECT_FALSE(plat::GoOnAfterError([&] {
        ran << QStringLiteral("a");
        throw plat::AppError(3265, QStringLiteral("x"));
    }));
    // A step that does not throw gives true.
    EXPECT_TRUE(plat::GoOnAfterError([&] { ran << QStringLiteral("c"); }));
    EXPECT_EQ(ran.join(QString()), QStringLiteral("ac"));
    // leaving the procedure, and failures that are not the program's errors, go to the caller
    EXPECT_THROW(plat::GoOnAfterError([] { throw plat::LeaveProcedure{}; }), plat::LeaveProcedure);
    EXPECT_THROW(plat::GoOnAfterError([] { throw std::bad_alloc(); }), std::bad_alloc);
    int reports = 0;
    // RunSteps does not hand a std::bad_alloc to the reporter either, so reports stays 0 even
    // though this reporter would have answered Next.
    EXPECT_THROW(plat::RunSteps({[] { throw std::bad_alloc(); }},
                                [&](const plat::AppError&) { ++reports; return plat::ActionNext; }),
                 std::bad_alloc);
    EXPECT_EQ(reports, 0);
}

TEST(Prompter, AnUnscriptedQuestionIsReportedAndAnsweredTheWayThatLeaves)
{
    std::vector<plat::ScriptedPrompter::Shown> reported;
    // SetUnscriptedHandler gives back the handler it replaces; it is kept in previous and put back
    // at the end so later tests keep theirs.
    auto previous = plat::ScriptedPrompter::SetUnscriptedHandler(
        [&](const plat::ScriptedPrompter::Shown& s) { reported.push_back(s); });
    plat::ScriptedPrompter script;
    plat::Prompter& p = script;
    // Each box style is paired with the answer an unscripted prompt must give: OK when it is the
    // only button, otherwise the button that cancels, aborts or says No.
    const struct {
        int buttons, answer;
    } boxes[] = {{plat::mb::OKOnly, plat::mb::IdOK},           {plat::mb::OKCancel, plat::mb::IdCancel},
                 {plat::mb::AbortRetryIgnore, plat::mb::IdAbort}, {plat::mb::YesNoCancel, plat::mb::IdCancel},
                 {plat::mb::YesNo + plat::mb::Critical, plat::mb::IdNo}, {plat::mb::RetryCancel, plat::mb::IdCancel}};
    for (const auto& b : boxes)
        EXPECT_EQ(p.MsgBox(QStringLiteral("?"), b.buttons, QStringLiteral("t")), b.answer) << b.buttons;
    // Unscripted input, file and date prompts give no value at all rather than an empty one.
    EXPECT_FALSE(p.InputBox(QStringLiteral("clave")).has_value());
    EXPECT_FALSE(p.OpenFile(QStringLiteral("f"), QStringLiteral("*.mdb")).has_value());
    EXPECT_FALSE(p.PickDate(QDate(2024, 1, 1)).has_value());
    // Six message boxes plus three other prompts: every unscripted prompt reached the handler
    // exactly once.
    EXPECT_EQ(reported.size(), std::size(boxes) + 3);
    // scripted answers are taken in order and reported to nobody
    script.answerMsgBoxes(plat::mb::IdRetry, 2);
    script.answerInput(QStringLiteral("x"));
    EXPECT_EQ(p.MsgBox(QStringLiteral("?"), plat::mb::AbortRetryIgnore), plat::mb::IdRetry);
    EXPECT_EQ(p.MsgBox(QStringLiteral("?"), plat::mb::AbortRetryIgnore), plat::mb::IdRetry);
    EXPECT_EQ(p.InputBox(QStringLiteral("?")), QStringLiteral("x"));
    EXPECT_EQ(reported.size(), std::size(boxes) + 3);
    // with no prompter installed nobody is asked: reported and answered the same way
    plat::SetPrompter(nullptr);
    EXPECT_EQ(plat::MsgBox(QStringLiteral("?"), plat::mb::YesNo), plat::mb::IdNo);
    EXPECT_FALSE(plat::Prompts().InputBox(QStringLiteral("?")).has_value());
    // Two more reports, from MsgBox and from InputBox through Prompts(), so with no prompter
    // installed the unscripted handler still hears of every prompt.
    EXPECT_EQ(reported.size(), std::size(boxes) + 5);
    plat::ScriptedPrompter::SetUnscriptedHandler(previous);
}

// The wait cursor steps aside for every message, one shown from within another's
// included, and comes back after it; the scope's end leaves no cursor behind.
TEST(Prompter, NoMessageIsShownUnderTheWaitCursor)
{
    plat::ScriptedPrompter script;
    plat::SetPrompter(&script);
    // forma gives the shape of the override cursor, or -1 when none is set, so -1 means the normal
    // cursor is showing.
    auto forma = [] { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; };
    std::vector<int> alMostrar;
    bool anidado = false;
    // onShow records the cursor at the moment each message is shown and, on the first call only,
    // opens a second message from inside it; std::exchange sets anidado so the nested message does
    // not open another.
    script.onShow = [&](const plat::ScriptedPrompter::Shown&) {
        alMostrar.push_back(forma());
        if (!std::exchange(anidado, true))
            plat::MsgBox(QStringLiteral("dentro"));
    };
    // Three answers: "primero", the nested "dentro", and "segundo".
    script.answerMsgBoxes(plat::mb::IdOK, 3);
    {
        plat::CursorEspera fuera;
        plat::CursorEspera dentro;
        EXPECT_EQ(forma(), int(Qt::WaitCursor));
        plat::MsgBox(QStringLiteral("primero"));
        EXPECT_EQ(forma(), int(Qt::WaitCursor));
        // quitar ends the inner wait early; the outer one still holds, so the wait cursor is back
        // after "segundo" too.
        dentro.quitar();
        plat::MsgBox(QStringLiteral("segundo"));
        EXPECT_EQ(forma(), int(Qt::WaitCursor));
    }
    // Both scopes have ended and no override cursor is left on the stack.
    EXPECT_EQ(forma(), -1);
    // All three messages, the nested one included, were shown with the normal cursor.
    EXPECT_EQ(alMostrar, (std::vector<int>{-1, -1, -1}));
    plat::SetPrompter(nullptr);
}

TEST(Secrets, PasswordsAreHiddenWhateverTheirLength)
{
    const struct {
        const char* text;
        const char* password;
        const char* masked;
    } cases[] = {
        {"Login failed; Pwd=abc;UId=sa", "", "Login failed; Pwd=****;UId=sa"},
        {"PASSWORD = x y z;Server=s", "", "PASSWORD = ****;Server=s"},
        {"PWD={a;b}}c};DATABASE=d", "", "PWD=****;DATABASE=d"},
        {"user sa password s3cr3t0 rejected (s3cr3t0)", "s3cr3t0", "user sa password **** rejected (****)"},
        {"clave 'ab' refused", "ab", "clave '****' refused"},
        {"la clave k no es valida para kiosko", "k", "la clave **** no es valida para kiosko"},
        {"about abc, cab and ab", "ab", "about abc, cab and ****"},
        {"nothing to hide", "", "nothing to hide"},
    };
    // Each case is a text, a password the caller knows (or empty) and the masked result: a value
    // after Pwd=, PASSWORD = or PWD= is hidden up to its ';', a braced value with a doubled "}}"
    // as a whole; a known password is hidden only where it stands as a whole word, so "ab" in
    // "abc" and "cab", and "k" in "kiosko", stay; the mask is always four asterisks, whatever the
    // length.
    for (const auto& c : cases)
        EXPECT_EQ(plat::MaskPasswords(QString::fromUtf8(c.text), {QString::fromUtf8(c.password)}),
                  QString::fromUtf8(c.masked))
            << c.text;
}

TEST(IniFile, SectionsAndKeysIgnoreCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Menuvix.INI"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // CRLF endings, blanks around a value, a ';' comment line, and a byte that is not valid UTF-8
    // in the name value, which Read must still give back.
    f.write("[Ana]\r\nStyles = 3 \r\n; comment\r\n[Otro]\r\nStyles=1\r\nNombre=Pe\xf1" "a\r\n");
    f.close();
    // Section and key are asked in another case than the file's, and the value comes back without
    // its outer blanks.
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("ANA"), QStringLiteral("styles")), QStringLiteral("3"));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("otro"), QStringLiteral("NOMBRE")), QStringLiteral("Peña"));
    // A missing section, or a missing file, gives the default passed in.
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("nada"), QStringLiteral("x"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(plat::IniFile::Read(dir.filePath(QStringLiteral("no.ini")), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Writing to the section under another case adds a key that was missing and replaces one that
    // exists; the same key in the other section keeps its own value.
    ASSERT_TRUE(plat::IniFile::Write(path, QStringLiteral("ana"), QStringLiteral("FlatToolbars"), QStringLiteral("1")));
    ASSERT_TRUE(plat::IniFile::Write(path, QStringLiteral("Ana"), QStringLiteral("STYLES"), QStringLiteral("4")));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("Ana"), QStringLiteral("Styles")), QStringLiteral("4"));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("Ana"), QStringLiteral("FlatToolbars")), QStringLiteral("1"));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("otro"), QStringLiteral("Styles")), QStringLiteral("1"));
}

TEST(AppFiles, ProgramFolderWhenWritableNeverThroughALink)
{
    QTemporaryDir dir;
    // With a writable program folder PathFor simply joins the name onto it.
    plat::AppFiles::SetProgramFolder(dir.path());
    EXPECT_EQ(plat::AppFiles::PathFor(QStringLiteral("ZBERR.LOG")), dir.filePath(QStringLiteral("ZBERR.LOG")));

    const QString target = dir.filePath(QStringLiteral("target"));
    const QString link = dir.filePath(QStringLiteral("ZBERR.LOG"));
    // The link, named like the log, points at a file that does not exist yet.
    ASSERT_TRUE(QFile::link(target, link));
    // AppendText refuses the link and does not create its target through it; ReadWhole refuses the
    // link as well.
    EXPECT_FALSE(plat::AppFiles::AppendText(link, "x\r\n"));
    EXPECT_FALSE(QFileInfo::exists(target));
    QByteArray read;
    EXPECT_FALSE(plat::AppFiles::ReadWhole(link, &read));

    const QString bases = dir.filePath(QStringLiteral("BASES.TXT"));
    // WriteWhole with true leaves no read access for group or others.
    ASSERT_TRUE(plat::AppFiles::WriteWhole(bases, "a,b\r\n", true));
    EXPECT_EQ(QFileInfo(bases).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // AppendText adds after what WriteWhole left, so both parts are read back in order.
    ASSERT_TRUE(plat::AppFiles::AppendText(bases, "c\r\n"));
    ASSERT_TRUE(plat::AppFiles::ReadWhole(bases, &read));
    EXPECT_EQ(read, QByteArray("a,b\r\nc\r\n"));

    // a read-only program folder sends the files to the user's data folder
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(dir.path()).isWritable()) {   // root can write anywhere
        // A folder that cannot be written sends DataFolder elsewhere.
        EXPECT_NE(plat::AppFiles::DataFolder(), dir.path());
    }
    // Owner write comes back so the temporary folder can be removed, and the program folder is
    // cleared so later tests do not inherit it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    plat::AppFiles::SetProgramFolder(QString());
}

TEST(AppFiles, AppendingOwnerOnlyOnRecordBoundariesAndNamesInAnyCase)
{
    QTemporaryDir dir;
    // otherAccess keeps only the group and other bits; an empty result means owner-only.
    const auto otherAccess = [](const QString& path) {
        return QFileInfo(path).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    };
    // created owner-only; an existing file of this user loses group and other access
    const QString log = dir.filePath(QStringLiteral("ZBERR.LOG"));
    // With true, a new file is created owner-only.
    ASSERT_TRUE(plat::AppFiles::AppendText(log, "a\r\n", true));
    EXPECT_EQ(otherAccess(log), QFileDevice::Permissions());
    const QString shared = dir.filePath(QStringLiteral("shared.txt"));
    // Without the flag a new file keeps some group or other access; a later append with true
    // strips it from the file that already exists.
    ASSERT_TRUE(plat::AppFiles::AppendText(shared, "x"));
    EXPECT_NE(otherAccess(shared), QFileDevice::Permissions());
    ASSERT_TRUE(plat::AppFiles::AppendText(shared, "y", true));
    EXPECT_EQ(otherAccess(shared), QFileDevice::Permissions());

    // a record goes over an incomplete tail, never after it
    const QString records = dir.filePath(QStringLiteral("r.zbw"));
    // Records are 4 bytes: "AAAA" is whole, "BB" leaves a two-byte tail, and "CCCC" is written at
    // offset 4 over that tail, so the file holds "AAAACCCC" and not "AAAABBCCCC".
    ASSERT_TRUE(plat::AppFiles::AppendText(records, "AAAA", false, 4));
    ASSERT_TRUE(plat::AppFiles::AppendText(records, "BB", false, 4));
    ASSERT_TRUE(plat::AppFiles::AppendText(records, "CCCC", false, 4));
    QByteArray read;
    ASSERT_TRUE(plat::AppFiles::ReadWhole(records, &read));
    EXPECT_EQ(read, QByteArray("AAAACCCC"));

    // not a regular file: refused
    EXPECT_FALSE(plat::AppFiles::AppendText(dir.path(), "x", true));

    // an existing file is found whatever the letter case of the name asked for
    QFile ini(dir.filePath(QStringLiteral("Menuvix.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    // ResolveName gives the existing file's own spelling when a name matches in another case, and
    // the plain joined path when nothing matches.
    EXPECT_EQ(plat::AppFiles::ResolveName(dir.path(), QStringLiteral("Menuvix.ini")), ini.fileName());
    EXPECT_EQ(plat::AppFiles::ResolveName(dir.path(), QStringLiteral("zberr.log")), log);
    EXPECT_EQ(plat::AppFiles::ResolveName(dir.path(), QStringLiteral("nuevo.txt")), dir.filePath(QStringLiteral("nuevo.txt")));
    // PathFor resolves names the same way inside the program folder, so "Shared.TXT" finds
    // shared.txt.
    plat::AppFiles::SetProgramFolder(dir.path());
    EXPECT_EQ(plat::AppFiles::PathFor(QStringLiteral("Shared.TXT")), shared);
    plat::AppFiles::SetProgramFolder(QString());
}

TEST(IniFile, TextIsUtf8ElseTheLegacyCodePage)
{
    // Valid UTF-8 is taken as it is; a text that is not valid UTF-8 is read byte by byte through
    // code page 1252; no bytes give an empty text.
    EXPECT_EQ(plat::FromUtf8OrCp1252("Pe\xc3\xb1" "a"), QString::fromUtf8("Peña"));
    EXPECT_EQ(plat::FromUtf8OrCp1252("Pe\xf1" "a \x80"), QString::fromUtf8("Peña €"));
    EXPECT_EQ(plat::FromUtf8OrCp1252(QByteArray()), QString());
}

// A setting's variable is read whatever the letter case of its key (the README's table
// spells it CarpetaReportes); the program's own spelling wins over another one, an empty
// variable counts as unset, and without a variable Dorvamex.ini then the default answer.
TEST(Settings, TheVariablesKeyIsReadWhateverItsLetterCase)
{
    QTemporaryDir dir;
    // The settings INI is looked for in the program folder, so that folder is pointed at the
    // temporary one.
    plat::AppFiles::SetProgramFolder(dir.path());
    QFile ini(dir.filePath(QStringLiteral("Dorvamex.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The INI value is what the setting falls back to when no variable gives one.
    ini.write("[Dorvamex]\r\nCarpetaReportes=/del/ini\r\n");
    ini.close();
    // Four spellings of one variable name that differ only in letter case; index 0 spells the key
    // as the program does.
    const char* nombres[] = {"DORVAMEX_CarpetaReportes", "DORVAMEX_CARPETAREPORTES", "DORVAMEX_carpetareportes",
                             "DORVAMEX_cArPeTaReportes"};
    // Every spelling is unset before each case so one case's variables do not leak into the next.
    auto limpiar = [&] {
        for (const char* n : nombres)
            qunsetenv(n);
    };
    // With index 0 among the variables set, its value wins over the others; an empty value at
    // index 0 falls through to another spelling that is set, or to the INI when none is.
    const struct {
        std::vector<std::pair<int, const char*>> variables;   // index into nombres, value
        const char* valor;
    } casos[] = {
        {{}, "/del/ini"},
        {{{0, "/a"}}, "/a"},
        {{{1, "/b"}}, "/b"},
        {{{2, "/c"}}, "/c"},
        {{{3, "/d"}}, "/d"},
        {{{1, "/b"}, {0, "/a"}, {2, "/c"}}, "/a"},
        {{{1, "/b"}, {3, "/d"}}, "/b"},
        {{{0, ""}, {2, "/c"}}, "/c"},
        {{{0, ""}}, "/del/ini"},
    };
    for (const auto& c : casos) {
        limpiar();
        for (const auto& [i, valor] : c.variables)
            qputenv(nombres[i], valor);
        EXPECT_EQ(plat::Settings::Value(QStringLiteral("CarpetaReportes")).toStdString(), c.valor);
    }
    // The variable is found in lower case for another key, and once unset the default passed in
    // comes back.
    qputenv("DORVAMEX_reportesaimpresora", "SI");
    EXPECT_EQ(plat::Settings::Value(QStringLiteral("ReportesAImpresora"), QStringLiteral("NO")), QStringLiteral("SI"));
    qunsetenv("DORVAMEX_reportesaimpresora");
    EXPECT_EQ(plat::Settings::Value(QStringLiteral("ReportesAImpresora"), QStringLiteral("NO")), QStringLiteral("NO"));
    // A variable whose name only starts with the key's is not taken: with the exact spellings
    // cleared, the INI value comes back.
    qputenv("DORVAMEX_CarpetaReportesX", "/no");
    limpiar();
    EXPECT_EQ(plat::Settings::Value(QStringLiteral("CarpetaReportes")), QStringLiteral("/del/ini"));
    qunsetenv("DORVAMEX_CarpetaReportesX");
    plat::AppFiles::SetProgramFolder(QString());
}

} // namespace
