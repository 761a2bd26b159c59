#pragma once
// The paged database grid: any SELECT the host hands it, one page at a time, with a
// filter bar (search, page size, toolbar) and a command bar (pages, sort, columns).
// The text of every statement comes from GridQuery; this class runs them on the
// main connection, which it borrows and never releases.
#include "controls/GridQuery.h"
#include "controls/ZbDbGridDiseno.h"
#include "platform/ui/FlexGrid.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QKeyEvent;
class QMouseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace ado { class Recordset; }

namespace controls {

class PaginasModelo;

class ZbDbGrid : public QWidget {
    Q_OBJECT
public:
    // A new instance: the defaults of a grid placed on a form for the first time.
    explicit ZbDbGrid(QWidget* parent = nullptr);
    ~ZbDbGrid() override;

    // ---- saved design values ------------------------------------------------------
    // Reads a host form's saved values; a missing entry takes its reading default.
    void LeerPropiedades(const QVariantMap& bolsa);
    QVariantMap EscribirPropiedades() const;

    // ---- methods ------------------------------------------------------------------
    void LoadZbDBGrid();
    QString EquiCampo(const QString& Campo, bool Equivalencia) const { return q_.EquiCampo(Campo, Equivalencia); }
    void Inicializa();
    void LeerCampos();
    void GrabaCampos();
    void ImgOrdenAsc_Click();
    void ImgOrdenDesc_Click();
    void CargarGrid();
    void AsignarOrdinal();
    void AjustarColumnas();
    void CargarPagina(int& Cual);
    void CargarPaginas();
    void CargarCampos();

    // ---- properties ---------------------------------------------------------------
    QString ConString() const { return pConnString; }
    void setConString(const QString& valor);
    QString SQL() const { return q_.SQL; }
    void setSQL(const QString& valor) { q_.SQL = valor + QLatin1Char(' '); }
    QString PrimaryKey() const { return q_.PrimaryKey; }
    void setPrimaryKey(const QString& valor) { q_.PrimaryKey = valor; }
    int Find() const { return q_.Find; }
    void setFind(int valor);
    int Order() const { return q_.Order; }
    void setOrder(int valor);
    long AlignCommandBar() const { return alignCommandBar_; }
    void setAlignCommandBar(long valor) { alignCommandBar_ = valor; }
    long AlignFilterBar() const { return alignFilterBar_; }
    void setAlignFilterBar(long valor) { alignFilterBar_ = valor; }
    long PageSize() const { return q_.PageSize; }
    void setPageSize(long valor) { q_.PageSize = valor; }
    bool AnchoColFijo() const { return anchoColFijo_; }
    void setAnchoColFijo(bool valor) { anchoColFijo_ = valor; }
    QString CamposSel() const { return q_.CamposSel; }
    void setCamposSel(const QString& valor) { q_.CamposSel = valor; }
    QString Campos() const { return q_.Campos; }
    void setCampos(const QString& valor) { q_.Campos = valor; }
    QString OrdinalSel() const { return ordinalSel_; }
    void setOrdinalSel(const QString& valor) { ordinalSel_ = valor; }
    bool Columnas() const { return columnas_; }
    void setColumnas(bool valor) { columnas_ = valor; }
    bool OcultarOrdenar() const { return ocultarOrdenar_; }
    void setOcultarOrdenar(bool valor) { ocultarOrdenar_ = valor; }
    QString OrderBy() const { return q_.OrderBy; }
    void setOrderBy(const QString& valor) { q_.OrderBy = valor; }
    int OrdenSent() const { return q_.OrdenSent; }
    void setOrdenSent(int valor) { q_.OrdenSent = valor; }
    int PaginaActual() const { return paginaActual_; }
    int UltimaPagina() const { return ultimaPagina_; }
    int FormatDate() const { return q_.FormatDate; }
    void setFormatDate(int valor) { q_.FormatDate = valor; }

