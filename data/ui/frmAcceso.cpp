/*
 * Builds the connection dialog and carries out its three actions. The registered connections come
 * from the file that bases::RutaArchivo names. llenarlist lists their names, and selecting one
 * runs AsignarDatosBase. That calls DatosBase, which copies the entry's fields into the
 * …Encontrado members, and then fills the boxes from them. CmdRegistrar_Click writes a new entry
 * only after a test login succeeds, either with the account named like the database or with the
 * typed user, and then reloads the list. CmdLineaComando_Click writes a desktop entry that
 * launches the program, and EjecutarFrmAcceso copies the boxes back into DatosAcceso only when the
 * dialog is closed with Aceptar.
 */
#include "data/ui/frmAcceso.h"
#include "data/LBM_Common.h"
#include "platform/Ado.h"
#include "platform/AppFiles.h"
#include "platform/ui/ControlCharacters.h"
#include "platform/Prompter.h"
#include "platform/Settings.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include "platform/brindel/Brindel2.h"
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace mb = plat::mb;

namespace {

// Set by SetCarpetaEscritorio; while it is empty the shortcut goes to the desktop folder that
// QStandardPaths reports.
QString gCarpetaEscritorio;
// Used both as the shortcut's file name (Mirvodan.desktop) and as the value of its Name key.
const QString kNombreAcceso = QStringLiteral("Mirvodan");

// A value for the Exec key of a desktop entry: quoted, with the reserved characters escaped.
QString citarExec(const QString& ruta)
{
    QString r;
    // Each of the four reserved characters gets a backslash in front of it, so /opt/a$b comes out
    // as "/opt/a\$b" once the quotes are added.
    for (const QChar c : ruta) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    return QLatin1Char('"') + r + QLatin1Char('"');
}

// The server as the connection needs it: a port typed apart joins as "server,port";
// SQL Server's own 1433 stays implicit.
QString servidorConPuerto(const QString& servidor, long puerto)
{
    // An embedded server gets no port appended.
    if (ado::EmbeddedServer(servidor))
        return servidor;
    QString enTexto;
    // A port written inside the server text beats the typed one: with enTexto "1500" and puerto
    // 1433, p is 1500 and the result is base,1500. With no port in the text, p is the typed 1433,
    // and the base is returned alone.
    const QString base = bases::SepararPuerto(servidor, &enTexto);
    bool ok = false;
    const int delTexto = enTexto.trimmed().toInt(&ok);
    const long p = ok && delTexto > 0 ? delTexto : puerto;
    // A base that still holds a comma already carries a port, so no second one is added.
    if (p > 0 && p != 1433 && !base.contains(QLatin1Char(',')))
        return base + QLatin1Char(',') + QString::number(p);
    return base;
}

} // namespace

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setModal(true);

    // Each box gets an object name, which MensajeInicial later uses to choose that box's hint.
    auto caja = [this](const QString& nombre, const QString& ayuda) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nombre);
        e->setToolTip(ayuda);
        plat::DropControlCharacters({e});
        return e;
    };
    TxtServidor = caja(QStringLiteral("TxtServidor"), QStringLiteral("ingrese el nombre del servidor e instancia"));
    TxtPuerto = caja(QStringLiteral("TxtPuerto"), QStringLiteral("Ingrese el Puerto "));
    // This is the same default that CargarDatos restores when it is given an empty port.
    TxtPuerto->setText(QStringLiteral("1433"));
    TxtDbName = caja(QStringLiteral("TxtDbName"), QStringLiteral("ingrese el nombre de la base de datos"));
    TxtUserId = caja(QStringLiteral("TxtUserId"), QStringLiteral("Ingrese el nombre de usuario"));
    TxtUserPassword = caja(QStringLiteral("TxtUserPassword"), QString::fromUtf8("Ingrese la contraseña"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    CboPlataformaDB = new QComboBox(this);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    // Index 0 is SQL Server and index 1 is ORACLE, which matches Plataforma 0/1 in CargarDatos and
    // LeerDatos.
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    framAcceso = new QGroupBox(QStringLiteral("Complete los datos de conexion"), this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    bcAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    bcAceptar->setObjectName(QStringLiteral("bcAceptar"));
    bcAceptar->setDefault(true);
    bcCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcCancelar->setObjectName(QStringLiteral("bcCancelar"));
    CmdRegistrar = new QPushButton(QStringLiteral("Registrar"), this);
    CmdRegistrar->setObjectName(QStringLiteral("CmdRegistrar"));
    CmdLineaComando = new QPushButton(QStringLiteral("Crear Acceso Directo"), this);
    CmdLineaComando->setObjectName(QStringLiteral("CmdLineaComando"));

    auto* grilla = new QGridLayout(framAcceso);
    int fila = 0;
    // fila advances after each row, so labels fill column 0 and controls fill column 1, in the
    // order they are added.
    auto agregar = [&](const QString& rotulo, QWidget* w) {
        grilla->addWidget(new QLabel(rotulo, framAcceso), fila, 0);
        grilla->addWidget(w, fila++, 1);
    };
    agregar(QStringLiteral("Servidor"), TxtServidor);
    agregar(QStringLiteral("Puerto"), TxtPuerto);
    agregar(QStringLiteral("Base de datos"), TxtDbName);
    agregar(QStringLiteral("Usuario"), TxtUserId);
    agregar(QString::fromUtf8("Contraseña"), TxtUserPassword);
    agregar(QStringLiteral("Plataforma"), CboPlataformaDB);

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(new QLabel(QStringLiteral("Conexiones registradas"), this));
    izquierda->addWidget(lstBases);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(framAcceso);
    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdRegistrar);
    botones->addWidget(CmdLineaComando);
    botones->addStretch();
    botones->addWidget(bcAceptar);
    botones->addWidget(bcCancelar);
    derecha->addLayout(botones);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(izquierda);
    // The stretch factor of 1 gives any extra width to the connection fields rather than to the
    // list.
    principal->addLayout(derecha, 1);

    connect(bcAceptar, &QPushButton::clicked, this, &frmAcceso::bcAceptar_Click);
    connect(bcCancelar, &QPushButton::clicked, this, &frmAcceso::bcCancelar_Click);
    connect(CmdRegistrar, &QPushButton::clicked, this, &frmAcceso::CmdRegistrar_Click);
    connect(CmdLineaComando, &QPushButton::clicked, this, &frmAcceso::CmdLineaComando_Click);
    // After the list is cleared the current row becomes -1, and the guard keeps that from filling
    // the boxes with no entry.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0)
            AsignarDatosBase();
    });
    // A click refills the boxes even when the row is already current (so currentRowChanged does
    // not fire), which restores an entry after the user has edited the boxes.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        AsignarDatosBase();
        bcAceptar_Click();
    });

    // Loading: centred on the screen, the registered connections listed, the hints shown.
    adjustSize();
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect r = pantalla->availableGeometry();
        // Centres the dialog on the screen: on a 1920-wide screen starting at 0, a 600-wide dialog
        // goes to x = 960 - 300 = 660.
        move(r.left() + r.width() / 2 - width() / 2, r.top() + r.height() / 2 - height() / 2);
    }
    // The list is filled first, so the boxes already hold the first entry when the placeholders
    // are set.
    llenarlist();
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
}

