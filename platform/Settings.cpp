#include "platform/Settings.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include <QProcessEnvironment>

namespace plat {

QString Settings::Value(const QString& key, const QString& defaultValue)
{
    // The variable's key is taken whatever its letter case: the key as the program spells
    // it first, then in capitals, then any other spelling (in the order of their names).
    const QString prefijo = QStringLiteral("DORVAMEX_");
    const QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    QStringList nombres{prefijo + key, prefijo + key.toUpper()};
    for (const QString& nombre : entorno.keys())
        if (nombre.startsWith(prefijo) && nombre.mid(prefijo.size()).compare(key, Qt::CaseInsensitive) == 0)
            nombres << nombre;
    for (const QString& nombre : nombres)
        if (const QString valor = entorno.value(nombre); !valor.isEmpty())
            return valor;
    const QString file = AppFiles::ProgramFolder() + QStringLiteral("/Dorvamex.ini");
    return IniFile::Read(file, QStringLiteral("Dorvamex"), key, defaultValue);
}

} // namespace plat
