#include "chequebooks/BonosGrabacion.h"
#include "app/ModGlobal.h"
#include "chequebooks/Bonos.h"
#include "data/DataGlobals.h"
#include "numbering/ast.h"
#include "platform/Moneda.h"
#include "platform/ui/Ean13.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <functional>
#include <optional>

namespace mb = plat::mb;

namespace bonos {

namespace {

const QString kTituloOperador = QStringLiteral("Aviso al Operador!");

// Why a guarded transaction stopped before its script: shown unless already told.
struct Rechazo {
    QString mensaje;   // empty: the operator was already told
    QString titulo = msg::TituloCampo;
};

// A statement of the open transaction that failed: the scope holds why.
struct FalloEnTransaccion {};

// The first row of a read inside the transaction; empty without a row.
QVariantList PrimeraFila(ado::Transaccion& t, const QString& sql)
{
    ado::RecordsetPtr rs;
    if (!t.Ejecutar(sql, nullptr, &rs))
        throw FalloEnTransaccion{};
    QVariantList fila;
    if (rs && rs->State() == ado::adStateOpen && !rs->BOF())
        for (int i = 0; i < rs->FieldCount(); ++i)
            fila << rs->Fields(i).Value;
    return fila;
}

// The first column of the first row of a read inside the transaction.
QVariant Escalar(ado::Transaccion& t, const QString& sql) { return PrimeraFila(t, sql).value(0); }

long Afectadas(ado::Transaccion& t, const QString& sql)
{
    long n = 0;
    if (!t.Ejecutar(sql, &n))
        throw FalloEnTransaccion{};
    return n;
}

// One transaction: the guard (which takes the lock, checks, may add statements), the
// script through the shared runner inside it, then the commit, whose outcome is checked.
bool Transaccion(const std::function<std::optional<Rechazo>(ado::Transaccion&, QStringList&)>& guardia,
                 QStringList script)
{
    ado::Transaccion t(gDB());
    if (!t.Activa()) {
        plat::MsgBox(t.resultado().Lineas(), mb::OKOnly + mb::Critical, kTituloOperador);
        return false;
    }
    std::optional<Rechazo> rechazo;
    try {
        rechazo = guardia(t, script);
    } catch (const FalloEnTransaccion&) {
        rechazo = Rechazo{t.resultado().Lineas(), kTituloOperador};
    } catch (const plat::AppError& e) {
        gDB().gCnn().Errors().Clear();
        rechazo = Rechazo{QString::number(e.Number()) + QStringLiteral(" : ") + e.Description(), kTituloOperador};
    }
    if (rechazo) {
        // The rollback tells what the checks under the lock had to report.
        t.Deshacer();
        if (!rechazo->mensaje.isEmpty())
            plat::MsgBox(rechazo->mensaje, mb::OKOnly + mb::Information, rechazo->titulo);
        return false;
    }
    bool hayError = false;
    long nroError = 0;
    QString textoScript, textoError;
    // The runner's scope joins this one; on an error it rolls the whole book back.
    GActualizarDatoScript(script, hayError, nroError, false, false, textoScript, textoError, true);
    if (hayError)
        return false;
    if (!t.Confirmar()) {
        plat::MsgBox(t.resultado().Lineas(), mb::OKOnly + mb::Critical, kTituloOperador);
        return false;
    }
    return true;
}

QString Numero(long long n)
{
    return QString::number(n);
}

// The load date as the store reads it: the one day-first form the formatter writes,
// whatever form the date check accepted ("15-03-2024", "15.03.24", ISO ...).
QString FechaCarga(const QString& texto)
{
    const QDate dia = vb::ParseDay(vb::Trim(texto));
    return dia.isValid() ? vb::FormatDate(dia) : vb::Trim(texto);
}

// One line of the book's accounting entry, appended to the script.
void GrabarRenglon(QStringList& script, const LibroNuevo& libro, const Asiento& a, int secuencia,
                   const QString& cuenta, const QString& lado)
{
    plat::Moneda total;
    plat::Moneda::Leer(libro.total, &total);
    const QString importe = total.Texto();
    const QString fecha = FechaCarga(libro.fechaCarga);
    AgregarCampo(QStringLiteral("Fecha"), fecha, QStringLiteral("'"), true);
    AgregarCampo(QStringLiteral("FechaSubDiario"), fecha, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("VENCIMIENTO"), fecha, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Mes_Operativo"), QString::number(a.mes), QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("[NUMERO ASIENTO]"), QString::number(a.numero), QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Cuenta"), cuenta, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Secuencia"), QString::number(secuencia), QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("CabImporte"), importe, QStringLiteral("@"), false);
    AgregarCampo(QStringLiteral("[Debe-Haber]"), lado, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Importe"), importe, QStringLiteral("@"), false);
    AgregarCampo(QStringLiteral("Periodo"), QString::number(a.periodo), QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("TC"), a.tc, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Sucursal"), a.sucursal, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Numero"), a.numeroCpte, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Letra"), a.letra, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Tipo_Reg"), a.tipoReg, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Detalle"), QStringLiteral("Por emisión de Chequera Nro ") + libro.idBono,
                 QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Moneda"), QStringLiteral("1"), QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("USUARIO_LOGEADO"), gUsuarioLogeado, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("IdCajas"), gCaja, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("Unegocio"), gUNegocio, QStringLiteral("'"), false);
    AgregarCampo(QStringLiteral("FechaHora_Grabacion"), vb::FormatDate(QDate::currentDate()), QStringLiteral("'"), false);
    ArmarSQL(gCamposSQL, script, QStringLiteral("MV_ASIENTOS"));
}

QString SinNumeracion(const QString& tc)
{
    return QStringLiteral("No se pudo obtener la numeración del comprobante %1 del asiento.").arg(vb::Trim(tc));
}

// The entry's voucher type as configured; the refusal when it cannot be read or is blank
// (a failed read is never taken for a type left unconfigured).
std::optional<QString> TipoAsiento(QString& tc)
{
    bool leido = false;
    tc = Cfg(QStringLiteral("BONOS_TC"), leido);
    if (!leido)
        return QStringLiteral("No se pudo leer el comprobante configurado para el asiento de las chequeras.");
    if (vb::Trim(tc).isEmpty())
        return QStringLiteral("No está configurado el comprobante del asiento de las chequeras (BONOS_TC).");
    return std::nullopt;
}

// What the entry's numbering needs, seen before the write lock so that its messages
// never keep another station waiting: the voucher type is configured and one of its
// books has numbers left. The numbers themselves are read again under the lock.
std::optional<QString> NumeracionPosible()
{
    QString tc;
    if (auto motivo = TipoAsiento(tc))
        return motivo;
    QString sucursal, numero, letra;
    bool modifica = false;
    const QString configurado = tc;
    if (ast::Obtener_Nro_Comprobante(tc, sucursal, numero, letra, modifica, false, QString(), gUNegocio)
            != ast::EstadoNumeracion::Propuesto
        || vb::Val(numero) < 1)
        return SinNumeracion(configurado);
    return std::nullopt;
}

// The numbering of the entry, read inside the book's transaction after the write lock:
// a number another station took meanwhile gives the next free one. A refusal when any
// part of it is missing: an entry is never stored without its voucher or with number 0.
std::optional<QString> Numerar(const LibroNuevo& libro, Asiento& a)
{
    if (auto motivo = TipoAsiento(a.tc))
        return motivo;
    bool leido = false;
    const QDate dia = vb::ParseDay(vb::Trim(libro.fechaCarga));
    ast::EstadoNumeracion estado = ast::EstadoNumeracion::Propuesto;
    a.tipoReg = ast::ObtieneTipoRegCont(a.tc, &estado);
    if (estado == ast::EstadoNumeracion::Fallo)
        return QStringLiteral("No se pudo obtener el tipo de registro contable del comprobante %1 del asiento.")
            .arg(vb::Trim(a.tc));
    a.periodo = ObtenerPeriodo(dia, leido);
    if (!leido)
        return QStringLiteral("No se pudo obtener el período contable de la fecha de carga.");
    a.mes = dia.month();
    a.numero = ast::ValidaTCRegistraciones(a.mes, a.periodo, a.tipoReg, &estado);
    if (a.numero < 1 || estado == ast::EstadoNumeracion::Fallo)
        return QStringLiteral("No se pudo obtener el número de asiento de la chequera.");
    QString tc = a.tc, sucursal, numero, letra;
    bool modifica = false;
    estado = ast::Obtener_Nro_Comprobante(tc, sucursal, numero, letra, modifica, true, QString(), gUNegocio);
    if (estado != ast::EstadoNumeracion::Propuesto || vb::Val(numero) < 1)
        return SinNumeracion(a.tc);
    a.sucursal = vb::ZeroPad(static_cast<long long>(vb::Val(sucursal)), 4);
    a.numeroCpte = vb::ZeroPad(static_cast<long long>(vb::Val(numero)), 8);
    a.letra = letra;
    QString siguiente = QStringLiteral(" ") + Numero(static_cast<long long>(vb::Val(numero)) + 1);
    ast::ConsultaComprobante(tc, QStringLiteral("Contable"), a.sucursal, siguiente, a.letra, true, a.avance, false, false,
                             &estado);
    if (estado == ast::EstadoNumeracion::Fallo)
        return QStringLiteral("No se pudo avanzar el talonario del comprobante %1 del asiento.").arg(vb::Trim(a.tc));
    return std::nullopt;
}

} // namespace

QString CodigoEan13(long long numero)
{
    const QString doce = vb::ZeroPad(numero, 12);
    return doce + QString::number(plat::ean13::DigitoControl(doce));
}

QStringList ScriptCabecera(const LibroNuevo& libro, long long desde, long long hasta, const Asiento* asiento)
{
    QStringList script{QString()};
    const long long id = NumeroLibro(libro.idBono);
    if (asiento) {
        script << asiento->avance;
        GrabarRenglon(script, libro, *asiento, 1, libro.cuenta, QStringLiteral("D"));
        GrabarRenglon(script, libro, *asiento, 2, vb::Trim(libro.cuentaCredito), QStringLiteral("H"));
    }
    DB_Dll& db = gDB();
    const QString q = QStringLiteral("'");
    const QString a = QStringLiteral("@");
    script << QStringLiteral(" INSERT INTO V_MV_BONOS ")
            + QStringLiteral(" (IDBONO,IDTIPOBONO,CUENTA,DESCRIPCIONCUENTA,DESDE,HASTA,UNITARIO,TOTAL,FECHACARGA,"
                             "DIASVENCIMIENTO,CUENTADEBITO,CUENTACREDITO,USUARIO,ANULADO,IMPRESO,TC,IDCOMPROBANTE) ")
            + QStringLiteral(" VALUES( ") + Numero(id) + QStringLiteral(" ,'   1'") + QStringLiteral(" ,")
            + db.SQLValue(libro.cuenta, q) + QStringLiteral(" ,") + db.SQLValue(vb::Trim(libro.descripcionCuenta), q)
            + QStringLiteral(" ,") + Numero(desde) + QStringLiteral(" ,") + Numero(hasta) + QStringLiteral(" ,")
            + db.SQLValue(vb::Trim(libro.unitario), a) + QStringLiteral(" ,") + db.SQLValue(vb::Trim(libro.total), a)
            + QStringLiteral(" ,") + db.SQLValue(FechaCarga(libro.fechaCarga), q) + QStringLiteral(" ,")
            + Numero(gUtil().ValorEntero(libro.dias)) + QStringLiteral(" ,")
            + db.SQLValue(vb::Trim(libro.cuentaDebito), q) + QStringLiteral(" ,")
            + db.SQLValue(vb::Trim(libro.cuentaCredito), q) + QStringLiteral(" ,") + db.SQLValue(gUsuarioLogeado, q)
            + QStringLiteral(" ,0") + QStringLiteral(" ,0") + QStringLiteral(" , ")
            + (asiento ? vb::SqlQuoted(asiento->tc) : QStringLiteral("Null")) + QStringLiteral(" , ")
            + (asiento ? vb::SqlQuoted(asiento->idComprobante()) : QStringLiteral("NULL")) + QStringLiteral(")");
    return script;
}

QString LoteDetalle(long long idBono, long long desde, long long hasta)
{
    QString texto;
    if (hasta < desde)
        return texto;
    const QString cabeza = QStringLiteral("\r INSERT INTO V_MV_BONOS_DETALLE  (IDBONO,IDTIPOBONO,NUMERO,IMPRESO,"
                                          "FECHARECEPCION,EAN13)  VALUES( ")
        + Numero(idBono) + QStringLiteral(" ,'   1' ,");
    static constexpr QLatin1String medio(" ,0 ,null ,'"), cola("')");
    // Written in place, row after row: a lot is built for every few hundred vouchers.
    texto.resize(qsizetype(hasta - desde + 1) * (cabeza.size() + 12 + medio.size() + 13 + cola.size()));
    QChar* p = texto.data();
    auto latin1 = [&p](const char* s, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i)
            *p++ = QLatin1Char(s[i]);
    };
    for (long long n = desde; n <= hasta; ++n) {
        // The number in twelve digits (a book's numbers fit an INT column).
        char doce[12];
        unsigned long long v = static_cast<unsigned long long>(n);
        for (int i = 11; i >= 0; --i, v /= 10)
            doce[i] = char('0' + v % 10);
        int inicio = 0;
        while (inicio < 11 && doce[inicio] == '0')
            ++inicio;
        p = std::copy(cabeza.cbegin(), cabeza.cend(), p);
        latin1(doce + inicio, 12 - inicio);
        latin1(medio.data(), medio.size());
        QChar* ean = p;
        latin1(doce, 12);
        *p++ = QLatin1Char(char('0' + plat::ean13::DigitoControl(QStringView(ean, 12))));
        latin1(cola.data(), cola.size());
    }
    texto.truncate(p - texto.constData());
    return texto;
}

