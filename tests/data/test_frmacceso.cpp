/*
 * Drives the frmAcceso login dialog and the bases helpers against a temporary store folder. The
 * dialog lists and writes the registered connections in BASES.TXT, and fills its boxes from the
 * chosen entry. It also checks a database through a login of its own, writes a desktop launcher
 * and runs a registration command. The Acceso fixture points bases at the folder's BASES.TXT
 * before each test and unsets two environment variables after it, so a test that sets one does not
 * pass it on. Answers for message boxes are queued on prompts before the action that shows them.
 */
#include "data/LBM_Common.h"
#include "data/ui/frmAcceso.h"
#include "platform/brindel/Brindel2.h"
#include "tests/data/DataFixture.h"
#include "tests/support/Teclado.h"
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace mb = plat::mb;

class Acceso : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // The path is set before any frmAcceso is built. The entries test sees the list filled
        // right after construction, so the dialog reads the file when it is created.
        bases::SetRutaArchivo(store->folder() + QStringLiteral("/BASES.TXT"));
    }
    void TearDown() override
    {
        qunsetenv("DORVAMEX_REGISTROLOGINCONVENCIONAL");
        qunsetenv("DORVAMEX_ODBCHELPER");
        DataFixture::TearDown();
    }
    // Reads the whole list file as text; it is empty while nothing has been registered.
    QString bases() { return leer(store->folder() + QStringLiteral("/BASES.TXT")); }
};

TEST_F(Acceso, ControlesTextosYAyudas)
{
    frmAcceso f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Control de Acceso"));
    // The port box starts at 1433, the password box echoes as a password, and the platform combo
    // holds two entries.
    EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1433"));
    EXPECT_EQ(f.TxtPuerto->toolTip(), QStringLiteral("Ingrese el Puerto "));
    EXPECT_EQ(f.TxtUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.TxtUserPassword->toolTip(), QString::fromUtf8("Ingrese la contraseña"));
    EXPECT_EQ(f.TxtUserId->toolTip(), QStringLiteral("Ingrese el nombre de usuario"));
    EXPECT_EQ(f.CboPlataformaDB->count(), 2);
    EXPECT_EQ(f.CboPlataformaDB->itemText(1), QStringLiteral("ORACLE"));
    EXPECT_EQ(f.CmdLineaComando->text(), QStringLiteral("Crear Acceso Directo"));
    EXPECT_EQ(f.lstBases->count(), 0);   // no BASES.TXT yet
    // Hints are placeholders: an empty user box stays empty when accepted.
    EXPECT_EQ(f.TxtUserId->placeholderText(), QStringLiteral("Ingrese el usuario"));
    EXPECT_EQ(f.TxtServidor->placeholderText(), QStringLiteral("ingrese el nombre del servidor e instancia"));
    EXPECT_TRUE(f.TxtUserId->text().isEmpty());
    f.show();
    // Clicking the accept button sets Aceptar, and LeerDatos returns the box contents, not the
    // hint.
    QTest::mouseClick(f.bcAceptar, Qt::LeftButton);
    EXPECT_TRUE(f.Aceptar);
    EXPECT_TRUE(f.LeerDatos().Usuario.isEmpty());
}

TEST_F(Acceso, UnNulPegadoOTecleadoSeDescarta)
{
    frmAcceso f;
    f.show();
    // In each box a NUL placed into PRUEBA by ConNul and pasted in, and then a NUL sent as a key,
    // both leave just PRUEBA.
    for (QLineEdit* caja : {f.TxtServidor, f.TxtDbName, f.TxtUserId, f.TxtUserPassword, f.TxtPuerto}) {
        caja->clear();
        testing_support::Pegar(caja, testing_support::ConNul(QStringLiteral("PRUEBA"), 3));
        testing_support::TeclaConTexto(caja, QString(QChar(0)));
        EXPECT_EQ(caja->text(), QStringLiteral("PRUEBA")) << qPrintable(caja->objectName());
    }
}

