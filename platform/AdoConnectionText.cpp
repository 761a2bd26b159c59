// The program's connection text: reading its values, and writing values into it
// and into the ODBC driver's text so that no value can add a key.
#include "platform/Ado.h"
#include "platform/AdoOdbc.h"
#include "platform/AppError.h"
#include "platform/Settings.h"
#include <QFileInfo>
#include <QSet>

namespace ado {

namespace {

// The parts of a connection text split at ";" outside {braced} values; a braced
// value comes back without its braces and with "}}" read as "}".
struct Part {
    QString key;      // as written, untrimmed; empty with no "="
    QString value;
    QString text;     // the part as written
    bool hasEquals = false;
};

std::vector<Part> splitParts(const QString& text)
{
    std::vector<Part> parts;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        Part p;
        const int start = i;
        while (i < n && text[i] != QLatin1Char(';') && text[i] != QLatin1Char('='))
            ++i;
        if (i < n && text[i] == QLatin1Char('=')) {
            p.hasEquals = true;
            p.key = text.mid(start, i - start);
            ++i;
            int lead = i;
            while (lead < n && text[lead] == QLatin1Char(' '))
                ++lead;
            if (lead < n && text[lead] == QLatin1Char('{')) {
                // a braced value runs to the "}" that is not doubled
                int j = lead + 1;
                QString v;
                bool closed = false;
                while (j < n) {
                    if (text[j] == QLatin1Char('}')) {
                        if (j + 1 < n && text[j + 1] == QLatin1Char('}')) {
                            v += QLatin1Char('}');
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    v += text[j++];
                }
                if (closed) {
                    p.value = v;
                    while (j < n && text[j] != QLatin1Char(';'))
                        ++j;   // blanks after the closing brace
                    i = j;
                } else {
                    while (i < n && text[i] != QLatin1Char(';'))
                        ++i;
                    p.value = text.mid(lead, i - lead);
                }
            } else {
                const int vs = i;
                while (i < n && text[i] != QLatin1Char(';'))
                    ++i;
                p.value = text.mid(vs, i - vs);
            }
        } else {
            p.value = text.mid(start, i - start);
        }
        p.text = text.mid(start, i - start);
        parts.push_back(std::move(p));
        if (i < n)
            ++i;   // the ";"
    }
    return parts;
}

} // namespace

ConnectionValues ConnectionValues::parse(const QString& text)
{
    ConnectionValues v;
    QStringList rest;
    QSet<const QString*> filled;
    for (const Part& part : splitParts(text)) {
        if (part.text.trimmed().isEmpty())
            continue;
        if (!part.hasEquals) {
            rest << part.text;
            continue;
        }
        const QString key = part.key.trimmed().toLower();
        const QString& value = part.value;
        // The first value of a key holds: a ";" inside a password cannot bring in a
        // later key that replaces the server or the database.
        auto take = [&](QString& slot, const QString& text) {
            if (!filled.contains(&slot)) {
                slot = text;
                filled.insert(&slot);
            }
        };
        if (key == QLatin1String("provider"))
            take(v.provider, value.trimmed());
        else if (key == QLatin1String("server") || key == QLatin1String("address") || key == QLatin1String("addr"))
            take(v.server, value.trimmed());
        else if (key == QLatin1String("database") || key == QLatin1String("initial catalog"))
            take(v.database, value.trimmed());
        else if (key == QLatin1String("uid") || key == QLatin1String("user id") || key == QLatin1String("user"))
            take(v.user, value.trimmed());
        else if (key == QLatin1String("pwd") || key == QLatin1String("password"))
            take(v.password, value);
        else if (key == QLatin1String("data source"))
            take(v.dataSource, value.trimmed());
        else
            rest << part.text;
    }
    v.rest = rest.join(QLatin1Char(';'));
    if (v.server.isEmpty() && !v.dataSource.isEmpty() && !v.provider.contains(QLatin1String("ora"), Qt::CaseInsensitive))
        v.server = v.dataSource;
    return v;
}

QString odbcQuote(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString ConnectionTextValue(const QString& value)
{
    if (value.contains(QLatin1Char(';')) || value.trimmed().startsWith(QLatin1Char('{')))
        return odbcQuote(value);
    return value;
}

bool EmbeddedServer(const QString& server)
{
    return server.trimmed().startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

bool OracleServer(const QString& server) { return !EmbeddedServer(server) && server.contains(QLatin1Char('#')); }

namespace detail {

OdbcFlavor OdbcText(const ConnectionValues& v, bool oracle, QString& text, QString& databaseFile, ErrorInfo& error)
{
    const QString driver = oracle ? plat::Settings::Value(QStringLiteral("OracleOdbcDriver"), QStringLiteral("Oracle"))
                                  : plat::Settings::Value(QStringLiteral("SqlServerOdbcDriver"), QStringLiteral("FreeTDS"));
    const bool liteOdbc = !oracle && driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
    auto fail = [&](const QString& description, const QString& state, long native) {
        error = {plat::err::ProviderFailure, description, QStringLiteral("Microsoft OLE DB Provider for SQL Server"), state,
                 native};
    };
    text = QStringLiteral("DRIVER=") + odbcQuote(driver) + QLatin1Char(';');
    if (oracle) {
        text += QStringLiteral("DBQ=") + odbcQuote(v.dataSource.isEmpty() ? v.database : v.dataSource) + QLatin1Char(';');
    } else if (liteOdbc) {
        // Used to exercise the ODBC path on a SQLite file: the server names its folder.
        QString folder = v.server;
        if (EmbeddedServer(folder))
            folder = folder.trimmed().mid(5);
        databaseFile = folder + QLatin1Char('/') + v.database.trimmed() + QStringLiteral(".sqlite");
        if (!QFileInfo(databaseFile).isFile())
            fail(QStringLiteral("Cannot open database \"%1\".").arg(v.database.trimmed()), QStringLiteral("42000"), 4060);
        // this driver takes the file name as it stands, so a name that could add keys is refused
        else if (databaseFile.contains(QLatin1Char(';')) || databaseFile.contains(QLatin1Char('{')))
            fail(QStringLiteral("Invalid database file name."), QStringLiteral("08001"), 0);
        text += QStringLiteral("Database=") + databaseFile + QLatin1Char(';');
        return OdbcFlavor::Sqlite;
    } else {
        text += QStringLiteral("SERVER=") + odbcQuote(v.server) + QLatin1Char(';');
        if (!v.database.trimmed().isEmpty())
            text += QStringLiteral("DATABASE=") + odbcQuote(v.database.trimmed()) + QLatin1Char(';');
        const QString extra = plat::Settings::Value(QStringLiteral("OdbcExtra"));
        if (!extra.isEmpty())
            text += extra + QLatin1Char(';');
    }
    text += QStringLiteral("UID=") + odbcQuote(v.user) + QLatin1Char(';');
    text += QStringLiteral("PWD=") + odbcQuote(v.password) + QLatin1Char(';');
    return oracle ? OdbcFlavor::Oracle : OdbcFlavor::SqlServer;
}

} // namespace detail

} // namespace ado