void frmAcceso::SetCarpetaEscritorio(const QString& carpeta) { gCarpetaEscritorio = carpeta; }

void frmAcceso::MensajeInicial(QLineEdit* ObjTxt)
{
    if (!ObjTxt)
        return;
    const QString nombre = ObjTxt->objectName();
    QString pista;
    // The password box matches no branch, so its placeholder is set to empty.
    if (nombre == QLatin1String("TxtUserId"))
        pista = QStringLiteral("Ingrese el usuario");
    else if (nombre == QLatin1String("TxtDbName"))
        pista = QStringLiteral("ingrese el nombre de la base de datos");
    else if (nombre == QLatin1String("TxtServidor"))
        pista = QStringLiteral("ingrese el nombre del servidor e instancia");
    // The hint is shown while the box is empty and is never taken as its value.
    ObjTxt->setPlaceholderText(pista);
}

void frmAcceso::llenarlist()
{
    // The path is looked up again on every fill, and DatosBase reuses it.
    RutaBases = bases::RutaArchivo();
    lstBases->clear();
    if (!QFileInfo(RutaBases).isFile())
        return;
    brindel::Utilidades util;
    const std::vector<plat::Step> pasos = {
        [&] {
            // The blocker keeps each addItem from running AsignarDatosBase through
            // currentRowChanged; it is released when this step ends.
            const QSignalBlocker bloqueo(lstBases);
            for (const QStringList& r : bases::LeerRegistros(RutaBases))
                if (!r.isEmpty() && !vb::Trim(r[0]).isEmpty())
                    lstBases->addItem(r[0]);
        },
        [&] {
            // The explicit call fills the boxes even when row 0 was already current and no signal
            // fires.
            if (lstBases->count() > 0) {
                lstBases->setCurrentRow(0);
                AsignarDatosBase();
            }
        },
    };
    // An Abort answer from TratarError is turned into 0 before RunSteps receives it.
    plat::RunSteps(pasos, [&](const plat::AppError& e) {
        const int r = util.TratarError(e, -1, QStringLiteral("FormLoad"));
        return r == mb::IdAbort ? 0 : r;
    });
}

