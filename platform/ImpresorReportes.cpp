/*
 * Writes the voucher-book reports as PDF files. EscribirReporte checks the report name, turns the
 * selection formula into an SQL condition through LeerSeleccion, and reads the books of
 * V_MV_BONOS. It then draws them through a Lienzo into a QPdfWriter over a file in the output
 * folder. The details report draws each book's header and its vouchers with EAN-13 codes, read in
 * blocks from V_MV_BONOS_DETALLE; the certificate report draws one page a book from the named
 * formulas. Lienzo hands each finished page's texts and codes to the one observer set with
 * SetObservador.
 */
#include "platform/ImpresorReportes.h"
#include "platform/Ado.h"
#include "platform/Ean13.h"
#include "platform/Settings.h"
#include "platform/Vb.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Names are matched without regard to case. EscribirReporte rejects any other name before Render,
// where every name but kDetalles is drawn as the certificate.
const QString kDetalles = QStringLiteral("V_MV_BONOS_DETALLES");
const QString kConstancia = QStringLiteral("V_MV_BONOS_CONSTANCIA");

// The columns a selection formula may name (all of V_MV_BONOS).
const QStringList kColumnasSeleccion = {QStringLiteral("IDBONO"), QStringLiteral("IMPRESO"),
                                        QStringLiteral("ANULADO"), QStringLiteral("DESDE"),
                                        QStringLiteral("HASTA")};

// One observer for the whole program, held in a function-local static. It is empty until
// SetObservador, and while it is empty Lienzo collects no page texts.
std::function<void(const ImpresorReportes::Pagina&)>& Observador()
{
    static std::function<void(const ImpresorReportes::Pagina&)> o;
    return o;
}

// One book as both reports show it.
struct Libro {
    qlonglong idBono = 0;
    QString tipo, cuenta, descripcion;
    qlonglong desde = 0, hasta = 0;
    double unitario = 0, total = 0;
    QDate fechaCarga;
    int dias = 0;
    // The book number is the id zero-padded to eight digits (42 gives "00000042"). cantidad counts
    // both ends, so numbers 101 to 150 are 50 vouchers.
    QString numeroLibro() const { return QStringLiteral("%1").arg(idBono, 8, 10, QLatin1Char('0')); }
    qlonglong cantidad() const { return hasta - desde + 1; }
};

