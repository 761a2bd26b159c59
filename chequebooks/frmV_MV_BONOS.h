#pragma once
// The cheque-book entry form: one book entered, shown, printed once and voided. It
// proposes the next book and first voucher number, checks each box as it is left,
// and dispatches the toolbar's commands. The list form opens it modally; it also
// works as a top-level form, starting the run's services itself.
#include "chequebooks/Bonos.h"
#include "chequebooks/BonosGrabacion.h"
#include <QDialog>
#include <array>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class UtilMarq;
namespace ado { class Recordset; }

class frmV_MV_BONOS : public QDialog {
    Q_OBJECT
public:
    explicit frmV_MV_BONOS(QWidget* parent = nullptr);
    ~frmV_MV_BONOS() override;

    // A stored book is on show (set by the list form before Form_Load).
    bool lEsModificacion = false;
    // Opened by the list form: the run is already started, closing the window goes back.
    void setAbiertoPorLista(bool v) { abiertoPorLista_ = v; }

    void Form_Load(const QString& lineaComando = {});
    void Inicializa();
    void DetalleOn(bool on);
    void InicializaDetalle();
    void ActualizarDatos();
    void CampoValida(int Index);
    bool Datosvalidos();
    void UtilMarq1_Click(QString& BTag);
    void txtFields_KeyDown(int Index, int KeyCode, int Shift);

    // The box of a DataField (case ignored); nullptr when none.
    QLineEdit* Campo(const QString& dataField) const;

    // Read by tests and the list form.
    bool bNuevo = false;
    bool bBorrar = false;
    bool bGrabando = false;
    bool bError = false;
    int iCampoActual = 0;

    std::vector<QLineEdit*> txtFields;
    std::array<QLabel*, 3> lbldesc{};
    QLabel* lblHasta = nullptr;
    QLabel* lblCantidad = nullptr;
    QLabel* lblanulada = nullptr;
    QLabel* lblMsn = nullptr;
    QGroupBox* frmPrincipal = nullptr;
    QGroupBox* frmCuentas = nullptr;
    UtilMarq* UtilMarq1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SiguienteIdBono();
    void CmdConsultar();
    void MostrarRegistro(ado::Recordset& rs);
    void CalcularRango(const QString& dataField);
    void EnfocarLibro();
    // Printing and voiding act only on the book on show: a number typed over it is first
    // shown as Enter would show it (true), and the next command acts on that book.
    bool MostrarTecleado();
    // A book still being entered is stored or cancelled before it is printed or voided:
    // the one refusal both commands give then (true).
    bool RechazarNuevo();
    void Cerrar();
    void Error(const QString& mensaje);
    bonos::LibroNuevo LibroDeCajas() const;
    QString Texto(const QString& dataField) const;

    bonos::Configuracion cfg_;
    std::vector<bool> marcas_;
    QString mensaje_;
    bool abiertoPorLista_ = false;
    long long libroEnPantalla_ = 0;   // the stored book on show; 0 when none
    bool validando_ = false;
    bool descargado_ = false;
};
