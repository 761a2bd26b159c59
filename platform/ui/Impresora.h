#pragma once
// Hands a written PDF to where the print dialog said the print goes: the chosen printer
// through the system's print spooler (lp, an argument list, never a shell), or the file
// the operator asked for when printing to a file.
#include "platform/Prompter.h"
#include <QString>

namespace plat {

// What became of a print handed over.
enum class Entrega {
    Hecha,      // queued by the spooler, or copied into the chosen file
    Fallida,    // certainly not: lp could not start or refused the job, or the file was not written
    Incierta,   // lp gave no answer in time (or died): the job may have been queued
};

// Before anything is counted as printed: lp can be started and the named printer is one
// the spooler knows (lpstat -p<printer>). True for a print into a file; otherwise false
// with the reason in `error`.
bool ComprobarImpresora(const DestinoImpresion& destino, QString* error = nullptr);

// Hands the file over; unless Hecha, the reason is in `error`.
Entrega EnviarAImpresora(const QString& pdf, const DestinoImpresion& destino, QString* error = nullptr);

// How long the spooler's programs may take to start and to end, in milliseconds (tests
// shorten them); 0 restores the default.
void FijarEsperasImpresora(int inicioMs, int finMs);

} // namespace plat