TEST_F(Acceso, RegistrarListarYElegir)
{
    frmAcceso f;
    f.show();
    f.TxtServidor->setText(store->server());
    f.TxtDbName->setText(QStringLiteral(" prueba "));
    f.TxtUserId->setText(QStringLiteral("juan"));
    f.TxtUserPassword->setText(QStringLiteral("secreta"));
    QTest::mouseClick(f.CmdRegistrar, Qt::LeftButton);
    EXPECT_TRUE(prompts.shown.empty());
    // The line holds the upper-cased database name plus " / " plus the upper-cased server as its
    // display name. The trimmed database name follows twice, in place of user and password, then a
    // fourth field and the server. The typed user and password are not written.
    const QString esperado = QStringLiteral("PRUEBA / ") + store->server().toUpper() + QStringLiteral(",prueba,prueba,");
    const QString contenido = bases();
    EXPECT_TRUE(contenido.startsWith(esperado)) << contenido.toStdString();
    EXPECT_TRUE(contenido.endsWith(QStringLiteral(",") + store->server() + QStringLiteral("\r\n")));
    EXPECT_FALSE(contenido.contains(QStringLiteral("secreta")));
    EXPECT_FALSE(contenido.contains(QStringLiteral("juan")));
    // The file keeps no read or write bits for group or others.
    EXPECT_EQ(QFileInfo(store->folder() + QStringLiteral("/BASES.TXT")).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    ASSERT_EQ(f.lstBases->count(), 1);
    // DatosBase takes the displayed name and fills the found user and password from its line.
    f.DatosBase(f.lstBases->item(0)->text());
    EXPECT_EQ(f.PasswordEncontrado, QStringLiteral("prueba"));
    EXPECT_EQ(f.UsuarioEncontrado, QStringLiteral("prueba"));
    // The main connection is read only if it exists; registering never opened it.
    EXPECT_EQ(GDBExists() ? gDB().gCnn().State() : 0, 0);   // the program's connection was never used

    // The same database and server again: refused.
    f.TxtServidor->setText(store->server());
    f.TxtDbName->setText(QStringLiteral("PRUEBA"));
    prompts.answerMsgBox(mb::IdOK);
    QTest::mouseClick(f.CmdRegistrar, Qt::LeftButton);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].prompt, QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Atencion"));
    EXPECT_EQ(prompts.shown[0].buttons, mb::Information);
    // The refused entry leaves the file with a single CRLF-ended line.
    EXPECT_EQ(bases().count(QStringLiteral("\r\n")), 1);
}

