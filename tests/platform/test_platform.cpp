// The small platform stand-ins: text and number rules, the step runner, INI files,
// files next to the program.
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Vb, NumbersFollowThePlatformRules)
{
    struct { const char* text; double val; } vals[] = {
        {"12abc", 12}, {"  1 2", 12}, {"2.5", 2.5}, {"-3", -3}, {"abc", 0}, {"", 0}, {"1,5", 1},
    };
    for (const auto& c : vals)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.val) << c.text;
    EXPECT_EQ(vb::CInt(QStringLiteral("2.5")), 2);   // half to even
    EXPECT_EQ(vb::CInt(3.5), 4);
    EXPECT_EQ(vb::CInt(-2.5), -2);
    EXPECT_THROW(vb::CInt(40000), plat::AppError);
    EXPECT_THROW(vb::CInt(QStringLiteral("x")), plat::AppError);
    EXPECT_EQ(vb::Str(QVariant(true)), QStringLiteral("-1"));
    EXPECT_EQ(vb::Str(QVariant(12.0)), QStringLiteral("12"));
    EXPECT_EQ(vb::ZeroPad(124, 8), QStringLiteral("00000124"));
}

TEST(Vb, TextHelpersIgnoreCaseAndNeverIndexOutOfRange)
{
    EXPECT_EQ(vb::InStr(QStringLiteral("select * from MA_CUENTAS"), QStringLiteral("ma_cuentas")), 15);
    EXPECT_EQ(vb::InStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
    EXPECT_EQ(vb::Replace(QStringLiteral("a @Admin_T, @ADMIN_U"), QStringLiteral("@admin_"), QString()),
              QStringLiteral("a T, U"));
    EXPECT_EQ(vb::Trim(QStringLiteral("  a b \t")), QStringLiteral("a b \t"));
    EXPECT_EQ(vb::Mid(QStringLiteral("abc"), 5), QString());
    EXPECT_THROW(vb::Left(QStringLiteral("abc"), -1), plat::AppError);
    EXPECT_THROW(vb::Mid(QStringLiteral("abc"), 0), plat::AppError);
    EXPECT_EQ(vb::SqlQuoted(QStringLiteral("O'Brien'; DROP")), QStringLiteral("'O''Brien''; DROP'"));
    EXPECT_EQ(vb::SqlEscape(QStringLiteral("''")), QStringLiteral("''''"));
}

TEST(Vb, DatesAreDayFirstWhateverTheLocale)
{
    EXPECT_EQ(vb::ParseDate(QStringLiteral("05/03/2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(vb::ParseDate(QStringLiteral("5/3/24 10:30")), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    EXPECT_EQ(vb::ParseDate(QStringLiteral("2024-03-05 10:30:15")), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
    EXPECT_FALSE(vb::IsDate(QStringLiteral("31/02/2024")));
    EXPECT_FALSE(vb::IsDate(QStringLiteral("hoy")));
    EXPECT_EQ(vb::FormatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
}

TEST(StepRunner, RetryNextAndLeave)
{
    int tries = 0;
    QStringList ran;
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
    EXPECT_TRUE(plat::RunSteps({[&] { throw plat::AppError(1, {}); }, [&] { ran << "n"; }},
                               [](const plat::AppError&) { return plat::ActionNext; }));
    EXPECT_EQ(ran, QStringList{QStringLiteral("n")});
    ran.clear();
    EXPECT_FALSE(plat::RunSteps({[&] { throw plat::AppError(1, {}); }, [&] { ran << "n"; }},
                                [](const plat::AppError&) { return 3; }));
    EXPECT_TRUE(ran.isEmpty());
    // a scripted reporter that always says retry is bounded
    EXPECT_FALSE(plat::RunSteps({[&] { throw plat::AppError(1, {}); }},
                                [](const plat::AppError&) { return plat::ActionRetry; }, 3));
}

TEST(IniFile, SectionsAndKeysIgnoreCase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Menuvix.INI"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Ana]\r\nStyles = 3 \r\n; comment\r\n[Otro]\r\nStyles=1\r\nNombre=Pe\xf1" "a\r\n");
    f.close();
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("ANA"), QStringLiteral("styles")), QStringLiteral("3"));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("otro"), QStringLiteral("NOMBRE")), QStringLiteral("Peña"));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("nada"), QStringLiteral("x"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(plat::IniFile::Read(dir.filePath(QStringLiteral("no.ini")), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")),
              QStringLiteral("d"));
    ASSERT_TRUE(plat::IniFile::Write(path, QStringLiteral("ana"), QStringLiteral("FlatToolbars"), QStringLiteral("1")));
    ASSERT_TRUE(plat::IniFile::Write(path, QStringLiteral("Ana"), QStringLiteral("STYLES"), QStringLiteral("4")));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("Ana"), QStringLiteral("Styles")), QStringLiteral("4"));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("Ana"), QStringLiteral("FlatToolbars")), QStringLiteral("1"));
    EXPECT_EQ(plat::IniFile::Read(path, QStringLiteral("otro"), QStringLiteral("Styles")), QStringLiteral("1"));
}

TEST(AppFiles, ProgramFolderWhenWritableNeverThroughALink)
{
    QTemporaryDir dir;
    plat::AppFiles::SetProgramFolder(dir.path());
    EXPECT_EQ(plat::AppFiles::PathFor(QStringLiteral("ZBERR.LOG")), dir.filePath(QStringLiteral("ZBERR.LOG")));

    const QString target = dir.filePath(QStringLiteral("target"));
    const QString link = dir.filePath(QStringLiteral("ZBERR.LOG"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(plat::AppFiles::AppendText(link, "x\r\n"));
    EXPECT_FALSE(QFileInfo::exists(target));
    QByteArray read;
    EXPECT_FALSE(plat::AppFiles::ReadWhole(link, &read));

    const QString bases = dir.filePath(QStringLiteral("BASES.TXT"));
    ASSERT_TRUE(plat::AppFiles::WriteWhole(bases, "a,b\r\n", true));
    EXPECT_EQ(QFileInfo(bases).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    ASSERT_TRUE(plat::AppFiles::AppendText(bases, "c\r\n"));
    ASSERT_TRUE(plat::AppFiles::ReadWhole(bases, &read));
    EXPECT_EQ(read, QByteArray("a,b\r\nc\r\n"));

    // a read-only program folder sends the files to the user's data folder
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(dir.path()).isWritable()) {   // root can write anywhere
        EXPECT_NE(plat::AppFiles::DataFolder(), dir.path());
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    plat::AppFiles::SetProgramFolder(QString());
}

} // namespace
