/*
 * Supplies the toolbar's icon strips. TiraIconos reads a strip image from a folder when the path
 * is a file that loads and is at least eight times as wide as it is high; otherwise it paints one
 * in memory, with colours chosen by the strip's file name. Painting goes through TiraDibujada,
 * which moves one painter across eight 32-pixel cells and has Dibujar draw the icon for each
 * index. CortarTira then cuts any strip into square icons whose side is the strip's height, so
 * read and painted strips are split the same way.
 */
#include "controls/UtilMarqIconos.h"
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace utilmarq {

namespace {

// Icons per strip. The painted width and the width check in TiraIconos both depend on it.
constexpr int kIconos = 8;
// Side in pixels of each painted icon. Every drawing coordinate in Dibujar assumes a 32 by 32
// cell.
constexpr int kLado = 32;

// Main and accent colour of each strip, so the styles are told apart at a glance.
struct Colores {
    QColor principal, acento;
};

// Compares the whole name exactly and case-sensitively. Any name other than these four falls
// through to the orange pair.
Colores ColoresDe(const QString& archivo)
{
    if (archivo == QLatin1String("ABM2021B.bmp"))
        return {QColor(30, 90, 170), QColor(120, 170, 230)};
    if (archivo == QLatin1String("ABM2021M.bmp"))
        return {QColor(128, 40, 40), QColor(210, 140, 110)};
    if (archivo == QLatin1String("ABM2021V.bmp"))
        return {QColor(30, 120, 60), QColor(140, 200, 120)};
    if (archivo == QLatin1String("ABM2021i.bmp"))
        return {QColor(70, 70, 80), QColor(170, 170, 180)};
    return {QColor(200, 110, 20), QColor(240, 190, 90)};
}

// Outlines a sheet with its top-right corner cut off and fills it white. The fold is drawn as two
// lines, from (19,3) down to (19,9) and then across to (25,9). The pen and brush stay set
// afterwards, and the caller replaces them in its next steps.
void Hoja(QPainter& p, const Colores& c)
{
    QPainterPath hoja;
    hoja.moveTo(7, 3);
    hoja.lineTo(19, 3);
    hoja.lineTo(25, 9);
    hoja.lineTo(25, 29);
    hoja.lineTo(7, 29);
    hoja.closeSubpath();
    p.setPen(QPen(c.principal, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(hoja);
    p.drawLine(QPointF(19, 3), QPointF(19, 9));
    p.drawLine(QPointF(19, 9), QPointF(25, 9));
}

// Draws icon indice into a cell whose top-left corner is the painter's origin. Indices 0 to 6 each
// pick their own picture, and every other index, 7 included, gets the door. The red pens are
// fixed, so the delete, cancel and exit marks keep their colour in every style.
void Dibujar(QPainter& p, int indice, const Colores& c)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (indice) {
    case 0:   // Nuevo: a blank sheet with a plus
        Hoja(p, c);
        p.setPen(QPen(c.acento, 3));
        p.drawLine(16, 13, 16, 23);
        p.drawLine(11, 18, 21, 18);
        break;
    case 1:   // Borrar: a cross
        p.setPen(QPen(QColor(190, 30, 30), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
        break;
    case 2:   // Reporte: a printer
        p.setPen(QPen(c.principal, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 4, 12, 9));
        p.setBrush(c.acento);
        p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 19, 14, 9));
        break;
    case 3:   // Consultar: a magnifier
        p.setPen(QPen(c.principal, 3));
        p.setBrush(c.acento.lighter(130));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.setPen(QPen(c.principal, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(19, 19, 27, 27);
        break;
    case 4:   // Planilla: a ruled sheet
        p.setPen(QPen(c.principal, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 5, 24, 22));
        // Fills the header band just inside the 1.5-pixel border (4 + 0.75 = 4.75, and 24 − 1.5 =
        // 22.5), so the accent does not cover the outline.
        p.fillRect(QRectF(4.75, 5.75, 22.5, 5), c.acento);
        for (int x : {12, 20})
            p.drawLine(x, 5, x, 27);
        for (int y : {11, 16, 21})
            p.drawLine(4, y, 28, y);
        break;
    case 5:   // Cancelar: a barred circle
        p.setPen(QPen(QColor(190, 30, 30), 3.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(16, 16), 11, 11);
        p.drawLine(QPointF(8.5, 23.5), QPointF(23.5, 8.5));
        break;
    case 6:   // Grabar: a diskette
        p.setPen(QPen(c.principal, 1.5));
        p.setBrush(c.principal);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(c.acento);
        p.drawRect(QRectF(8, 17, 16, 11));
        break;
    default:   // Cerrar: a door with an arrow out
        p.setPen(QPen(c.principal, 1.5));
        p.setBrush(c.acento);
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(14, 16, 28, 16);
        p.drawLine(23, 11, 28, 16);
        p.drawLine(23, 21, 28, 16);
        break;
    }
}

} // namespace

QPixmap TiraDibujada(const QString& archivo)
{
    // A premultiplied ARGB image with a transparent fill leaves the space around each drawing
    // clear. The image is 256 by 32 pixels (32 × 8 wide).
    QImage tira(kLado * kIconos, kLado, QImage::Format_ARGB32_Premultiplied);
    tira.fill(Qt::transparent);
    const Colores colores = ColoresDe(archivo);
    QPainter p(&tira);
    for (int i = 0; i < kIconos; ++i) {
        // save and restore around each translate keep the offsets from adding up. Without them,
        // icon i would start at 32 × i(i+1)/2 instead of 32 × i. They also undo the pen, brush and
        // render hint that Dibujar left.
        p.save();
        p.translate(i * kLado, 0);
        Dibujar(p, i, colores);
        p.restore();
    }
    // Painting is finished before the image becomes a pixmap.
    p.end();
    return QPixmap::fromImage(tira);
}

QPixmap TiraIconos(const QString& carpeta, const QString& archivo)
{
    const QString ruta = QDir(carpeta).filePath(archivo);
    // A missing path or a directory goes straight to the painted strip.
    if (QFileInfo(ruta).isFile()) {
        QPixmap leida(ruta);
        // A strip is accepted only if it is at least eight squares wide; for example, an image 24
        // pixels high needs a width of 192 or more. A wider image is returned as it is, and
        // CortarTira uses only its leftmost eight squares.
        if (!leida.isNull() && leida.height() > 0 && leida.width() >= leida.height() * kIconos)
            return leida;
    }
    // The fallback uses the same name to pick its colours, so a strip whose file is missing still
    // matches its style.
    return TiraDibujada(archivo);
}

QList<QPixmap> CortarTira(const QPixmap& tira)
{
    QList<QPixmap> iconos;
    // The side comes from the height, not from kLado, so a read strip of any size splits evenly;
    // in a strip 24 pixels high, icon 3 starts at x = 72.
    const int lado = tira.height();
    // Always yields kIconos pixmaps, ordered from the left.
    for (int i = 0; i < kIconos; ++i)
        iconos << tira.copy(i * lado, 0, lado, lado);
    return iconos;
}

} // namespace utilmarq