// An amount as a Spanish-speaking clerk reads it: thousands by ".", cents by "," ("1.000,00").
QString Importe(double v)
{
    // Rounded to whole cents first, then grouped from the right: -1234567.891 gives 123456789
    // cents, "1234567" becomes "1.234.567", and the result is "-1.234.567,89". The sign is dropped
    // when the cents round to zero, so -0.001 prints "0,00".
    const qlonglong centavos = qRound64(std::abs(v) * 100);
    QString entero = QString::number(centavos / 100);
    for (qsizetype i = entero.size() - 3; i > 0; i -= 3)
        entero.insert(i, QLatin1Char('.'));
    return QLatin1String(v < 0 && centavos > 0 ? "-" : "") + entero + QLatin1Char(',')
        + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

QString Fecha(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate LeerFecha(const QVariant& v)
{
    // Takes a date or date-time value, or text starting with yyyy-MM-dd or dd/MM/yyyy. Anything
    // else gives an invalid date, which Fecha prints empty and addDays keeps invalid, so the due
    // date prints empty too.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s.left(10), QStringLiteral("dd/MM/yyyy"));
    return d;
}

// A painter over a paged device that keeps count of its pages and tells the watcher
// what each one showed.
class Lienzo {
public:
    Lienzo(QPagedPaintDevice& dispositivo, const QString& reporte) : dev_(dispositivo) { pagina_.reporte = reporte; }
    bool empezar() { return p_.begin(&dev_); }
    bool terminar()
    {
        cerrarPagina();
        return p_.end();
    }
    QPainter& painter() { return p_; }
    double ancho() const { return dev_.width(); }
    double alto() const { return dev_.height(); }
    // Starts a new page after the first one.
    bool nuevaPagina()
    {
        // The device already has its first page, so only later calls close the page just drawn and
        // ask for a new one; the first call only marks the canvas as used.
        if (usada_) {
            cerrarPagina();
            if (!dev_.newPage())
                return false;
        }
        usada_ = true;
        return true;
    }
    void texto(const QRectF& r, const QString& t, int flags = Qt::AlignLeft | Qt::AlignVCenter)
    {
        p_.drawText(r, flags, t);
        // Texts and codes are collected only while an observer is set.
        if (Observador())
            pagina_.textos << t;
    }
    bool codigo(const QRectF& r, const QString& c)
    {
        // A code that Dibujar rejects is not recorded, and the caller turns the failure into the
        // report's error.
        if (!plat::ean13::Dibujar(p_, r, c))
            return false;
        if (Observador())
            pagina_.codigos << c;
        return true;
    }
    void fuente(double altoPx, bool negrita = false)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        // Sizes are in device pixels; the PDF writer runs at 300 dpi, so 40 px is about 3.4 mm.
        f.setPixelSize(int(altoPx));
        f.setBold(negrita);
        p_.setFont(f);
    }

private:
    void cerrarPagina()
    {
        // Pages are numbered from 1 as they close, and a canvas that never started a page reports
        // nothing. The lists are cleared so each page carries only its own texts and codes.
        if (!usada_)
            return;
        ++pagina_.numero;
        if (Observador())
            Observador()(pagina_);
        pagina_.textos.clear();
        pagina_.codigos.clear();
    }
    QPagedPaintDevice& dev_;
    QPainter p_;
    ImpresorReportes::Pagina pagina_;
    bool usada_ = false;
};

// The rows of a statement on the connection; the failure's text on error.
ado::RecordsetPtr Leer(ado::Connection& cnn, const QString& sql, QString& error)
{
    try {
        ado::RecordsetPtr rs = cnn.Execute(sql);
        // A statement that returns no open recordset fails like an exception. In either case the
        // connection's error list is cleared, null is returned, and the reason is left in error.
        if (rs && rs->State() == ado::adStateOpen)
            return rs;
        error = QStringLiteral("La consulta del reporte no devolvió registros.");
    } catch (const plat::AppError& e) {
        error = e.Description();
    }
    cnn.Errors().Clear();
    return nullptr;
}

// The books the selection picks, in book order.
bool LeerLibros(ado::Connection& cnn, const SeleccionReporte& sel, bool sinAnulados, std::vector<Libro>& libros,
                QString& error)
{
    // The selection's condition is put in brackets so its own ANDs group before the extra filter.
    // sinAnulados adds ANULADO = 0, and EscribirReporte sets it only for the details report, so
    // certificates also cover cancelled books.
    QString sql = QStringLiteral("SELECT IDBONO, IDTIPOBONO, CUENTA, DESCRIPCIONCUENTA, DESDE, HASTA, UNITARIO, TOTAL, "
                                 "FECHACARGA, DIASVENCIMIENTO FROM V_MV_BONOS");
    QStringList condiciones;
    if (!sel.where.isEmpty())
        condiciones << QLatin1Char('(') + sel.where + QLatin1Char(')');
    if (sinAnulados)
        condiciones << QStringLiteral("ANULADO = 0");
    if (!condiciones.isEmpty())
        sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY IDBONO");
    ado::RecordsetPtr rs = Leer(cnn, sql, error);
    if (!rs)
        return false;
    for (; !rs->EOF_(); rs->MoveNext()) {
        Libro l;
        // Fields are read by position, in the order of the SELECT above; the account and its
        // description are trimmed.
        l.idBono = rs->Fields(0).Value.toLongLong();
        l.tipo = rs->Fields(1).Value.toString();
        l.cuenta = rs->Fields(2).Value.toString().trimmed();
        l.descripcion = rs->Fields(3).Value.toString().trimmed();
        l.desde = rs->Fields(4).Value.toLongLong();
        l.hasta = rs->Fields(5).Value.toLongLong();
        l.unitario = rs->Fields(6).Value.toDouble();
        l.total = rs->Fields(7).Value.toDouble();
        l.fechaCarga = LeerFecha(rs->Fields(8).Value);
        l.dias = rs->Fields(9).Value.toInt();
        libros.push_back(l);
    }
    return true;
}

// ---- "V_MV_BONOS_DETALLES": a header per book, then its vouchers, ten to a page ----

constexpr double kMargen = 100;
// Layout is in device pixels at 300 dpi, where an A4 page is about 2480 by 3508. With the 330
// header drawn from y = 100, voucher rows of 560 fit at 430, 990, 1550, 2110 and 2670: five rows
// of two, ten vouchers. A continuation page starts at 190 and also fits five rows.
constexpr int kColumnas = 2;
constexpr double kAltoCupon = 560;
constexpr double kAltoCabecera = 330;

// A continuation page gets only a title line and moves y down 90. A book's first page gets the
// full header, with its rule 20 above the header's bottom, and moves y down 330. The due date is
// the load date plus the days, and the function returns true in every case.
bool CabeceraLibro(Lienzo& l, const Libro& b, double& y, bool continuacion)
{
    QPainter& p = l.painter();
    const double w = l.ancho() - 2 * kMargen;
    if (continuacion) {
        l.fuente(40, true);
        l.texto(QRectF(kMargen, y, w, 70), QStringLiteral("Chequera Nro %1 (continuación)").arg(b.numeroLibro()));
        y += 90;
        return true;
    }
    l.fuente(56, true);
    l.texto(QRectF(kMargen, y, w, 80), QStringLiteral("Chequera Nro %1").arg(b.numeroLibro()));
    l.fuente(38);
    l.texto(QRectF(kMargen, y + 90, w, 60), QStringLiteral("Cliente: %1 - %2").arg(b.cuenta, b.descripcion));
    l.texto(QRectF(kMargen, y + 150, w, 60),
            QStringLiteral("Números: %1 a %2   Cantidad: %3   Unitario: $ %4   Total: $ %5")
                .arg(b.desde)
                .arg(b.hasta)
                .arg(b.cantidad())
                .arg(Importe(b.unitario), Importe(b.total)));
    l.texto(QRectF(kMargen, y + 210, w, 60),
            QStringLiteral("Fecha de carga: %1   Días de vencimiento: %2   Vence: %3")
                .arg(Fecha(b.fechaCarga))
                .arg(b.dias)
                .arg(Fecha(b.fechaCarga.addDays(b.dias))));
    p.drawLine(QPointF(kMargen, y + kAltoCabecera - 20), QPointF(kMargen + w, y + kAltoCabecera - 20));
    y += kAltoCabecera;
    return true;
}

bool Cupon(Lienzo& l, const QRectF& r, const Libro& b, qlonglong numero, const QString& ean, QString& error)
{
    QPainter& p = l.painter();
    // The dashed gray pen is set between save and restore, so the cut line's pen and brush do not
    // carry into the texts drawn next.
    p.save();
    QPen corte(Qt::gray);
    corte.setStyle(Qt::DashLine);
    corte.setWidthF(3);
    p.setPen(corte);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);   // cut line
    p.restore();
    // Text sits 30 inside the left and right edges and 20 inside the top and bottom; the barcode
    // takes the bottom 250 of that area.
    const QRectF in = r.adjusted(30, 20, -30, -20);
    l.fuente(42, true);
    l.texto(QRectF(in.left(), in.top(), in.width(), 60), QStringLiteral("BONO Nro %1").arg(numero));
    l.fuente(32);
    l.texto(QRectF(in.left(), in.top() + 65, in.width(), 45), QStringLiteral("Valor: $ %1").arg(Importe(b.unitario)));
    l.texto(QRectF(in.left(), in.top() + 110, in.width(), 45), QStringLiteral("Chequera: %1").arg(b.numeroLibro()));
    l.texto(QRectF(in.left(), in.top() + 155, in.width(), 45),
            QStringLiteral("Cliente: %1 - %2").arg(b.cuenta, b.descripcion));
    l.texto(QRectF(in.left(), in.top() + 200, in.width(), 45),
            QStringLiteral("Vence: %1").arg(Fecha(b.fechaCarga.addDays(b.dias))));
    // The width is the code's module count, quiet zones included, times 6 px.
    const double anchoCodigo = plat::ean13::kModulosConMargenes * 6.0;   // 6 px a module at 300 dpi
    if (!l.codigo(QRectF(in.left(), in.bottom() - 250, anchoCodigo, 250), ean)) {
        // A bad code stops the whole report, and the error names the voucher and its code.
        error = QStringLiteral("Código EAN-13 inválido en el bono %1: %2").arg(numero).arg(ean);
        return false;
    }
    return true;
}

