#pragma once
// SQL Server text rewritten for Oracle, as pure text functions (the connection object
// applies them only on Oracle connections).
#include <QString>
#include <vector>

namespace oracle {

// One statement rewritten: table hints removed, TOP n as an outer ROWNUM limit,
// LEN/SUBSTRING/ISNULL/CHARINDEX/CONVERT mapped, brackets as double quotes, strict
// day-first date literals as TO_DATE, "= ''" after WHERE as IS NULL, style 103 of
// TO_CHAR as 'DD/MM/YYYY'. A single word: "LEN" gives "LENGTH", others unchanged.
// Throws plat::AppError (5) for an unclosed string literal.
QString Reescribir(const QString& valor);

// A script cut into the steps the runner takes.
struct Paso {
    enum Tipo { Iniciar, Confirmar, Deshacer, Ejecutar, SiExiste };
    Tipo tipo = Ejecutar;
    QString sql;          // Ejecutar / SiExiste: the statement (SQL Server text)
    QString condicion;    // SiExiste: the query inside EXISTS ( ... )
    bool negar = false;   // IF NOT EXISTS
};

// Normalises the script (SET NOCOUNT and GO dropped, transaction words) and splits it
// outside string literals and parentheses at the statement keywords. An
// "IF [NOT] EXISTS (query) statement" becomes one conditional step.
std::vector<Paso> PlanScript(const QString& script);

} // namespace oracle

namespace oracle {

// Oracle cannot run the statement: it holds SET NOCOUNT or IF NOT EXISTS (outside
// its literals).
bool NoSeEjecuta(const QString& sentencia);

} // namespace oracle
