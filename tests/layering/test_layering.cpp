// Each folder may include and link only from itself and the floors below it; only the
// platform's core talks to Qt SQL or SQLite; the core (platform/ and data/ outside
// their ui/ folders) shows nothing, so it neither includes nor links Qt's GUI modules.
// Reading the includes and the link lines keeps that a checked rule rather than a habit.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

QString sourceDir() { return QString::fromUtf8(DORVAMEX_SOURCE_DIR); }

// The folder a file or an include belongs to: its first folder, and "<first>/ui" when
// it lies in a ui/ folder below it (that floor's window side).
QString folderOf(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() > 2 && parts.mid(1, parts.size() - 2).contains(QLatin1String("ui")))
        return parts.first() + QStringLiteral("/ui");
    return parts.first();
}

// Folders each library folder may reach (itself included).
const QMap<QString, QSet<QString>>& allowed()
{
    static const QMap<QString, QSet<QString>> rules = [] {
        const QSet<QString> base = {"platform", "platform/ui", "data", "data/ui", "app"};
        return QMap<QString, QSet<QString>>{
            {"platform", {"platform"}},
            {"platform/ui", {"platform", "platform/ui"}},
            {"data", {"platform", "data"}},
            {"data/ui", {"platform", "platform/ui", "data", "data/ui"}},
            {"app", base},
            {"numbering", base + QSet<QString>{"numbering"}},
            {"lookup", base + QSet<QString>{"lookup"}},
            {"vouchers", base + QSet<QString>{"numbering", "lookup", "vouchers"}},
            {"controls", base + QSet<QString>{"controls"}},
            {"chequebooks", base + QSet<QString>{"numbering", "lookup", "controls", "chequebooks"}},
        };
    }();
    return rules;
}

// The folders that need no window.
bool isCore(const QString& folder) { return folder == QLatin1String("platform") || folder == QLatin1String("data"); }

// The top folders of the libraries.
QStringList roomFolders()
{
    QStringList rooms;
    for (const QString& folder : allowed().keys())
        if (!folder.contains(QLatin1Char('/')))
            rooms << folder;
    return rooms;
}

// The files of the library folders, by path from the source folder.
QStringList filesOfRooms(const QStringList& patterns)
{
    QStringList files;
    for (const QString& room : roomFolders()) {
        QDirIterator it(sourceDir() + "/" + room, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(sourceDir().size() + 1);
    }
    return files;
}

struct Include {
    QString file;
    int line;
    QString target;
};

QList<Include> includes()
{
    QList<Include> found;
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    for (const QString& file : filesOfRooms({"*.h", "*.cpp"})) {
        QFile f(sourceDir() + "/" + file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << "cannot read " << file.toStdString();
            continue;
        }
        int number = 0;
        while (!f.atEnd()) {
            ++number;
            const auto m = directive.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch())
                found.push_back({file, number, m.captured(2)});
        }
    }
    return found;
}

QString where(const Include& inc) { return QStringLiteral("%1:%2 includes %3").arg(inc.file).arg(inc.line).arg(inc.target); }

