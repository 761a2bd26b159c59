// Start-up and stop of a run on the embedded store, and the access log.
#include "tests/app/AppFixture.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/Vb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {

class InicioTest : public AppFixture {
protected:
    // The column name and the id are placed into the statement as they are.
    QString Acceso(const QString& columna, long id) const
    {
        return Valor(QStringLiteral("SELECT %1 FROM CONTROL_ACCESO WHERE ID = %2").arg(columna).arg(id));
    }
};

// A lookup driver that records the hand-over.
struct DriverDePrueba : ConsultasDriver {
    static inline int creados = 0;
    static inline QString conexion, ruta;
    static inline bool usar = false;
    DriverDePrueba() { ++creados; }
    void Configurar(const QString& c, bool u, const QString& r) override
    {
        conexion = c;
        usar = u;
        ruta = r;
    }
};

TEST_F(InicioTest, ArranqueCompletoYCierre)
{
    store->exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('CFondo','255'),('Top_Default','50');"));
    // The factory is registered before start-up so that InicializarSistema builds this driver. The
    // counter is reset so that exactly one construction can be checked.
    RegistrarFabricaConsultas([] { return std::make_unique<DriverDePrueba>(); });
    DriverDePrueba::creados = 0;

    QWidget forma;
    InicializarSistema(false, Linea(), QString(), 3);
    AplicarSkin(&forma);

    ASSERT_TRUE(gDB().gOpenFlag);
    EXPECT_TRUE(salidas.empty());
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("sa"));
    EXPECT_EQ(gCaja, QStringLiteral("7"));
    // The statistics database's TIMEOUT of 0 gives the 360 default, which is also set on the
    // connection. The ODBC string carries the DSN and the login but no password.
    EXPECT_EQ(gTimeOut, 360);
    EXPECT_EQ(gDB().gCnn().CommandTimeout(), 360);
    EXPECT_EQ(gDB().gCnn().IsolationLevel(), 256);
    EXPECT_EQ(ValorZB(QStringLiteral("SELECT Clave || '=' || Valor FROM TA_CONFIGURACION")), QStringLiteral("TIMEOUT=0"));
    EXPECT_EQ(gCadenaODBC, QStringLiteral("DSN=PRUEBA; UID=sa"));
    EXPECT_TRUE(gReporte().Inicializado());
    EXPECT_EQ(gAppPath, store->folder() + QLatin1Char('/'));
    EXPECT_EQ(gColorFondo, 255);
    EXPECT_EQ(gTopDefault, QStringLiteral("50"));
    EXPECT_EQ(gUNegocio, QStringLiteral("   1"));
    // Start-up writes consultas.zbw into the program folder and passes its path, the connection
    // string and true to the lookup driver.
    EXPECT_EQ(QFileInfo(store->folder() + QStringLiteral("/consultas.zbw")).size(), 13222);
    EXPECT_EQ(DriverDePrueba::creados, 1);
    EXPECT_TRUE(DriverDePrueba::usar);
    EXPECT_EQ(DriverDePrueba::conexion, gDB().gConnString);
    EXPECT_EQ(DriverDePrueba::ruta, store->folder() + QStringLiteral("/consultas.zbw"));

    // one access-log row for this run
    ASSERT_EQ(Filas(QStringLiteral("CONTROL_ACCESO")), 1);
    const long id = gIdAcceso;
    ASSERT_GT(id, 0);
    // The access row stores the login uppercased in Usuario and as typed in NombreUsuario.
    // Formulario holds the uppercased executable name, Maquina holds the trimmed, uppercased
    // machine name, and Ingreso is written as dd/MM/yy HH:mm. EGRESO stays NULL until the run
    // ends.
    EXPECT_EQ(Acceso(QStringLiteral("Usuario"), id), QStringLiteral("SA"));
    EXPECT_EQ(Acceso(QStringLiteral("NombreUsuario"), id), QStringLiteral("sa"));
    EXPECT_EQ(Acceso(QStringLiteral("Formulario"), id), vb::UCase(plat::AppFiles::ExeName()));
    EXPECT_EQ(Acceso(QStringLiteral("Maquina"), id), vb::UCase(vb::Trim(gSistema().NombreMaquina())));
    const QDateTime ingreso = QDateTime::fromString(Acceso(QStringLiteral("Ingreso"), id), QStringLiteral("dd/MM/yy HH:mm"));
    EXPECT_TRUE(ingreso.isValid());
    EXPECT_EQ(Acceso(QStringLiteral("EGRESO"), id), QStringLiteral("<null>"));

    // another station's run opens a row after ours
    store->exec(QStringLiteral("INSERT INTO CONTROL_ACCESO (Maquina, Usuario, Ingreso) VALUES ('OTRA', 'X', '01/01/24 10:00');"));
    // CerrarSistema closes the row by its own id, not the newest row, so the other station's row
    // keeps EGRESO NULL.
    CerrarSistema();
    EXPECT_NE(Acceso(QStringLiteral("EGRESO"), id), QStringLiteral("<null>"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONTROL_ACCESO WHERE EGRESO IS NULL")), QStringLiteral("1"));
    // CerrarSistema releases each global object listed, while the lookup driver stays registered.
    for (ObjetoGlobal o : {ObjetoGlobal::Ini, ObjetoGlobal::ObjAuxiliar1, ObjetoGlobal::Util, ObjetoGlobal::Display,
                           ObjetoGlobal::ObjCampos, ObjetoGlobal::DB, ObjetoGlobal::Sistema, ObjetoGlobal::ObjAuxiliar2,
                           ObjetoGlobal::Reporte})
        EXPECT_FALSE(ObjetoGlobalCreado(o)) << int(o);
    EXPECT_FALSE(gDB().gOpenFlag);   // a new, unconnected instance
    EXPECT_NE(gConsultas(), nullptr);   // not released
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(InicioTest, TiempoDeEsperaDeLaBaseDeEstadisticas)
{
    const QString zb = store->folder() + QStringLiteral("/ZB_ESTADISTICAS.sqlite");
    struct {
        const char* valor;   // nullptr: no row
        int esperado;
        const char* guardado;
    } casos[] = {{"90", 90, "90"}, {"0", 360, "0"}, {"abc", 360, "0"}, {nullptr, 360, "0"}};
    Conectar();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "sin fila");
        Ejecutar(zb, QStringLiteral("DELETE FROM TA_CONFIGURACION;"));
        if (c.valor)
            Ejecutar(zb, QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('TimeOut', '%1');").arg(c.valor));
        AbrirBaseEstadisticas();
        EXPECT_TRUE(gDBEstadisticas().gOpenFlag);
        EXPECT_EQ(gTimeOut, c.esperado);
        EXPECT_EQ(ValorZB(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION")), QString::fromUtf8(c.guardado));
        EXPECT_EQ(ValorZB(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")), QStringLiteral("1"));
    }
    // no statistics database at all
    ReleaseGDBEstadisticas();
    ASSERT_TRUE(QFile::remove(zb));
    AbrirBaseEstadisticas();
    EXPECT_EQ(gTimeOut, 360);
    EXPECT_FALSE(gDBEstadisticas().gOpenFlag);
    EXPECT_TRUE(prompts.shown.empty());
}

// A statistics file is the statistics database only when its configuration table has every
// column the program reads and writes there (in any ASCII letter case); any other is left
// byte for byte and counts as absent, without a box.
TEST_F(InicioTest, UnaBaseDeEstadisticasSinLasColumnasQueSeUsanCuentaComoAusente)
{
    const QString zb = store->folder() + QStringLiteral("/ZB_ESTADISTICAS.sqlite");
    const struct {
        const char* sql;   // the file's whole contents
        bool tomada;
    } casos[] = {
        {"CREATE TABLE TA_CONFIGURACION (x); INSERT INTO TA_CONFIGURACION VALUES ('TimeOut');", false},
        {"CREATE TABLE TA_CONFIGURACION (CLAVE, VALOR); INSERT INTO TA_CONFIGURACION VALUES ('TimeOut', '90');", false},
        {"CREATE TABLE TA_CONFIGURACION (CLAVE, VALOR, ValorAux, Grupo);"
         "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('TimeOut', '90');", false},
        {"CREATE TABLE ta_configuracion (clave, valor, valoraux, grupo, politicanegocio);"
         "INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('TimeOut', '90');", true},
    };
    Conectar();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // The file is rebuilt for each case from exactly the text in sql. FileState compares the
        // file before and after opening, so a rejected file must not be changed at all.
        ReleaseGDBEstadisticas();
        ASSERT_TRUE(QFile::remove(zb));
        Ejecutar(zb, QString::fromUtf8(c.sql));
        const auto antes = testing_support::FileState::of(zb);
        AbrirBaseEstadisticas();
        EXPECT_EQ(gDBEstadisticas().gOpenFlag, c.tomada);
        EXPECT_EQ(gTimeOut, c.tomada ? 90 : 360);
        if (!c.tomada) {
            EXPECT_TRUE(testing_support::FileState::of(zb) == antes);
        }
    }
    EXPECT_TRUE(prompts.shown.empty());
}

// A store in a folder whose name holds "#" is the embedded store, not Oracle.
TEST_F(InicioTest, UnaCarpetaConNumeralEsElAlmacen)
{
    const QString carpeta = store->folder() + QStringLiteral("/a#b");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    ASSERT_TRUE(QFile::copy(store->file(), carpeta + QStringLiteral("/PRUEBA.sqlite")));
    // The command line passes @Key=value pairs separated by ';'. A "file:" server with a '#' in
    // the path still opens PRUEBA.sqlite inside that folder.
    InicializarSistema(false, QStringLiteral("@Server=file:%1;@DbName=PRUEBA;@Usuario=sa;@Password=;@Caja=1;brin@").arg(carpeta),
                       QString(), 3);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_EQ(gDB().gServidor, QStringLiteral("file:") + carpeta);
    EXPECT_EQ(gDB().gCnn().databaseFile(), carpeta + QStringLiteral("/PRUEBA.sqlite"));
    EXPECT_TRUE(salidas.empty());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(InicioTest, SinConexionPideElDialogoYTermina)
{
    int dialogos = 0;
    // The access dialog is used only when the command line gives no server. Returning false
    // cancels start-up.
    DB_Dll::SetDialogoAcceso([&](DatosAcceso&) {
        ++dialogos;
        return false;
    });
    InicializarSistema(false, QStringLiteral("@dbname=PRUEBA;@usuario=sa;"), QString(), 3);
    // Cancelling ends the program with code 0 before the access row or consultas.zbw is written.
    EXPECT_EQ(dialogos, 1);
    ASSERT_EQ(salidas.size(), 1u);
    EXPECT_EQ(salidas[0], 0);
    EXPECT_EQ(Filas(QStringLiteral("CONTROL_ACCESO")), 0);
    EXPECT_FALSE(QFileInfo::exists(store->folder() + QStringLiteral("/consultas.zbw")));
}

TEST_F(InicioTest, ElDialogoCompletaLaConexion)
{
    // The dialog supplies the server, database and login, while the cash register still comes from
    // the command line's @Caja.
    DB_Dll::SetDialogoAcceso([&](DatosAcceso& d) {
        d.Servidor = store->server();
        d.DbName = store->name();
        d.Usuario = QStringLiteral("ana");
        return true;
    });
    InicializarSistema(false, QStringLiteral("@Caja=4;"), QString(), 3);
    EXPECT_TRUE(gDB().gOpenFlag);
    EXPECT_TRUE(salidas.empty());
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("ana"));
    EXPECT_EQ(gCaja, QStringLiteral("4"));
    EXPECT_EQ(Filas(QStringLiteral("CONTROL_ACCESO")), 1);
}

TEST_F(InicioTest, UnSegundoFormularioNoReabreLaConexion)
{
    InicializarSistema(false, Linea(), QString(), 3);
    ASSERT_TRUE(gDB().gOpenFlag);
    const long primero = gIdAcceso;
    ado::Connection* conexion = &gDB().gCnn();
    gColorFondo = 1;
    // A second start while already connected keeps the open connection and the first command
    // line's database and register. It still resets the colours, reloads the configuration and
    // adds another access row.
    InicializarSistema(false, QStringLiteral("@server=otro;@dbname=otra;@Caja=9;"), QString(), 3);
    EXPECT_EQ(&gDB().gCnn(), conexion);
    EXPECT_EQ(gDB().gDBName, QStringLiteral("PRUEBA"));
    EXPECT_EQ(gCaja, QStringLiteral("7"));
    EXPECT_EQ(gColorFondo, 0xFFFF00);   // colours reset, configuration reloaded
    EXPECT_EQ(Filas(QStringLiteral("CONTROL_ACCESO")), 2);
    EXPECT_GT(gIdAcceso, primero);
    // consultas.zbw stays at its first size, so the second start writes it again without
    // appending.
    EXPECT_EQ(QFileInfo(store->folder() + QStringLiteral("/consultas.zbw")).size(), 13222);   // not appended again
}

TEST_F(InicioTest, ErrorDelArranqueSeInformaYElRestoSigue)
{
    // consultas.zbw cannot be written: a folder stands in its place
    ASSERT_TRUE(QDir(store->folder()).mkdir(QStringLiteral("consultas.zbw")));
    prompts.answerMsgBox(plat::mb::IdIgnore);
    InicializarSistema(false, Linea(), QString(), 3);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].title.contains(QStringLiteral("InicializarSistema")));
    EXPECT_TRUE(gConfigCargada);
    EXPECT_EQ(Filas(QStringLiteral("CONTROL_ACCESO")), 1);
    QFile log(ArchivoLogManejoErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Rutina: - InicializarSistema Mensaje")));
}

TEST_F(InicioTest, ConexionDesdeElIni)
{
    // The INI section name is the uppercased machine name, a '|', the uppercased OS user, and then
    // "BaseDeDatos".
    const QString seccion = vb::UCase(gSistema().NombreMaquina()) + QLatin1Char('|') + vb::UCase(gSistema().UsuarioActual())
        + QStringLiteral("BaseDeDatos");
    const QString ini = store->folder() + QStringLiteral("/Menuvix.INI");
    ASSERT_TRUE(plat::IniFile::Write(ini, seccion, QStringLiteral("Servidor"), store->server()));
    ASSERT_TRUE(plat::IniFile::Write(ini, seccion, QStringLiteral("DbName"), store->name()));
    // With true as the first argument and a blank command line, the server and database are read
    // from the INI file. The default login and password are then used, and the password is kept
    // out of gCadenaODBC. The cash register defaults to "1".
    InicializarSistema(true, QStringLiteral(" "), QString(), 3);
    ASSERT_TRUE(gDB().gOpenFlag);
    EXPECT_EQ(gDB().gUsuario, QStringLiteral("Vostran"));   // the default user
    EXPECT_EQ(gDB().gUserPassWord, QStringLiteral("quelmor"));
    EXPECT_EQ(gCadenaODBC, QStringLiteral("DSN=PRUEBA; UID=Vostran"));   // the password stays out
    EXPECT_EQ(gCaja, QStringLiteral("1"));
}

class AccesoTest : public InicioTest {
protected:
    void SetUp() override
    {
        InicioTest::SetUp();
        // Menu entry T1 runs the shell process named after one executable, and the stored task
        // user 'ANA  ' is uppercase with trailing spaces.
        store->exec(QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('T1', 'SHELL:Quelvani', 'Anular comprobantes');"
                                   "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('ANA  ', 'T1');"));
    }
    void TearDown() override
    {
        // The executable name is cleared so the next test gets the default one.
        plat::AppFiles::SetExeName(QString());
        InicioTest::TearDown();
    }
};

TEST_F(AccesoTest, TareaDelMenu)
{
    struct {
        const char* exe;
        const char* usuario;
        const char* tarea;
    } casos[] = {
        {"Quelvani", "ana", "ANULAR COMPROBANTES"},
        {"Menuvix", "beto", "MENU PRINCIPAL"},
        {"Quelvani", "PRUEBA", "QUELVANI"},   // login equal to the database name
        {"Quelvani", "beto", ""},
    };
    // Tarea is the uppercased menu name when the executable matches a menu process and the login,
    // matched regardless of padding and case, holds that task. The menu executable gets "MENU
    // PRINCIPAL". A login equal to the database name gets the uppercased executable name, and
    // otherwise Tarea is empty.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.exe + std::string(" ") + c.usuario);
        // gDB is released before each case so that each case connects afresh under its own login.
        ReleaseGDB();
        plat::AppFiles::SetExeName(QString::fromUtf8(c.exe));
        Conectar(QString::fromUtf8(c.usuario));
        RegistrarAcceso();
        EXPECT_EQ(Acceso(QStringLiteral("Tarea"), gIdAcceso), QString::fromUtf8(c.tarea));
        EXPECT_EQ(Acceso(QStringLiteral("Formulario"), gIdAcceso), vb::UCase(QString::fromUtf8(c.exe)));
    }
}

TEST_F(AccesoTest, ProgramaNuncaRegistradoYUsuarioConApostrofo)
{
    Conectar(QStringLiteral("o'neil"));
    // This program name writes no access row and leaves gIdAcceso at 0. A later RegistrarEgreso
    // therefore closes no row, including the other station's.
    RegistrarAcceso(QStringLiteral("MonitorServicios"));
    EXPECT_EQ(Filas(QStringLiteral("CONTROL_ACCESO")), 0);
    EXPECT_EQ(gIdAcceso, 0);
    store->exec(QStringLiteral("INSERT INTO CONTROL_ACCESO (Maquina) VALUES ('OTRA');"));
    RegistrarEgreso();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM CONTROL_ACCESO WHERE EGRESO IS NULL")), QStringLiteral("1"));

    RegistrarAcceso();
    ASSERT_GT(gIdAcceso, 0);
    // The apostrophe is removed from the login in both columns, and only Usuario is uppercased.
    EXPECT_EQ(Acceso(QStringLiteral("Usuario"), gIdAcceso), QStringLiteral("ONEIL"));
    EXPECT_EQ(Acceso(QStringLiteral("NombreUsuario"), gIdAcceso), QStringLiteral("oneil"));
    EXPECT_TRUE(prompts.shown.empty());
}

} // namespace
