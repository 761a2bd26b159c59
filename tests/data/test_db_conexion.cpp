/*
 * Tests how DB_Dll opens a connection. They cover the connection text chosen for each provider,
 * the administrator flag read from TA_USUARIOS, the failure box and its retry through the access
 * dialog, the refusal of another program's store, silent reconnection, and the local Access path.
 * Every test runs on DataFixture's store. prompts records each box, file chooser or dialog and
 * hands back scripted answers, so the checks cover both the resulting flags and exactly which
 * boxes appeared. Most tests work on the shared gDB() object, so whatever one OpenServerADODB call
 * leaves in its fields is seen by the next call in the same test.
 */
#include "tests/data/DataFixture.h"
#include "platform/Vb.h"

namespace mb = plat::mb;

using Conexion = DataFixture;

// The provider comes from the server name alone. A "#" anywhere in a server that does not start
// with "file:" selects the Oracle provider and its Data Source/User Id/Password layout, and that
// layout leaves gExtended out. The SQL Server text appends gExtended verbatim after the password.
TEST_F(Conexion, TextosDeConexionPorProveedor)
{
    struct Caso { QString servidor, extendido, esperado, proveedor; };
    const Caso casos[] = {
        {QStringLiteral("file:/no/existe"), QString(),
         QStringLiteral("PROVIDER=SQLOLEDB;Server=file:/no/existe;Database =VENTAS;UId=juan;Pwd=cl4ve;"),
         QStringLiteral("SQLOLEDB")},
        {QStringLiteral("file:/no/existe"), QStringLiteral("App=x;"),
         QStringLiteral("PROVIDER=SQLOLEDB;Server=file:/no/existe;Database =VENTAS;UId=juan;Pwd=cl4ve;App=x;"),
         QStringLiteral("SQLOLEDB")},
        {QStringLiteral("#ORA1"), QStringLiteral("App=x;"),
         QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=VENTAS;User Id=juan;Password=cl4ve;"),
         QStringLiteral("OraOLEDB.Oracle.1")},
        {QStringLiteral("OR#A1"), QString(),
         QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=VENTAS;User Id=juan;Password=cl4ve;"),
         QStringLiteral("OraOLEDB.Oracle.1")},
        {QStringLiteral("ORA1#"), QString(),
         QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=VENTAS;User Id=juan;Password=cl4ve;"),
         QStringLiteral("OraOLEDB.Oracle.1")},
        // a store's folder may hold a "#": a "file:" server is never Oracle
        {QStringLiteral("file:/datos/a#b"), QString(),
         QStringLiteral("PROVIDER=SQLOLEDB;Server=file:/datos/a#b;Database =VENTAS;UId=juan;Pwd=cl4ve;"),
         QStringLiteral("SQLOLEDB")},
    };
    for (const auto& c : casos) {
        DB_Dll db;
        db.gServidor = c.servidor;
        db.gDBName = QStringLiteral("VENTAS");
        db.gUsuario = QStringLiteral("juan");
        db.gUserPassWord = QStringLiteral("cl4ve");
        db.gExtended = c.extendido;
        // With these arguments the call still fills gConnString and gProveedor, but gOpenFlag
        // stays false and no box is recorded, so the built text can be compared on its own.
        db.OpenServerADODB(false, 3, QStringLiteral("   "), true, false);
        EXPECT_EQ(db.gConnString, c.esperado);
        EXPECT_EQ(db.gProveedor, c.proveedor);
        EXPECT_FALSE(db.gOpenFlag);
    }
    // This is checked once after the loop, so any case that raised a box would fail here.
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Conexion, AbreLaBaseYMarcaAdministradorSinValidar)
{
    DB_Dll& db = gDB();
    db.gServidor = store->server();
    db.gDBName = store->name();
    db.gUsuario = QStringLiteral("sa");
    // With the fourth argument false, "sa" comes out as administrator without any user table
    // having been filled.
    db.OpenServerADODB(false, 3, QString(), false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gEsAdmin);
    EXPECT_EQ(db.gCnn().State(), ado::adStateOpen);
    // The cursor location is the second argument as passed, 3 here.
    EXPECT_EQ(db.gCnn().CursorLocation(), 3);
    // Opening again while open closes once and reopens, without a box.
    db.OpenServerADODB(false, 3, QString(), false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), ado::adStateOpen);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Conexion, PruebaDeAdministrador)
{
    // Only Administrador = 1 counts: RARO's 2 is expected to give false, like CAJERO's 0.
    store->exec(QStringLiteral("INSERT INTO TA_USUARIOS (Nombre, Administrador) VALUES "
                               "('JEFE',1),('CAJERO',0),('RARO',2),('O''BRIEN',1)"));
    struct Caso { QString usuario; bool validar, mostrar, esperado; };
    // The cases run in order on the same gDB(). CAJERO right after JEFE proves gEsAdmin is
    // recomputed rather than kept, and NADIE has no row, so it gives false. O'BRIEN needs its
    // quote doubled in the lookup. In the last two rows, turning off either the fourth or the
    // fifth argument marks CAJERO as administrator without consulting the table.
    const Caso casos[] = {
        {QStringLiteral("JEFE"), true, true, true},
        {QStringLiteral("CAJERO"), true, true, false},   // after an administrator: reset
        {QStringLiteral("RARO"), true, true, false},
        {QStringLiteral("NADIE"), true, true, false},
        {QStringLiteral("O'BRIEN"), true, true, true},  // apostrophe in the login name
        {QStringLiteral("CAJERO"), false, true, true},
        {QStringLiteral("CAJERO"), true, false, true},
    };
    for (const auto& c : casos) {
        DB_Dll& db = gDB();
        db.gServidor = store->server();
        db.gDBName = store->name();
        db.gUsuario = c.usuario;
        db.OpenServerADODB(false, 3, QString(), c.validar, c.mostrar);
        EXPECT_TRUE(db.gOpenFlag);
        EXPECT_EQ(db.gEsAdmin, c.esperado) << c.usuario.toStdString();
    }
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Conexion, SinTablaDeUsuariosNadieHeredaElAdministrador)
{
    // a store read for its configuration only, as the statistics database is
    store->exec(QStringLiteral("DROP TABLE TA_USUARIOS"));
    DB_Dll& db = gDB();
    // The statistics table set lets a store without TA_USUARIOS open at all.
    db.setTablasAlmacen(DB_Dll::TablasEstadisticas());
    // The flag is preset to true to prove that the open clears it when there is no user table to
    // consult.
    db.gEsAdmin = true;
    db.gServidor = store->server();
    db.gDBName = store->name();
    db.OpenServerADODB(false, 3, QString(), true, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_FALSE(db.gEsAdmin);
}

TEST_F(Conexion, CajaDeFalloNoCierraYSiReintentaConElDialogo)
{
    DB_Dll& db = gDB();
    db.gServidor = store->server();
    db.gDBName = QStringLiteral("NOEXISTE");
    db.gUsuario = QStringLiteral("juan");
    db.gUserPassWord = QStringLiteral("s3cr3t0");
    // No declines the retry, so the single failed attempt is all that happens.
    prompts.answerMsgBox(mb::IdNo);
    db.OpenServerADODB();
    EXPECT_FALSE(db.gOpenFlag);
    // The failure leaves the connection closed but the object usable, which the retry below relies
    // on.
    EXPECT_EQ(db.gCnn().State(), ado::adStateClosed);
    ASSERT_EQ(prompts.shown.size(), 1u);
    const auto& caja = prompts.shown[0];
    EXPECT_EQ(caja.title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(caja.buttons, mb::YesNo + mb::Critical);
    // The report joins its parts with "\r": SQL state, error number, description, native code,
    // process name, a hint built from the server, the user name, and finally the retry question.
    EXPECT_TRUE(caja.prompt.startsWith(QStringLiteral(" Estado de Sql: 42000\rNumero de Error: -2147467259\rDescripcion: ")));
    EXPECT_TRUE(caja.prompt.contains(QStringLiteral("Codigo Nativo: 4060\r\r\nNombre de Proceso: ")));
    EXPECT_TRUE(caja.prompt.contains(QStringLiteral("por ejemplo : ") + store->server() + QStringLiteral("\\BRINDEL\r\n")));
    EXPECT_TRUE(caja.prompt.contains(QStringLiteral("para el usuario juan existe")));
    EXPECT_TRUE(caja.prompt.endsWith(QStringLiteral(" - Desea Intentarlo Nuevamente??? ")));
    // The typed password must never be echoed in the box.
    EXPECT_FALSE(caja.prompt.contains(QStringLiteral("s3cr3t0")));

    // Yes: the dialog comes back with the operator's values and the opening is retried.
    int dialogos = 0;
    // SetDialogoAcceso is set on the class, not on db. The dialog receives the current values,
    // including the password, may change them, and returning true accepts them.
    DB_Dll::SetDialogoAcceso([&](DatosAcceso& d) {
        ++dialogos;
        EXPECT_EQ(d.DbName, QStringLiteral("NOEXISTE"));
        EXPECT_EQ(d.Password, QStringLiteral("s3cr3t0"));
        d.DbName = store->name();
        return true;
    });
    // Yes leads to the dialog and then to a second opening with the edited DbName.
    prompts.answerMsgBox(mb::IdYes);
    db.OpenServerADODB();
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), ado::adStateOpen);
    EXPECT_EQ(db.gDBName, store->name());
    // The name edited in the dialog reaches both gDBName and the connection text.
    EXPECT_TRUE(db.gConnString.contains(QStringLiteral("Database =PRUEBA;")));
}