TEST(Capas, NingunaCarpetaIncluyeHaciaArribaNiDeCostado)
{
    QStringList wrong;
    for (const Include& inc : includes()) {
        const QString top = folderOf(inc.target);
        if (inc.target.contains('/') && allowed().contains(top) && !allowed()[folderOf(inc.file)].contains(top))
            wrong << where(inc);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

TEST(Capas, SoloPlatformTocaQtSqlYSqlite)
{
    static const QRegularExpression database(QStringLiteral(R"(^(QSql|QtSql/|sqlite3))"));
    QStringList wrong;
    for (const Include& inc : includes())
        // Benchmarks run the raw library beside our path on purpose.
        if (folderOf(inc.file) != QLatin1String("platform") && database.match(inc.target).hasMatch()
            && !inc.file.contains(QLatin1String("/bench/")))
            wrong << where(inc);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// Qt's headers by module: a header of QtGui, QtWidgets or QtPrintSupport in the core
// would need a window system to use.
TEST(Capas, ElNucleoNoIncluyeCabecerasDeVentanas)
{
    const QString qt = QString::fromUtf8(DORV_QT_HEADERS);
    ASSERT_TRUE(QFileInfo::exists(qt + QStringLiteral("/QtWidgets/QWidget"))) << "Qt's headers not found in " << qt.toStdString();
    const QStringList gui = {"QtGui", "QtWidgets", "QtPrintSupport"};
    QStringList wrong;
    int read = 0;
    for (const Include& inc : includes()) {
        if (!isCore(folderOf(inc.file)))
            continue;
        ++read;
        const QString module = inc.target.section('/', 0, 0);
        bool window = gui.contains(module);
        for (const QString& m : gui)
            window = window || (!inc.target.contains('/') && QFileInfo::exists(qt + "/" + m + "/" + inc.target));
        if (window)
            wrong << where(inc);
    }
    EXPECT_GT(read, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// The prompt layer (what asks the operator: the prompter and its Qt boxes) and the
// connection layer (what reaches the store: the Ado files) include nothing of each other,
// so no data call can put up a box and no box asks the store; the application wires the
// two (platform/MensajesRetenidos).
TEST(Capas, ElDialogoYLaConexionNoSeIncluyenEntreSi)
{
    auto capa = [](const QString& path) -> QString {
        if (!path.startsWith(QLatin1String("platform/")))
            return {};
        const QString nombre = QFileInfo(path).completeBaseName();
        if (nombre.startsWith(QLatin1String("Ado")))
            return QStringLiteral("conexión");
        if (nombre.endsWith(QLatin1String("Prompter")))
            return QStringLiteral("diálogo");
        return {};
    };
    QStringList wrong;
    int leidos = 0;
    for (const Include& inc : includes()) {
        const QString desde = capa(inc.file), hacia = capa(inc.target);
        leidos += !desde.isEmpty();
        if (!desde.isEmpty() && !hacia.isEmpty() && desde != hacia)
            wrong << where(inc);
    }
    EXPECT_GT(leidos, 0);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// One command of a CMake list: its name and its arguments.
struct Command {
    QString file;
    QString name;
    QStringList args;
};

QList<Command> cmakeCommands()
{
    QList<Command> commands;
    static const QRegularExpression comment(QStringLiteral("#[^\\n]*"));
    static const QRegularExpression command(QStringLiteral(R"((\w+)\s*\(([^)]*)\))"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& file : filesOfRooms({"CMakeLists.txt"})) {
        QFile f(sourceDir() + "/" + file);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ADD_FAILURE() << "cannot read " << file.toStdString();
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll()).remove(comment);
        for (auto it = command.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            commands.push_back({file, m.captured(1), m.captured(2).split(blanks, Qt::SkipEmptyParts)});
        }
    }
    return commands;
}

// The link lines of the libraries agree with their includes: a library links only the
// libraries of the folders it may reach; only the platform's core links the database
// and spreadsheet libraries; the core links no Qt GUI module. The programs and the
// benchmarks, which gather libraries or run raw ones on purpose, are left out.
TEST(Capas, CadaBibliotecaEnlazaSoloSuPisoYLosDeAbajo)
{
    const QList<Command> commands = cmakeCommands();
    QMap<QString, QString> folderOfLibrary;   // dorv_* library -> folder
    for (const Command& c : commands)
        if (c.name == QLatin1String("dorv_library") && !c.args.isEmpty())
            folderOfLibrary.insert(c.args.first(), folderOf(c.file));
    ASSERT_EQ(folderOfLibrary.value(QStringLiteral("dorv_platform")), QStringLiteral("platform"));
    ASSERT_EQ(folderOfLibrary.value(QStringLiteral("dorv_platform_ui")), QStringLiteral("platform/ui"));
    ASSERT_EQ(folderOfLibrary.value(QStringLiteral("dorv_data")), QStringLiteral("data"));

    const QSet<QString> scopes = {"PUBLIC", "PRIVATE", "INTERFACE"};
    const QSet<QString> raw = {"Qt6::Sql", "SQLite::SQLite3", "PkgConfig::ODBC", "PkgConfig::XLSXWRITER"};
    const QSet<QString> windows = {"Qt6::Gui", "Qt6::Widgets", "Qt6::PrintSupport"};
    QStringList wrong;
    QSet<QString> linked;
    for (const Command& c : commands) {
        if (c.name != QLatin1String("target_link_libraries") || !folderOfLibrary.contains(c.args.value(0)))
            continue;
        const QString library = c.args.first();
        const QString folder = folderOfLibrary[library];
        linked << library;
        for (const QString& item : c.args.mid(1)) {
            if (scopes.contains(item))
                continue;
            const bool ok = folderOfLibrary.contains(item) ? allowed()[folder].contains(folderOfLibrary[item])
                            : item.startsWith(QLatin1String("dorv")) ? false
                            : raw.contains(item)                      ? folder == QLatin1String("platform")
                            : windows.contains(item)                  ? !isCore(folder)
                                                                      : true;
            if (!ok)
                wrong << QStringLiteral("%1: %2 (%3) links %4").arg(c.file, library, folder, item);
        }
    }
    EXPECT_TRUE(linked.contains(QStringLiteral("dorv_platform")));
    EXPECT_TRUE(linked.contains(QStringLiteral("dorv_data")));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

} // namespace