void frmAcceso::DatosBase(const QString& nombre)
{
    // A name not found leaves nothing of an earlier entry behind.
    ServidorEncontrado.clear();
    DbEncontrada.clear();
    UsuarioEncontrado.clear();
    PasswordEncontrado.clear();
    // This covers DatosBase being called before llenarlist has set the path.
    if (RutaBases.isEmpty())
        RutaBases = bases::RutaArchivo();
    if (!QFileInfo(RutaBases).isFile())
        return;
    brindel::Utilidades util;
    // An unreadable file reads as no entries.
    for (const QStringList& r : bases::LeerRegistros(RutaBases)) {
        // Names are compared trimmed and case-sensitive, and the first matching record wins.
        if (r.isEmpty() || r[0].trimmed() != nombre.trimmed())
            continue;
        // Field layout: 0 name, 1 database, 2 user, 3 encrypted password, 4 server. A short record
        // yields empty strings for the fields it lacks.
        auto campo = [&](int i) { return i < r.size() ? r[i] : QString(); };
        ServidorEncontrado = campo(4);
        DbEncontrada = campo(1);
        UsuarioEncontrado = campo(2);
        PasswordEncontrado = util.Desencriptar(campo(3));
        return;
    }
}

void frmAcceso::AsignarDatosBase()
{
    const QListWidgetItem* actual = lstBases->currentItem();
    // With no current item, an empty name is looked up, which leaves every …Encontrado member
    // empty.
    DatosBase(actual ? vb::Trim(actual->text()) : QString());
    QString servidor = ServidorEncontrado;
    QString puerto;
    const QString base = bases::SepararPuerto(servidor, &puerto);
    // The server is upper-cased only when a port was split off. For example, if SepararPuerto
    // gives base "srv" and port "1500", the box shows SRV and Puerto holds "1500". Otherwise
    // Puerto is null and the port box is emptied.
    if (base != servidor) {
        Puerto = puerto;
        servidor = base.toUpper();
    } else {
        Puerto = QVariant();
    }
    TxtServidor->setText(servidor);
    // The stored user and password are never copied into the boxes; the user must type them.
    TxtUserId->clear();
    TxtUserPassword->clear();
    TxtDbName->setText(DbEncontrada);
    TxtPuerto->setText(Puerto.isNull() ? QString() : Puerto.toString());
}

bool frmAcceso::ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                                  const QString& Password, const QString& Proveedor)
{
    // A connection of its own: testing a login never disturbs the program's connection.
    const QString cadena = QStringLiteral("PROVIDER=") + Proveedor + QStringLiteral(";") + QStringLiteral("Server=") + Servidor
        + QStringLiteral(";") + QStringLiteral("Database =") + Dbname + QStringLiteral(";") + QStringLiteral("UId=")
        + ado::ConnectionTextValue(Usuario) + QStringLiteral(";") + QStringLiteral("Pwd=") + ado::ConnectionTextValue(Password)
        + QStringLiteral(";");
    // Only plat::AppError is caught and reported as false; any other exception passes to the
    // caller.
    try {
        ado::Connection prueba;
        prueba.setStoreTables(DB_Dll::TablasPrograma());
        prueba.Open(cadena, QString(), QString(), -1);
        prueba.Close();
        return true;
    } catch (const plat::AppError&) {
        return false;
    }
}

void frmAcceso::bcAceptar_Click()
{
    // EjecutarFrmAcceso reads this flag after exec returns.
    Aceptar = true;
    accept();
}

