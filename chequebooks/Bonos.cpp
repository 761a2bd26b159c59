/*
 * Holds the cheque-book form's logic that needs no window: reading its settings, proposing the
 * next book and first voucher number, checking each field, working out a book's range, finding an
 * overlapping book, accepting accounts, the credit-limit warning and the print selections. Every
 * lookup runs on the main connection through gDB() and gUtil(), and each recordset opened here is
 * closed before its function returns. Checks return an empty text when the value is good and the
 * operator's message otherwise. CalcularRango reuses ValidarImporte and ValidarDesde, so a save
 * that calls it also gets their messages.
 */
#include "chequebooks/Bonos.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "numbering/ast.h"
#include "platform/Moneda.h"
#include "platform/Vb.h"
#include <cmath>
#include <utility>

namespace bonos {

// Each prefix goes through the lambda so that one failed read clears prefijosLeidos for good. The
// other keys are read without that flag.
Configuracion Configuracion::Leer()
{
    Configuracion c;
    // An empty prefix admits every account: one that failed to read must not pass for it.
    auto prefijo = [&c](const QString& clave) {
        bool leido = false;
        const QString valor = Cfg(clave, leido);
        // The AND keeps the flag false once any prefix read has failed, whatever the later reads
        // return.
        c.prefijosLeidos = c.prefijosLeidos && leido;
        return valor;
    };
    c.tituloClientes = prefijo(QStringLiteral("tituloclientes"));
    c.tituloProveedores = prefijo(QStringLiteral("tituloproveedores"));
    c.tituloPersonal = prefijo(QStringLiteral("tituloPersonal"));
    c.tituloClientesBonos = prefijo(QStringLiteral("TituloClientesBonos"));
    c.tituloClientesMutuales = prefijo(QStringLiteral("TituloClientesMutuales"));
    // Kept as the reader's text; ValidarDiasVencimiento judges it when the book is saved.
    c.diasVencimiento = Cfg(QStringLiteral("DiasVencimientoBonos"));
    c.permiteCambiarCuentas = vb::Same(Cfg(QStringLiteral("PermiteCambiarCuentas")), QStringLiteral("SI"));
    c.cuentaADebitar = Cfg(QStringLiteral("BONOSCuentaADebitar"));
    c.cuentaAAcreditar = Cfg(QStringLiteral("BONOSCuentaAAcreditar"));
    c.cuentaAsientoDirecto = Cfg(QStringLiteral("BONOSCuentaAsientoDirecto"));
    return c;
}

namespace {

// The first column of the first row of a query on the main connection; a null value
// when there is no row or the read failed (reported by the data layer).
QVariant Primero(const QString& sql)
{
    // A query that did not open leaves v null, which callers read as "no row".
    ado::Recordset rs;
    gDB().AbrirRecordset(sql, rs);
    QVariant v;
    if (rs.State() == ado::adStateOpen) {
        // BOF on an open recordset means the query returned no row, so v stays null.
        if (!rs.BOF() && rs.FieldCount() > 0)
            v = rs.Fields(0).Value;
        gDB().CierraRecordset(rs);
    }
    return v;
}

QString Texto(double v)
{
    return vb::Str(QVariant(v));
}

QString NumeroAgrupado(long long n)
{
    return plat::AgruparMiles(QString::number(n));
}

// A plain number's text as the operator's Spanish desktop writes it: a decimal comma, no
// digit grouping.
QString ConComaDecimal(QString texto)
{
    return texto.replace(QLatin1Char('.'), QLatin1Char(','));
}

// The quotient of two positive amounts in ten-thousandths, computed exactly: fifteen
// significant digits as a double's text has, and never fewer than three decimals, so a
// quotient refused as not whole (its fraction at least 0.005) never reads as whole.
QString CocienteExacto(qint64 total, qint64 unitario)
{
    // The remainder is held in 128 bits because multiplying it by ten can pass the 64-bit range
    // when unitario is large.
    qint64 entero = total / unitario;
    __int128 resto = total % unitario;
    // Only the digits of the whole part count as significant at first; with a whole part of 0,
    // leading zeros of the fraction are skipped at the increment below.
    int significativos = entero > 0 ? int(QString::number(entero).size()) : 0;
    QString decimales;
    // For example, 10.0000 / 3.0000 is total 100000 and unitario 30000: entero 3, then fourteen
    // threes until fifteen significant digits, giving "3.33333333333333". A quotient that ends,
    // like 6 / 4, stops at "1.5".
    while (resto != 0 && (significativos < 15 || decimales.size() < 3)) {
        resto *= 10;
        const int digito = int(resto / unitario);
        resto %= unitario;
        decimales += QChar(u'0' + digito);
        if (significativos > 0 || digito > 0)
            ++significativos;
    }
    // The last digit rounded half up, the carry moving left.
    if (resto * 10 / unitario >= 5) {
        qsizetype i = decimales.size() - 1;
        // Trailing nines turn to zeros; if every decimal was a nine, the whole part takes the
        // carry.
        for (; i >= 0 && decimales[i] == u'9'; --i)
            decimales[i] = u'0';
        if (i >= 0)
            decimales[i] = QChar(decimales[i].unicode() + 1);
        else
            ++entero;
    }
    // Zeros left by the carry or by a short fraction are dropped, so 1.2500 reads "1.25".
    while (decimales.endsWith(u'0'))
        decimales.chop(1);
    // With no decimals left the text has no point, e.g. "7".
    return QString::number(entero) + (decimales.isEmpty() ? QString() : QStringLiteral(".") + decimales);
}

// A stored amount (money column) exactly; nullopt when it is no amount of the type.
std::optional<plat::Moneda> ImporteGuardado(const QVariant& v)
{
    // A null column reads as an amount of zero, which CreditoExcedido takes as "no limit".
    if (v.isNull())
        return plat::Moneda();
    // Text columns go through the money reader; only a value beyond the type is refused, and any
    // other read result returns m as the reader left it.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        plat::Moneda m;
        const auto lectura = plat::Moneda::Leer(v.toString(), &m);
        if (lectura == plat::Moneda::Lectura::Excedido)
            return std::nullopt;
        return m;
    }
    // Any other type goes through a double, and DeDoble's nullopt passes through unchanged.
    return plat::Moneda::DeDoble(v.toDouble());
}

} // namespace