// Vouchers are read a block at a time (by number, after the last one read), so the
// memory a report takes does not grow with the book.
constexpr int kBloque = 500;

// Each book starts on a new page. Its vouchers are fetched by key: ultimo starts at the smallest
// qlonglong, so the first block begins at the lowest NUMERO, and each later block asks for up to
// 500 numbers above the last one read. A full block means more may follow, so a book of exactly
// 500 vouchers costs one more, empty query.
bool RenderDetalles(Lienzo& l, ado::Connection& cnn, const std::vector<Libro>& libros, QString& error)
{
    const double anchoCupon = (l.ancho() - 2 * kMargen) / kColumnas;
    for (const Libro& b : libros) {
        if (!l.nuevaPagina()) {
            error = QStringLiteral("No se pudo agregar una página al reporte.");
            return false;
        }
        double y = kMargen;
        CabeceraLibro(l, b, y, false);
        int columna = 0;
        qlonglong ultimo = std::numeric_limits<qlonglong>::min();
        for (bool mas = true; mas;) {
            ado::RecordsetPtr rs = Leer(
                cnn,
                QStringLiteral("SELECT TOP %1 NUMERO, EAN13 FROM V_MV_BONOS_DETALLE WHERE IDBONO = %2 AND IDTIPOBONO = %3 "
                               "AND NUMERO > %4 ORDER BY NUMERO")
                    .arg(kBloque)
                    .arg(b.idBono)
                    .arg(vb::SqlQuoted(b.tipo))
                    .arg(ultimo),
                error);
            if (!rs)
                return false;
            mas = rs->RecordCount() == kBloque;
            for (; !rs->EOF_(); rs->MoveNext()) {
                // A page break is checked only before a row's first column, so both vouchers of a
                // row land on the same page, and the new page repeats the book number as a
                // continuation.
                if (columna == 0 && y + kAltoCupon > l.alto() - kMargen) {
                    if (!l.nuevaPagina()) {
                        error = QStringLiteral("No se pudo agregar una página al reporte.");
                        return false;
                    }
                    y = kMargen;
                    CabeceraLibro(l, b, y, true);
                }
                // ultimo is taken from every row read, so the next block resumes right after the
                // last voucher of this one.
                ultimo = rs->Fields(0).Value.toLongLong();
                const QRectF r(kMargen + columna * anchoCupon, y, anchoCupon, kAltoCupon);
                if (!Cupon(l, r, b, ultimo, rs->Fields(1).Value.toString().trimmed(), error))
                    return false;
                // After the second column, the next voucher starts a new row 560 lower.
                if (++columna == kColumnas) {
                    columna = 0;
                    y += kAltoCupon;
                }
            }
        }
    }
    return true;
}