void frmAcceso::bcCancelar_Click()
{
    Aceptar = false;
    reject();
}

bool frmAcceso::EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto, const QStringList& argumentos)
{
    QProcess proceso;
    QEventLoop espera;
    // The connection is made before start, so a process that ends quickly still ends the loop.
    connect(&proceso, &QProcess::finished, &espera, &QEventLoop::quit);
    proceso.start(Archivo, argumentos);
    // A wait of -1 has no time limit.
    if (!proceso.waitForStarted(-1)) {
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
        return false;
    }
    // If the process has already finished, its finished signal has already been emitted, and exec
    // would wait with nothing left to end it.
    if (proceso.state() != QProcess::NotRunning)
        espera.exec();   // the window stays responsive while the command runs
    // A crash, or any non-zero exit code, counts as a failure.
    const bool ok = proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
    if (!ok)
        ErrDevuelto = QStringLiteral("Error al ejecutar el comando");
    return ok;
}

void frmAcceso::CmdRegistrar_Click()
{
    brindel::Utilidades util;
    // The registry key is "DATABASE / SERVER", upper-cased and without the port: database "ventas"
    // on server "srv01,1500" gives "VENTAS / SRV01".
    const QString claveServidor = bases::SepararPuerto(vb::Trim(TxtServidor->text().toUpper()), nullptr);
    const QString nombre = vb::Trim(TxtDbName->text().toUpper()) + QStringLiteral(" / ") + claveServidor;

    DatosBase(nombre);
    // A non-empty server for that name means the entry is already registered, and nothing is
    // written.
    if (!vb::Trim(ServidorEncontrado).isEmpty()) {
        plat::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "), mb::Information, QStringLiteral("Atencion"));
        return;
    }
    // A port that reads as 0 becomes 1433, which is then stored in Puerto as a number.
    long puerto = static_cast<long>(util.ValorMoneda(TxtPuerto->text()));
    if (puerto == 0)
        puerto = 1433;
    Puerto = static_cast<qlonglong>(puerto);

    // The trimmed values are written back into the boxes, so what is validated and registered
    // matches what the user sees.
    TxtServidor->setText(vb::Trim(TxtServidor->text()));
    TxtUserId->setText(vb::Trim(TxtUserId->text()));
    TxtUserPassword->setText(vb::Trim(TxtUserPassword->text()));
    TxtDbName->setText(vb::Trim(TxtDbName->text()));
    const QString servidorTexto = TxtServidor->text();
    const QString dbName = TxtDbName->text();

    // The entries file is comma-separated and quoted, so a comma, quote or line break in these
    // fields is refused before any login is tried.
    if (!bases::CampoValido(nombre) || !bases::CampoValido(dbName) || !bases::CampoValido(servidorTexto)) {
        plat::MsgBox(QStringLiteral("Los datos de la conexion no pueden contener comas, comillas ni saltos de linea"),
                     mb::Information, QStringLiteral("Atencion"));
        return;
    }

    // The port is joined to the server only for the test connection; the entry records the server
    // text as it was typed.
    const QString servidorConexion = servidorConPuerto(servidorTexto, puerto);
    auto escribir = [&] {
        try {
            // The database name fills three arguments. A failure is shown here and not passed on,
            // so the helper launch and the list reload still run.
            RegistrarBaseEnArchivo(nombre, dbName, dbName, dbName, servidorTexto, QString(), false);
        } catch (const plat::AppError& e) {
            plat::MsgBox(QStringLiteral("SQL Server start failed.  ") + vb::CR + QStringLiteral("SQL-DMO error:  ")
                         + (e.Number() > 0 ? QStringLiteral(" ") : QString()) + QString::number(e.Number())
                         + QStringLiteral(" ") + e.Description());
        }
    };

    // The suite's convention: a database account named like the database itself.
    const bool convencion = !vb::Same(plat::Settings::Value(QStringLiteral("RegistroLoginConvencional"), QStringLiteral("SI")),
                                      QStringLiteral("NO"));
    // The database-named account is tried with the database name, upper-cased, as both user and
    // password; if that fails, the typed credentials are tried.
    if (convencion && ExisteBaseDeDatos(servidorConexion, dbName.toUpper(), dbName.toUpper(), dbName.toUpper(),
                                        QStringLiteral("SQLOLEDB"))) {
        escribir();
    } else {
        DB_Dll prueba;
        prueba.gServidor = servidorConexion;
        prueba.gUsuario = TxtUserId->text();
        prueba.gUserPassWord = TxtUserPassword->text();
        prueba.gDBName = dbName;
        prueba.OpenServerADODB(false, 3, QString(), false, true);
        // When the typed credentials fail as well, only the notice is shown and nothing is
        // registered.
        if (!prueba.gOpenFlag) {
            plat::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + servidorTexto
                             + QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                         mb::Information, QStringLiteral("AVISO AL OPERADOR"));
            return;
        }
        escribir();
        // The connection only served the test: a failure closing it changes nothing.
        plat::GoOnAfterError([&] { prueba.gCnn().Close(); });
    }

    // The optional ODBC set-up helper, when this installation names one.
    const QString ayudante = plat::Settings::Value(QStringLiteral("OdbcHelper"));
    // The helper is started only when it is executable, and it is detached, so registration does
    // not wait for it.
    if (!ayudante.isEmpty() && QFileInfo(ayudante).isExecutable())
        QProcess::startDetached(ayudante, {QStringLiteral("Server=") + servidorTexto + QStringLiteral(";DB=") + dbName
                                           + QStringLiteral(";")});
    // The list is reloaded so that the new entry appears and the first entry is selected again.
    llenarlist();
}

