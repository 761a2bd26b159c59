// The SQL script builder and its transactional runner.
#include "app/ModGlobal.h"
#include "app/ModGlobal_Internal.h"
#include "platform/AppFiles.h"
#include "platform/Prompter.h"
#include "platform/SqlClauses.h"
#include "platform/StepRunner.h"
#include "platform/Vb.h"
#include <algorithm>

namespace {

// One AUX_ERR row for a failed script; every step goes on after an error.
void RegistrarErrorSQL(const QString& sentencia, const QString& procesoDado, long nroError, const QString& descripcion)
{
    // Builds one AUX_ERR row step by step. An empty process name falls back to the executable's
    // name, the description is cut to 250 characters, and the date follows FormatoFechaHora.
    QString proceso = procesoDado;
    ado::Recordset rs;
    const std::vector<plat::Step> pasos = {
        [&] {
            if (proceso.isEmpty())
                proceso = plat::AppFiles::ExeName();
        },
        [&] {
            // Opens AUX_ERR for update with at most one row, which is enough to add a new record
            // to it.
            gDB().AbrirRecordset(QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) "), rs, nullptr,
                                 ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
        },
        [&] { rs.AddNew(); },
        [&] { rs.Fields(QStringLiteral("Proceso")).Value = proceso; },
        [&] { rs.Fields(QStringLiteral("fecha")).Value = QDateTime::currentDateTime().toString(FormatoFechaHora()); },
        [&] { rs.Fields(QStringLiteral("Error")).Value = QVariant(qlonglong(nroError)); },
        [&] { rs.Fields(QStringLiteral("Descripcion")).Value = gUtil().LimitarLargo(descripcion, 250); },
        [&] { rs.Fields(QStringLiteral("SQL")).Value = sentencia; },
        [&] { rs.Fields(QStringLiteral("pc")).Value = gSistema().NombreMaquina(); },
        [&] { rs.Fields(QStringLiteral("Usuario")).Value = gDB().gUsuario; },
        [&] { rs.Update(); },
        [&] { gDB().CierraRecordset(rs); },
    };
    plat::RunSteps(pasos, [](const plat::AppError&) { return plat::ActionNext; });
}

} // namespace

namespace {

// Adds a pair whose value holds no apostrophe.
void agregarPar(const QString& campo, const QString& valor, const QString& tipo, bool primero)
{
    // With primero, the shared list gCamposSQL starts over with one entry; otherwise a new entry
    // goes at its end. The value "null" in any letter case is written as the bare word Null
    // instead of passing through SQLValue.
    if (primero)
        gCamposSQL.assign(1, CampoValor{});
    else
        gCamposSQL.push_back(CampoValor{});
    CampoValor& c = gCamposSQL.back();
    c.Campo = campo;
    if (valor.size() == 4 && vb::UCase(valor) == QLatin1String("NULL"))
        c.Valor = QStringLiteral("Null");
    else
        c.Valor = gDB().SQLValue(valor, tipo);
}

} // namespace

void AgregarCampo(const QString& campo, QString& valor, const QString& tipo, bool primero)
{
    // Apostrophes are removed from the caller's own string, so "it's" comes back to the caller as
    // "its".
    valor.remove(QLatin1Char('\''));
    agregarPar(campo, valor, tipo, primero);
}

void AgregarCampo(const QString& campo, const QString& valor, const QString& tipo, bool primero)
{
    // Scripts add every value of every row: most hold no apostrophe and are not copied.
    if (!valor.contains(QLatin1Char('\''))) {
        agregarPar(campo, valor, tipo, primero);
        return;
    }
    // Only a value with an apostrophe is copied, so the overload that strips apostrophes changes
    // the copy and not the caller's constant.
    QString v = valor;
    AgregarCampo(campo, v, tipo, primero);
}

