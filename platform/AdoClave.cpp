// What the store declares of a table's key column, read from its own catalog: the
// embedded store's pragmas, a server's ODBC catalog calls.
#include "platform/AdoInternal.h"
#include "platform/SqlTokenizer.h"

#include <sqlite3.h>

namespace ado {

namespace {

using KeyKind = Connection::KeyKind;

// SQLite compares names in ASCII letter case only.
bool mismoNombre(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        auto baja = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (baja(x) != baja(y))
            return false;
    }
    return true;
}

KeyKind claveLite(Connection::Impl& d, QStringList partes, const QString& columna)
{
    // The store reads "dbo." as no owner at all.
    partes.removeIf([](const QString& p) { return plat::sql::equalsIgnoringCase(p, "dbo"); });
    if (partes.isEmpty() || partes.size() > 2)
        return KeyKind::NotATable;
    detail::Result r;
    ErrorInfo e;
    auto filas = [&](const char* sql, const QVariantList& valores) -> const std::vector<QVariantList>* {
        r = {};
        return d.runOne(QString::fromLatin1(sql), valores, r, e) ? &r.rows : nullptr;
    };
    // An unqualified name is the temporary table first, then the main file's.
    const QString esquema = partes.size() == 2 ? partes.front() : QString();
    const auto* tablas = filas("SELECT schema, name, type, wr FROM pragma_table_list WHERE name = ?1 COLLATE NOCASE "
                               "AND (?2 = '' OR schema = ?2 COLLATE NOCASE) "
                               "ORDER BY schema <> 'temp', schema <> 'main'",
                               {partes.back(), esquema});
    if (!tablas || tablas->empty() || (*tablas)[0][2].toString() != QLatin1String("table"))
        return KeyKind::NotATable;
    const QString dondeEsta = (*tablas)[0][0].toString(), tabla = (*tablas)[0][1].toString();
    const bool sinRowid = (*tablas)[0][3].toInt() != 0;
    const auto* cols = filas("SELECT cid, name, \"notnull\", pk FROM pragma_table_info(?1, ?2)", {tabla, dondeEsta});
    if (!cols)
        return KeyKind::NotATable;
    int cid = -1, enClave = 0;
    bool noNulo = false, suClave = false;
    QString nombre;
    for (const QVariantList& c : *cols) {
        enClave += c[3].toInt() > 0 ? 1 : 0;
        if (mismoNombre(c[1].toString(), columna)) {
            cid = c[0].toInt();
            nombre = c[1].toString();
            noNulo = c[2].toInt() != 0;
            suClave = c[3].toInt() == 1;
        }
    }
    if (cid < 0)
        return KeyKind::NoKey;
    // The pages compare the column by its own collation; an index that compares it
    // otherwise may hold two keys the pages take for one.
    const char* colacion = nullptr;
    const int rc = sqlite3_table_column_metadata(d.lite.handle(), dondeEsta.toUtf8().constData(),
                                                 tabla.toUtf8().constData(), nombre.toUtf8().constData(), nullptr,
                                                 &colacion, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK || !colacion)
        return KeyKind::NotATable;
    const QString suColacion = QString::fromUtf8(colacion);
    auto soloLaColumna = [&](const QVariant& indice) {
        const auto* partes =
            filas("SELECT cid, coll FROM pragma_index_xinfo(?1, ?2) WHERE key = 1", {indice, dondeEsta});
        return partes && partes->size() == 1 && partes->front()[0].toInt() == cid
            && mismoNombre(partes->front()[1].toString(), suColacion);
    };
    const auto* indices =
        filas("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, ?2)", {tabla, dondeEsta});
    if (!indices)
        return KeyKind::NotATable;
    const std::vector<QVariantList> unicos = *indices;
    // A primary key with an index of its own is no rowid (INTEGER PRIMARY KEY is the
    // rowid, never NULL) and, in a rowid table, holds NULLs unless declared NOT NULL.
    const auto propio = std::find_if(unicos.begin(), unicos.end(),
                                     [](const QVariantList& i) { return i[2].toString() == QLatin1String("pk"); });
    const bool indicePropio = propio != unicos.end();
    if (enClave == 1 && suClave && (sinRowid || noNulo || !indicePropio)
        && (!indicePropio || soloLaColumna((*propio)[0])))
        return KeyKind::Key;
    for (const QVariantList& i : unicos) {
        if (i[1].toInt() == 0 || i[3].toInt() != 0 || !noNulo)
            continue;
        if (soloLaColumna(i[0]))
            return KeyKind::Key;
    }
    return KeyKind::NoKey;
}

} // namespace

Connection::KeyKind Connection::KeyOf(const QStringList& table, const QString& column)
{
    if (!d->open() || table.isEmpty())
        return KeyKind::NotATable;
    // Each part without its brackets or quotes; whether it had them tells a server that
    // keeps unquoted names in capitals how the name is kept.
    QStringList partes;
    std::vector<bool> citadas;
    for (const QString& p : table) {
        const bool corchete = p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']'));
        const bool comillas = p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"'));
        QString n = p;
        if (corchete)
            n = p.mid(1, p.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
        else if (comillas)
            n = p.mid(1, p.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        partes << n;
        citadas.push_back(corchete || comillas);
    }
    if (d->lite.isOpen())
        return claveLite(*d, partes, column);
    return d->odbc ? d->odbc->keyOf(partes, citadas, column) : KeyKind::NotATable;
}

} // namespace ado
