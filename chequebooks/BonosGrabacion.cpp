#include "chequebooks/BonosGrabacion.h"
#include "app/ModGlobal.h"
#include "chequebooks/Bonos.h"
#include "data/DataGlobals.h"
#include "numbering/ast.h"
#include "platform/Ean13.h"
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

// The first column of the first row of a statement run inside the open transaction;
// throws plat::AppError on failure.
QVariant Escalar(const QString& sql)
{
    ado::RecordsetPtr rs = gDB().gCnn().Execute(sql);
    if (!rs || rs->State() != ado::adStateOpen || rs->BOF() || rs->FieldCount() == 0)
        return {};
    return rs->Fields(0).Value;
}

long Afectadas(const QString& sql)
{
    long n = 0;
    gDB().gCnn().Execute(sql, &n);
    return n;
}

void Deshacer()
{
    gDB().EjecutaConsultaSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    gDB().gCnn().Errors().Clear();
}

// The error lines the connection holds (and clears).
QString ErroresConexion()
{
    QString texto;
    for (const ado::ErrorInfo& e : gDB().gCnn().Errors())
        texto += QString::number(e.NativeError) + QStringLiteral(" : ") + e.Description + vb::CRLF;
    gDB().gCnn().Errors().Clear();
    return texto;
}

// One transaction: BEGIN, the guard (which takes the lock, checks, may add statements),
// the script through the shared runner, then COMMIT, whose outcome is checked.
bool Transaccion(const std::function<std::optional<Rechazo>(QStringList&)>& guardia, QStringList script)
{
    gDB().gCnn().Errors().Clear();
    gDB().EjecutaConsultaSQL(QStringLiteral("BEGIN TRANSACTION"));
    if (gDB().gCnn().Errors().Count() > 0) {
        plat::MsgBox(ErroresConexion(), mb::OKOnly + mb::Critical, kTituloOperador);
        return false;
    }
    std::optional<Rechazo> rechazo;
    try {
        rechazo = guardia(script);
    } catch (const plat::AppError& e) {
        gDB().gCnn().Errors().Clear();
        rechazo = Rechazo{QString::number(e.Number()) + QStringLiteral(" : ") + e.Description(), kTituloOperador};
    }
    if (rechazo) {
        Deshacer();
        if (!rechazo->mensaje.isEmpty())
            plat::MsgBox(rechazo->mensaje, mb::OKOnly + mb::Information, rechazo->titulo);
        return false;
    }
    bool hayError = false;
    long nroError = 0;
    QString textoScript, textoError;
    // The runner's own BEGIN and COMMIT nest inside ours; on an error it rolls back all.
    GActualizarDatoScript(script, hayError, nroError, false, false, textoScript, textoError, true);
    if (hayError)
        return false;
    gDB().EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
    if (gDB().gCnn().Errors().Count() > 0) {
        const QString texto = ErroresConexion();
        Deshacer();
        plat::MsgBox(texto, mb::OKOnly + mb::Critical, kTituloOperador);
        return false;
    }
    return true;
}

QString Numero(long long n)
{
    return QString::number(n);
}

// One line of the book's accounting entry, appended to the script.
void GrabarRenglon(QStringList& script, const LibroNuevo& libro, const Asiento& a, int secuencia,
                   const QString& cuenta, const QString& lado)
{
    const QString importe = QString::number(gUtil().ValorMoneda(libro.total), 'f', 4);
    const QString fecha = libro.fechaCarga;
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

// The numbering of the entry, read before the transaction. A refusal when any part of
// it is missing: an entry is never stored without its voucher or with number 0.
std::optional<QString> Numerar(const LibroNuevo& libro, Asiento& a)
{
    a.tc = Cfg(QStringLiteral("BONOS_TC"));
    if (vb::Trim(a.tc).isEmpty())
        return QStringLiteral("No está configurado el comprobante del asiento de las chequeras (BONOS_TC).");
    const QDateTime fecha = vb::ParseDate(vb::Trim(libro.fechaCarga));
    a.tipoReg = ast::ObtieneTipoRegCont(a.tc);
    a.periodo = ObtenerPeriodo(fecha.date());
    a.mes = fecha.date().month();
    ast::EstadoNumeracion estado = ast::EstadoNumeracion::Propuesto;
    a.numero = ast::ValidaTCRegistraciones(a.mes, a.periodo, a.tipoReg, &estado);
    if (a.numero < 1 || estado == ast::EstadoNumeracion::Fallo)
        return QStringLiteral("No se pudo obtener el número de asiento de la chequera.");
    QString tc = a.tc, sucursal, numero, letra;
    bool modifica = false;
    estado = ast::Obtener_Nro_Comprobante(tc, sucursal, numero, letra, modifica, true, QString(), gUNegocio);
    if (estado != ast::EstadoNumeracion::Propuesto || vb::Val(numero) < 1)
        return QStringLiteral("No se pudo obtener la numeración del comprobante %1 del asiento.").arg(vb::Trim(a.tc));
    a.sucursal = vb::ZeroPad(static_cast<long long>(vb::Val(sucursal)), 4);
    a.numeroCpte = vb::ZeroPad(static_cast<long long>(vb::Val(numero)), 8);
    a.letra = letra;
    QString siguiente = QStringLiteral(" ") + Numero(static_cast<long long>(vb::Val(numero)) + 1);
    ast::ConsultaComprobante(tc, QStringLiteral("Contable"), a.sucursal, siguiente, a.letra, true, a.avance, false, false);
    return std::nullopt;
}

} // namespace

