// The error report, the skin and form style, the progress bar and small utilities.
#include "app/ModGlobal.h"
#include "app/ModGlobal_Internal.h"
#include "app/PictureBox.h"
#include "platform/AppFiles.h"
#include "platform/ui/ColorBgr.h"
#include "platform/Prompter.h"
#include "platform/Secrets.h"
#include "platform/Vb.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The passwords the program holds: the main connection's and the statistics database's.
QStringList clavesEnUso()
{
    // The statistics password is always masked; the main connection's password is masked only
    // while a connection object exists.
    QStringList claves{modglobal::ClaveEstadisticas()};
    if (GDBExists())
        claves << gDB().gUserPassWord;
    return claves;
}

bool agregarAlLog(const QString& archivo, const QByteArray& bytes)
{
    return plat::AppFiles::AppendText(archivo, bytes, true);
}

// Format(valor, "###"): the whole number, halves away from zero; nothing for 0.
QString formatoNumeral(double valor)
{
    // 49.6 gives "50" and -2.5 gives "-3". Anything that rounds to zero, such as 0.4 or -0.4,
    // gives an empty text.
    const double r = std::round(valor);
    if (r == 0)
        return QString();
    return QString::number(qlonglong(r));
}

} // namespace

// ---- error report ----------------------------------------------------------------------

QString ArchivoLogManejoErrores()
{
    return plat::AppFiles::PathFor(QStringLiteral("ZBERR.LOG"));
}

int ManejoErrores(const plat::AppError& e, int botones, const QString& rutina)
{
    const QString archivo = ArchivoLogManejoErrores();
    agregarAlLog(archivo, QByteArray());
    if (e.Number() == 0)
        return 0;
    // Passwords in use are masked in the description before it is shown and before it is logged.
    const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(e.Number())
        + QStringLiteral(") ") + vb::Trim(plat::MaskPasswords(e.Description(), clavesEnUso()));
    const QString titulo = rutina.isEmpty()
        ? e.Source() + QStringLiteral(" Aviso al operador!!! - 2 ")
        : e.Source() + QStringLiteral(" - ") + rutina + QStringLiteral(" Aviso al operador!!! - 2 ");
    // A negative botones asks with Abort, Retry and Ignore and the critical icon. The answer's
    // code is both logged and returned.
    const plat::Answer respuesta =
        plat::Ask(mensaje, botones < 0 ? plat::mb::AbortRetryIgnore + plat::mb::Critical : botones, titulo);
    const QString prefijo = rutina.isEmpty() ? QString() : QStringLiteral("- ") + rutina;
    const QString linea =
        brindel::LineaLogError(QDateTime::currentDateTime(), prefijo, mensaje, respuesta.code, respuesta.held);
    agregarAlLog(archivo, (linea + vb::CRLF).toUtf8());
    return respuesta.code;
}

namespace modglobal {
void AnotarEnLog(const QString& rutina, const QString& mensaje)
{
    // Uses the same line format as ManejoErrores, with answer 0 and no question asked.
    const QString linea = brindel::LineaLogError(QDateTime::currentDateTime(), QStringLiteral("- ") + rutina, mensaje, 0);
    agregarAlLog(ArchivoLogManejoErrores(), (linea + vb::CRLF).toUtf8());
}
} // namespace modglobal

// ---- skin and form style ---------------------------------------------------------------

QString ArchivoSkin(int estilo)
{
    // Styles 1 to 4 choose their own sheet. Any other number, including the 0 that a non-numeric
    // setting yields, gets the default sheet.
    switch (estilo) {
    case 1: return QStringLiteral(":/skins/Vista.qss");
    case 2: return QStringLiteral(":/skins/WinXP.Luna.qss");
    case 3: return QStringLiteral(":/skins/WinXP.Royale.qss");
    case 4: return QStringLiteral(":/skins/iTunes.qss");
    default: return QStringLiteral(":/skins/Office2007.qss");
    }
}

void AplicarSkin(QWidget* frm)
{
    // Reads the current user's style number, "1" when the setting is missing. gEstiloSkin is
    // updated before frm is checked, so a null form still changes it.
    const QString valor = gIni().LeerIni(QStringLiteral("Menuvix.ini"), vb::UCase(gSistema().UsuarioActual()) + QStringLiteral("Styles"),
                                         QStringLiteral("Styles"), QStringLiteral("1"));
    gEstiloSkin = vb::CInt(vb::Val(valor));
    if (!frm)
        throw modglobal::ObjetoNoEstablecido(QStringLiteral("AplicarSkin"));
    QFile hoja(ArchivoSkin(gEstiloSkin));
    if (!hoja.open(QIODevice::ReadOnly))
        throw plat::AppError(53, QStringLiteral("No se encontró el archivo: ") + hoja.fileName(), QStringLiteral("AplicarSkin"));
    frm->setStyleSheet(QString::fromUtf8(hoja.readAll()));
    frm->setProperty("EstiloSkin", gEstiloSkin);
}