void ArmarSQL(std::vector<CampoValor>& campos, QStringList& script, const QString& tabla, bool esUpdate,
              QString& where, bool mantenerCampos)
{
    QString sentencia;
    if (esUpdate) {
        QStringList asignaciones;
        for (const CampoValor& c : campos)
            asignaciones << c.Campo + QStringLiteral(" = ") + c.Valor;
        // When the clause has no WHERE, " WHERE " is put in front, and the caller's where keeps
        // that change. Assignments are joined with commas and no blanks.
        if (!plat::sql::ContainsInCode(where, u"WHERE"))
            where = QStringLiteral(" WHERE ") + where;
        sentencia = QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(','))
            + QLatin1Char(' ') + where;
    } else {
        // One buffer sized once and filled in place: scripts build this statement for
        // every row they store.
        static constexpr QLatin1String inicio("INSERT INTO "), abre(" ("), valores(") VALUES (");
        // The fixed text plus the closing parenthesis come first. Each field adds its name, its
        // value and one comma in each list, but n fields need only n-1 commas per list, hence the
        // 2 taken back. For table T with A=1 and B=2: 12+1+2+10+1 = 26, plus 4 twice = 34, less 2
        // = 32, the length of "INSERT INTO T (A,B) VALUES (1,2)".
        qsizetype largo = inicio.size() + tabla.size() + abre.size() + valores.size() + 1;
        for (const CampoValor& c : campos)
            largo += c.Campo.size() + c.Valor.size() + 2;
        largo -= campos.empty() ? 0 : 2;
        sentencia = QString(largo, Qt::Uninitialized);
        QChar* p = sentencia.data();
        auto poner = [&p](QStringView v) { p = std::copy(v.begin(), v.end(), p); };
        auto ponerLatin1 = [&p](QLatin1String v) {
            for (char c : v)
                *p++ = QLatin1Char(c);
        };
        ponerLatin1(inicio);
        poner(tabla);
        ponerLatin1(abre);
        for (size_t i = 0; i < campos.size(); ++i) {
            if (i > 0)
                *p++ = QLatin1Char(',');
            poner(campos[i].Campo);
        }
        ponerLatin1(valores);
        for (size_t i = 0; i < campos.size(); ++i) {
            if (i > 0)
                *p++ = QLatin1Char(',');
            poner(campos[i].Valor);
        }
        *p++ = QLatin1Char(')');
        // Any change to the pieces written above must also change the count, or the statement is
        // left with uninitialized characters or is written past its end.
        Q_ASSERT(p == sentencia.constData() + sentencia.size());
    }
    // Each statement is followed by an empty line, which GActualizarDatoScript drops when it joins
    // the script. Unless mantenerCampos is set, the fields reset to one blank entry, the same
    // state that primero gives.
    script << sentencia << QString();
    if (!mantenerCampos)
        campos.assign(1, CampoValor{});
}

void ArmarSQL(std::vector<CampoValor>& campos, QStringList& script, const QString& tabla, bool esUpdate,
              const QString& where, bool mantenerCampos)
{
    // The where is copied, so the WHERE that may be put in front never reaches the caller.
    QString w = where;
    ArmarSQL(campos, script, tabla, esUpdate, w, mantenerCampos);
}

void GActualizarDatoScript(const QStringList& script, bool& hayError, long& nroError, bool toleraDuplicado,
                           bool toleraRestriccion, QString& textoScript, QString& textoError, bool mostrarMensaje)
{
    QString texto;
    // Blank lines are skipped and each kept line is preceded by CR. An empty script leaves
    // hayError false and leaves nroError and textoScript untouched.
    for (const QString& s : script)
        if (!vb::Trim(s).isEmpty())
            texto += vb::CR + s;
    GActualizarDatoTexto(texto, hayError, nroError, toleraDuplicado, toleraRestriccion, textoScript, textoError,
                         mostrarMensaje);
}

void GActualizarDatoTexto(const QString& sentencias, bool& hayError, long& nroError, bool toleraDuplicado,
                          bool toleraRestriccion, QString& textoScript, QString& textoError, bool mostrarMensaje)
{
    hayError = false;
    if (sentencias.isEmpty())
        return;
    // The unit as it is told and kept: the transaction's word, then its statements.
    const QString comienzo = QStringLiteral("BEGIN TRANSACTION ") + vb::CR;
    QString cuerpo = vb::CR + sentencias + vb::CR;   // as the connection object leaves it (for AUX_ERR)
    textoScript = comienzo + cuerpo;

    // The statements run and are committed in one transaction. Success sets nroError to 0 and
    // leaves textoError as it was.
    ado::Transaccion t(gDB());
    if (t.Ejecutar(cuerpo) && t.Confirmar()) {
        nroError = 0;
        return;
    }
    t.Deshacer();
    const ado::Transaccion::Resultado& r = t.resultado();
    hayError = true;
    const long numero = r.nativo();
    QString mensaje = r.Lineas();
    textoError = mensaje;
    // When the flag for 2627 or 547 matches the error, textoError keeps only the first error's
    // description and the message is cleared. So no box is shown, and the AUX_ERR row gets an
    // empty description.
    if ((toleraDuplicado && numero == 2627) || (toleraRestriccion && numero == 547)) {
        textoError = r.errores.front().Description;
        mensaje.clear();
    }
    // A store another station holds would keep the error row waiting as long again.
    if (r.estado != ado::Transaccion::Estado::Ocupada)
        RegistrarErrorSQL(comienzo + cuerpo, plat::AppFiles::ExeName(), numero, mensaje);
    if (!vb::Trim(mensaje).isEmpty() && mostrarMensaje)
        plat::MsgBox(mensaje, plat::mb::OKOnly + plat::mb::Critical, QStringLiteral("Aviso al Operador!"));
    nroError = numero;
}

bool GActualizarDatoScript(const QStringList& script, bool mostrarMensaje)
{
    // No error is tolerated here; true means the script was committed or was empty.
    bool hayError = false;
    long nroError = 0;
    QString textoScript, textoError;
    GActualizarDatoScript(script, hayError, nroError, false, false, textoScript, textoError, mostrarMensaje);
    return !hayError;
}