bool TomarBloqueo(ado::Transaccion& t)
{
    // A write that changes nothing: the store gives this transaction its write lock now,
    // so no other station can store a book between the checks and the commit.
    return t.Ejecutar(QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = ANULADO WHERE 1 = 0"));
}

namespace {

// Vouchers sent to the store in one lot: the book's memory stays the same whatever its size.
constexpr long long kBonosPorLote = 500;

// How the statements of one try ended.
enum class Envio { Hecho, Duplicado, Fallido };

// One lot through the script runner, inside the book's transaction. On a failure the
// runner has rolled the transaction back and kept the error row; a duplicate key is left
// to the caller when `numeros` (the lot holds the numbers taken for the book), any other
// failure is shown with the store's own lines.
Envio EnviarLote(const QString& sentencias, bool numeros)
{
    bool hayError = false;
    long nroError = 0;
    QString textoScript, textoError;
    GActualizarDatoTexto(sentencias, hayError, nroError, false, false, textoScript, textoError, false);
    if (!hayError)
        return Envio::Hecho;
    if (numeros && (nroError == 2627 || nroError == 2601))
        return Envio::Duplicado;
    if (!vb::Trim(textoError).isEmpty())
        plat::MsgBox(textoError, mb::OKOnly + mb::Critical, kTituloOperador);
    return Envio::Fallido;
}

// The book's statements: the entry, the voucher-book advance and the book row first (a
// duplicate key there is a number taken by another station), then the vouchers in lots
// (a duplicate there is a failure like any other).
Envio EnviarLibro(const LibroNuevo& libro, const Rango& r, const Asiento* asiento)
{
    QString cabecera;
    for (const QString& s : ScriptCabecera(libro, r.desde, r.hasta, asiento))
        if (!vb::Trim(s).isEmpty())
            cabecera += vb::CR + s;
    const Envio e = EnviarLote(cabecera, true);
    if (e != Envio::Hecho)
        return e;
    const long long id = NumeroLibro(libro.idBono);
    for (long long n = r.desde; n <= r.hasta; n += kBonosPorLote)
        if (EnviarLote(LoteDetalle(id, n, qMin(r.hasta, n + kBonosPorLote - 1)), false) != Envio::Hecho)
            return Envio::Fallido;
    return Envio::Hecho;
}

} // namespace

bool GrabarLibro(const LibroNuevo& libro)
{
    auto rechazar = [](const QString& m) {
        plat::MsgBox(m, mb::OKOnly + mb::Information, msg::TituloCampo);
        return false;
    };
    if (const QString m = ValidarNumeroLibro(libro.idBono); !m.isEmpty())
        return rechazar(m);
    const long long id = NumeroLibro(libro.idBono);
    if (id < 1)
        return rechazar(QStringLiteral("Debe ingresar un Numero de Chequera"));
    if (const QString m = ValidarDesde(libro.desde, true); !m.isEmpty())
        return rechazar(m);
    const Rango r = CalcularRango(libro.desde, libro.unitario, libro.total);
    if (!r.valido())
        return rechazar(r.mensaje);
    const QString fecha = ValidarFechaCarga(libro.fechaCarga);
    if (!fecha.isEmpty())
        return rechazar(fecha);
    if (const QString m = ValidarDiasVencimiento(libro.dias); !m.isEmpty())
        return rechazar(m);

    // An unread prefix would store the book without the entry its account asks for.
    bool leido = false;
    const QString prefijo = Cfg(QStringLiteral("BONOSCuentaAsientoDirecto"), leido);
    if (!leido)
        return rechazar(QStringLiteral("No se pudo leer la cuenta que genera el asiento de las chequeras."));
    const bool conAsiento = GeneraAsiento(libro.cuenta, prefijo);
    if (conAsiento) {
        if (const auto motivo = NumeracionPosible())
            return rechazar(*motivo);
    }
    for (int intento = 1;; ++intento) {
        Envio envio = Envio::Fallido;
        const bool grabado = Transaccion(
            [&](ado::Transaccion& t, QStringList&) -> std::optional<Rechazo> {
                if (!TomarBloqueo(t))
                    throw FalloEnTransaccion{};
                if (!Escalar(t, QStringLiteral("SELECT TOP 1 IDBONO FROM V_MV_BONOS WITH (UPDLOCK, HOLDLOCK) WHERE IDBONO = ")
                             + Numero(id))
                         .isNull())
                    return Rechazo{QStringLiteral("El número de chequera ya está grabado: ") + FormatoLibro(id)};
                const QVariant otro = Escalar(
                    t, QStringLiteral("SELECT TOP 1 IDBONO FROM V_MV_BONOS WITH (UPDLOCK, HOLDLOCK) WHERE IDTIPOBONO = '   1' "
                                   "AND DESDE <= %1 AND HASTA >= %2 ORDER BY IDBONO")
                        .arg(r.hasta)
                        .arg(r.desde));
                if (!otro.isNull())
                    return Rechazo{QStringLiteral("El rango de numeración se superpone con la chequera: ") + vb::Str(otro)};
                // A number of the range may also be held by a voucher row that no book's range covers.
                const QVariantList usado = PrimeraFila(
                    t, QStringLiteral("SELECT TOP 1 NUMERO, IDBONO FROM V_MV_BONOS_DETALLE WHERE IDTIPOBONO = '   1' "
                                      "AND NUMERO >= %1 AND NUMERO <= %2 ORDER BY NUMERO")
                           .arg(r.desde)
                           .arg(r.hasta));
                if (!usado.isEmpty())
                    return Rechazo{QStringLiteral("El número de bono %1 ya está en uso en la chequera: %2")
                                       .arg(vb::Str(usado.value(0)), vb::Str(usado.value(1)))};
                Asiento asiento;
                if (conAsiento) {
                    if (const auto motivo = Numerar(libro, asiento))
                        return Rechazo{*motivo};
                }
                envio = EnviarLibro(libro, r, conAsiento ? &asiento : nullptr);
                // A failed lot has already ended the transaction: nothing more to tell.
                if (envio != Envio::Hecho)
                    return Rechazo{QString()};
                return std::nullopt;
            },
            {});
        if (grabado)
            return true;
        if (envio != Envio::Duplicado)
            return false;
        if (intento == kIntentosLibro) {
            plat::MsgBox(QStringLiteral("La chequera no se grabó: el número de asiento o de comprobante que le correspondía "
                                        "ya estaba en uso, aun después de %1 intentos.")
                                 .arg(kIntentosLibro)
                             + vb::CRLF
                             + QStringLiteral("Vuelva a grabarla; si el problema persiste, consulte con el administrador "
                                              "del sistema."),
                         mb::OKOnly + mb::Critical, kTituloOperador);
            return false;
        }
    }
}

bool AnularLibro(long long idBono)
{
    const QString id = Numero(idBono);
    QStringList script{QString()};
    script << QStringLiteral(" UPDATE V_MV_BONOS_DETALLE SET ANULADO=1 WHERE IdBONO=") + id
            + QStringLiteral(" AND IDTIPOBONO='   1'");
    return Transaccion(
        [&](ado::Transaccion& t, QStringList& s) -> std::optional<Rechazo> {
            // Marking the book is the claim: a book voided meanwhile is not voided twice.
            if (Afectadas(t, QStringLiteral(" UPDATE V_MV_BONOS SET ANULADO=1 WHERE IdBONO=") + id
                          + QStringLiteral(" AND IDTIPOBONO='   1' AND ANULADO = 0"))
                < 1) {
                const bool existe = !Escalar(t, QStringLiteral("SELECT IDBONO FROM V_MV_BONOS WHERE IDBONO=") + id).isNull();
                return Rechazo{existe ? msg::Anulada : msg::NoExiste};
            }
            ado::RecordsetPtr rs;
            if (!t.Ejecutar(QStringLiteral("SELECT TC, IDCOMPROBANTE FROM V_MV_BONOS WHERE IDBONO=") + id, nullptr, &rs))
                throw FalloEnTransaccion{};
            if (rs && rs->State() == ado::adStateOpen && !rs->BOF()) {
                const QString tc = gUtil().ValorNoNulo(rs->Value(QStringLiteral("TC")));
                const QString clave = gUtil().ValorNoNulo(rs->Value(QStringLiteral("IDCOMPROBANTE")));
                // The entry carries the voucher type as it was stored with the book; rows
                // written with the 4-wide form are found too.
                if (!vb::Trim(tc).isEmpty() && clave.size() == 13)
                    s << QStringLiteral(" UPDATE MV_ASIENTOS SET Importe = 0, CABIMPORTE = 0, LIVA_ImpNetoGrav = 0, "
                                        "LIVA_ImpNetoNGrav = 0, LIVA_EXENTO = 0, LIVA_ImpIVA = 0, LIVA_ImpIVA2 = 0,"
                                        "LIVA_ImpIVA3 = 0,LIVA_ImpIVA4 = 0, LIVA_ImpIVARec = 0, LIVA_Ret_Perc = 0, "
                                        "LIVA_Ret_IBtos = 0, LIVA_Ret_Ganancias = 0, LIVA_TOTAL = 0, Detalle = 'Anulado ***' "
                                        "+ Detalle + ' Importe Anterior: ' +  Convert(nvarchar,cabimporte) WHERE TC IN (")
                            + vb::SqlQuoted(tc) + QStringLiteral(", ")
                            + vb::SqlQuoted(gUtil().FormatearCodigo(vb::Trim(tc), 4)) + QStringLiteral(") AND SUCURSAL = ")
                            + vb::SqlQuoted(clave.mid(0, 4)) + QStringLiteral(" AND NUMERO = ")
                            + vb::SqlQuoted(clave.mid(4, 8)) + QStringLiteral(" AND LETRA = ")
                            + vb::SqlQuoted(clave.mid(12, 1)) + QStringLiteral(" ");
            }
            return std::nullopt;
        },
        script);
}

} // namespace bonos
