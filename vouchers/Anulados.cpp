/*
 * Does the window-free work of the voided-voucher form: it offers the voucher types as padded list
 * items and reads their codes back, checks each header box, builds the list of numbered rows from
 * a header, and writes the SQL text that stores or deletes one voided voucher with its zero entry.
 * ValidarCampo turns box text into the form the rest expects (zero-padded numbers, an uppercase
 * letter). A Cabecera carries that text into Lista, whose rows feed ScriptGrabacion and
 * SentenciasEliminacion. ScriptGrabacion adds fields one by one through AgregarCampo, and each
 * ArmarSQL call over gCamposSQL ends one INSERT. RelojGrabacion gives a run its recording time as
 * text.
 */
#include "vouchers/Anulados.h"
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/Vb.h"
#include "platform/brindel/Brindel2.h"
#include <algorithm>

namespace anulados {

namespace {
// Kind markers handed to AgregarCampo: the texto lambda passes the apostrophe for quoted values,
// the numero lambda passes the at sign for numbers.
const QString kDoble = QStringLiteral("'");
const QString kNumero = QStringLiteral("@");

// A cell as a quoted SQL literal.
QString Literal(const QString& valor) { return vb::SqlQuoted(valor); }

// The widest values the voucher key can hold: branch 4 digits, number 8 digits.
constexpr long long kMaxSucursal = 9999;
constexpr long long kMaxNumero = 99999999;
} // namespace

// ---- voucher types ---------------------------------------------------------------

QList<TipoComprobante> TiposComprobante()
{
    // The order here is the order the list offers.
    return {{QStringLiteral("FACTURA DE VENTA"), QStringLiteral("FC")},
            {QStringLiteral("NOTA DE CRÉDITO"), QStringLiteral("NC")},
            {QStringLiteral("NOTA DE DÉBITO"), QStringLiteral("ND")},
            {QStringLiteral("TK FACTURA"), QStringLiteral("TKFC")}};
}

QString TextoItemTipo(const TipoComprobante& tipo)
{
    // The 100 blanks push the code past character 100, so CodigoDeItem can cut it off again:
    // "FACTURA DE VENTA" plus 100 blanks plus "FC" reads back as "FC".
    return tipo.descripcion + QString(100, QLatin1Char(' ')) + tipo.codigo;
}

QString CodigoDeItem(const QString& item)
{
    // This holds only while the description is well under 100 characters; a longer one would leak
    // its tail into the code.
    return vb::Trim(vb::Mid(item, 100));
}

// ---- header fields ------------------------------------------------------------------

bool SoloDigitos(const QString& texto)
{
    // An empty text is not digits, so it never passes as a number.
    if (texto.isEmpty())
        return false;
    // Only ASCII 0 to 9 pass: a sign, a blank or a decimal point refuses the text, even where
    // toLongLong alone would accept it.
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool EsCampoNumerico(const QString& dataField)
{
    return vb::Same(dataField, QStringLiteral("Sucursal")) || vb::Same(dataField, QStringLiteral("Nro_Desde"))
        || vb::Same(dataField, QStringLiteral("Nro_Hasta"));
}

namespace {
// A failure leaves texto and etiqueta unset, so the box and the label keep what they show.
ResultadoCampo Falla(const QString& mensaje)
{
    ResultadoCampo r;
    r.valido = false;
    r.mensaje = mensaje;
    return r;
}

// A number box: digits only, at most `maximo`, written back with `ancho` digits.
ResultadoCampo Numero(const QString& valor, const QString& faltante, const QString& incorrecto, long long maximo,
                      int ancho)
{
    // An empty box gets the "missing" message; any other bad text gets the "incorrect" one.
    if (valor.isEmpty())
        return Falla(faltante);
    bool ok = false;
    const long long n = valor.toLongLong(&ok);
    // ok also catches digit strings too long for a long long. Example: branch "12345" is above
    // 9999 and is refused, while "12" becomes "0012".
    if (!SoloDigitos(valor) || !ok || n > maximo)
        return Falla(incorrecto);
    ResultadoCampo r;
    r.texto = vb::ZeroPad(n, ancho);
    return r;
}
} // namespace

ResultadoCampo ValidarCampo(const QString& dataField, const QString& valorCaja, const QString& nroDesde)
{
    // Every check works on the trimmed value, so blanks around a number or a letter are dropped.
    const QString valor = vb::Trim(valorCaja);
    brindel::Utilidades util;
    auto es = [&](const char* nombre) { return vb::Same(dataField, QString::fromLatin1(nombre)); };

    if (es("Fecha")) {
        // A date is only checked; its text is not rewritten.
        if (!vb::IsDate(valor))
            return Falla(QStringLiteral("La fecha informada es incorrecta!!!"));
        return {};
    }
    if (es("UNegocio")) {
        if (valor.isEmpty())
            return Falla(QStringLiteral("Debe informar el campo Unidad de Negocio!!!"));
        const QString codigo = util.FormatearCodigo(valor, 4);
        ado::Recordset rs;
        const bool existe = gDB().ExisteEnTabla(QStringLiteral("v_ta_unidadnegocio"), codigo, QStringLiteral("codigo"),
                                                &rs, 8, QString(), true);
        // A table that could not be read (the lookup has told why) says nothing of the code.
        const bool leida = rs.State() == ado::adStateOpen;
        gDB().CierraRecordset(rs);
        if (!leida)
            return Falla(QStringLiteral("No se pudo leer la Unidad de Negocio Informada!!!"));
        if (!existe)
            return Falla(QStringLiteral("La Unidad de Negocio Informada es incorrecta!!!"));
        return {};
    }
    if (es("Sucursal"))
        return Numero(valor, QStringLiteral("Debe Informar la Sucursal!!!"),
                      QStringLiteral("La Sucursal informada es incorrecta, debe tener hasta 4 dígitos!!!"), kMaxSucursal,
                      4);
    if (es("Nro_Desde"))
        return Numero(valor, QStringLiteral("Debe Informar el Numero Desde de los Comprobantes!!!"),
                      QStringLiteral("El Numero Desde informado es incorrecto, debe tener hasta 8 dígitos!!!"),
                      kMaxNumero, 8);
    if (es("Nro_Hasta")) {
        ResultadoCampo r = Numero(valor, QStringLiteral("Debe Informar el Numero Hasta de los Comprobantes!!!"),
                                  QStringLiteral("El Numero Hasta informado es incorrecto, debe tener hasta 8 dígitos!!!"),
                                  kMaxNumero, 8);
        // The first number is compared only when it is all digits, so an empty or bad first box
        // skips both range checks.
        const QString desde = vb::Trim(nroDesde);
        // Both range checks need r.valido, so the last number itself has already passed as digits
        // within 8 places.
        if (r.valido && SoloDigitos(desde) && valor.toLongLong() < desde.toLongLong())
            return Falla(QStringLiteral("El Numero Hasta no puede ser menor que el Numero Desde!!!"));
        // One list holds each number in memory: a range wider than that is refused here.
        if (r.valido && SoloDigitos(desde) && valor.toLongLong() - desde.toLongLong() + 1 > kMaxNumerosLista)
            return Falla(QStringLiteral("El rango informado no puede superar los 100.000 comprobantes!!!"));
        // A failed r is returned as it is, with its own message.
        return r;
    }
    if (es("Letra")) {
        if (valor.isEmpty())
            return Falla(QStringLiteral("Debe Informar la Letra del Comprobante!!!"));
        // A lowercase letter is accepted and written back in uppercase.
        const QString letra = valor.toUpper();
        // The size check is needed because contains would also accept a run of letters such as
        // "AB".
        if (letra.size() != 1 || !kLetrasValidas.contains(letra))
            return Falla(QStringLiteral("La Letra informada es incorrecta, debe ser A, B, C, E, R, X o M!!!"));
        ResultadoCampo r;
        r.texto = letra;
        return r;
    }
    if (es("Cuenta")) {
        const QString puntos = QStringLiteral("...");
        // Every failure sets the name label to dots, so no earlier customer's name stays on
        // screen.
        if (valor.isEmpty()) {
            ResultadoCampo r = Falla(QStringLiteral("Debe Informar el Cliente!!!"));
            r.etiqueta = puntos;
            return r;
        }
        ado::Recordset rs;
        const bool existe = gDB().ExisteEnTabla(QStringLiteral("VT_CLIENTES"), valor, QStringLiteral("CODIGO"), &rs, 8,
                                                QString(), true);
        // The customer is refused when the lookup fails, its recordset is not open or it holds no
        // row; the recordset is closed on every path.
        if (!existe || rs.State() != ado::adStateOpen || rs.EOF_()) {
            // A table that could not be read (the lookup has told why) says nothing of the customer.
            const bool leida = rs.State() == ado::adStateOpen;
            gDB().CierraRecordset(rs);
            ResultadoCampo r = Falla(leida ? QStringLiteral("El cliente informado es incorrecto!!!")
                                           : QStringLiteral("No se pudo leer el cliente informado!!!"));
            r.etiqueta = puntos;
            return r;
        }
        ResultadoCampo r;
        // On success only the label changes, to the customer's name or whatever NZ makes of a
        // null.
        r.etiqueta = vb::NZ(rs.Fields(QStringLiteral("razon_social")).Value);
        gDB().CierraRecordset(rs);
        return r;
    }
    // A field this function does not know is valid and changes nothing.
    return {};
}

// ---- the list ---------------------------------------------------------------------

FilaLista FilaLista::DeCeldas(const QStringList& c)
{
    FilaLista f;
    // Missing cells read as empty text and extra cells are ignored, so a short cell list still
    // gives a row.
    auto at = [&](int i) { return i < c.size() ? c[i] : QString(); };
    f.fecha = at(0);
    f.tc = at(1);
    f.sucursal = at(2);
    f.numero = at(3);
    f.letra = at(4);
    f.cliente = at(5);
    f.nombre = at(6);
    f.unegocio = at(7);
    return f;
}

QString FechaLista(const QString& fecha)
{
    const QDateTime d = vb::ParseDate(fecha);
    return d.isValid() ? vb::FormatDate(d.date()) : fecha;
}

long long CantidadNumeros(const Cabecera& cab)
{
    // Example: 3 to 5 gives 3 rows; 5 to 3 gives 0 rather than a negative count.
    const long long desde = static_cast<long long>(vb::Val(cab.nroDesde));
    const long long hasta = static_cast<long long>(vb::Val(cab.nroHasta));
    return hasta < desde ? 0 : hasta - desde + 1;
}

Lista::Lista(const Cabecera& cab, const QString& nombre)
    : desde_(static_cast<long long>(vb::Val(cab.nroDesde))), cantidad_(CantidadNumeros(cab))
{
    base_.fecha = FechaLista(cab.fecha);
    base_.tc = cab.tc;
    // The branch is padded again to 4 digits here, so "12" is stored in the row as "0012".
    base_.sucursal = vb::ZeroPad(static_cast<long long>(vb::Val(cab.sucursal)), 4);
    base_.letra = cab.letra;
    base_.cliente = cab.cliente;
    base_.nombre = nombre;
    base_.unegocio = cab.unegocio;
}

FilaLista Lista::Fila(long long k) const
{
    FilaLista f = base_;
    // Example: a first number of 7 and k 2 give "00000009".
    f.numero = vb::ZeroPad(desde_ + k, 8);
    return f;
}

QList<FilaLista> ArmarLista(const Cabecera& cab, const QString& nombre)
{
    const Lista lista(cab, nombre);
    QList<FilaLista> filas;
    // The reservation is capped at the list limit, so a header that skipped the range check does
    // not reserve its whole range at once; rows past the cap are still appended.
    filas.reserve(qsizetype(std::min(lista.Cantidad(), kMaxNumerosLista)));
    for (long long k = 0; k < lista.Cantidad(); ++k)
        filas << lista.Fila(k);
    return filas;
}

// ---- storing and deleting -----------------------------------------------------------

int MesDeFecha(const QString& fecha)
{
    const QDate d = vb::ParseDay(fecha);
    // A text that is no date gives month 0 rather than failing.
    return d.isValid() ? d.month() : 0;
}

QString TextoFechaHora(const QDateTime& momento)
{
    return vb::FormatDateTime(momento);
}

// The start is split into its whole second and its milliseconds, so elapsed time is counted from
// the same point.
RelojGrabacion::RelojGrabacion(const QDateTime& inicio)
    : inicioSegundo_(inicio.addMSecs(-inicio.time().msec())), msInicio_(inicio.time().msec())
{
}

const QString& RelojGrabacion::Texto(qint64 transcurridoMs)
{
    // Example: a start at 10:00:00.800 plus 300 ms gives (800 + 300) / 1000 = 1, so the text reads
    // 10:00:01.
    const qint64 segundo = (msInicio_ + transcurridoMs) / 1000;
    // segundo_ starts at -1, so the first call always builds the text.
    if (segundo != segundo_) {
        segundo_ = segundo;
        texto_ = TextoFechaHora(inicioSegundo_.addSecs(segundo));
    }
    // The reference is to texto_, whose text changes on the next call that crosses into a new
    // second.
    return texto_;
}

QStringList ScriptGrabacion(const FilaLista& fila, const DatosCorrida& datos)
{
    brindel::Utilidades util;
    const QString unegocio = util.FormatearCodigo(fila.unegocio, 4);
    // The script starts with its empty first element; each ArmarSQL call below adds to it.
    QStringList script{QString()};

    // Column names are literals: nothing is allocated for them on each row.
    using namespace Qt::Literals::StringLiterals;
    auto texto = [](const QString& campo, const QString& valor, bool primero = false) {
        AgregarCampo(campo, valor, kDoble, primero);
    };
    auto numero = [](const QString& campo, const QString& valor) { AgregarCampo(campo, valor, kNumero, false); };

    // Passing primero true on the first field starts the voucher statement's field list.
    texto(u"FECHA"_s, fila.fecha, true);
    texto(u"TC"_s, fila.tc);
    texto(u"IdComprobante"_s, fila.idComprobante());
    texto(u"IdComplemento"_s, QStringLiteral("0"));
    texto(u"Cuenta"_s, fila.cliente);
    texto(u"Nombre"_s, kNombreAnulado);
    texto(u"Observaciones"_s, kMarca);
    texto(u"CondicionIva"_s, QStringLiteral("   3"));
    numero(u"Importe"_s, QStringLiteral("0"));
    numero(u"Importe_S_IVA"_s, QStringLiteral("0"));
    numero(u"AlicIva"_s, QStringLiteral("21"));
    numero(u"ImporteIVA"_s, QStringLiteral("0"));
    numero(u"NetoGravado"_s, QStringLiteral("0"));
    numero(u"NetoNoGravado"_s, QStringLiteral("0"));
    texto(u"USUARIO"_s, datos.usuario);
    texto(u"UNEGOCIO"_s, unegocio);
    texto(u"SUCURSAL"_s, fila.sucursal);
    texto(u"NUMERO"_s, fila.numero);
    texto(u"LETRA"_s, fila.letra);
    // ANULADA 1 marks the row as voided; deletion only removes rows carrying it.
    numero(u"ANULADA"_s, QStringLiteral("1"));
    ArmarSQL(gCamposSQL, script, QStringLiteral("V_MV_CPTE"), false, QString(), false);

    // Passing primero true starts the entry statement's field list afresh.
    texto(u"Fecha"_s, fila.fecha, true);
    texto(u"FechaSubDiario"_s, fila.fecha);
    // A date that does not parse gives a month of 0 here.
    texto(u"Mes_Operativo"_s, QString::number(MesDeFecha(fila.fecha)));
    // The entry number is taken from datos as it stands; this function never advances it.
    numero(u"[NUMERO ASIENTO]"_s, QString::number(datos.nroAsiento));
    texto(u"Cuenta"_s, fila.cliente);
    numero(u"Secuencia"_s, QStringLiteral("1"));
    numero(u"CabImporte"_s, QStringLiteral("0"));
    texto(u"[Debe-Haber]"_s, QStringLiteral("D"));
    numero(u"Importe"_s, QStringLiteral("0"));
    texto(u"Periodo"_s, QString::number(datos.periodo));
    texto(u"TC"_s, fila.tc);
    texto(u"Sucursal"_s, fila.sucursal);
    texto(u"Numero"_s, fila.numero);
    texto(u"LETRA"_s, fila.letra);
    texto(u"TIPO_REG"_s, datos.tipoReg);
    // Detalle carries the marker, which is how deletion finds this program's entry lines.
    texto(u"Detalle"_s, kMarca);
    texto(u"CabCuenta"_s, fila.cliente);
    texto(u"CabNombre"_s, kNombreAnulado);
    texto(u"CabCuit"_s, vb::Trim(datos.cuit));
    texto(u"LIVA_TIPO"_s, QStringLiteral("Ventas"));
    numero(u"LIVA_TOTAL"_s, QStringLiteral("0"));
    numero(u"LIVA_IMPNETOGRAV"_s, QStringLiteral("0"));
    numero(u"LIVA_IMPNETONGRAV"_s, QStringLiteral("0"));
    numero(u"LIVA_IMPIVA"_s, QStringLiteral("0"));
    numero(u"LIVA_IMPIVA2"_s, QStringLiteral("0"));
    numero(u"LIVA_IMPIVA3"_s, QStringLiteral("0"));
    numero(u"LIVA_IMPIVA4"_s, QStringLiteral("0"));
    numero(u"LIVA_ALICIVA"_s, QStringLiteral("21"));
    texto(u"USUARIO_LOGEADO"_s, datos.usuario);
    texto(u"Unegocio"_s, unegocio);
    texto(u"FechaHora_Grabacion"_s, datos.fechaHora);
    texto(u"Moneda"_s, QStringLiteral("   1"));
    numero(u"Cotizacion"_s, QStringLiteral("1"));
    ArmarSQL(gCamposSQL, script, QStringLiteral("MV_ASIENTOS"), false, QString(), false);
    return script;
}

QString TextoScript(const QStringList& script)
{
    // Two extra characters per element leave room for the CR LF.
    qsizetype largo = 0;
    for (const QString& s : script)
        largo += s.size() + 2;
    QString texto;
    texto.reserve(largo);
    for (const QString& s : script) {
        texto += s;
        texto += vb::CRLF;
    }
    return texto;
}

QString SentenciasEliminacion(const FilaLista& fila)
{
    // The voucher row must carry both the marker and ANULADA 1, so a real voucher with the same
    // key is never deleted; entry lines are matched on type, branch, number, letter and marker.
    return QStringLiteral(" DELETE FROM V_MV_CPTE WHERE TC=") + Literal(fila.tc)
        + QStringLiteral(" AND IDCOMPROBANTE=") + Literal(fila.idComprobante())
        + QStringLiteral(" AND OBSERVACIONES LIKE ") + Literal(kMarca) + QStringLiteral(" AND ANULADA=1") + vb::CRLF
        + QStringLiteral("DELETE FROM MV_ASIENTOS WHERE TC=") + Literal(fila.tc)
        + QStringLiteral(" AND SUCURSAL=") + Literal(fila.sucursal) + QStringLiteral(" AND NUMERO=")
        + Literal(fila.numero) + QStringLiteral(" AND LETRA=") + Literal(fila.letra)
        + QStringLiteral(" AND DETALLE LIKE ") + Literal(kMarca);
}

QString msg::Finalizado(bool conErrores, bool eliminacion)
{
    // The second line depends on whether the run deleted or stored.
    if (!conErrores)
        return QStringLiteral("Proceso Finalizado!!!") + vb::CRLF
            + (eliminacion ? QStringLiteral("Eliminación con éxito!!!") : QStringLiteral("Grabación con éxito!!!"));
    return QStringLiteral("Proceso Finalizado con Errores!!!") + vb::CRLF
        + (eliminacion ? QStringLiteral("Algunos comprobantes no fueron eliminados!!!")
                       : QStringLiteral("Algunos comprobantes no fueron grabados!!!"));
}

QString msg::NoIntentado(bool eliminacion)
{
    return eliminacion ? QStringLiteral("No se eliminó: la eliminación se detuvo antes de llegar a este comprobante.")
                       : QStringLiteral("No se grabó: la grabación se detuvo antes de llegar a este comprobante.");
}

} // namespace anulados