QString SiguienteIdBono()
{
    // No book-type filter here: the highest IDBONO over every type, converted to INT so that it
    // sorts as a number.
    const QVariant v = Primero(QStringLiteral("SELECT TOP 1 CONVERT(INT,IDBONO) AS IDBONO FROM V_MV_BONOS ORDER BY IDBONO DESC"));
    // For example, a stored "12" gives 13 and "00000013"; no row gives 0 + 1, "00000001".
    return FormatoLibro((v.isNull() ? 0 : NumeroLibro(vb::Str(v))) + 1);
}

long long PrimerNumeroPropuesto()
{
    // Only books of type '   1' count, and the highest HASTA is taken as a number.
    const QVariant v = Primero(QStringLiteral(
        "SELECT TOP 1 CONVERT(INT,hasta) AS numero FROM V_MV_BONOS where idtipobono='   1' ORDER BY hasta DESC"));
    return (v.isNull() ? 0 : NumeroLibro(vb::Str(v))) + 1;
}

long long NumeroLibro(const QString& texto)
{
    // The text goes through vb::Val; infinite, negative or beyond-INT values give 0 rather than a
    // wrapped number. Otherwise the value is truncated, so 12.7 gives 12.
    const double v = vb::Val(texto);
    if (!std::isfinite(v) || v < 0 || v > 2147483647.0)
        return 0;
    return static_cast<long long>(std::floor(v));
}

QString FormatoLibro(long long id)
{
    return vb::ZeroPad(id, 8);
}

