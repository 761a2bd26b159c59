/*
 * Builds the notice banner in code, with every size converted from twips. Its twelve wheel frames
 * are drawn once into a shared list. Form_Load centres the window, resets Cancel, shows frame 1
 * and starts a 100 ms timer, and each tick advances the frame counter. The Cancel button only sets
 * a flag, which callers read through Cancelado.
 */
#include "controls/Lbf_CtrlDisplay.h"
#include "platform/ui/Twips.h"
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

constexpr int kAncho = 7845, kAlto = 2970;   // client area, twips

// Frame indice (0-based) draws twelve spokes 30 degrees apart, each grey by how many steps it
// trails the current spoke. For indice 3, spoke 3 is 40, spoke 2 is 62, and spoke 4 trails by 11
// and is capped at 220.
QPixmap DibujarCuadro(int indice)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16, 16);
    for (int rayo = 0; rayo < Lbf_CtrlDisplay::Cuadros; ++rayo) {
        // The spoke of this frame is darkest; the ones behind it fade out.
        const int atras = (indice - rayo + Lbf_CtrlDisplay::Cuadros) % Lbf_CtrlDisplay::Cuadros;
        const int gris = std::min(220, 40 + atras * 22);
        p.save();
        p.rotate(rayo * 30.0);
        p.setPen(QPen(QColor(gris, gris, gris), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -7), QPointF(0, -14));
        p.restore();
    }
    p.end();
    return QPixmap::fromImage(img);
}

} // namespace

const QList<QPixmap>& Lbf_CtrlDisplay::CuadrosRueda()
{
    // The lambda runs on the first call only; every window then shares the same twelve pixmaps.
    static const QList<QPixmap> cuadros = [] {
        QList<QPixmap> c;
        for (int i = 0; i < Cuadros; ++i)
            c << DibujarCuadro(i);
        return c;
    }();
    return cuadros;
}

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    setAutoFillBackground(true);

    // All geometry below is given in twips and converted for this widget's screen, so the layout
    // keeps its proportions across resolutions.
    const auto px = [this](int twips) { return plat::twips::ToPixels(twips, this); };
    setFixedSize(px(kAncho), px(kAlto));

    QFont letra = font();
    letra.setPointSize(12);
    letra.setBold(true);
    // The three text lines sit 360 twips apart, each spanning nearly the full 7845-twip width.
    const int tops[] = {240, 600, 960};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LblCtrol%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(letra);
        l->setGeometry(0, px(tops[i]), px(7815), px(255) + 4);
        LblCtrol[size_t(i)] = l;
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(px(3480), px(1320), px(1095), px(975));

    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    CmdDisplayCancelar->setGeometry(px(3120), px(2400), px(1695), px(375));
    connect(CmdDisplayCancelar, &QPushButton::clicked, this, &Lbf_CtrlDisplay::CmdDisplayCancelar_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);
}

Lbf_CtrlDisplay::~Lbf_CtrlDisplay() = default;

void Lbf_CtrlDisplay::Form_Load()
{
    if (QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // This restores the caption that an earlier Cancel changed to "Abortado".
    CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    cancelado_ = false;
    contador_ = 0;
    mostrarCuadro(1);
    // Where the display cannot blend windows the banner simply stays opaque.
    setWindowOpacity(200.0 / 255.0);
    Timer1->start();
}

// The counter runs 1 to 12 and shows that frame. When it reaches 12 it resets to 0, so the next
// tick shows frame 1 again.
void Lbf_CtrlDisplay::Timer1_Timer()
{
    ++contador_;
    mostrarCuadro(contador_);
    if (contador_ == Cuadros)
        contador_ = 0;
}

void Lbf_CtrlDisplay::CmdDisplayCancelar_Click()
{
    cancelado_ = true;
    CmdDisplayCancelar->setText(QStringLiteral("Abortado"));
}

// An out-of-range frame is ignored. Frame 1 maps to list entry 0, the image drawn with indice 0.
void Lbf_CtrlDisplay::mostrarCuadro(int cuadro)
{
    if (cuadro < 1 || cuadro > Cuadros)
        return;
    cuadro_ = cuadro;
    Image1->setPixmap(CuadrosRueda()[cuadro - 1]);
}