// The program's connection is handed the program's tables: another program's
// database is refused with the connection's box and left as it was.
TEST_F(Conexion, LaBaseDeOtroProgramaSeRechazaSinTocarla)
{
    store->makeForeign();
    const auto antes = testing_support::FileState::of(store->file());
    DB_Dll& db = gDB();
    db.gServidor = store->server();
    db.gDBName = store->name();
    db.gUsuario = QStringLiteral("sa");
    // The box is answered No so the refusal is not retried.
    prompts.answerMsgBox(mb::IdNo);
    db.OpenServerADODB();
    EXPECT_FALSE(db.gOpenFlag);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(prompts.shown[0].prompt.contains(QStringLiteral("el archivo no es una base de datos de este sistema")))
        << qPrintable(prompts.shown[0].prompt);
    EXPECT_TRUE(testing_support::FileState::of(store->file()) == antes);
}

TEST_F(Conexion, DialogoCanceladoYValoresDelDialogo)
{
    DB_Dll& db = gDB();
    DatosAcceso visto;
    // The default answer returns false, which stands for the operator cancelling.
    std::function<bool(DatosAcceso&)> respuesta = [](DatosAcceso&) { return false; };
    // The registered lambda holds visto and respuesta by reference. Later assignments to respuesta
    // change the dialog's behaviour without registering a new one.
    DB_Dll::SetDialogoAcceso([&](DatosAcceso& d) {
        visto = d;
        return respuesta(d);
    });
    db.gServidor = QStringLiteral("srv");
    // A first argument of true shows the dialog. Once it is cancelled, the connection text passed
    // here is not used and nothing opens.
    db.OpenServerADODB(true, 3, store->connectionString());
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), ado::adStateClosed);
    EXPECT_EQ(visto.Servidor, QStringLiteral("srv"));
    // The dialog is pre-filled from gServidor, with platform 0.
    EXPECT_EQ(visto.Plataforma, 0);

    // ORACLE over a server already marked: one "#" only.
    respuesta = [](DatosAcceso& d) {
        d.Servidor = QStringLiteral("#ORA1");
        d.DbName = QStringLiteral("TNS1");
        d.Plataforma = 1;
        return true;
    };
    // Platform 1 takes the Oracle path. A server that already starts with "#" is kept as is, and
    // DbName becomes the Data Source.
    db.OpenServerADODB(true, 3, QString(), true, false);
    EXPECT_EQ(db.gServidor, QStringLiteral("#ORA1"));
    EXPECT_EQ(db.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
    EXPECT_TRUE(db.gConnString.startsWith(QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=TNS1;")));
    respuesta = [](DatosAcceso& d) {
        d.Servidor = QStringLiteral("ORA2");
        d.Plataforma = 1;
        return true;
    };
    // Without a leading "#", one is prefixed: "ORA2" is stored as "#ORA2".
    db.OpenServerADODB(true, 3, QString(), true, false);
    EXPECT_EQ(db.gServidor, QStringLiteral("#ORA2"));

    // A port typed apart reaches the connection; 1433 stays implicit.
    struct Caso { QString puerto, servidor; };
    // A port is appended after a comma, except 1433 or an empty port, which leave the server bare.
    const Caso casos[] = {{QStringLiteral("1500"), QStringLiteral("srv,1500")},
                          {QStringLiteral("1433"), QStringLiteral("srv")},
                          {QString(), QStringLiteral("srv")}};
    for (const auto& c : casos) {
        // c is captured by reference; this is valid because the dialog runs within the same
        // iteration.
        respuesta = [&](DatosAcceso& d) {
            d.Servidor = QStringLiteral("srv");
            d.Puerto = c.puerto;
            d.Plataforma = 0;
            return true;
        };
        db.OpenServerADODB(true, 3, QString(), true, false);
        EXPECT_EQ(db.gServidor, c.servidor);
        EXPECT_EQ(db.gProveedor, QStringLiteral("SQLOLEDB"));
        EXPECT_TRUE(db.gConnString.contains(QStringLiteral("Server=") + c.servidor + QStringLiteral(";")));
    }

    // A connection text given together with the dialog is replaced by the dialog's values.
    respuesta = [&](DatosAcceso& d) {
        d.Servidor = store->server();
        d.DbName = store->name();
        return true;
    };
    // The given text is discarded and rebuilt from the dialog's values, so gConnString ends up
    // matching the store's own text.
    db.OpenServerADODB(true, 3, QStringLiteral("PROVIDER=SQLOLEDB;Server=x;Database =y;"), false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gConnString, store->connectionString(QString()));
}

TEST_F(Conexion, ReintentaConectarReabreYRestauraElTiempo)
{
    DB_Dll& db = abrirMain();
    db.gCnn().setCommandTimeout(30);
    db.gCnn().Close();   // the connection is lost underneath
    db.ReintentaConectar();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), ado::adStateOpen);
    EXPECT_EQ(db.gCnn().CommandTimeout(), 30);
    // Already open: closed and opened again.
    db.ReintentaConectar();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(prompts.shown.empty());

    // A store that is gone: silent failure.
    db.gCnn().Close();
    // With the file gone the reconnection cannot succeed. ReintentaConectar then fails without any
    // box.
    QFile::remove(store->file());
    db.ReintentaConectar();
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(Conexion, AccessTerminaConUnErrorClaro)
{
    DB_Dll db;
    db.gProveedor = db.pJETOLEDB40();
    db.gDBName = QStringLiteral("/tmp/datos.mdb");
    db.gUserPassWord = QStringLiteral("s3cr3t0");
    prompts.answerMsgBox(mb::IdOK);
    // The local Access path fails at once with a single Critical box that starts with the error
    // number.
    db.OpenLocalADODB();
    EXPECT_FALSE(db.gOpenFlag);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].buttons, mb::Critical);
    EXPECT_TRUE(prompts.shown[0].prompt.startsWith(QStringLiteral("-2147467259  ")));
    EXPECT_TRUE(prompts.shown[0].prompt.contains(QStringLiteral("Access")));

    // No file given: the file is asked for; a cancel ends without opening.
    DB_Dll otra;
    otra.gProveedor = otra.pJETOLEDB35();
    // nullopt cancels the file chooser that appears when gDBName is empty.
    prompts.answerFile(std::nullopt);
    otra.OpenLocalADODB();
    EXPECT_FALSE(otra.gOpenFlag);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].kind, QStringLiteral("file"));
    EXPECT_EQ(prompts.shown[1].title, QStringLiteral("Buscar Base de Datos"));
    // pSQLOLEDB returns the bare provider name used in the SQL Server texts.
    EXPECT_EQ(otra.pSQLOLEDB(), QStringLiteral("SQLOLEDB"));
}

TEST_F(Conexion, InstanciasGlobales)
{
    DB_Dll* primera = &gDB();
    EXPECT_TRUE(GDBExists());
    EXPECT_EQ(&gDB(), primera);
    primera->gUsuario = QStringLiteral("x");
    // ReleaseGDB destroys the instance. The next gDB() builds a fresh one, as the empty gUsuario
    // shows.
    ReleaseGDB();
    EXPECT_FALSE(GDBExists());
    EXPECT_TRUE(gDB().gUsuario.isEmpty());
    EXPECT_NE(&gDB2(), &gDB3());
    ReleaseGDB2();
    // Releasing twice in a row must be harmless.
    ReleaseGDB2();
}
