#pragma once
// The grid's column chooser: a borderless list of the query's columns with check
// boxes, arrows to reorder, "Todos" and "Aplicar". The list logic is plain functions
// over the exchange texts; the dialog only shows it.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace controls {

// The dialog's list: entries in order with their check marks, and the key column
// taken off the list.
struct ListaCampos {
    QStringList entradas;
    QList<bool> marcadas;
    QString claveOculta;
};

// The load: chosen columns first (checked, in their order), the others unchecked in
// the order of gCampos, the last entry taken off as the key.
ListaCampos CargarListaCampos(const QString& gCampos, const QString& gOrdinalSel, const QString& gCamposSel);
// Apply: the checked entries with the key, their 1-based positions, and every entry
// in list order with the key.
void AplicarListaCampos(const ListaCampos& lista, QString& gCamposSel, QString& gOrdinalSel, QString& gCamposOrden);
// Up / down: the entry moves one place and arrives unchecked; the selection follows.
// Returns false when it cannot move.
bool SubirCampo(ListaCampos& lista, int& seleccion);
bool BajarCampo(ListaCampos& lista, int& seleccion);

// The stored form of a chosen list: "|" for "," and no blanks outside brackets.
QString ValorGuardado(const QString& camposSel);
// A stored choice read back is used only when each item is a probed column, a
// probed date column in its conversion, or the key.
bool ValorValido(const QString& camposSel, const QStringList& nombres, const QString& clave);
// The program key: name and command line without the connection values (@server,
// @dbname, @usuario, @Password), cut to 100 characters.
QString ClaveFormulario(const QString& programa, const QString& lineaComando);

class FrmCampos : public QDialog {
    Q_OBJECT
public:
    explicit FrmCampos(QWidget* parent = nullptr);

    QString gCampos;
    QString gCamposSel;
    QString gOrdinalSel;
    QString gCamposOrden;
    bool Cancelar = false;

    void Form_Load();
    void CmdAplica_Click();
    void CmdAll_Click();
    void ImgSube_Click();
    void ImgBaja_Click();
    void ImgCancelar_Click();
    // Esc and closing the window are the close picture: nothing is applied.
    void reject() override;

    QLabel* Label1 = nullptr;
    QToolButton* ImgCancelar = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* LstLista = nullptr;
    QToolButton* ImgSube = nullptr;
    QToolButton* ImgBaja = nullptr;
    QPushButton* CmdAll = nullptr;
    QPushButton* CmdAplica = nullptr;

private:
    ListaCampos leerLista() const;
    void mostrarLista(const ListaCampos& lista, int seleccion);
    QString claveOculta_;
};

} // namespace controls
