/*
 * Draws the two cheque-book reports on the report printer's canvas. Each layout is registered
 * under its report's name, reads the books its selection picks in Leer, hands back their IDBONO
 * keys, and later draws them in Dibujar. Leer must run before Dibujar, because Dibujar walks the
 * libros_ and formulas_ that Leer filled. The detail layout queries the connection again while
 * drawing, to fetch each book's vouchers a block at a time. The certificate uses only the books
 * and the formula assignments.
 */
#include "chequebooks/BonosReportes.h"
#include "chequebooks/Bonos.h"
#include "platform/Ado.h"
#include "platform/Moneda.h"
#include "platform/ui/Ean13.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Vb.h"
#include <QDate>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace bonos {

namespace {

// The columns a selection formula may name (all of V_MV_BONOS).
const QStringList kColumnasSeleccion = {QStringLiteral("IDBONO"), QStringLiteral("IMPRESO"),
                                        QStringLiteral("ANULADO"), QStringLiteral("DESDE"),
                                        QStringLiteral("HASTA")};

// One book as both reports show it.
struct Libro {
    // The book's number. It is also the key handed back from Leer, and the text FormatoLibro shows
    // as the book number.
    qlonglong idBono = 0;
    QString tipo, cuenta, descripcion;
    // First and last voucher numbers, both inclusive: cantidad gives hasta - desde + 1, so
    // 101..150 is 50 vouchers.
    qlonglong desde = 0, hasta = 0;
    double unitario = 0, total = 0;
    QDate fechaCarga;
    // Days from fechaCarga to expiry. The due date printed is fechaCarga.addDays(dias), which is
    // empty whenever the load date could not be read.
    int dias = 0;
    QString numeroLibro() const { return FormatoLibro(idBono); }
    qlonglong cantidad() const { return hasta - desde + 1; }
};

// An amount as a Spanish-speaking clerk reads it: thousands by ".", cents by "," ("1.000,00").
// The cents come from the amount's own decimal digits, so no stored amount overflows.
QString Importe(double v)
{
    // NaN and infinities print a marker instead of digits.
    if (!std::isfinite(v))
        return QStringLiteral("(importe inválido)");
    // The absolute value is formatted, so the sign is added only once. For -1234.5 this gives
    // "1234.50", which splits at the point into "1234" for plat::AgruparMiles and "50" for the
    // cents, with "-" in front.
    const QString texto = QString::number(std::abs(v), 'f', 2);
    const qsizetype punto = texto.indexOf(QLatin1Char('.'));
    // An amount that rounds to zero, such as -0.001, prints "0,00" with no minus sign.
    const bool cero = texto == QLatin1String("0.00");
    return QLatin1String(v < 0 && !cero ? "-" : "") + plat::AgruparMiles(texto.left(punto)) + QLatin1Char(',')
        + texto.mid(punto + 1);
}

QString Fecha(const QDate& d)
{
    // An invalid or null date prints as empty text, so a missing load date leaves its field blank.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Date and datetime values are taken as they are. Text is tried on its first ten characters, first
// as "yyyy-MM-dd" and then as "dd/MM/yyyy", so a trailing time is ignored. Anything else gives an
// invalid date.
QDate LeerFecha(const QVariant& v)
{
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

// The rows of a statement on the connection; the failure's text on error.
ado::RecordsetPtr Consultar(ado::Connection& cnn, const QString& sql, QString& error)
{
    // Only an open recordset is returned. A null or closed result, or an AppError thrown by
    // Execute, becomes error text and a null return.
    try {
        ado::RecordsetPtr rs = cnn.Execute(sql);
        if (rs && rs->State() == ado::adStateOpen)
            return rs;
        error = QStringLiteral("La consulta del reporte no devolvió registros.");
    } catch (const plat::AppError& e) {
        error = e.Description();
    }
    // The connection's error list is cleared on both failure paths before null is returned.
    cnn.Errors().Clear();
    return nullptr;
}

// The books the selection picks, in book order.
bool LeerLibros(ado::Connection& cnn, const SeleccionReporte& sel, bool sinAnulados, std::vector<Libro>& libros,
                QString& error)
{
    // The column order is fixed, because the loop below reads the fields by position 0 to 9.
    QString sql = QStringLiteral("SELECT IDBONO, IDTIPOBONO, CUENTA, DESCRIPCIONCUENTA, DESDE, HASTA, UNITARIO, TOTAL, "
                                 "FECHACARGA, DIASVENCIMIENTO FROM V_MV_BONOS");
    QStringList condiciones;
    // The parsed condition is wrapped in parentheses before "ANULADO = 0" is joined with AND. With
    // neither condition, no WHERE is written and every book is read.
    if (!sel.where.isEmpty())
        condiciones << QLatin1Char('(') + sel.where + QLatin1Char(')');
    if (sinAnulados)
        condiciones << QStringLiteral("ANULADO = 0");
    if (!condiciones.isEmpty())
        sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY IDBONO");
    ado::RecordsetPtr rs = Consultar(cnn, sql, error);
    if (!rs)
        return false;
    for (; !rs->EOF_(); rs->MoveNext()) {
        Libro l;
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

// What both reports read: the books the selection picks (the detail leaves voided ones
// out) and the formula assignments.
class DisenoLibros : public DisenoReporte {
public:
    // With sinAnulados true, voided books are left out of the query. Detalles passes true and
    // Constancia passes false.
    explicit DisenoLibros(bool sinAnulados) : sinAnulados_(sinAnulados) {}
    bool Leer(ado::Connection& conexion, const QString& seleccion, const QStringList& formulas,
              std::vector<qlonglong>& claves, QString& error) override
    {
        // The formula is parsed first, so a refused selection fails before the connection is
        // checked. Books are read only on an open connection. claves receives one IDBONO per book,
        // in book order.
        const auto sel = LeerSeleccion(seleccion, &error);
        if (!sel)
            return false;
        if (conexion.State() != ado::adStateOpen) {
            error = QStringLiteral("La conexión con la base de datos no está abierta.");
            return false;
        }
        if (!LeerLibros(conexion, *sel, sinAnulados_, libros_, error))
            return false;
        // Formula assignments are parsed only after the books were read without error.
        formulas_ = LeerFormulas(formulas);
        for (const Libro& b : libros_)
            claves.push_back(b.idBono);
        return true;
    }

protected:
    std::vector<Libro> libros_;
    QHash<QString, QString> formulas_;

private:
    bool sinAnulados_;
};

// ---- "V_MV_BONOS_DETALLES": a header per book, then its vouchers, ten to a page ----

constexpr double kMargen = 100;
// Two vouchers per row. Sizes are in canvas units; the Cupon comment ties 6 units a module to 300
// dpi.
constexpr int kColumnas = 2;
// Height of one voucher row; a row is started only when this much fits above the bottom margin.
constexpr double kAltoCupon = 560;
// Height of a full book header, including the 20 units below its dividing line.
constexpr double kAltoCabecera = 330;
// Vouchers are read a block at a time (by number, after the last one read), so the
// memory a report takes does not grow with the book.
constexpr int kBloque = 500;

// Each unvoided book starts a page with its full header. Its vouchers follow two to a row, and a
// new page with a short continuation header is started whenever the next row would cross the
// bottom margin.
class Detalles : public DisenoLibros {
public:
    Detalles() : DisenoLibros(true) {}

    bool Dibujar(plat::LienzoReporte& l, ado::Connection& cnn, QString& error) override
    {
        // Each column is half the printable width. On a canvas 2550 wide that is (2550 - 200) / 2
        // = 1175.
        const double anchoCupon = (l.ancho() - 2 * kMargen) / kColumnas;
        for (const Libro& b : libros_) {
            if (!l.nuevaPagina(error))
                return false;
            double y = kMargen;
            Cabecera(l, b, y, false);
            int columna = 0;
            // Starting at the smallest qlonglong makes the first "NUMERO > ultimo" block begin at
            // the book's first voucher. Afterwards ultimo holds the last number drawn, and the
            // next block starts after it.
            qlonglong ultimo = std::numeric_limits<qlonglong>::min();
            for (bool mas = true; mas;) {
                ado::RecordsetPtr rs = Consultar(
                    cnn,
                    QStringLiteral("SELECT TOP %1 NUMERO, EAN13 FROM V_MV_BONOS_DETALLE WHERE IDBONO = %2 AND "
                                   "IDTIPOBONO = %3 AND NUMERO > %4 ORDER BY NUMERO")
                        .arg(kBloque)
                        .arg(b.idBono)
                        .arg(vb::SqlQuoted(b.tipo))
                        .arg(ultimo),
                    error);
                if (!rs)
                    return false;
                // A block shorter than kBloque ends the book. A book with exactly 500 vouchers
                // takes one more query, which returns no rows.
                mas = rs->RecordCount() == kBloque;
                for (; !rs->EOF_(); rs->MoveNext()) {
                    // Page breaks are tested only at the start of a row, so both vouchers of a row
                    // always share a page.
                    if (columna == 0 && y + kAltoCupon > l.alto() - kMargen) {
                        if (!l.nuevaPagina(error))
                            return false;
                        y = kMargen;
                        Cabecera(l, b, y, true);
                    }
                    // Set before drawing, so the next block's query continues after this voucher.
                    ultimo = rs->Fields(0).Value.toLongLong();
                    const QRectF r(kMargen + columna * anchoCupon, y, anchoCupon, kAltoCupon);
                    // A voucher that cannot be drawn stops the whole report with its error.
                    if (!Cupon(l, r, b, ultimo, rs->Fields(1).Value.toString().trimmed(), error))
                        return false;
                    // After the second column the next voucher starts a new row, one voucher
                    // height lower.
                    if (++columna == kColumnas) {
                        columna = 0;
                        y += kAltoCupon;
                    }
                }
            }
        }
        return true;
    }

private:
    // Draws at y and moves y below what was drawn: 330 units for the full header, 90 for the
    // continuation line.
    static void Cabecera(plat::LienzoReporte& l, const Libro& b, double& y, bool continuacion)
    {
        const double w = l.ancho() - 2 * kMargen;
        if (continuacion) {
            l.fuente(40, true);
            l.texto(QRectF(kMargen, y, w, 70), QStringLiteral("Chequera Nro %1 (continuación)").arg(b.numeroLibro()));
            y += 90;
            return;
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
        // The dividing line sits 20 units above the header's end.
        l.painter().drawLine(QPointF(kMargen, y + kAltoCabecera - 20), QPointF(kMargen + w, y + kAltoCabecera - 20));
        y += kAltoCabecera;
    }

    static bool Cupon(plat::LienzoReporte& l, const QRectF& r, const Libro& b, qlonglong numero, const QString& ean,
                      QString& error)
    {
        QPainter& p = l.painter();
        // save and restore keep the dashed grey pen from carrying over to the text and bar code
        // drawn next.
        p.save();
        QPen corte(Qt::gray);
        corte.setStyle(Qt::DashLine);
        corte.setWidthF(3);
        p.setPen(corte);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);   // cut line
        p.restore();
        // Text is inset 30 units from the sides and 20 from the top and bottom of the cut line.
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
        // The bar code is as wide as its modules with quiet zones times 6 units. It is 250 high,
        // resting on the bottom of the inset box.
        const double anchoCodigo = plat::ean13::kModulosConMargenes * 6.0;   // 6 px a module at 300 dpi
        // When codigo refuses the text, the error names both the voucher number and the code text.
        if (!l.codigo(QRectF(in.left(), in.bottom() - 250, anchoCodigo, 250), ean)) {
            error = QStringLiteral("Código EAN-13 inválido en el bono %1: %2").arg(numero).arg(ean);
            return false;
        }
        return true;
    }
};

// ---- "V_MV_BONOS_CONSTANCIA": one certificate a page ----

class Constancia : public DisenoLibros {
public:
    Constancia() : DisenoLibros(false) {}

    // One page per book, voided books included. The company name, address and locality come from
    // the NOMBREEMPRESA, DIRECCION and LOCALIDAD assignments; a missing one prints empty.
    bool Dibujar(plat::LienzoReporte& l, ado::Connection&, QString& error) override
    {
        const double w = l.ancho() - 2 * kMargen;
        for (const Libro& b : libros_) {
            if (!l.nuevaPagina(error))
                return false;
            double y = kMargen;
            l.fuente(60, true);
            l.texto(QRectF(kMargen, y, w, 80), formulas_.value(QStringLiteral("NOMBREEMPRESA")).trimmed());
            l.fuente(38);
            l.texto(QRectF(kMargen, y + 90, w, 55), formulas_.value(QStringLiteral("DIRECCION")).trimmed());
            l.texto(QRectF(kMargen, y + 145, w, 55), formulas_.value(QStringLiteral("LOCALIDAD")).trimmed());
            l.fuente(54, true);
            l.texto(QRectF(kMargen, y + 320, w, 80), QStringLiteral("CONSTANCIA DE ENTREGA DE CHEQUERA"), Qt::AlignCenter);
            l.fuente(40);
            // The first multi-argument arg fills %1 to %3 at once. The numeric args fill %4 to %6
            // in order, and the last call fills %7 to %9.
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
};

} // namespace

void RegistrarReportes()
{
    // The lambda runs once, when the function-local static is first initialised, so later calls
    // register nothing.
    static const bool registrados = [] {
        ImpresorReportes::Registrar(kReporteDetalles, [] { return std::make_unique<Detalles>(); });
        ImpresorReportes::Registrar(kReporteConstancia, [] { return std::make_unique<Constancia>(); });
        return true;
    }();
    (void)registrados;
}

// A blank formula gives an empty where, which means every record. For a term naming kTabla's
// table, "{T.IDBONO} >= 5 and {T.anulado} = false" gives the where "IDBONO >= 5 AND ANULADO = 0"
// and the values [5, 0].
std::optional<SeleccionReporte> LeerSeleccion(const QString& formula, QString* motivo)
{
    SeleccionReporte sel;
    const QString texto = formula.trimmed();
    if (texto.isEmpty())
        return sel;
    static const QRegularExpression separador(QStringLiteral("\\s+AND\\s+"), QRegularExpression::CaseInsensitiveOption);
    // Each term must match whole. Other connectives, such as OR, stay inside a term and fail the
    // match, which refuses the whole formula. At most 18 digits keeps toLongLong within range.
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
        // Table and column are compared upper-cased, but the message quotes them as typed.
        const QString tabla = m.captured(1).toUpper();
        const QString columna = m.captured(2).toUpper();
        if (tabla != kTabla || !kColumnasSeleccion.contains(columna)) {
            if (motivo)
                *motivo = QStringLiteral("Campo desconocido en la fórmula de selección: %1.%2").arg(m.captured(1), m.captured(2));
            return std::nullopt;
        }
        // true and false become 1 and 0, so every value written is a number.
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

// For "Nombre = 'La 'Esquina' SA'" the key is "NOMBRE" and the value is "La 'Esquina' SA". An
// empty name, a missing apostrophe or a single apostrophe skips the text. On a repeated name, the
// last one wins.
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

} // namespace bonos