void frmAcceso::CmdLineaComando_Click()
{
    brindel::Utilidades util;
    QString carpeta = gCarpetaEscritorio;
    QString ruta;
    QByteArray contenido;
    const std::vector<plat::Step> pasos = {
        [&] {
            // An empty override falls back to the user's desktop; if no desktop folder is found
            // either, the steps stop with error 76.
            if (carpeta.isEmpty())
                carpeta = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            if (carpeta.isEmpty())
                throw plat::AppError(76, QStringLiteral("No se encontró la carpeta del escritorio"));
            ruta = QDir(carpeta).filePath(kNombreAcceso + QStringLiteral(".desktop"));
        },
        [&] {
            // The program's own path is used both for Exec (quoted by citarExec) and for Icon.
            const QString programa = QDir(plat::AppFiles::ProgramFolder()).filePath(plat::AppFiles::ExeName());
            contenido = (QStringLiteral("[Desktop Entry]\nType=Application\nName=") + kNombreAcceso
                         + QStringLiteral("\nExec=") + citarExec(programa) + QStringLiteral("\nIcon=") + programa
                         + QStringLiteral("\nTerminal=false\n"))
                            .toUtf8();
        },
        [&] {
            if (!plat::AppFiles::WriteWhole(ruta, contenido))
                throw plat::AppError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta);
            // This gives the owner read, write and execute, and gives group and others read and
            // execute.
            QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
        },
    };
    // An error in any step goes to TratarError, whose answer RunSteps receives.
    plat::RunSteps(pasos, [&](const plat::AppError& e) { return util.TratarError(e); });
}

void frmAcceso::CargarDatos(const DatosAcceso& datos)
{
    TxtDbName->setText(datos.DbName);
    TxtServidor->setText(datos.Servidor);
    TxtUserId->setText(datos.Usuario);
    TxtUserPassword->setText(datos.Password);
    TxtPuerto->setText(datos.Puerto.isEmpty() ? QStringLiteral("1433") : datos.Puerto);
    // Any Plataforma above 0 selects ORACLE, and 0 or a negative value selects SQL Server.
    CboPlataformaDB->setCurrentIndex(datos.Plataforma > 0 ? 1 : 0);
}

DatosAcceso frmAcceso::LeerDatos() const
{
    DatosAcceso d;
    d.Servidor = TxtServidor->text();
    d.Puerto = TxtPuerto->text();
    d.DbName = TxtDbName->text();
    d.Usuario = TxtUserId->text();
    d.Password = TxtUserPassword->text();
    d.Plataforma = CboPlataformaDB->currentIndex() > 0 ? 1 : 0;
    return d;
}

bool EjecutarFrmAcceso(DatosAcceso& datos)
{
    frmAcceso dialogo;
    dialogo.CargarDatos(datos);
    // Closing the window from its frame leaves Aceptar false, so datos is left unchanged, just as
    // with Cancelar.
    dialogo.exec();
    if (!dialogo.Aceptar)
        return false;
    datos = dialogo.LeerDatos();
    return true;
}
