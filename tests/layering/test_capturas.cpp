// An error the program swallows hides the fault that raised it, in the program and in a
// failing test alike. Procedures that go on after an error do so through
// plat::GoOnAfterError, which passes over the program's own error type only; reading the
// sources keeps that a checked rule.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString sourceDir() { return QString::fromUtf8(DORVAMEX_SOURCE_DIR); }

const QStringList kPrograma = {"platform", "data", "app", "numbering", "lookup", "vouchers", "controls", "chequebooks"};

struct Hallazgo {
    QString archivo;
    int linea;
    QString texto;
};

// Every match of the pattern in the sources of the folders, with its file and line.
QList<Hallazgo> buscar(const QStringList& carpetas, const QRegularExpression& patron)
{
    QList<Hallazgo> hallados;
    for (const QString& carpeta : carpetas) {
        QDirIterator it(sourceDir() + "/" + carpeta, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ruta = it.next();
            QFile f(ruta);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QString texto = QString::fromUtf8(f.readAll());
            for (auto m = patron.globalMatch(texto); m.hasNext();) {
                const auto hallado = m.next();
                hallados.push_back({ruta.mid(sourceDir().size() + 1),
                                    int(texto.left(hallado.capturedStart()).count(QLatin1Char('\n'))) + 1,
                                    hallado.captured(0).simplified()});
            }
        }
    }
    return hallados;
}

QString lista(const QList<Hallazgo>& hallados)
{
    QStringList l;
    for (const Hallazgo& h : hallados)
        l << QStringLiteral("%1:%2: %3").arg(h.archivo, QString::number(h.linea), h.texto);
    return l.join('\n');
}

TEST(Capturas, NadaAtrapaCualquierExcepcion)
{
    // A handler for every exception would also take what is not the program's error
    // (out of memory, a test's failure); the program, its tests and benchmarks have none.
    static const QRegularExpression todo(QStringLiteral(R"(\bcatch\s*\(\s*\.\.\.\s*\))"));
    const QList<Hallazgo> hallados = buscar(kPrograma + QStringList{"tests", "bench"}, todo);
    EXPECT_TRUE(hallados.isEmpty()) << lista(hallados).toStdString();
}

TEST(Capturas, NingunaCapturaDelProgramaCallaUnError)
{
    // A handler with nothing in it but blanks or comments. Leaving a procedure early
    // (plat::LeaveProcedure) is no error and may end quietly.
    static const QRegularExpression vacia(
        QStringLiteral(R"(\bcatch\s*\(([^)]*)\)\s*\{(?:\s|//[^\n]*\n|/\*[\s\S]*?\*/)*\})"));
    QList<Hallazgo> hallados;
    for (const Hallazgo& h : buscar(kPrograma, vacia))
        if (!h.texto.contains(QLatin1String("LeaveProcedure")))
            hallados.push_back(h);
    EXPECT_TRUE(hallados.isEmpty()) << lista(hallados).toStdString();
}

} // namespace
