#pragma once
// The registered-connections file BASES.TXT: one line per connection, five
// comma-separated fields (name, database, user, encoded password, server), CRLF.
#include <QString>
#include <QStringList>
#include <vector>

// Appends one line (creating the file owner-only when absent). Throws plat::AppError
// when the file cannot be written or a field holds a comma, double quote or line break.
void RegistrarBaseEnArchivo(const QString& Nombre, const QString& DbName, const QString& Usuario,
                            const QString& Password, const QString& Servidor, const QString& Extra,
                            bool EsOracle);

namespace bases {

// The BASES.TXT in use: the program's data folder (program folder when writable).
QString RutaArchivo();
// Tests point it elsewhere (empty restores the default).
void SetRutaArchivo(const QString& ruta);

// The records of the file, each its fields trimmed (a short line gives fewer fields).
// A missing file gives none.
std::vector<QStringList> LeerRegistros(const QString& ruta);

// True when the text can be stored as a field.
bool CampoValido(const QString& texto);

// Splits "server:port" (the port after the first ":"); "file:" store folders keep
// their colon. Returns the server; the port goes to *puerto ("" when none).
QString SepararPuerto(const QString& servidor, QString* puerto);

} // namespace bases
