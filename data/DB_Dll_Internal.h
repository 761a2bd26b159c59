#pragma once
// Helpers shared by the connection object's source files.
#include <QString>

namespace dbdll {

// The connection text names an Oracle provider (the provider key only, so a store
// folder whose path holds "oracle" changes nothing).
bool EsTextoOracle(const QString& cadenaConexion);

// The text with the password hidden: "Pwd=..." / "Password=..." values and the
// password itself, of any length.
QString OcultarClave(const QString& texto, const QString& clave);

// "'" + value with every apostrophe doubled + "'".
QString Literal(const QString& valor);

// valor with `decimales` places, less its trailing zeros and a point left bare
// ("1.5000" -> "1.5", "2.0" -> "2"); a negative zero reads "0".
QString FijoSinCeros(double valor, int decimales);

// The leading number of a text (blanks skipped, "." decimal) in invariant form.
QString NumeroInvariante(const QString& texto);
QString NumeroInvariante(double valor);

// A date value written as the program's quoted day-first literal ('dd/MM/yyyy' or
// 'dd/MM/yyyy HH:mm:ss'); a text that is no date is quoted as it stands.
QString LiteralFecha(const QString& valor);

} // namespace dbdll