bool EmpiezaCon(const QString& codigo, const QString& prefijo)
{
    // An empty prefix compares equal to the empty left part, so it matches every code.
    return codigo.left(prefijo.size()).compare(prefijo, Qt::CaseInsensitive) == 0 && codigo.size() >= prefijo.size();
}

bool GeneraAsiento(const QString& cuenta, const QString& prefijo)
{
    // Unlike EmpiezaCon, an empty prefix here gives no entry for any account.
    return !prefijo.isEmpty() && EmpiezaCon(cuenta, prefijo);
}

QString ValidarImporte(const QString& texto, const QString& nombre)
{
    // Only an amount beyond the money type is refused; a text that is no number passes.
    if (plat::Moneda::Leer(texto) == plat::Moneda::Lectura::Excedido)
        return nombre + QStringLiteral(" no puede superar ") + plat::Moneda::TextoMaximo();
    return {};
}

QString ValidarNumeroMaximo(double valor, const QString& nombre)
{
    // The comparison is in double, so callers may pass rounded or floored values from any text.
    if (valor > double(kMaxNumero))
        return nombre + QStringLiteral(" no puede superar ") + NumeroAgrupado(kMaxNumero);
    return {};
}

QString ValidarNumeroLibro(const QString& texto)
{
    // A negative text passes this check; NumeroLibro later reads it as 0, and GrabarLibro refuses
    // a book number below 1.
    return ValidarNumeroMaximo(std::floor(vb::Val(texto)), QStringLiteral("El Número de Chequera"));
}

QString ValidarDesde(const QString& texto, bool requerido)
{
    // Banker's rounding: 2.5 gives 2 and 3.5 gives 4, the same value CalcularRango uses for the
    // range.
    const double desde = vb::RoundBank(gUtil().ValorDoble(texto));
    // The upper limit is checked before the required check, so a huge number gets the limit
    // message.
    if (const QString m = ValidarNumeroMaximo(desde, QStringLiteral("El Número Desde")); !m.isEmpty())
        return m;
    // A first number of 0 (blank, letters) would give the range 0..n and overlap book 1.
    if (requerido && desde < 1)
        return QStringLiteral("Debe informar el Número Desde");
    return {};
}

QString ValidarDiasVencimiento(const QString& texto)
{
    const QString t = vb::Trim(texto);
    if (t.isEmpty())
        return QStringLiteral("Debe informar los Días de Vencimiento");
    // Signs, inner blanks and decimal points all fail here; only the digits 0 to 9 pass.
    bool soloDigitos = true;
    for (const QChar c : t)
        soloDigitos = soloDigitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!soloDigitos)
        return QStringLiteral("Los Días de Vencimiento deben ser un número entero mayor o igual a cero");
    qsizetype ceros = 0;
    // Leading zeros are skipped but the last digit is kept, so "000" is read as "0".
    while (ceros < t.size() - 1 && t[ceros] == QLatin1Char('0'))
        ++ceros;
    // The length test comes before toLongLong so a long digit run is refused without being
    // converted. For example, "0002147483648" leaves ten digits whose value 2147483648 is over the
    // limit.
    if (t.size() - ceros > 10 || t.mid(ceros).toLongLong() > kMaxNumero)
        return QStringLiteral("Los Días de Vencimiento no pueden superar ") + NumeroAgrupado(kMaxNumero);
    return {};
}

