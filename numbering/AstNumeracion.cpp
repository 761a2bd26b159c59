// Voucher book choice, next voucher number and the used-number control.
#include "app/ModGlobal.h"
#include "numbering/ast.h"
#include "numbering/ast_internal.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"
#include <QCoreApplication>

namespace ast {

using detail::Abrir;
using detail::Entero;
using detail::Guarda;
using detail::Lit;

namespace {

bool EsTipo(const QString& tipo, std::initializer_list<const char*> lista)
{
    for (const char* t : lista)
        if (vb::Same(tipo, QLatin1String(t)))
            return true;
    return false;
}

// Reads a column through ValorNoNulo, so a Null column comes back as text.
QString Campo(ado::Recordset& rs, const QString& nombre) { return gUtil().ValorNoNulo(rs.Value(nombre)); }

} // namespace

QString ObtieneTCNumeracion(const QString& TC)
{
    // A setting that could not be read is not a type without a mapping: the numbering of
    // another type would be taken.
    bool leido = false;
    // The setting key is "NUM_" plus the trimmed type, e.g. NUM_FC. An empty setting keeps TC as
    // it was passed, untrimmed.
    const QString valor = vb::Trim(Cfg(QStringLiteral("NUM_") + vb::Trim(TC), leido));
    if (!leido)
        throw detail::LecturaFallida();
    return valor.isEmpty() ? TC : valor;
}

// Returns Propuesto when a book was taken and Agotado when the walk ended on a used-up book. It
// returns Fallo on any recorded failure, and SinTalonario otherwise. SinTalonario covers both no
// book at all and books all skipped by date or branch. Sucursal, Numero, Letra, Modifica and
// UltimoNro are written only when a book is taken, or as 1/1/X when there is none.
EstadoNumeracion Obtener_Nro_Comprobante_Contable(const QString& TC, QString& Sucursal, QString& Numero,
                                                  QString& Letra, bool& Modifica, const QString& Fecha,
                                                  const QString& UNegocio, QString& UltimoNro)
{
    Guarda g(QStringLiteral("Obtener_Nro_Comprobante_Contable"));
    EstadoNumeracion estado = EstadoNumeracion::SinTalonario;
    const QString tipo = vb::Trim(TC);
    // The 4-wide code names the books in V_TA_CPTE and is kept as TalonarioActualTC.
    const QString tc4 = gUtil().FormatearCodigo(tipo, 4);
    ado::Recordset rs;
    QString filtro;
    try {
        // 1. The user's own branch and letter for the counter vouchers.
        if (EsTipo(tipo, {"OT", "FC", "NC", "ND"}) && vb::Trim(Sucursal).isEmpty()) {
            g.paso([&] {
                ado::RecordsetPtr usuario = std::make_shared<ado::Recordset>();
                const bool hay =
                    AbrirTabla(QStringLiteral("TA_Usuarios"), gUsuarioLogeado, QStringLiteral("Nombre"), &usuario, 8);
                // The lookup tells its own failure and leaves the recordset closed: a user
                // whose row could not be read is not a user without defaults.
                if (!usuario || usuario->State() != ado::adStateOpen)
                    throw detail::LecturaFallida();
                if (hay && !usuario->EOF_()) {
                    const QString sucot = vb::Trim(Campo(*usuario, QStringLiteral("sucot")));
                    // A branch of "0000" counts as none. The "*" prefix makes step 4 keep only
                    // that branch's books.
                    if (!sucot.isEmpty() && sucot != QLatin1String("0000")) {
                        Sucursal = QStringLiteral("*") + sucot;
                        const QString letot = vb::Trim(Campo(*usuario, QStringLiteral("letot")));
                        if (!letot.isEmpty())
                            Letra = letot;
                    }
                }
                if (usuario)
                    gDB().CierraRecordset(usuario);
            });
        }
        // 2.-3. Letter, optionally "*" + letter to keep only the books that serve it.
        if (vb::Trim(Letra).isEmpty())
            Letra = QStringLiteral("X");
        // E.g. "*A" leaves Letra "A" and filters books whose LETRAs contain A. A letter that fails
        // the check adds no filter and is refused just below.
        if (vb::Trim(Letra).size() > 1 && vb::Trim(Letra).startsWith(QLatin1Char('*'))) {
            Letra = vb::Trim(Letra).mid(1);
            if (LetraValida(Letra))
                filtro = QStringLiteral(" AND (LETRAs LIKE('%") + vb::Trim(Letra) + QStringLiteral("%')) ");
        }
        // The letter names columns of the book: nothing else may pass.
        if (!LetraValida(Letra))
            g.abandonar(detail::ErrorLetra(Letra));

        // 4. "*" + branch keeps the books of that branch, when there are any.
        if (vb::Trim(Sucursal).size() > 1 && vb::Trim(Sucursal).startsWith(QLatin1Char('*'))) {
            Sucursal = vb::Trim(Sucursal).mid(1);
            // This assignment replaces any letter filter built above.
            filtro = QStringLiteral(" AND A_SUC_DEFAULT = '") + Lit(Sucursal) + QStringLiteral("'");
            g.paso([&] {
                Abrir(QStringLiteral("SELECT * FROM V_TA_CPTE  WHERE CODIGO = '") + Lit(tc4) + QStringLiteral("' ")
                          + filtro,
                      rs);
                // With no book for that branch, the filter is dropped and every book of the type
                // stays in play. Sucursal keeps the stripped branch.
                if (rs.EOF_())
                    filtro.clear();
                gDB().CierraRecordset(rs);
            });
        }

        // 5.-6. The books of the type, of the business unit or of every unit.
        const bool conUnidad = !vb::Trim(UNegocio).isEmpty();
        bool hayLibros = false;
        g.paso([&] {
            QString sql;
            if (!conUnidad)
                sql = QStringLiteral("SELECT * FROM V_TA_CPTE   WHERE CODIGO = '") + Lit(tc4) + QStringLiteral("'")
                      + filtro + QStringLiteral(" ORDER BY TALONARIO");
            else
                sql = QStringLiteral("SELECT * FROM V_TA_CPTE WHERE  CODIGO = '") + Lit(tc4)
                      + QStringLiteral("' AND (UNEGOCIO = '") + Lit(gUtil().FormatearCodigo(UNegocio, 4))
                      + QStringLiteral("' OR (UNEGOCIO = '' OR UNEGOCIO is null) ) ") + filtro
                      + QStringLiteral("  ORDER BY TALONARIO");
            Abrir(sql, rs, &gDB().gCnn());
            hayLibros = !rs.EOF_();
        });
        // A business unit with no book of its own, or of no unit, retries with every book of the
        // type. The branch or letter filter is not applied on this retry.
        if (!hayLibros && conUnidad) {
            g.paso([&] {
                Abrir(QStringLiteral("SELECT * FROM V_TA_CPTE  WHERE CODIGO = '") + Lit(tc4)
                          + QStringLiteral("' ORDER BY TALONARIO"),
                      rs, &gDB().gCnn());
                hayLibros = !rs.EOF_();
            });
        }

        if (!hayLibros) {
            // 7. No book at all.
            Sucursal = QStringLiteral("1");
            Numero = QStringLiteral("1");
            Letra = QStringLiteral("X");
        } else {
            // 8. The first usable book in book order.
            bool agotado = false;
            bool tomado = false;
            // Letra carries over from one book to the next, so a letter changed by one book holds
            // for the following ones.
            while (!tomado && rs.State() == ado::adStateOpen && !rs.EOF_()) {
                bool libroInvalido = false;
                g.paso([&] {
                    const QVariant letras = rs.Value(QStringLiteral("Letras"));
                    // Except for OT, a book that does not serve the letter switches it to the
                    // book's first letter.
                    if (!letras.isNull() && !vb::Contains(letras.toString(), Letra) && !vb::Same(tipo, QStringLiteral("OT")))
                        Letra = vb::Left(letras.toString(), 1);
                    if (vb::Trim(Letra).isEmpty())
                        Letra = QStringLiteral("X");
                    const QString L = vb::Trim(Letra);
                    // Letra builds column names, so an invalid letter abandons the whole walk
                    // rather than skipping the book.
                    if (!LetraValida(L)) {
                        libroInvalido = true;
                        return;
                    }
                    const QVariant ultimo = rs.Value(L + QStringLiteral("_ULTIMO_NRO"));
                    const QVariant hasta = rs.Value(L + QStringLiteral("_NRO_HASTA"));
                    // A book is used up once its next number reaches the end of its range.
                    if (ultimo.isNull() || hasta.isNull()
                        || !(gUtil().ValorDoble(vb::Str(ultimo)) < gUtil().ValorDoble(vb::Str(hasta)))) {
                        agotado = true;
                        return;
                    }
                    if (!vb::Trim(Fecha).isEmpty()) {
                        const QDateTime vence = detail::AFecha(rs.Value(L + QStringLiteral("Vence")));
                        const QDateTime fecha = vb::ParseDate(Fecha);
                        // A book past its expiry for the given date is skipped without touching
                        // agotado. An empty or unparsable date skips this test.
                        if (vence.isValid() && fecha.isValid() && fecha > vence)
                            return;
                    }
                    const QVariant sucDefecto = rs.Value(L + QStringLiteral("_SUC_DEFAULT"));
                    // For FC, OT and PR, a given branch must equal the book's default branch as a
                    // number, so "0002" matches 2.
                    if (EsTipo(tipo, {"FC", "OT", "PR"}) && !vb::Trim(Sucursal).isEmpty() && !sucDefecto.isNull()
                        && Entero(sucDefecto) != Entero(Sucursal))
                        return;
                    // The branch is padded to 4 digits, e.g. 2 gives "0002".
                    Sucursal = vb::ZeroPad(Entero(Campo(rs, L + QStringLiteral("_SUC_DEFAULT"))), 4);
                    const qint64 n = Entero(Campo(rs, L + QStringLiteral("_ULTIMO_NRO")));
                    // The stored last number is proposed as the number itself, padded to 8. A
                    // stored 0 gives "00000001".
                    Numero = n == 0 ? QStringLiteral("00000001") : vb::ZeroPad(n, 8);
                    UltimoNro = vb::ZeroPad(Entero(Campo(rs, L + QStringLiteral("_NRO_HASTA"))), 8);
                    // Records which book numbered this type, for code that later reads the
                    // globals.
                    TalonarioActual = static_cast<short>(Entero(rs.Value(QStringLiteral("Talonario"))));
                    TalonarioActualTC = tc4;
                    Modifica = TextoABooleano(Campo(rs, QStringLiteral("Modificanumeracion")), true);
                    agotado = false;
                    tomado = true;
                });
                if (libroInvalido)
                    g.abandonar(detail::ErrorLetra(Letra));
                // A failed move ends the walk with whatever state the loop has reached.
                if (!tomado && !g.paso([&] { rs.MoveNext(); }))
                    break;
            }
            // 9.-10.
            Letra = vb::Trim(Letra);
            if (tomado)
                estado = EstadoNumeracion::Propuesto;
            // Only reached when no book was taken, since taking a book clears agotado.
            if (agotado) {
                estado = EstadoNumeracion::Agotado;
                plat::MsgBox(QStringLiteral("Todos los talonarios del comprobante ") + TC
                                 + QStringLiteral(" se encuentran utilizados, debe dar de alta un nuevo talonario para el comprobante ")
                                 + TC,
                             plat::mb::OKOnly, QCoreApplication::applicationName());
            }
        }
    } catch (const plat::LeaveProcedure&) {
        // Any abandon, including an invalid letter, ends as Fallo.
        estado = EstadoNumeracion::Fallo;
    }
    if (rs.State() == ado::adStateOpen)
        gDB().CierraRecordset(rs);
    // A failure the guard recorded overrides any state set above.
    if (g.fallo)
        estado = EstadoNumeracion::Fallo;
    return estado;
}

// OC never reports an entry. A found entry fills Asiento as month and entry number, e.g. month 3
// and entry 42 give "03 - 000042". A failed read throws out of Abrir, since there is no guard
// here.
bool ExisteAsientoComprobante(const QString& TC, const QString& Sucursal, const QString& Numero,
                              const QString& Letra, QString& Asiento, const QString& Cuenta, bool NoLock)
{
    if (vb::Same(vb::Trim(TC), QStringLiteral("OC")))
        return false;
    // An empty account adds no filter.
    const QString c = Cuenta.isEmpty() ? QString() : QStringLiteral(" AND CUENTA = '") + Lit(Cuenta) + QStringLiteral("'");
    // The base table itself: a user limited to the restricted views must still see every entry.
    const QString cabeza = NoLock ? QStringLiteral("SELECT * FROM @ADMIN_MV_ASIENTOS  with(nolock)  WHERE TC = '")
                                  : QStringLiteral("SELECT * FROM @ADMIN_MV_ASIENTOS WHERE TC = '");
    ado::Recordset rs;
    Abrir(cabeza + Lit(gUtil().FormatearCodigo(TC, 4)) + QStringLiteral("' AND SUCURSAL = '") + Lit(Sucursal)
              + QStringLiteral("' AND NUMERO = '") + Lit(Numero) + QStringLiteral("' AND LETRA = '") + Lit(Letra)
              + QStringLiteral("'") + c,
          rs);
    const bool hay = !rs.EOF_();
    if (hay)
        Asiento = vb::ZeroPad(Entero(gUtil().ValorNoNulo(rs.Value(QStringLiteral("Mes_Operativo")))), 2)
                  + QStringLiteral(" - ")
                  + vb::ZeroPad(Entero(gUtil().ValorNoNulo(rs.Value(QStringLiteral("numero asiento")))), 6);
    gDB().CierraRecordset(rs);
    return hay;
}

namespace {

// The highest number part (characters 5 to 12) of the voucher keys of a type, branch
// and letter in a voucher table; moves numero past it when it is not below numero.
void SaltarPorClave(ado::Recordset& rs, const QString& cabeza, const QString& tc, const QString& sucursal,
                    const QString& letra, QString& numero)
{
    // The key is laid out as 4 characters of branch, 8 of number and 1 of letter. For example, a
    // highest key "0002"+"00000120"+"A" with numero "00000100" moves numero to "00000121".
    Abrir(cabeza + Lit(tc) + QStringLiteral("' AND SUBSTRING(IDCOMPROBANTE,1,4)= '") + Lit(sucursal)
              + QStringLiteral("' AND SUBSTRING(IDCOMPROBANTE,13,1) = '") + Lit(letra) + QStringLiteral("'"),
          rs);
    if (!rs.EOF_()) {
        const QVariant ultimo = rs.Value(QStringLiteral("Ultimo"));
        if (!ultimo.isNull()) {
            const double parte = gUtil().ValorMoneda(vb::Mid(ultimo.toString(), 5, 8));
            if (parte >= gUtil().ValorMoneda(numero))
                numero = vb::ZeroPad(static_cast<qint64>(parte + 1), 8);
        }
    }
    gDB().CierraRecordset(rs);
}

// MAX(...) AS ULTIMO of the statement: "00000001" without a value, else that number plus
// one. True when there was a value.
bool SiguienteDeMaximo(ado::Recordset& rs, const QString& sql, QString& numero)
{
    Abrir(sql, rs);
    const QVariant ultimo = rs.EOF_() ? QVariant() : rs.Value(QStringLiteral("Ultimo"));
    // For example, a maximum of 57 gives "00000058".
    numero = ultimo.isNull() ? QStringLiteral("00000001") : vb::ZeroPad(Entero(ultimo) + 1, 8);
    gDB().CierraRecordset(rs);
    return !ultimo.isNull();
}

} // namespace

// Maps the type through ObtieneTCNumeracion and takes the book's proposal. With ControlaDuplicado,
// it then moves Numero past an existing key, by a rule chosen by the type family. TC is always
// handed back as passed.
EstadoNumeracion Obtener_Nro_Comprobante(QString& TC, QString& Sucursal, QString& Numero, QString& Letra,
                                         bool& Modifica, bool ControlaDuplicado, const QString& reservado,
                                         const QString& UNegocio)
{
    // The reserved argument is not used.
    Q_UNUSED(reservado);
    if (vb::Trim(TC).isEmpty())
        return EstadoNumeracion::SinTalonario;
    Guarda g(QStringLiteral("Obtener_Nro_Comprobante"));
    EstadoNumeracion estado = EstadoNumeracion::Fallo;
    const QString tcOriginal = TC;
    ado::Recordset rs;
    try {
        g.paso([&] {
            TC = ObtieneTCNumeracion(TC);
            // Receives the book's end number, which is not used further here.
            QString ultimo = QStringLiteral("99999999");
            estado = Obtener_Nro_Comprobante_Contable(TC, Sucursal, Numero, Letra, Modifica, QString(), UNegocio,
                                                      ultimo);
            TC = tcOriginal;
        });
        // Restored again outside the step, since a throw inside it skips the restore there.
        TC = tcOriginal;
        // A failed walk leaves no number worth checking.
        if (!ControlaDuplicado || estado == EstadoNumeracion::Fallo)
            throw plat::LeaveProcedure{};

        const QString tipo = vb::Trim(TC);
        // Branch, number and letter in the same order as the IDCOMPROBANTE layout read by
        // SaltarPorClave.
        const QString clave = Sucursal + Numero + Letra;
        const bool viajes = vb::Same(tipo, QStringLiteral("VJ"));
        const bool stock =
            !viajes && gUtil().EstaEnLista(tipo, QStringList{QStringLiteral("AJP"), QStringLiteral("AJN"),
                                                             QStringLiteral("VS"), QStringLiteral("IR")});
        if (viajes || stock) {
            const QString tabla = viajes ? QStringLiteral("MV_VIAJES") : QStringLiteral("V_MV_STOCK");
            bool existe = false;
            g.paso([&] {
                Abrir(QStringLiteral("SELECT * From ") + tabla + QStringLiteral("  with(nolock)  WHERE TC = '") + Lit(TC)
                          + QStringLiteral("' AND IDCOMPROBANTE = '") + Lit(clave) + QStringLiteral("'"),
                      rs);
                existe = !rs.EOF_();
                gDB().CierraRecordset(rs);
            });
            // Only a key already in use moves the number past the table's highest key.
            if (existe)
                g.paso([&] {
                    SaltarPorClave(rs, QStringLiteral("SELECT MAX(idcomprobante) AS ULTIMO From ") + tabla
                                           + QStringLiteral(" WHERE TC = '"),
                                   TC, Sucursal, Letra, Numero);
                });
        } else {
            bool conAsiento = false;
            g.paso([&] {
                QString asiento;
                // Reads the base table without locks.
                conAsiento = ExisteAsientoComprobante(TC, Sucursal, Numero, Letra, asiento, QString(), true);
            });
            if (conAsiento) {
                // The same 4-wide type as the existence test, on the base table.
                bool conMaximo = false;
                g.paso([&] {
                    // The proposed number already has an entry, so MAX(NUMERO)+1 always lands
                    // above it.
                    conMaximo = SiguienteDeMaximo(rs,
                                      QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO From @ADMIN_MV_ASIENTOS with(nolock) WHERE TC = '")
                                          + Lit(gUtil().FormatearCodigo(TC, 4)) + QStringLiteral("' AND SUCURSAL= '")
                                          + Lit(Sucursal) + QStringLiteral("' AND LETRA = '") + Lit(Letra)
                                          + QStringLiteral("'"),
                                      Numero);
                });
                // Vouchers of CBFP may be ahead of their entries.
                if (conMaximo && vb::Same(tipo, QStringLiteral("CBFP")))
                    g.paso([&] {
                        SaltarPorClave(rs, QStringLiteral("SELECT MAX(idcomprobante) AS ULTIMO From V_MV_CPTE WHERE TC = '"),
                                       TC, Sucursal, Letra, Numero);
                    });
            } else if (EsTipo(tipo, {"OPG", "PG", "FC", "NC", "ND", "NP", "GF", "PR", "RM", "TK", "TKFC", "FP", "VJ",
                                     "IR", "VS", "SI", "AJP", "AJN", "TRP"})) {
                // Commercial types keep their own control.
            } else if (vb::Same(tipo, QStringLiteral("OC"))) {
                bool existe = false;
                g.paso([&] {
                    Abrir(QStringLiteral("SELECT * From C_MV_CPTE  with(nolock)  WHERE TC = '") + Lit(TC)
                              + QStringLiteral("' AND IDCOMPROBANTE = '") + Lit(clave) + QStringLiteral("'"),
                          rs);
                    existe = !rs.EOF_();
                    gDB().CierraRecordset(rs);
                });
                if (existe)
                    g.paso([&] {
                        SiguienteDeMaximo(rs,
                                          QStringLiteral("SELECT MAX(NUMERO) AS ULTIMO From C_MV_CPTE  with(nolock) WHERE TC = '")
                                              + Lit(TC) + QStringLiteral("' AND SUCURSAL = '") + Lit(Sucursal)
                                              + QStringLiteral("' AND NUMERO < '") + QStringLiteral("99999999")
                                              + QStringLiteral("' AND LETRA = '") + Lit(Letra) + QStringLiteral("' "),
                                          Numero);
                    });
            } else {
                // A free key drops its control row at once, in the caller's transaction when it has
                // one. Control rows carry the 4-wide type, as the book advance writes them. The
                // statement leaves its failure on the connection: it is raised here, so that it
                // is reported and the numbering is not taken as done.
                g.paso([&] {
                    // A free key of any other type deletes its control row, keyed by the 4-wide
                    // type.
                    gDB().EjecutaConsultaSQL(QStringLiteral("DELETE V_MV_CTROL_CPTE WHERE TC = '")
                                             + Lit(gUtil().FormatearCodigo(TC, 4))
                                             + QStringLiteral("' AND SUCURSAL = '") + Lit(Sucursal)
                                             + QStringLiteral("' AND NUMERO = '") + Lit(Numero)
                                             + QStringLiteral("' AND LETRA = '") + Lit(Letra) + QStringLiteral("'"));
                    // Reads the connection's error list right after the statement.
                    const ado::ErrorList& errores = gDB().gCnn().Errors();
                    if (errores.Count() > 0)
                        throw plat::AppError(errores.Item(0).Number, errores.Item(0).Description, errores.Item(0).Source);
                });
            }
        }
    } catch (const plat::LeaveProcedure&) {
    }
    // TC is restored on every path, including an abandon.
    TC = tcOriginal;
    if (rs.State() == ado::adStateOpen)
        gDB().CierraRecordset(rs);
    // Any recorded failure turns the result into Fallo, even after a proposal.
    if (g.fallo)
        estado = EstadoNumeracion::Fallo;
    return estado;
}

} // namespace ast
