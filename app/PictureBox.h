#pragma once
// A small drawing surface standing in for a picture box: BarraProgreso paints into
// its image and the widget shows the image. It draws without being shown, so the
// image can be read back under the offscreen platform.
#include <QImage>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Kept for the drawing code's habit; the image always keeps what was drawn.
    bool AutoRedraw = false;

    // The canvas, sized to the widget (re-created blank when the widget is resized).
    QImage& Imagen();
    const QImage& Imagen() const { return imagen_; }
    // Clears the canvas to the background colour (white unless set).
    void Cls();
    QColor ColorFondo = Qt::white;
    QColor ColorTexto = Qt::black;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage imagen_;
};