Rango CalcularRango(const QString& desdeTexto, const QString& unitarioTexto, const QString& totalTexto)
{
    Rango r;
    // Stored as currency: an amount that reads as 0 there is 0 here too, and one beyond
    // the type is refused before any arithmetic.
    for (const auto& [texto, nombre] : {std::pair{&unitarioTexto, "El Precio Unitario"}, std::pair{&totalTexto, "El Total"}}) {
        r.mensaje = ValidarImporte(*texto, QString::fromUtf8(nombre));
        if (!r.valido())
            return r;
    }
    plat::Moneda unitario, total;
    // The amounts are read again after the checks; neither can now be beyond the money type.
    plat::Moneda::Leer(unitarioTexto, &unitario);
    plat::Moneda::Leer(totalTexto, &total);
    const qint64 u = unitario.Diezmilesimos();
    const qint64 t = total.Diezmilesimos();
    // The unit price is checked before the total, so a bad unit price is reported first.
    if (u <= 0) {
        r.mensaje = QStringLiteral("El Precio Unitario debe ser mayor que cero");
        return r;
    }
    if (t <= 0) {
        r.mensaje = QStringLiteral("El Total debe ser mayor que cero");
        return r;
    }
    r.mensaje = ValidarDesde(desdeTexto, true);
    if (!r.valido())
        return r;
    // The same banker's rounding as in ValidarDesde, so the number checked is the number used.
    const long long desde = static_cast<long long>(vb::RoundBank(gUtil().ValorDoble(desdeTexto)));
    // Only the label text comes from this double; the count below is computed in integers.
    const double q = double(t) / double(u);
    // Whole to two decimals, in integers: the remainder is under half a hundredth of the
    // unit value, or the quotient rounds up to the next whole number.
    const __int128 resto = t % u;
    // Round up when the remainder is at least 199/200 of the unit. For example, u = 30000 and t =
    // 299900 give 9 with remainder 29900; 29900 * 200 = 5,980,000 ≥ 5,970,000, so the count is 10.
    const bool redondeaArriba = resto * 200 >= __int128(u) * 199;
    // Accepted when the fraction is under 0.005 or rounds up. For example, t = 300100 and u =
    // 30000 give remainder 100, and 20000 < 30000 is accepted as 10; a fraction of 0.5 is refused.
    if (!(resto * 200 < u || redondeaArriba)) {
        r.mensaje = QStringLiteral("La División entre total y unitario no es entera ") + vb::CRLF
            + ConComaDecimal(total.Texto()) + QStringLiteral(" / ") + ConComaDecimal(unitario.Texto())
            + QStringLiteral(" = ") + ConComaDecimal(CocienteExacto(t, u));
        return r;
    }
    const qint64 cantidad = t / u + (redondeaArriba ? 1 : 0);
    if (cantidad > kMaxBonosPorLibro) {
        r.mensaje = QStringLiteral("La cantidad de bonos de una chequera no puede superar los 100.000");
        return r;
    }
    // A total far below the unit price is accepted by the remainder test with a count of 0, and is
    // refused here.
    if (cantidad < 1) {
        r.mensaje = QStringLiteral("La cantidad de bonos debe ser mayor que cero");
        return r;
    }
    // For example, desde 1001 with a count of 10 gives hasta 1010.
    const long long hasta = desde + cantidad - 1;
    if (hasta > kMaxNumero) {
        r.mensaje = QStringLiteral("La chequera terminaría en el número %1: la numeración no puede superar %2")
                        .arg(NumeroAgrupado(hasta), NumeroAgrupado(kMaxNumero));
        return r;
    }
    r.desde = desde;
    r.hasta = hasta;
    r.cantidad = cantidad;
    // The label shows the unrounded quotient, so 29.99 / 3 reads 9.99666… while the count is 10.
    r.textoCantidad = Texto(q);
    return r;
}

