#pragma once
// The program's startup form: the header of a range of voided vouchers (type, date,
// business unit, branch, letter, first and last number, customer), the list of
// numbers, and the three actions that build the list, store it and delete it.
// Closing the form ends the program.
#include "vouchers/Anulados.h"
#include "vouchers/Grabacion.h"
#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;
namespace plat {
class FlexGrid;
class PaintPacer;
}

class FrmQuelvani : public QWidget {
    Q_OBJECT
public:
    explicit FrmQuelvani(QWidget* parent = nullptr);
    ~FrmQuelvani() override;

    // Start-up: the run is started from lineaComando (empty: the process's own
    // command line), then the type list is filled and the form reset.
    void Form_Load(const QString& lineaComando = {});

    // ---- operations the store and delete runs share with the header --------------
    void Inicializa(int SoloDetalle);
    void CampoValida(QLineEdit* Texto);
    void CmdConsultar();
    void DetalleOn(int Off);
    bool Datosvalidos();

    // ---- event handlers -------------------------------------------------------------
    void txtFields_KeyDown(int Index, int KeyCode, int Shift);
    void cmdEjecutar_Click();
    void cmdGrabar_Click();
    void cmdEliminar_Click();
    void cmdSalir_Click();

    // Set by a failed validation and by a row that failed (-1 true, 0 false).
    int HayError = 0;
    // Index of the box that last had the focus.
    int CampoActual = 0;

    // ---- controls ---------------------------------------------------------------------
    QGroupBox* Frame1 = nullptr;
    QComboBox* cboTCs = nullptr;
    std::vector<QLineEdit*> txtFields;
    QLabel* lblCuenta = nullptr;
    plat::FlexGrid* MSFlexGrid1 = nullptr;
    plat::FlexGrid* MSFlexGrid2 = nullptr;
    PictureBox* picProgress = nullptr;
    QPushButton* cmdEjecutar = nullptr;
    QPushButton* cmdGrabar = nullptr;
    QPushButton* cmdEliminar = nullptr;
    QPushButton* cmdSalir = nullptr;

    // The box of a DataField (case ignored); nullptr when none.
    QLineEdit* Campo(const QString& dataField) const;
    // The caption and percentage last drawn on picProgress.
    QString UltimoTextoProgreso() const { return textoProgreso_; }
    double UltimoPorcentaje() const { return porcentaje_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CargarTiposComprobante();
    void InicializarGrillas(int SoloErrores);
    void GrabarComprobantes();
    void EliminarComprobantes();
    void Form_Unload();
    void AgregarFilaError(const anulados::FilaLista& fila, const QString& descripcion);
    // Lists row i and the listed rows after it as not done: the run stopped at row i
    // because another station kept the store.
    void ListarNoHechas(int i, bool eliminacion);
    // The store and the delete run: each listed row through porFila (its own
    // transaction), progress drawn, failures reported; a store kept by another station
    // ends the run with the rows it did not reach listed (true then).
    bool CorrerFilas(bool eliminacion, const std::function<anulados::ResultadoFila(const anulados::FilaLista&)>& porFila);
    bool FormKeyDown(int key);
    QString CodigoTipoElegido() const;
    void ColoresFoco(QLineEdit* caja, bool conFoco);
    bool ListaVacia() const;
    // Records the run's progress; draws it, and paints what the pacer holds, when the
    // pacer says a paint is due (always without a pacer).
    void Progreso(double porcentaje, const QString& texto, plat::PaintPacer* pintado = nullptr);

    bool enProceso_ = false;   // a list, store or delete run is going
    bool descargado_ = false;
    QString textoProgreso_;
    double porcentaje_ = 0;
    QString leyendaDibujada_;
};