// ---- "V_MV_BONOS_CONSTANCIA": one certificate a page ----

bool RenderConstancia(Lienzo& l, const std::vector<Libro>& libros, const QHash<QString, QString>& formulas,
                      QString& error)
{
    // One page per book. The company name, address and locality come from the named formulas, as
    // empty text when a name is missing. Then come the certificate text and the lines to fill in
    // by hand, all at fixed offsets from the top margin.
    const double w = l.ancho() - 2 * kMargen;
    for (const Libro& b : libros) {
        if (!l.nuevaPagina()) {
            error = QStringLiteral("No se pudo agregar una página al reporte.");
            return false;
        }
        double y = kMargen;
        l.fuente(60, true);
        l.texto(QRectF(kMargen, y, w, 80), formulas.value(QStringLiteral("NOMBREEMPRESA")).trimmed());
        l.fuente(38);
        l.texto(QRectF(kMargen, y + 90, w, 55), formulas.value(QStringLiteral("DIRECCION")).trimmed());
        l.texto(QRectF(kMargen, y + 145, w, 55), formulas.value(QStringLiteral("LOCALIDAD")).trimmed());
        l.fuente(54, true);
        l.texto(QRectF(kMargen, y + 320, w, 80), QStringLiteral("CONSTANCIA DE ENTREGA DE CHEQUERA"), Qt::AlignCenter);
        l.fuente(40);
        // The first arg call fills %1 to %3 with the account, its description and the book number.
        // Each later call fills the lowest markers left, so the numbers go to %4 to %6 and the
        // amounts and date to %7 to %9.
        const QString cuerpo =
            QStringLiteral("Se deja constancia de que %1 - %2 recibió la chequera Nro %3 con los bonos del %4 al %5 "
                           "(%6 bonos) de $ %7 cada uno, por un total de $ %8, cargada el %9.")
                .arg(b.cuenta, b.descripcion, b.numeroLibro())
                .arg(b.desde)
                .arg(b.hasta)
                .arg(b.cantidad())
                .arg(Importe(b.unitario), Importe(b.total), Fecha(b.fechaCarga));
        l.texto(QRectF(kMargen, y + 480, w, 400), cuerpo, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        l.texto(QRectF(kMargen, y + 1100, w, 60), QStringLiteral("Fecha: ____/____/________"));
        l.texto(QRectF(kMargen, y + 1300, w, 60), QStringLiteral("Firma: ______________________________"));
        l.texto(QRectF(kMargen, y + 1420, w, 60), QStringLiteral("Aclaración: _________________________"));
    }
    return true;
}

// The canvas is ended even when drawing failed, so the painter is closed and the last page goes to
// the observer. A failure to end replaces the error only when drawing had succeeded, so the first
// cause is kept.
bool Render(QPagedPaintDevice& dev, const QString& nombre, ado::Connection& cnn, const std::vector<Libro>& libros,
            const QHash<QString, QString>& formulas, QString& error)
{
    Lienzo l(dev, nombre);
    if (!l.empezar()) {
        error = QStringLiteral("No se pudo abrir la salida del reporte.");
        return false;
    }
    bool ok = nombre.compare(kDetalles, Qt::CaseInsensitive) == 0 ? RenderDetalles(l, cnn, libros, error)
                                                                   : RenderConstancia(l, libros, formulas, error);
    if (!l.terminar() && ok) {
        error = QStringLiteral("No se pudo terminar el reporte.");
        ok = false;
    }
    return ok;
}

// Zero page margins put the drawing origin at the paper's edge, so kMargen is the only margin.
void Preparar(QPagedPaintDevice& dev)
{
    dev.setPageSize(QPageSize(QPageSize::A4));
    dev.setPageMargins(QMarginsF(0, 0, 0, 0));
}

} // namespace