TEST_F(Acceso, ElegirEntradaConPuertoYLineasRaras)
{
    brindel::Utilidades u;
    QFile f(store->folder() + QStringLiteral("/BASES.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The fourth field is the encrypted password. The blank-named line is skipped; the short line
    // and the line with seven fields are kept, which is why three entries are listed.
    f.write(("VENTAS / SRV01,ventas,ventas," + u.Encriptar(QStringLiteral("ventas")).toUtf8() + ",srv01:1500\r\n"
             " ,x,x,x,x\r\n"
             "CORTA / X,corta\r\n"
             "LARGA / Y,larga,l,l,srvy,extra,mas\r\n")
                .constData());
    f.close();
    frmAcceso dlg;
    ASSERT_EQ(dlg.lstBases->count(), 3);
    EXPECT_EQ(dlg.lstBases->item(0)->text(), QStringLiteral("VENTAS / SRV01"));
    // The first entry is selected on load and fills the boxes.
    EXPECT_EQ(dlg.TxtServidor->text(), QStringLiteral("SRV01"));
    // The fifth field, "srv01:1500", is split into server and port. The user box stays empty and
    // only PasswordEncontrado takes the decrypted value.
    EXPECT_EQ(dlg.TxtPuerto->text(), QStringLiteral("1500"));
    EXPECT_EQ(dlg.TxtDbName->text(), QStringLiteral("ventas"));
    EXPECT_TRUE(dlg.TxtUserId->text().isEmpty());
    EXPECT_TRUE(dlg.TxtUserPassword->text().isEmpty());
    EXPECT_EQ(dlg.PasswordEncontrado, QStringLiteral("ventas"));

    dlg.show();
    dlg.lstBases->setFocus();
    // Each step down the list refills the boxes. The short line has no server field, so server and
    // port are cleared.
    QTest::keyClick(dlg.lstBases, Qt::Key_Down);
    EXPECT_EQ(dlg.TxtDbName->text(), QStringLiteral("corta"));
    EXPECT_TRUE(dlg.TxtServidor->text().isEmpty());
    EXPECT_TRUE(dlg.TxtPuerto->text().isEmpty());
    QTest::keyClick(dlg.lstBases, Qt::Key_Down);
    EXPECT_EQ(dlg.TxtServidor->text(), QStringLiteral("srvy"));

    // Accepting hands the boxes back; an empty port means SQL Server's own.
    DatosAcceso d = dlg.LeerDatos();
    EXPECT_EQ(d.Servidor, QStringLiteral("srvy"));
    // Plataforma is the combo index, and 0 means the combo was left untouched.
    EXPECT_EQ(d.Plataforma, 0);
}

TEST_F(Acceso, RegistroConLoginTecleadoYFallos)
{
    // With this variable set to NO, registering first tries the typed login before it writes
    // anything.
    qputenv("DORVAMEX_REGISTROLOGINCONVENCIONAL", "NO");
    frmAcceso f;
    // A field with a comma is refused before any login.
    f.TxtServidor->setText(store->server());
    f.TxtDbName->setText(QStringLiteral("PRU,EBA"));
    prompts.answerMsgBox(mb::IdOK);
    // The click handler is called directly, so the dialog need not be shown.
    f.CmdRegistrar_Click();
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("Atencion"));
    EXPECT_TRUE(bases().isEmpty());

    // The typed login fails and the operator declines to retry.
    f.TxtDbName->setText(QStringLiteral("NOEXISTE"));
    f.TxtUserPassword->setText(QStringLiteral("s3cr3t0"));
    // No answers the retry question of the connection error and OK answers the notice after it.
    // With the earlier comma refusal, three boxes have now been shown.
    prompts.answerMsgBox(mb::IdNo);
    prompts.answerMsgBox(mb::IdOK);
    f.CmdRegistrar_Click();
    ASSERT_EQ(prompts.shown.size(), 3u);
    EXPECT_EQ(prompts.shown[1].title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(prompts.shown[2].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(prompts.shown[2].prompt, QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + store->server()
                                           + QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"));
    EXPECT_TRUE(bases().isEmpty());

    // The typed login works: the entry is written with the database name as user and password.
    f.TxtDbName->setText(QStringLiteral("PRUEBA"));
    f.TxtServidor->setText(store->server());
    f.CmdRegistrar_Click();
    // The success opens no box, so the count stays at three.
    EXPECT_EQ(prompts.shown.size(), 3u);
    EXPECT_TRUE(bases().contains(QStringLiteral(",PRUEBA,PRUEBA,")));
    EXPECT_FALSE(bases().contains(QStringLiteral("s3cr3t0")));
}

TEST_F(Acceso, ExisteBaseDeDatosNoTocaLaConexionPrincipal)
{
    DB_Dll& db = abrirMain();
    frmAcceso f;
    // The check uses a connection of its own: the main connection stays open and gOpenFlag stays
    // set.
    EXPECT_TRUE(f.ExisteBaseDeDatos(store->server(), QStringLiteral("PRUEBA"), QStringLiteral("u"), QStringLiteral("p"),
                                    QStringLiteral("SQLOLEDB")));
    EXPECT_FALSE(f.ExisteBaseDeDatos(store->server(), QStringLiteral("OTRA"), QStringLiteral("u"), QStringLiteral("p"),
                                     QStringLiteral("SQLOLEDB")));
    EXPECT_EQ(db.gCnn().State(), ado::adStateOpen);
    EXPECT_TRUE(db.gOpenFlag);
}

// The test login is handed the program's tables too: another program's database is
// no database of the system, and is left as it was.
TEST_F(Acceso, ExisteBaseDeDatosRechazaLaBaseDeOtroPrograma)
{
    const testing_support::TestStore ajena{QStringLiteral("AJENA")};
    // makeForeign prepares a store that lacks the program's tables. The check refuses it, and
    // FileState shows that the file was left unchanged.
    ajena.makeForeign();
    const auto antes = testing_support::FileState::of(ajena.file());
    frmAcceso f;
    EXPECT_FALSE(f.ExisteBaseDeDatos(ajena.server(), ajena.name(), QStringLiteral("u"), QStringLiteral("p"),
                                     QStringLiteral("SQLOLEDB")));
    EXPECT_TRUE(testing_support::FileState::of(ajena.file()) == antes);
}

TEST_F(Acceso, AccesoDirectoEnElEscritorio)
{
    // The desktop folder and the exe name are redirected, so the launcher lands in the store
    // folder. The space in the name checks that Exec is quoted.
    frmAcceso::SetCarpetaEscritorio(store->folder());
    plat::AppFiles::SetExeName(QStringLiteral("Dorv amex"));
    frmAcceso f;
    QTest::mouseClick(f.CmdLineaComando, Qt::LeftButton);
    const QString ruta = store->folder() + QStringLiteral("/Mirvodan.desktop");
    const QString texto = leer(ruta);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\nName=Mirvodan\nExec=\"")));
    EXPECT_TRUE(texto.contains(QStringLiteral("/Dorv amex\"\n")));
    // The launcher is made executable for its owner.
    EXPECT_TRUE(QFileInfo(ruta).permissions() & QFileDevice::ExeOwner);
    f.CmdLineaComando_Click();   // overwritten, not duplicated
    EXPECT_EQ(leer(ruta), texto);
    EXPECT_TRUE(prompts.shown.empty());
    // The exe name is cleared so later tests do not inherit it.
    plat::AppFiles::SetExeName(QString());
}

TEST_F(Acceso, EjecutarComandoSoloCodigoCeroEsExito)
{
    frmAcceso f;
    QString err;
    // Only exit code 0 counts as success. A nonzero exit and a program that cannot be started both
    // set the same message.
    EXPECT_TRUE(f.EjecutarCmdRegDB(QStringLiteral("/bin/sh"), err, {QStringLiteral("-c"), QStringLiteral("exit 0")}));
    EXPECT_TRUE(err.isEmpty());
    EXPECT_FALSE(f.EjecutarCmdRegDB(QStringLiteral("/bin/sh"), err, {QStringLiteral("-c"), QStringLiteral("exit 3")}));
    EXPECT_EQ(err, QStringLiteral("Error al ejecutar el comando"));
    err.clear();
    EXPECT_FALSE(f.EjecutarCmdRegDB(QStringLiteral("/no/existe/ODBC"), err));
    EXPECT_EQ(err, QStringLiteral("Error al ejecutar el comando"));
}

TEST(BasesTxt, SepararPuertoYCampos)
{
    QString p;
    // "host:port" is split into host and port, and a name with no colon leaves the port empty. A
    // "file:" path is returned whole.
    EXPECT_EQ(bases::SepararPuerto(QStringLiteral("srv01:1433"), &p), QStringLiteral("srv01"));
    EXPECT_EQ(p, QStringLiteral("1433"));
    EXPECT_EQ(bases::SepararPuerto(QStringLiteral("srv01"), &p), QStringLiteral("srv01"));
    EXPECT_TRUE(p.isEmpty());
    EXPECT_EQ(bases::SepararPuerto(QStringLiteral("file:/tmp/x"), &p), QStringLiteral("file:/tmp/x"));
    // Fields holding a double quote or a line break are refused; a display name with " / " is
    // accepted.
    EXPECT_FALSE(bases::CampoValido(QStringLiteral("a\"b")));
    EXPECT_FALSE(bases::CampoValido(QStringLiteral("a\nb")));
    EXPECT_TRUE(bases::CampoValido(QStringLiteral("VENTAS / SRV01")));
}