    // ---- public fields ------------------------------------------------------------
    plat::FlexGrid* MsFlexGrid = nullptr;
    QLineEdit* TxtEdit = nullptr;
    QString pConnString;
    bool pColorIntercalado = false;
    bool pPintaFilaSel = false;

    // ---- the inner grid's current cell and cell looks (row 0 is the header) --------
    int Row() const { return fila_; }
    int Col() const { return columna_; }
    void setRowCol(int row, int col);
    QColor CellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);
    bool CellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);

    // ---- state seen by tests and the column chooser --------------------------------
    long TotalRegistros() const { return totalRegistros_; }
    QString FiltroBusqueda() const { return q_.FiltroBusqueda; }
    QString UltimaConsulta() const { return q_.UltimaConsulta; }
    QString ColumnasFecha() const { return q_.ColumnasFecha; }
    QString CamposTodos() const { return q_.CamposTodos; }
    QString ClausulaWhere() const { return q_.ClausulaWhere; }
    const GridQuery& Consulta() const { return q_; }
    QString UltimaSentencia() const { return ultimaSentencia_; }   // the last page statement sent
    bool Cargando() const { return cargando_; }

    // What the Excel button runs with the last counted query (the Excel export unless
    // a test installs another).
    using Exportador = std::function<void(QString& sql)>;
    static void SetExportador(Exportador exportador);
    // The column chooser: fills gCampos/gOrdinalSel/gCamposSel, shows, reads back.
    struct EleccionColumnas {
        QString gCampos, gOrdinalSel, gCamposSel, gCamposOrden;
        bool Cancelar = true;
    };
    using Selector = std::function<void(EleccionColumnas&)>;
    static void SetSelectorColumnas(Selector selector);   // empty restores FrmCampos


    // ---- child controls (names as the operator's side refers to them) ---------------
    plat::FlexGrid* MSFlexGrid1 = nullptr;
    QLineEdit* txtEdit1 = nullptr;
    QFrame* FrmFiltros = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CboFiltroCampo = nullptr;
    QLineEdit* txtBuscar = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CboRegistros = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QToolButton* btnBuscar = nullptr;
    QMenu* menuBuscar = nullptr;
    QAction* accBuscar = nullptr;
    QAction* accActualizar = nullptr;
    QAction* accAjustaCol = nullptr;
    QAction* accExcel = nullptr;
    QFrame* FrmComandos = nullptr;
    QLabel* lblPagSelect = nullptr;
    QComboBox* cboPagSelect = nullptr;
    QLabel* lblPaginas = nullptr;
    QPushButton* cmdPrimero = nullptr;
    QPushButton* cmdAnterior = nullptr;
    QPushButton* cmdSiguiente = nullptr;
    QPushButton* cmdUltimo = nullptr;
    QPushButton* cmdColumnas = nullptr;
    QToolButton* ImgOrdenN = nullptr;
    QToolButton* ImgOrdenAsc = nullptr;
    QToolButton* ImgOrdenDesc = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QToolButton* btnOrden = nullptr;
    QMenu* menuOrden = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* panelOrden = nullptr;
    QProgressBar* Pbar = nullptr;
    QPushButton* CmdCancel = nullptr;

    // ---- operator's side (also driven by tests) ------------------------------------
    void cmdPrimero_Click();
    void cmdAnterior_Click();
    void cmdSiguiente_Click();
    void cmdUltimo_Click();
    void cboPagSelect_Click();
    void CboRegistros_Click();
    void CmdCancel_Click() { cancelarCarga_ = true; }
    void Toolbar1_ButtonClick(const QString& clave);
    void Toolbar1_ButtonMenuClick(int indice);
    void Toolbar2_ButtonMenuClick(int indice);
    void ImgOrdenN_Click();
    void cmdColumnas_Click();
    void Buscar();

