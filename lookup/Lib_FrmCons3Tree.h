#pragma once
// The tree dialog of the lookups: codes that nest (families, accounts, positions) shown
// as a tree in which a code hangs under a shorter code; a check passes down to the
// nodes below. The driver sets SQL, CampoDevuelto and CheckBoxes, shows it modally and
// reads ValorDevuelto and Valores back.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Lib_FrmCons3Tree : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);
    ~Lib_FrmCons3Tree() override;

    // ---- public members ---------------------------------------------------------------
    QString SQL;
    QString CampoDevuelto;                          // "IDFAMILIA", "IDPOSICION", "CODIGO" mean something here
    std::shared_ptr<QStringList> CmpsDevueltos;     // cleared by Cancelar
    bool CheckBoxes = false;
    QVariant ValorDevuelto;
    std::shared_ptr<QStringList> Valores;           // checked nodes' values
    // The list dialog's other public members, so a caller written for either dialog
    // compiles with both; the tree reads none of them (it loads its own statement on
    // gDB, keeps its own order and has no quantities).
    QString gConnString;
    QString FiltroInicial, CampoBusqueda;
    bool OrdenarPorLwv = false;
    std::shared_ptr<QList<double>> Cantidades;
    bool UsaCantidades = false;

    // The family statement (families hung under the nearest shorter code before them).
    static QString SentenciaFamilias();

    void ArmarTreeVFamilias();

    // ---- life and events ------------------------------------------------------------------
    void Cargar();                 // Form_Load
    void Descargar();              // Form_Unload
    void ResponderSinMostrar(const QVariant& valor);
    void CmbSearch_KeyDown(int Index, int KeyCode, int Shift);
    void CmbSearch_Change(int Index);
    void TreeV_NodeCheck(QTreeWidgetItem* nodo);
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdNueva_Click();

    // ---- nodes, for tests ---------------------------------------------------------------------
    QTreeWidgetItem* Nodo(const QString& clave) const;   // by key ("A" + code), case ignored
    QString ClaveDe(const QTreeWidgetItem* nodo) const;
    QString PadreDe(const QString& clave) const;         // the parent's key, "" for the root
    int CantidadNodos() const { return int(nodos_.size()); }
    QTreeWidgetItem* NodoSeleccionado() const;
    void Seleccionar(const QString& clave);
    bool Marcado(const QString& clave) const;
    void Marcar(const QString& clave, bool marcado);     // as the operator's click: propagates

    // ---- controls ---------------------------------------------------------------------------
    QWidget* picFields = nullptr;
    QTreeWidget* TreeV = nullptr;
    QVector<QLineEdit*> CmbSearch;
    QLabel* lblFieldName = nullptr;
    QWidget* Frame1 = nullptr;
    QPushButton* CmdNueva = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QMenu* MNU_Emergente = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void reject() override;

private:
    void ArmarTreeVAutomatico();
    // Root, statement and rows; false when the builder ends here.
    bool prepararArbol(const QString& sentencia, std::vector<QVariantList>& filas);
    QTreeWidgetItem* agregarNodo(QTreeWidgetItem* padre, const QString& clave, const QString& texto);
    void quitarNodos();

    bool cargado_ = false;
    bool propagando_ = false;
    QString sqlBase_;
    QString colaOrden_;
    QHash<QString, QTreeWidgetItem*> claves_;   // upper-cased key -> node
    QList<QTreeWidgetItem*> nodos_;             // in the order they were added
};
