// Each folder may include only from itself and the floors below it; only platform/ talks to
// Qt SQL or SQLite. Reading the includes keeps that a checked rule rather than a habit.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

QString sourceDir() { return QString::fromUtf8(DORVAMEX_SOURCE_DIR); }

// Folders each library folder may reach (itself included).
const QMap<QString, QSet<QString>>& allowed()
{
    static const QMap<QString, QSet<QString>> rules = {
        {"platform", {"platform"}},
        {"data", {"platform", "data"}},
        {"app", {"platform", "data", "app"}},
        {"numbering", {"platform", "data", "app", "numbering"}},
        {"lookup", {"platform", "data", "app", "lookup"}},
        {"vouchers", {"platform", "data", "app", "numbering", "lookup", "vouchers"}},
        {"controls", {"platform", "data", "app", "controls"}},
        {"chequebooks", {"platform", "data", "app", "numbering", "lookup", "controls", "chequebooks"}},
    };
    return rules;
}

struct Include {
    QString file;
    int line;
    QString target;
};

QList<Include> includesOf(const QString& folder)
{
    QList<Include> found;
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QDirIterator it(sourceDir() + "/" + folder, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int number = 0;
        while (!f.atEnd()) {
            ++number;
            const auto m = directive.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch())
                found.push_back({path.mid(sourceDir().size() + 1), number, m.captured(2)});
        }
    }
    return found;
}

TEST(Capas, NingunaCarpetaIncluyeHaciaArribaNiDeCostado)
{
    QStringList wrong;
    for (auto rule = allowed().cbegin(); rule != allowed().cend(); ++rule) {
        for (const Include& inc : includesOf(rule.key())) {
            const QString top = inc.target.section('/', 0, 0);
            if (inc.target.contains('/') && allowed().contains(top) && !rule.value().contains(top))
                wrong << QStringLiteral("%1:%2 includes %3").arg(inc.file).arg(inc.line).arg(inc.target);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

TEST(Capas, SoloPlatformTocaQtSqlYSqlite)
{
    static const QRegularExpression database(QStringLiteral(R"(^(QSql|QtSql/|sqlite3))"));
    QStringList wrong;
    for (auto rule = allowed().cbegin(); rule != allowed().cend(); ++rule) {
        if (rule.key() == QLatin1String("platform"))
            continue;
        for (const Include& inc : includesOf(rule.key()))
            // Benchmarks run the raw library beside our path on purpose.
            if (database.match(inc.target).hasMatch() && !inc.file.contains(QLatin1String("/bench/")))
                wrong << QStringLiteral("%1:%2 includes %3").arg(inc.file).arg(inc.line).arg(inc.target);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

} // namespace
