#pragma once
// Helpers shared by the application services' source files.
#include "platform/AppError.h"
#include <QString>

namespace modglobal {

// "'" + text with every apostrophe doubled + "'": outside values enter SQL this way.
QString Literal(const QString& texto);

// Settings that used to be written into the program, with their old values as defaults.
QString UsuarioEstadisticas();    // EstadisticasUsuario, "ZB_ESTADISTICAS"
QString ClaveEstadisticas();      // EstadisticasPassword, "KV_MERODASTINAS"
QString UsuarioIniPorDefecto();   // IniUsuarioPorDefecto, "Vostran"
QString ClaveIniPorDefecto();     // IniPasswordPorDefecto, "quelmor"
QString UsuarioSupervisor();      // UsuarioSupervisor, "JFMCNYBHJO QLQXJUJ ID"

// One line appended to the error log of ManejoErrores without asking the operator
// (failures the program must not hide but that need no answer).
void AnotarEnLog(const QString& rutina, const QString& mensaje);

// The error an object variable that was not set raises.
plat::AppError ObjetoNoEstablecido(const QString& origen);

} // namespace modglobal

// Releases the global objects in the order CerrarSistema gives.
void LiberarObjetosGlobales();
