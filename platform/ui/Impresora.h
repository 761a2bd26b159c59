#pragma once
// Hands a written PDF to where the print dialog said the print goes: the chosen printer
// through the system's print spooler (lp, an argument list, never a shell), or the file
// the operator asked for when printing to a file.
#include "platform/Prompter.h"
#include <QString>

namespace plat {

// True when the file was handed over; otherwise false with the reason in `error`.
bool EnviarAImpresora(const QString& pdf, const DestinoImpresion& destino, QString* error = nullptr);

} // namespace plat
