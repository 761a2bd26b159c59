#pragma once
// The list dialog of the lookups: the rows of one SELECT statement in a list with a
// search box over each column, sorting by a column, check marks and quantities. The
// driver (Lib_ClsCons3) fills the public members, shows the dialog modally, reads the
// results back from the same members and unloads it.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class QAction;

namespace ado { class Recordset; }

class Lib_FrmCons3 : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget* parent = nullptr);
    ~Lib_FrmCons3() override;

    // ---- public members, set by the caller and read back -------------------------------
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;   // colour numbers of the stock levels
    QString MuestraStock;                                  // "SI" colours article rows by stock
    QString SQL;                                           // the statement
    QString CampoDevuelto;                                 // column whose value is returned
    std::shared_ptr<QStringList> CmpsDevueltos;            // columns returned for one chosen row
    bool CheckBoxes = false;                               // rows carry check boxes
    QString gConnString;                                   // handed over by the driver; the list runs on gDB
    QVariant ValorDevuelto;                                // returned value
    QString FiltroInicial;                                 // put into the first box after each load
    QString CampoBusqueda;                                 // handed over by the driver; the boxes name their columns
    bool OrdenarPorLwv = false;                            // the list sorts its rows after each load
    std::shared_ptr<QStringList> Valores;                  // returned values (null: no collection)
    std::shared_ptr<QList<double>> Cantidades;             // quantities, in step with Valores
    bool UsaCantidades = false;                            // Insert/Delete change quantities
    QString ValoresDefault;                                // pre-checked values; "@10" widens columns
    bool CfgUsaConsultaLIKE = false;                       // F5 searches anywhere in the column
    bool GrabarCfg = false;                                // save the column widths on unload
    bool UsarUDBC = false;                                 // read through gDB2 instead of gDB

    // ---- public operations ----------------------------------------------------------------
    void CalcularAncho();
    void Leer(long Cdesde = 1, short Cuantas = 0);
    void Encolumnar();
    // 1-based row whose column Clave + 1 begins with QueValor (trimmed, case ignored); 0 none.
    long Busqueda(long Clave, const QString& QueValor);
    // 1-based column whose header equals Columna (trimmed, case ignored); 0 none.
    short IndiceColumna(const QString& Columna);

    // ---- life ----------------------------------------------------------------------------
    // The load: columns, rows, widths from SQL. Run by the first display, by the driver
    // before it clears check marks, and again by every re-query.
    void Cargar();
    // The unload: saves the widths when GrabarCfg, removes the rows.
    void Descargar();
    // Shows or hides the check boxes of the rows (their marks are kept either way).
    void MostrarCasillas(bool mostrar);
    // Answers without reading anything (test presenters of other forms).
    void ResponderSinMostrar(const QVariant& valor);

    // ---- events (the controls call them; tests may too) ---------------------------------------
    void CmbSearch_GotFocus(int Index);
    void CmbSearch_LostFocus(int Index);
    void CmbSearch_KeyDown(int Index, int KeyCode, int Shift);
    void CmbSearch_Change(int Index);
    void ListView1_KeyDown(int KeyCode, int Shift, const QString& texto = {});
    void ListView1_ColumnClick(int columna);   // 0-based
    void HScroll1_Change();
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdNueva_Click();
    void cmdTodos_Click();
    void CmdNuevo_Click();
    void Form_KeyDown(int& KeyCode, int Shift);

    // ---- rows, for the option lists and for tests ---------------------------------------------
    int Filas() const;
    int Columnas() const;
    QString Celda(int fila, int columna) const;   // 0-based
    bool Marcada(int fila) const;
    void Marcar(int fila, bool marcada);
    int FilaSeleccionada() const;   // -1 when none
    void Seleccionar(int fila);
    QTreeWidgetItem* AgregarFila(const QString& texto);
    void QuitarColumnas();
    void AgregarColumna(const QString& encabezado, int anchoTwips);
    QString TablaConsulta() const { return tablaConsulta_; }
    QString SQLInicial() const { return sqlInicial_; }
    QString SQLBase() const { return sqlBase_; }
    int ClaveOrden() const { return claveOrden_; }
    bool OrdenDescendente() const { return descendente_; }
    int IndiceBusqueda() const { return indiceBusqueda_; }
    // Column widths in twips, first column first.
    QList<long> AnchosColumnas() const;
    int Twips(int pixeles) const;
    int Pixeles(double twips) const;

    // ---- controls ---------------------------------------------------------------------------
    QTreeWidget* ListView1 = nullptr;
    QVector<QLineEdit*> CmbSearch;
    QWidget* picFields = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QWidget* Frame1 = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QPushButton* CmdNueva = nullptr;
    QPushButton* CmdNuevo = nullptr;
    QPushButton* cmdTodos = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblFieldName = nullptr;
    QMenu* MNU_Emergente = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void reject() override;

private:
    QLineEdit* caja(int i);
    void colocarCajas();
    void disposicion();
    void leerAnchos();
    void grabarAnchos();
    void ordenar();
    QString textoColumna(QTreeWidgetItem* fila, int c) const;
    QTreeWidgetItem* filaSeleccionada() const;
    void cambiarCantidad(int delta);
    void ingresarCantidad();
    void informarFaltante();

    bool cargado_ = false;
    bool casillas_ = false;
    bool esConsultaArticulos_ = false;
    QString sqlInicial_;
    QString sqlBase_;
    QString colaOrden_;
    QString tablaConsulta_;
    int indiceBusqueda_ = 0;
    bool ordenada_ = false;
    int claveOrden_ = 0;
    bool descendente_ = false;
    bool enCambio_ = false;
    ado::Recordset* rs_ = nullptr;   // open only during a load
    int anchoBotonAceptar_ = 0;
    int anchoBotonCancelar_ = 0;
};
