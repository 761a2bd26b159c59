// The command line, the server name and the launch of sibling programs.
#include "tests/app/AppFixture.h"
#include "platform/AppFiles.h"
#include <QDir>
#include <QFile>

namespace {

// One launch line and the value `LineaComando::Leer` is expected to give for each field. An empty
// string means the field is expected to be empty.
struct CasoLinea {
    const char* linea;
    const char* servidor;
    const char* base;
    const char* usuario;
    const char* password;
    const char* logeado;
    const char* caja;
    const char* parametro;
};

TEST(LineaComando, ValoresDeCadaForma)
{
    // Across these rows, a line with no `@Caja` gives caja "1", and the other missing keys give
    // empty values. Values are trimmed (" DB" reads as "DB"). A ";" ends a value, so the "brin@"
    // text after one is never part of a value.
    const CasoLinea casos[] = {
        // the suite's sibling launch line
        {" ; @server=SRV01; @dbname=VENTAS; @usuario=ana; @Password=pw; @ParametroAdicional=x; brin@ ; "
         "@UsuarioLogeado = ANA; @Caja=3;",
         "SRV01", "VENTAS", "ana", "pw", "ANA", "3", "x"},
        // the INI fallback's line
        {"@server=SRV; @dbname= DB; @usuario= U; @Password= P; @ParametroAdicional=; @Caja=1;brin@",
         "SRV", "DB", "U", "P", "", "1", ""},
        {"@Server=SRV; @DbName=DB; @Usuario=U; @Password=P;", "SRV", "DB", "U", "P", "", "1", ""},
        // keys in any case, blanks around "="
        {"@SERVER=S;@DBNAME=D;@USUARIO=U;@PASSWORD=P;@Caja = 5 ;", "S", "D", "U", "P", "", "5", ""},
        // a value keeps its "=", the last value runs to the end of the line
        {"@server=S;@Password=a=b;@Caja=12345678", "S", "", "", "a=b", "", "12345678", ""},
        // "@UsuarioLogeado" is not "@Usuario", wherever it stands
        {"@UsuarioLogeado = ANA;@server=S;", "S", "", "", "", "ANA", "1", ""},
        {"@UsuarioLogeado=ANA;@Usuario=BETO;", "", "", "BETO", "", "ANA", "1", ""},
        // a key inside a value is not a key
        {"@ParametroAdicional=@Server=X;@Server=REAL;", "REAL", "", "", "", "", "1", "@Server=X"},
        {"", "", "", "", "", "", "1", ""},
    };
    for (const CasoLinea& c : casos) {
        SCOPED_TRACE(c.linea);
        const LineaComando l = LineaComando::Leer(QString::fromUtf8(c.linea));
        EXPECT_EQ(l.servidor, QString::fromUtf8(c.servidor));
        EXPECT_EQ(l.dbName, QString::fromUtf8(c.base));
        EXPECT_EQ(l.usuario, QString::fromUtf8(c.usuario));
        EXPECT_EQ(l.password, QString::fromUtf8(c.password));
        EXPECT_EQ(l.usuarioLogeado, QString::fromUtf8(c.logeado));
        EXPECT_EQ(l.caja, QString::fromUtf8(c.caja));
        EXPECT_EQ(l.parametroAdicional, QString::fromUtf8(c.parametro));
        // None of these lines sets `menu`, so it stays empty in every case.
        EXPECT_TRUE(l.menu.isEmpty());
    }
}

TEST(LineaComando, NombreServidor)
{
    // A "tcp/" prefix and a ":port" suffix are dropped. "file:/tmp/x" comes back whole, so not
    // every colon is cut.
    EXPECT_EQ(NombreServidor(QStringLiteral("tcp/SRV01:1433")), QStringLiteral("SRV01"));
    EXPECT_EQ(NombreServidor(QStringLiteral("SRV01")), QStringLiteral("SRV01"));
    EXPECT_EQ(NombreServidor(QStringLiteral("SRV01:1433")), QStringLiteral("SRV01"));
    EXPECT_EQ(NombreServidor(QStringLiteral("file:/tmp/x")), QStringLiteral("file:/tmp/x"));
}

class MenuExesTest : public AppFixture {
protected:
    struct Llamada {
        QString programa;
        QStringList argumentos;
    };
    // Every launch attempt is recorded here, including attempts for a program that does not exist.
    std::vector<Llamada> llamadas;
    void SetUp() override
    {
        AppFixture::SetUp();
        // Launches go to this lambda. It records the program and its arguments, and fails when the
        // path is not an existing file. Otherwise it hands back pid 4321, so a test can tell a
        // found program from a missing one.
        SetLanzadorProgramas([this](const QString& p, const QStringList& a, const QString&, qint64* pid) {
            llamadas.push_back({p, a});
            if (!QFileInfo(p).isFile())
                return false;
            *pid = 4321;
            return true;
        });
        QFile f(QDir(store->folder()).filePath(QStringLiteral("Merovisk")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These globals are the values written into the launch line: server, database, user,
        // password, logged user and caja.
        gDB().gServidor = QStringLiteral("SRV");
        gDB().gDBName = QStringLiteral("DB");
        gDB().gUsuario = QStringLiteral("U");
        gDB().gUserPassWord = QStringLiteral("P");
        gUsuarioLogeado = QStringLiteral("ANA");
        gCaja = QStringLiteral("2");
    }
};

TEST_F(MenuExesTest, LanzaDesdeLaCarpetaConLaLineaDeLaSuite)
{
    QString parametro = QStringLiteral("x y");
    long pid = 0;
    // With `parametro` "x y", only the text after the first blank is passed as
    // @ParametroAdicional. The caller's variable is rewritten to "y".
    MenuExes(QStringLiteral("SHELL:MEROVISK.exe"), parametro, pid);
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].programa, QDir(store->folder()).filePath(QStringLiteral("Merovisk")));
    ASSERT_EQ(llamadas[0].argumentos.size(), 1);
    EXPECT_EQ(llamadas[0].argumentos[0],
              QStringLiteral(" ; @server=SRV; @dbname=DB; @usuario=U; @Password=P; @ParametroAdicional=y; brin@ ; "
                             "@UsuarioLogeado = ANA; @Caja=2;"));
    EXPECT_EQ(parametro, QStringLiteral("y"));
    EXPECT_EQ(pid, 4321);
    // The launch succeeded, so no message box is shown.
    EXPECT_TRUE(prompts.shown.empty());

