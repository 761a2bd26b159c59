#pragma once
// The connection dialog: server, port, database, user, password and platform, the
// list of registered connections (BASES.TXT), registration of a new connection after
// a test login, and a desktop shortcut to the program.
#include "data/DB_Dll.h"
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget* parent = nullptr);

    // Controls, named as the callers know them.
    QLineEdit* TxtServidor = nullptr;
    QLineEdit* TxtPuerto = nullptr;
    QLineEdit* TxtDbName = nullptr;
    QLineEdit* TxtUserId = nullptr;
    QLineEdit* TxtUserPassword = nullptr;
    QComboBox* CboPlataformaDB = nullptr;
    QListWidget* lstBases = nullptr;
    QGroupBox* framAcceso = nullptr;
    QPushButton* bcAceptar = nullptr;
    QPushButton* bcCancelar = nullptr;
    QPushButton* CmdRegistrar = nullptr;
    QPushButton* CmdLineaComando = nullptr;

    // The dialog was closed with Aceptar.
    bool Aceptar = false;

    // Runs a program with its arguments (never through a shell) and waits for its end,
    // keeping the window responsive. True only when it ran and ended with exit code 0.
    bool EjecutarCmdRegDB(const QString& Archivo, QString& ErrDevuelto, const QStringList& argumentos = {});
    // Lists the registered connections; selects the first.
    void llenarlist();
    // Finds the entry named nombre (exact case) and keeps its values.
    void DatosBase(const QString& nombre);
    // Test login on a connection of its own; true when it opened.
    bool ExisteBaseDeDatos(const QString& Servidor, const QString& Dbname, const QString& Usuario,
                           const QString& Password, const QString& Proveedor);
    // Fills the boxes from the selected entry (user and password emptied).
    void AsignarDatosBase();
    // Shows the box's hint (as a placeholder, never as its text).
    void MensajeInicial(QLineEdit* ObjTxt);

    // Values of the entry found by DatosBase.
    QString ServidorEncontrado, DbEncontrada, UsuarioEncontrado, PasswordEncontrado;
    // Port of the entry shown (null while the form holds none).
    QVariant Puerto;
    // Full path of BASES.TXT in use.
    QString RutaBases;

    // Button actions (also what the buttons run).
    void bcAceptar_Click();
    void bcCancelar_Click();
    void CmdRegistrar_Click();
    void CmdLineaComando_Click();

    // Fills the four boxes and the platform from the connection values; an empty
    // port keeps the design-time "1433".
    void CargarDatos(const DatosAcceso& datos);
    // The boxes as they stand.
    DatosAcceso LeerDatos() const;

    // Where the desktop shortcut goes (tests point it elsewhere; empty = the user's desktop).
    static void SetCarpetaEscritorio(const QString& carpeta);
};

// Shows the dialog modally filled with `datos`; true when accepted (datos get the boxes).
bool EjecutarFrmAcceso(DatosAcceso& datos);