QString LibroSuperpuesto(long long desde, long long hasta, bool& leido)
{
    ado::Recordset rs;
    // Every book of the type is read and compared here rather than filtered in SQL, so the first
    // match is the first row the query returns.
    gDB().AbrirRecordset(QStringLiteral("SELECT idbono, desde,hasta FROM V_MV_BONOS WHERE idtipobono='   1' "), rs);
    QString libro;
    leido = rs.State() == ado::adStateOpen;
    if (!leido)
        return libro;
    for (; !rs.EOF_(); rs.MoveNext()) {
        const double d = vb::Val(gUtil().ValorNoNulo(rs.Value(QStringLiteral("desde"))));
        const double h = vb::Val(gUtil().ValorNoNulo(rs.Value(QStringLiteral("hasta"))));
        // Two ranges overlap when each one starts no later than the other ends. For example,
        // 100..199 and 150..250 share 150..199.
        if (d <= double(hasta) && h >= double(desde)) {
            libro = gUtil().ValorNoNulo(rs.Value(QStringLiteral("idbono")));
            break;
        }
    }
    // Reached both after a match and at the end of the rows, so the recordset is closed either
    // way.
    gDB().CierraRecordset(rs);
    return libro;
}

namespace {

// The account of a box by code or optional code, its row in rs; the refusal when it is
// not there or could not be read (the reader has told why).
QString BuscarCuentaDeCaja(QString& codigo, ado::RecordsetPtr& rs)
{
    // On success the recordset stays open on the account's row and the caller must close it.
    if (BuscarCuenta(codigo, rs, true, false))
        return {};
    // An open recordset with no match means the account does not exist; any other state means the
    // read failed.
    if (rs && rs->State() == ado::adStateOpen) {
        gDB().CierraRecordset(rs);
        return QStringLiteral("La cuenta ingresada es inexistente.");
    }
    return QStringLiteral("No se pudo leer la cuenta ingresada.");
}

} // namespace

Cuenta ValidarCuentaCliente(const QString& texto, const Configuracion& cfg)
{
    Cuenta c;
    QString codigo = vb::Trim(texto);
    if (codigo.isEmpty()) {
        c.mensaje = QStringLiteral("Debe informar la Cuenta");
        return c;
    }
    ado::RecordsetPtr rs;
    if (c.mensaje = BuscarCuentaDeCaja(codigo, rs); !c.valida())
        return c;
    // An account that has a means of payment is refused, whatever its kind.
    if (!rs->Value(QStringLiteral("MedioDePago")).isNull()) {
        c.mensaje = QStringLiteral("No puede ingresar un medio de pago.");
        gDB().CierraRecordset(rs);
        return c;
    }
    const QString tipo = gUtil().ValorNoNulo(rs->Value(QStringLiteral("TipoVista")));
    const QStringList tipos = {QStringLiteral("CL"), QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("CB"),
                               QStringLiteral("CM")};
    // Prefixes count only when all five were read. An empty configured prefix then admits every
    // account, because EmpiezaCon matches it to any code.
    const bool porPrefijo = cfg.prefijosLeidos
        && (EmpiezaCon(codigo, cfg.tituloClientes) || EmpiezaCon(codigo, cfg.tituloProveedores)
            || EmpiezaCon(codigo, cfg.tituloPersonal) || EmpiezaCon(codigo, cfg.tituloClientesBonos)
            || EmpiezaCon(codigo, cfg.tituloClientesMutuales));
    // Either the kind from TipoVista or a matching prefix is enough.
    const bool admitida = gUtil().EstaEnLista(tipo, tipos) || porPrefijo;
    if (!admitida) {
        c.mensaje = QStringLiteral("La cuenta debe empezar con :") + vb::CRLF + QStringLiteral("Cliente: ")
            + cfg.tituloClientes + vb::CRLF + QStringLiteral("Proveedor: ") + cfg.tituloProveedores + vb::CRLF
            + QStringLiteral("Personal: ") + cfg.tituloPersonal + vb::CRLF + QStringLiteral("Bonos: ")
            + cfg.tituloClientesBonos + vb::CRLF + QStringLiteral("Mutuales: ") + cfg.tituloClientesMutuales;
        gDB().CierraRecordset(rs);
        return c;
    }
    // The account's main code comes from the row, not from what was typed.
    c.codigo = gUtil().ValorNoNulo(rs->Value(QStringLiteral("Codigo")));
    c.descripcion = gUtil().ValorNoNulo(rs->Value(QStringLiteral("Descripcion")));
    gDB().CierraRecordset(rs);
    return c;
}