    // the sibling reads back the same values
    const LineaComando l = LineaComando::Leer(llamadas[0].argumentos[0]);
    EXPECT_EQ(l.servidor, QStringLiteral("SRV"));
    EXPECT_EQ(l.usuarioLogeado, QStringLiteral("ANA"));
    EXPECT_EQ(l.parametroAdicional, QStringLiteral("y"));
}

TEST_F(MenuExesTest, ElParametroNoAgregaClavesYSoloSeQuitaUnPrefijoReal)
{
    // Only "x;@Server=OTRO" is passed on, and its ";" and "@" are removed, giving "xServer=OTRO".
    // The extra parameter therefore cannot add a second @Server key, and the server stays SRV.
    QString parametro = QStringLiteral("a x;@Server=OTRO");
    long pid = 0;
    // neither program exists here: each launch reports it and the operator leaves
    prompts.answerMsgBoxes(plat::mb::IdAbort, 2);
    // This path contains "SHELL" but does not start with it, so the path is launched exactly as
    // given.
    MenuExes(QStringLiteral("/opt/suite/SHELLTOOL"), parametro, pid);
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].programa, QStringLiteral("/opt/suite/SHELLTOOL"));
    const LineaComando l = LineaComando::Leer(llamadas[0].argumentos[0]);
    EXPECT_EQ(l.servidor, QStringLiteral("SRV"));
    EXPECT_EQ(l.parametroAdicional, QStringLiteral("xServer=OTRO"));

    llamadas.clear();
    // Here "SHELL " is a real prefix, so it is removed, leaving "/opt/suite/P".
    MenuExes(QStringLiteral("SHELL /opt/suite/P"), parametro, pid);
    ASSERT_EQ(llamadas.size(), 1u);
    EXPECT_EQ(llamadas[0].programa, QStringLiteral("/opt/suite/P"));
}

TEST_F(MenuExesTest, UnProgramaQueFaltaSeInformaYNoTermina)
{
    QString parametro;
    long pid = 0;
    prompts.answerMsgBox(plat::mb::IdIgnore);   // the error report: go on
    // The answers are used in order. This second one closes the "Opcion no Implementada" notice
    // that follows the error report.
    prompts.answerMsgBox(plat::mb::IdOK);
    MenuExes(QStringLiteral("SHELL:NoExiste"), parametro, pid);
    EXPECT_EQ(pid, 0);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (53)")));
    EXPECT_EQ(prompts.shown[1].prompt,
              QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
    EXPECT_EQ(prompts.shown[1].title, QString::fromUtf8("Atención"));
    // The operator chose to go on after the report, so the program did not exit.
    EXPECT_TRUE(salidas.empty());
}

} // namespace