QIcon IconoPrograma()
{
    return QIcon(QStringLiteral(":/icons/iconvostran.png"));
}

void AplicarEstiloFormulario(QWidget* frm)
{
    if (!frm)
        return;
    const QIcon icono = IconoPrograma();
    if (!icono.isNull())
        frm->setWindowIcon(icono);
    // Forms of class FRMMDI get the icon but not the toolbar style.
    if (vb::Same(QString::fromLatin1(frm->metaObject()->className()), QStringLiteral("FRMMDI")))
        return;
    for (const char* nombre : {"UtilMarq1", "TBarRep1", "Util0011"}) {
        QObject* control = frm->findChild<QObject*>(QString::fromLatin1(nombre));
        // StyleBar is set only on named children that declare such a property; other controls with
        // those names are left alone.
        if (control && control->metaObject()->indexOfProperty("StyleBar") >= 0)
            control->setProperty("StyleBar", gFlatToolbars);
    }
    QCoreApplication::processEvents();
}

// ---- progress bar ----------------------------------------------------------------------

QString TextoBarraProgreso(const QVariant& porcentaje, const QString& texto)
{
    // The text "Cargando" with 37.5 gives "Cargando 38%"; with 0 it gives "Cargando %".
    return texto + QLatin1Char(' ') + formatoNumeral(vb::CDbl(porcentaje)) + QLatin1Char('%');
}

void BarraProgreso(PictureBox* pic, const QVariant& porcentaje, long color, const QString& texto)
{
    if (!pic)
        throw modglobal::ObjetoNoEstablecido(QStringLiteral("BarraProgreso"));
    if (!pic->AutoRedraw)
        pic->AutoRedraw = true;
    // Cls clears to the background first, so each call redraws the bar from nothing. A widget of
    // zero size gives a null image, and only the clearing happens.
    const double p = vb::CDbl(porcentaje);
    const QString leyenda = TextoBarraProgreso(porcentaje, texto);
    pic->Cls();
    QImage& imagen = pic->Imagen();
    if (imagen.isNull())
        return;
    {
        QPainter pintor(&imagen);
        pintor.setFont(pic->font());
        pintor.setPen(pic->ColorTexto);
        const QFontMetrics fm(pic->font());
        // The caption is centred on the image both ways. drawText takes the baseline, hence the
        // ascent added to y.
        const int x = imagen.width() / 2 - fm.horizontalAdvance(leyenda) / 2;
        const int y = (imagen.height() - fm.height()) / 2;
        pintor.drawText(x, y + fm.ascent(), leyenda);
        // the bar combines with what is drawn as the inverse of exclusive-or, so the
        // caption shows inverted where the bar covers it
        pintor.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        // The bar width is that percentage of the image width: 25 on a 200-pixel box fills 50
        // pixels, and more than 100 is clipped at the edge.
        const double ancho = imagen.width() * p / 100.0;
        pintor.fillRect(QRectF(0, 0, ancho, imagen.height()), plat::ColorFromBgr(color));
    }
    pic->update();
}

// ---- small utilities -------------------------------------------------------------------

QString DigitoVerificador(const QString& codigo)
{
    // Only lengths 8, 12 and 13 are handled; any other length gives an empty text. Thirteen digits
    // are weighted 3,1,3,… and the others 1,3,1,…, with any non-digit counting as 0. For
    // "12345670": 1+6+3+12+5+18+7+0 = 52, remainder 2, result "8".
    const int n = int(codigo.size());
    if (n != 8 && n != 12 && n != 13)
        return QString();
    const QString pesos = n == 13 ? QStringLiteral("3131313131313") : QStringLiteral("131313131313");
    int suma = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = codigo.at(i);
        const int digito = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.digitValue() : 0;
        suma += digito * pesos.at(i).digitValue();
    }
    const int d = suma % 10;
    return d == 0 ? QStringLiteral("0") : QString::number(10 - d);
}

bool ExisteArchivo(const QString& ruta)
{
    QString r = ruta;
    r.remove(QLatin1Char('"'));
    // Quotes are removed first, so a quoted path is checked as the bare path.
    if (r.isEmpty() || !QFileInfo(r).isFile())
        return false;
    // Opening the file for reading proves it can be read. O_NONBLOCK keeps the open from waiting
    // if the path has meanwhile become a FIFO, and fstat checks the type again on the opened
    // descriptor.
    const int fd = ::open(QFile::encodeName(r).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// ---- picture box -----------------------------------------------------------------------

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

QImage& PictureBox::Imagen()
{
    // The image follows the widget size. On any size change it is remade and filled with
    // ColorFondo, so whatever was drawn before is lost.
    if (imagen_.size() != size()) {
        imagen_ = QImage(size(), QImage::Format_RGB32);
        imagen_.fill(ColorFondo);
    }
    return imagen_;
}

void PictureBox::Cls()
{
    Imagen().fill(ColorFondo);
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.drawImage(0, 0, Imagen());
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes the image at once so it matches the widget before the next paint or drawing.
    Imagen();
}
