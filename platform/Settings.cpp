#include "platform/Settings.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"

namespace plat {

QString Settings::Value(const QString& key, const QString& defaultValue)
{
    const QByteArray env = qgetenv(("DORVAMEX_" + key.toUpper().toUtf8()).constData());
    if (!env.isNull() && !env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString file = AppFiles::ProgramFolder() + QStringLiteral("/Dorvamex.ini");
    return IniFile::Read(file, QStringLiteral("Dorvamex"), key, defaultValue);
}

} // namespace plat