// Accepts only terms joined by AND, each "{table.column} op value". The table must be V_MV_BONOS,
// the column one of kColumnasSeleccion, the operator =, <, >, <= or >=, and the value a whole
// number of up to 18 digits or true/false (1/0). "{v_mv_bonos.anulado} = false AND
// {V_MV_BONOS.IDBONO} >= 10" gives where "ANULADO = 0 AND IDBONO >= 10" and valores 0 and 10.
// Empty text gives an empty selection; any other term gives nullopt, with the reason in motivo.
std::optional<SeleccionReporte> LeerSeleccion(const QString& formula, QString* motivo)
{
    SeleccionReporte sel;
    const QString texto = formula.trimmed();
    if (texto.isEmpty())
        return sel;
    // Only AND with whitespace on both sides splits terms; OR, NOT or parentheses leave a term
    // that fails the pattern.
    static const QRegularExpression separador(QStringLiteral("\\s+AND\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression termino(
        QStringLiteral("^\\{\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\}\\s*(>=|<=|=|>|<)\\s*"
                       "(-?[0-9]{1,18}|true|false)$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList partes;
    for (const QString& t : texto.split(separador))
        partes << t.trimmed();
    for (const QString& t : partes) {
        const auto m = termino.match(t);
        if (!m.hasMatch()) {
            if (motivo)
                *motivo = QStringLiteral("Fórmula de selección no admitida: %1").arg(t);
            return std::nullopt;
        }
        const QString tabla = m.captured(1).toUpper();
        const QString columna = m.captured(2).toUpper();
        if (tabla != QLatin1String("V_MV_BONOS") || !kColumnasSeleccion.contains(columna)) {
            if (motivo)
                *motivo = QStringLiteral("Campo desconocido en la fórmula de selección: %1.%2").arg(m.captured(1), m.captured(2));
            return std::nullopt;
        }
        const QString valor = m.captured(4).toLower();
        QVariant v;
        if (valor == QLatin1String("true"))
            v = qlonglong(1);
        else if (valor == QLatin1String("false"))
            v = qlonglong(0);
        else
            v = valor.toLongLong();
        if (!sel.where.isEmpty())
            sel.where += QStringLiteral(" AND ");
        // Column and operator come from the lists above, the value is a parsed number.
        sel.where += columna + QLatin1Char(' ') + m.captured(3) + QLatin1Char(' ') + QString::number(v.toLongLong());
        sel.valores << v;
    }
    return sel;
}

// Each entry reads as NAME = 'text'. The key is what comes before the first "=", trimmed and
// upper-cased; the value is what lies between the first quote after it and the last quote, so
// inner quotes stay. "Direccion = 'Calle 5'" gives DIRECCION and "Calle 5". Entries with no name,
// no "=" or no pair of quotes are skipped, and a repeated name keeps the later value.
QHash<QString, QString> LeerFormulas(const QStringList& formulas)
{
    QHash<QString, QString> out;
    for (const QString& f : formulas) {
        const int igual = f.indexOf(QLatin1Char('='));
        const int abre = f.indexOf(QLatin1Char('\''), igual + 1);
        const int cierra = f.lastIndexOf(QLatin1Char('\''));
        if (igual <= 0 || abre < 0 || cierra <= abre)
            continue;
        out.insert(f.left(igual).trimmed().toUpper(), f.mid(abre + 1, cierra - abre - 1));
    }
    return out;
}

void ImpresorReportes::PrepararFormulas(QStringList&, int) const {}

// The configured folder when one is set, otherwise the system's temporary folder.
QString ImpresorReportes::CarpetaSalida()
{
    const QString c = plat::Settings::Value(QStringLiteral("CarpetaReportes"));
    return c.isEmpty() ? QDir::tempPath() : c;
}

void ImpresorReportes::SetObservador(std::function<void(const Pagina&)> observador)
{
    Observador() = std::move(observador);
}

// True only when the setting, trimmed and upper-cased, reads SI; when unset it reads as NO.
bool ImpresorReportes::AImpresora()
{
    return plat::Settings::Value(QStringLiteral("ReportesAImpresora"), QStringLiteral("NO")).trimmed().toUpper()
        == QLatin1String("SI");
}

// Checks run in order: name, selection, open connection, then the books. escrito is cleared first,
// so it stays empty on failure and when no book is picked (that returns true, with no file
// written). The file is named after the report, the first and last book ids and the current time
// to the millisecond.
bool ImpresorReportes::EscribirReporte(ado::Connection& conexion, const QString& nombre, const QString& seleccion,
                                       const QStringList& formulas, ReporteEscrito& escrito, QString* error)
{
    escrito = {};
    QString motivo;
    auto fallar = [&](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    if (nombre.compare(kDetalles, Qt::CaseInsensitive) != 0 && nombre.compare(kConstancia, Qt::CaseInsensitive) != 0)
        return fallar(QStringLiteral("Reporte desconocido: %1").arg(nombre));
    const auto sel = LeerSeleccion(seleccion, &motivo);
    if (!sel)
        return fallar(motivo);
    if (conexion.State() != ado::adStateOpen)
        return fallar(QStringLiteral("La conexión con la base de datos no está abierta."));
    const bool detalles = nombre.compare(kDetalles, Qt::CaseInsensitive) == 0;
    std::vector<Libro> libros;
    if (!LeerLibros(conexion, *sel, detalles, libros, motivo))
        return fallar(motivo);
    if (libros.empty())
        return true;
    const QHash<QString, QString> valores = LeerFormulas(formulas);

    const QString archivo = QDir(CarpetaSalida()).filePath(
        QStringLiteral("%1_%2-%3_%4.pdf")
            .arg(nombre.toUpper(), QString::number(libros.front().idBono), QString::number(libros.back().idBono),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"))));
    QFile salida(archivo);
    if (!salida.open(QIODevice::WriteOnly))
        return fallar(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(archivo, salida.errorString()));
    bool ok;
    {
        // The writer lives in this block, so it is gone before the file is closed and its error
        // read.
        QPdfWriter pdf(&salida);
        pdf.setResolution(300);
        pdf.setTitle(nombre.toUpper());
        pdf.setCreator(QStringLiteral("Dorvamex"));
        Preparar(pdf);
        ok = Render(pdf, nombre.toUpper(), conexion, libros, valores, motivo);
    }
    salida.close();
    // On failure the partial file is removed. The error is the drawing cause, or the file's own
    // error when only writing failed.
    if (!ok || salida.error() != QFileDevice::NoError) {
        salida.remove();
        return fallar(ok ? salida.errorString() : motivo);
    }
    // Only a written report sets the last file and lists the books it covers, in book order.
    ultimoArchivo_ = archivo;
    escrito.archivo = archivo;
    for (const Libro& b : libros)
        escrito.libros.push_back(b.idBono);
    return true;
}
