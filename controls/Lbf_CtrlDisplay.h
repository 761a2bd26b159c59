#pragma once
// The notice banner's window: borderless, kept out of the task bar, white, about 78 %
// opaque where the display can blend windows. Three centred bold lines, a busy wheel
// turning one spoke every 100 ms and an optional Cancel button. Only Dll_Display uses
// it.
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QTimer;

class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int Cuadros = 12;   // frames of one turn of the wheel

    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);
    ~Lbf_CtrlDisplay() override;

    // Load: centred on the screen, Cancel reset, frame 1, the wheel turning.
    void Form_Load();
    // One animation step: the counter rises; frame "counter" shows; 12 wraps to 0.
    void Timer1_Timer();
    // The operator's Cancel: remembered until the window is discarded.
    void CmdDisplayCancelar_Click();

    bool Cancelado() const { return cancelado_; }
    int CuadroActual() const { return cuadro_; }   // 1 to 12
    // The wheel's frames (32 x 32, the dark spokes one step clockwise per frame).
    static const QList<QPixmap>& CuadrosRueda();

    std::array<QLabel*, 3> LblCtrol{};
    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* CmdDisplayCancelar = nullptr;

private:
    void mostrarCuadro(int cuadro);

    int contador_ = 0;
    int cuadro_ = 1;
    bool cancelado_ = false;
};