signals:
    void PaginaCargada(int& PageNumber);
    void ColumnasAjustadas();
    void MsFlexGridClick();
    void MsFlexGridDblClick();
    void MsFlexGridGotFocus();
    void MsFlexGridLostFocus();
    void MsFlexGridEnterCell();
    void MSFlexGridKeyDown(int& KeyCode, int& Shift);
    void MSFlexGridKeyPress(int& KeyAscii);
    void MSFlexGridLeaveCell();
    void MSFlexGridMouseDown(int& Button, int& Shift, float& X, float& Y);
    void MSFlexGridRowColChange();
    void MSFlexGridKeyUp(int& KeyCode, int& Shift);
    void txtEditChange();
    void txtEditClick();
    void txtEditDblClick();
    void txtEditGotFocus();
    void txtEditLostFocus();
    void txtEditKeyDown(int& KeyCode, int& Shift);
    void txtEditKeyPress(int& KeyAscii);
    void txtEditMouseDown(int& Button, int& Shift, float& X, float& Y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    // Raises a KeyDown (and a KeyPress for a printable key) of an inner control;
    // returns the key code the host left.
    int teclaAbajo(QKeyEvent* ke, void (ZbDbGrid::*abajo)(int&, int&), void (ZbDbGrid::*pulsada)(int&));
    void raton(QMouseEvent* me, void (ZbDbGrid::*senal)(int&, int&, float&, float&));
    void marcarMenu(QMenu* menu, int valor);
    void clickMenu(QMenu* menu, int indice);
    void MostrarPagina();
    void SincronizarControles();
    void MSFlexGrid1_KeyDown(int keyCode);
    void ordenar(int sentido);
    // The sort survives a reload only while its columns are still in the statement.
    void conservarOrden();
    // How many columns before column c carry its caption; the column of the vez-th
    // caption so (cols() when there is none).
    int vezColumna(int c) const;
    int columnaDe(const QString& titulo, int vez) const;
    // The first data column wider than 20 twips (1 when none is; 0 without data columns).
    int primeraColumnaVisible() const;
    // The cursor on the first row's first shown column, scrolled to the left.
    void alPrincipio();
    void CboRegistros_KeyDown();
    void resaltarCelda(int row, int col, bool entrar);
    void seleccionarColumna(int col);
    void celdaActualCambio(int row, int col);
    void llenarGrid(ado::Recordset& rs);
    void limpiarEstilos();
    void actualizarPaginas(int paginas);
    void actualizarEstado();
    DialectoGrid dialecto() const;
    int anchoX(int letras) const;   // twips of a text of n letters "X"

    GridQuery q_;
    PaginasModelo* paginas_ = nullptr;
    long alignCommandBar_ = 2;
    long alignFilterBar_ = 1;
    bool anchoColFijo_ = false;
    QString ordinalSel_;
    bool columnas_ = false;
    bool ocultarOrdenar_ = false;
    int paginaActual_ = 1;
    int ultimaPagina_ = 0;
    long totalRegistros_ = 0;
    bool cancelarCarga_ = false;
    bool cargandoLista_ = false;   // the page-size list is being changed: the selector loads nothing
    bool cargando_ = false;        // a load runs: navigation, sorting and search wait
    bool mostrando_ = false;       // MostrarPagina chooses the page: the selector loads it
    bool claveAlDia_ = false;      // the key was just told by a load: its count keeps it
    int columnaOrden_ = 0;
    QString nombreOrden_;          // caption of the sorted column: a reload finds it by name
    int vezOrden_ = 0;             // which of the columns under that caption
    int pulsosArriba_ = 0;
    int pulsosAbajo_ = 0;
    int fila_ = 0;
    int columna_ = 0;
    bool moviendoCelda_ = false;
    QString ultimaSentencia_;
    std::vector<int> decimales_;   // per grid column, the decimals its amounts show (-1: as they read)
    struct Estilo {
        QColor fondo;
        bool negrita = false;
    };
    QHash<quint64, Estilo> estilos_;
    friend class CeldaDelegado;
    friend class EncabezadoGrid;
};

} // namespace controls