Cuenta ValidarCuentaContable(const QString& texto, bool acreditar)
{
    Cuenta c;
    QString codigo = vb::Trim(texto);
    if (codigo.isEmpty()) {
        c.mensaje = acreditar ? QStringLiteral("Debe informar la Cuenta Contable a Acreditar")
                              : QStringLiteral("Debe informar la Cuenta Contable a Debitar");
        return c;
    }
    ado::RecordsetPtr rs;
    // A ledger account has no kind or means-of-payment check: existing is enough.
    if (c.mensaje = BuscarCuentaDeCaja(codigo, rs); !c.valida())
        return c;
    c.codigo = gUtil().ValorNoNulo(rs->Value(QStringLiteral("Codigo")));
    c.descripcion = gUtil().ValorNoNulo(rs->Value(QStringLiteral("Descripcion")));
    gDB().CierraRecordset(rs);
    return c;
}

QString ValidarFechaCarga(const QString& texto)
{
    const QString t = vb::Trim(texto);
    if (t.isEmpty())
        return QStringLiteral("Debe informar la Fecha Carga");
    const QDateTime fecha = vb::ParseDate(t);
    if (!fecha.isValid())
        return QStringLiteral("Debe ingresar un formato de fecha valido.");
    // The window's own read is told apart from a date outside it, so a failed read never passes
    // for a refusal.
    bool leido = false;
    const bool dentro = ast::FechaOperativaValida(fecha, leido);
    if (!leido)
        return QStringLiteral("No se pudo leer el rango de fechas operativas posibles.");
    if (!dentro)
        return QStringLiteral("La Fecha Ingresada no esta dentro del Rango Posible");
    return {};
}

std::optional<QString> CreditoExcedido(QString& cuenta, const QString& totalTexto)
{
    plat::Moneda total;
    // A total beyond the money type is refused at its own box.
    if (plat::Moneda::Leer(totalTexto, &total) == plat::Moneda::Lectura::Excedido)
        return std::nullopt;
    ado::RecordsetPtr rs;
    QString codigo = vb::Trim(cuenta);
    // A read that failed (the reader has told why) is not a customer without a limit or
    // balance: the check says it was not made.
    auto sinVerificar = [&](const QString& que) {
        return QStringLiteral("No se verificó el crédito de la cuenta ") + codigo + QStringLiteral(": no se pudo leer ")
            + que + QStringLiteral(".");
    };
    // A lookup that ran but found no customer gives no warning; only a failed read gives the
    // warning that the check was not made.
    if (!BuscarCuentaSucursal(QStringLiteral("vt_clientes"), codigo, rs, true, 0)) {
        const bool leido = rs && rs->State() == ado::adStateOpen;
        gDB().CierraRecordset(rs);
        if (!leido)
            return sinVerificar(QStringLiteral("su límite de crédito"));
        return std::nullopt;
    }
    // cuenta takes the trimmed code as it stands after the lookup.
    cuenta = codigo;
    const std::optional<plat::Moneda> limite = ImporteGuardado(rs->Value(QStringLiteral("LIMITE_CREDITO")));
    gDB().CierraRecordset(rs);
    // A null limit reads as zero, and a limit of zero or below means there is no limit to exceed.
    // A stored value beyond the type is skipped too.
    if (!limite || limite->Diezmilesimos() <= 0)
        return std::nullopt;
    bool leido = false;
    const double saldoLeido = SaldoCuenta(cuenta, QString(), leido);
    if (!leido)
        return sinVerificar(QStringLiteral("su saldo"));
    const std::optional<plat::Moneda> saldo = plat::Moneda::DeDoble(saldoLeido);
    // A balance beyond the money type is not compared.
    if (!saldo)
        return std::nullopt;
    // Compared exactly in ten-thousandths: the sum of two amounts of the type needs more
    // than 64 bits.
    if (__int128(saldo->Diezmilesimos()) + total.Diezmilesimos() <= limite->Diezmilesimos())
        return std::nullopt;
    return QStringLiteral("Credito Excedido, Limite establecido: ") + ConComaDecimal(limite->Texto()) + vb::CR
        + QStringLiteral(" Saldo Actual: ") + ConComaDecimal(saldo->Texto()) + vb::CR + QStringLiteral(" Total Bonos: ")
        + ConComaDecimal(total.Texto());
}

