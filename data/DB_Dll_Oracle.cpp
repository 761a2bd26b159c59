// The Oracle dialect of the connection object: statements rewritten before they
// are opened, and scripts run step by step.
#include "data/DB_Dll.h"
#include "data/DB_Dll_Internal.h"
#include "data/OracleDialect.h"
#include "platform/Vb.h"

// Rewrites only when the global connection text names an Oracle provider; otherwise the statement
// is returned unchanged.
QString DB_Dll::ORACLE_Dicc(const QString& Valor)
{
    if (!dbdll::EsTextoOracle(gConnString))
        return Valor;
    return oracle::Reescribir(Valor);
}

// Clears the caller's string too when the dialect says the statement is not run; ejecutarUno then
// skips the empty text.
QString DB_Dll::FiltraSentenciaOracle(QString& Sentencia)
{
    if (oracle::NoSeEjecuta(Sentencia))
        Sentencia.clear();
    return Sentencia;
}

// The script is planned first, then cleared. Positive affected counts are added to whatever
// RecordsAffected already held.
void DB_Dll::EjecutaScriptOracle(QString& Script, long& RecordsAffected)
{
    const auto pasos = oracle::PlanScript(Script);
    Script.clear();
    auto ejecutarUno = [&](const QString& sql) {
        QString s = ORACLE_Dicc(sql);
        FiltraSentenciaOracle(s);
        if (vb::Trim(s).isEmpty())
            return;
        long n = 0;
        gCnn().Execute(s, &n, -1);
        if (n > 0)
            RecordsAffected += n;
    };
    for (const auto& p : pasos) {
        switch (p.tipo) {
        case oracle::Paso::Iniciar: gCnn().Execute(QStringLiteral("BEGIN TRANSACTION")); break;
        case oracle::Paso::Confirmar: gCnn().Execute(QStringLiteral("COMMIT TRANSACTION")); break;
        case oracle::Paso::Deshacer: gCnn().Execute(QStringLiteral("ROLLBACK TRANSACTION")); break;
        case oracle::Paso::Ejecutar: ejecutarUno(p.sql); break;
        // The step runs when the condition query returns a row, or, with negar set, when it
        // returns none.
        case oracle::Paso::SiExiste: {
            ado::Recordset rs;
            rs.Open(ORACLE_Dicc(p.condicion), &gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
            const bool existe = !rs.EOF_();
            rs.Close();
            if (existe != p.negar)
                ejecutarUno(p.sql);
            break;
        }
        }
    }
    ado::ErrorList& errores = gCnn().Errors();
    // A single leftover error with this number is cleared; any other error list is left for the
    // caller.
    if (errores.Count() == 1 && errores.Item(0).Number == 265929)
        errores.Clear();
}