QString CodigoEan13(long long numero)
{
    const QString doce = vb::ZeroPad(numero, 12);
    return doce + QString::number(plat::ean13::DigitoControl(doce));
}

QStringList ScriptLibroNuevo(const LibroNuevo& libro, long long desde, long long hasta, const Asiento* asiento)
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
            + QStringLiteral(" ,") + db.SQLValue(vb::Trim(libro.fechaCarga), q) + QStringLiteral(" ,")
            + db.SQLValue(vb::Trim(libro.dias), a) + QStringLiteral(" ,") + db.SQLValue(vb::Trim(libro.cuentaDebito), q)
            + QStringLiteral(" ,") + db.SQLValue(vb::Trim(libro.cuentaCredito), q) + QStringLiteral(" ,")
            + db.SQLValue(gUsuarioLogeado, q) + QStringLiteral(" ,0") + QStringLiteral(" ,0") + QStringLiteral(" , ")
            + (asiento ? vb::SqlQuoted(asiento->tc) : QStringLiteral("Null")) + QStringLiteral(" , ")
            + (asiento ? vb::SqlQuoted(asiento->idComprobante()) : QStringLiteral("NULL")) + QStringLiteral(")");
    const QString cabeza = QStringLiteral(" INSERT INTO V_MV_BONOS_DETALLE  (IDBONO,IDTIPOBONO,NUMERO,IMPRESO,FECHARECEPCION,"
                                          "EAN13)  VALUES( ")
        + Numero(id) + QStringLiteral(" ,'   1' ,");
    script.reserve(script.size() + int(qMax(0LL, hasta - desde + 1)));
    for (long long n = desde; n <= hasta; ++n)
        script << cabeza + Numero(n) + QStringLiteral(" ,0 ,null ,'") + CodigoEan13(n) + QStringLiteral("')");
    return script;
}

void TomarBloqueo()
{
    // A write that changes nothing: the store gives this transaction its write lock now,
    // so no other station can store a book between the checks and the commit.
    Afectadas(QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = ANULADO WHERE 1 = 0"));
}

bool GrabarLibro(const LibroNuevo& libro)
{
    auto rechazar = [](const QString& m) {
        plat::MsgBox(m, mb::OKOnly + mb::Information, msg::TituloCampo);
        return false;
    };
    const long long id = NumeroLibro(libro.idBono);
    if (id < 1)
        return rechazar(QStringLiteral("Debe ingresar un Numero de Chequera"));
    if (vb::Trim(libro.desde).isEmpty() || gUtil().ValorEntero(libro.desde) < 1)
        return rechazar(QStringLiteral("Debe informar el Número Desde"));
    const Rango r = CalcularRango(libro.desde, libro.unitario, libro.total);
    if (!r.valido())
        return rechazar(r.mensaje);
    const QString fecha = ValidarFechaCarga(libro.fechaCarga);
    if (!fecha.isEmpty())
        return rechazar(fecha);

    Asiento asiento;
    const bool conAsiento = GeneraAsiento(libro.cuenta, Cfg(QStringLiteral("BONOSCuentaAsientoDirecto")));
    if (conAsiento) {
        if (const auto motivo = Numerar(libro, asiento))
            return rechazar(*motivo);
    }
    const QStringList script = ScriptLibroNuevo(libro, r.desde, r.hasta, conAsiento ? &asiento : nullptr);
    return Transaccion(
        [&](QStringList&) -> std::optional<Rechazo> {
            TomarBloqueo();
            if (!Escalar(QStringLiteral("SELECT TOP 1 IDBONO FROM V_MV_BONOS WITH (UPDLOCK, HOLDLOCK) WHERE IDBONO = ")
                         + Numero(id))
                     .isNull())
                return Rechazo{QStringLiteral("El número de chequera ya está grabado: ") + FormatoLibro(id)};
            const QVariant otro = Escalar(
                QStringLiteral("SELECT TOP 1 IDBONO FROM V_MV_BONOS WITH (UPDLOCK, HOLDLOCK) WHERE IDTIPOBONO = '   1' "
                               "AND DESDE <= %1 AND HASTA >= %2 ORDER BY IDBONO")
                    .arg(r.hasta)
                    .arg(r.desde));
            if (!otro.isNull())
                return Rechazo{QStringLiteral("El rango de numeración se superpone con la chequera: ") + vb::Str(otro)};
            return std::nullopt;
        },
        script);
}

bool AnularLibro(long long idBono)
{
    const QString id = Numero(idBono);
    QStringList script{QString()};
    script << QStringLiteral(" UPDATE V_MV_BONOS_DETALLE SET ANULADO=1 WHERE IdBONO=") + id
            + QStringLiteral(" AND IDTIPOBONO='   1'");
    return Transaccion(
        [&](QStringList& s) -> std::optional<Rechazo> {
            // Marking the book is the claim: a book voided meanwhile is not voided twice.
            if (Afectadas(QStringLiteral(" UPDATE V_MV_BONOS SET ANULADO=1 WHERE IdBONO=") + id
                          + QStringLiteral(" AND IDTIPOBONO='   1' AND ANULADO = 0"))
                < 1) {
                const bool existe = !Escalar(QStringLiteral("SELECT IDBONO FROM V_MV_BONOS WHERE IDBONO=") + id).isNull();
                return Rechazo{existe ? msg::Anulada : msg::NoExiste};
            }
            ado::RecordsetPtr rs = gDB().gCnn().Execute(QStringLiteral("SELECT TC, IDCOMPROBANTE FROM V_MV_BONOS WHERE IDBONO=") + id);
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
