// The program's own files are a few kilobytes. One grown huge (a sparse terabyte) is
// read as a file that cannot be read, never taken into memory, and never replaced.
#include "app/ModGlobal.h"
#include "data/LBM_Common.h"
#include "lookup/AnchosConsulta.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/Settings.h"
#include "platform/brindel/Brindel2.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ProgramFolder {
    explicit ProgramFolder(const QString& folder) { plat::AppFiles::SetProgramFolder(folder); }
    ~ProgramFolder() { plat::AppFiles::SetProgramFolder(QString()); }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(ArchivosPropios, AHugeProgramFileReadsAsOneThatCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramFolder folder(dir.path());
    brindel::ArchivoIni ini;
    const struct {
        const char* name;
        QByteArray contents;                 // a small file of its kind
        std::function<QString(const QString&)> read;   // what the program reads from it
        const char* small;                   // read from the small file
        const char* huge;                    // read from the huge one, as from a file not there
    } cases[] = {
        {"consultas.zbw", {}, [](const QString& p) { return QString::number(LeerMascarasConsultas(p).size()); }, "11", "0"},
        {"CONSULTASLEN.ZBW", "\"VT_CLIENTES\",\"10|20|\"\r\n",
         [](const QString& p) { return QString::number(consulta::AnchosConsulta::Leer(p).size()); }, "1", "0"},
        {"BASES.TXT", "Demo,DEMO,sa,x,file:/tmp\r\n",
         [](const QString& p) { return QString::number(bases::LeerRegistros(p).size()); }, "1", "0"},
        {"Menuvix.INI", "[ANAStyles]\r\nStyles=3\r\n",
         [&](const QString&) {
             return ini.LeerIni(QStringLiteral("Menuvix.INI"), QStringLiteral("ANAStyles"), QStringLiteral("Styles"),
                                QStringLiteral("1"));
         },
         "3", "1"},
        {"Dorvamex.ini", "[Dorvamex]\r\nCarpetaReportes=/informes\r\n",
         [](const QString&) { return plat::Settings::Value(QStringLiteral("CarpetaReportes"), QStringLiteral("-")); },
         "/informes", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.contents.isEmpty())
            CrearMascaraConsultas(path);
        else
            writeFile(path, c.contents);
        EXPECT_EQ(c.read(path), QString::fromUtf8(c.small));
        const qint64 terabyte = qint64(1) << 40;
        ASSERT_TRUE(QFile::resize(path, terabyte));
        EXPECT_EQ(c.read(path), QString::fromUtf8(c.huge));
        // what is written back whole does not replace it
        EXPECT_FALSE(plat::IniFile::Write(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V")));
        EXPECT_FALSE(consulta::AnchosConsulta::Grabar(path, QStringLiteral("VT_CLIENTES"), {1440, 900}));
        EXPECT_EQ(QFileInfo(path).size(), terabyte);
        QFile::remove(path);
    }
}

} // namespace