bool PuedeAnular()
{
    const QVariant v = gDB().DatosTabla(QStringLiteral("TA_Usuarios"), gUsuarioLogeado, QStringLiteral("AnulaBonos"),
                                        QStringLiteral("Nombre"), 8, QString(), true, true);
    // A missing or unreadable value counts as false, so the right must be granted explicitly.
    return TextoABooleano(vb::NZ(v), false);
}

RangoImpresion LeerRangoImpresion(const QString& desdeTexto, const QString& hastaTexto, bool requeridos)
{
    RangoImpresion r;
    const QString d = vb::Trim(desdeTexto);
    const QString h = vb::Trim(hastaTexto);
    // With requeridos both boxes must be filled; otherwise an empty box leaves its bound unset.
    if (requeridos && (d.isEmpty() || h.isEmpty())) {
        r.mensaje = QStringLiteral("Debe informar la Chequera Desde y la Chequera Hasta");
        return r;
    }
    auto leer = [&](const QString& t, std::optional<long long>& destino) {
        if (t.isEmpty())
            return true;
        bool ok = false;
        const long long v = t.toLongLong(&ok);
        // toLongLong accepts a leading '+', so it is refused here. "0" and values beyond INT fail
        // too, e.g. "+5" and "0" both get the message.
        if (!ok || v < 1 || v > 2147483647LL || t.startsWith(QLatin1Char('+')))
            return false;
        destino = v;
        return true;
    };
    if (!leer(d, r.desde) || !leer(h, r.hasta)) {
        r.mensaje = QStringLiteral("Los números de chequera deben ser enteros mayores que cero");
        return r;
    }
    // The order is checked only when both bounds are set.
    if (r.desde && r.hasta && *r.desde > *r.hasta)
        r.mensaje = QStringLiteral("La Chequera Desde no puede ser mayor que la Chequera Hasta");
    return r;
}

QString SeleccionDetalle(long long desde, long long hasta)
{
    // The bounds are numbers already parsed, so the formula carries no quoted text.
    return QStringLiteral(" {V_MV_BONOS.IDBONO} >=%1 AND  {V_MV_BONOS.IDBONO} <=%2").arg(desde).arg(hasta);
}

QString SeleccionCertificados(const RangoImpresion& r)
{
    // Only printed books are selected, each bound added only when its box was filled.
    QString s = QStringLiteral("{V_MV_BONOS.impreso} = true ");
    if (r.desde)
        s += QStringLiteral(" AND {V_MV_BONOS.IDBONO} >=") + QString::number(*r.desde);
    if (r.hasta)
        s += QStringLiteral(" AND {V_MV_BONOS.IDBONO} <=") + QString::number(*r.hasta);
    return s;
}

QStringList FormulasCertificado()
{
    // The configured values are placed between single quotes as the report's formulas read them.
    return {QStringLiteral("NombreEmpresa = '") + Cfg(QStringLiteral("NOMBRE")) + QLatin1Char('\''),
            QStringLiteral("Direccion = '") + Cfg(QStringLiteral("CALLE")) + QLatin1Char(' ') + Cfg(QStringLiteral("NUMERO"))
                + QLatin1Char(' ') + Cfg(QStringLiteral("PISO")) + QLatin1Char('\''),
            QStringLiteral("Localidad = '") + Cfg(QStringLiteral("LOCALIDAD")) + QLatin1Char('\''), QString()};
}

} // namespace bonos
