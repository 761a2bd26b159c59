// Two stations storing voided vouchers into one store file at once. Each station reads
// its first entry number once, before either starts, and stores its range row by row
// (each row in its own transaction, as the form does). Reports the rows stored and
// lost, the numbers stored twice or by neither, the reasons of the failed rows, and
// the entry numbers used twice; first for disjoint ranges, then for overlapping ones.
//
//   bench_estaciones [N]       (default 1000)
//
// Two ways of running the stations: "turnos" interleaves the two connections row by
// row in this process; "procesos" starts two programs that store at the same time.
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "numbering/ast.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"
#include "vouchers/Grabacion.h"
#include "vouchers/bench/BenchStore.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

anulados::FilaLista Fila(long long numero)
{
    return anulados::FilaLista::DeCeldas(
        {"05/03/2024", "FC", "0002", vb::ZeroPad(numero, 8), "A", "C002", "CLIENTE DOS", "   1"});
}

// What the form takes once per run, with the first entry number read now.
anulados::DatosCorrida Datos(DB_Dll& db)
{
    anulados::DatosCorrida d;
    d.cuit = QStringLiteral("20-12345678-9");
    d.tipoReg = ast::ObtieneTipoRegCont(QStringLiteral("FC"));
    bool leido = false;
    d.periodo = ObtenerPeriodo(QStringLiteral("05/03/2024"), leido);
    d.nroAsiento = ast::ValidaTCRegistraciones(3, QString::number(d.periodo), d.tipoReg, nullptr, &db.gCnn());
    d.usuario = QStringLiteral("ana");
    d.fechaHora = QStringLiteral("05/03/2024 10:00:00");
    return d;
}

QString LineaComando(const QString& carpeta)
{
    return QStringLiteral("@Server=file:%1;@DbName=ESTACIONES;@Usuario=ana;@Password=x;@Caja=1;").arg(carpeta);
}

struct Cuenta {
    int grabadas = 0;
    double segundos = 0;   // from the start signal to the last row
    QMap<QString, int> motivos;   // failure text -> rows
};

// Reads the store: numbers stored (by key), the numbers stored twice and the entry
// numbers used twice.
void Informe(const char* titulo, const QString& carpeta, long long desdeA, long long desdeB, int n,
             const Cuenta& a, const Cuenta& b)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(carpeta + QStringLiteral("/ESTACIONES.sqlite")).constData(), &db);
    auto valor = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        const long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    const long long desde = std::min(desdeA, desdeB), hasta = std::max(desdeA, desdeB) + n - 1;
    const long long pedidos = std::min<long long>(hasta - desde + 1, 2LL * n);
    const long long guardados = valor("SELECT COUNT(DISTINCT IdComprobante) FROM V_MV_CPTE WHERE ANULADA = 1");
    const long long dobles = valor("SELECT COUNT(*) FROM (SELECT IdComprobante FROM V_MV_CPTE WHERE ANULADA = 1 "
                                   "GROUP BY TC, IdComprobante HAVING COUNT(*) > 1)");
    const long long sinLinea = valor("SELECT COUNT(*) FROM V_MV_CPTE c WHERE ANULADA = 1 AND NOT EXISTS (SELECT 1 FROM "
                                     "MV_ASIENTOS a WHERE a.Detalle = 'Dorvamex' AND a.Sucursal || a.Numero || a.LETRA "
                                     "= c.IdComprobante)");
    const long long asientosDobles = valor("SELECT COUNT(*) FROM (SELECT 1 FROM MV_ASIENTOS GROUP BY Periodo, "
                                           "Mes_Operativo, TIPO_REG, [NUMERO ASIENTO], Secuencia HAVING COUNT(*) > 1)");
    sqlite3_close(db);
    std::printf("%s: station A %lld..%lld, station B %lld..%lld\n", titulo, desdeA, desdeA + n - 1, desdeB,
                desdeB + n - 1);
    if (a.segundos > 0)
        std::printf("  each program's time from the start signal to its last row: A %.2f s, B %.2f s\n", a.segundos,
                    b.segundos);
    std::printf("  stored rows: A %d, B %d; numbers asked %lld, stored %lld, by neither %lld, stored twice %lld\n",
                a.grabadas, b.grabadas, pedidos, guardados, pedidos - guardados, dobles);
    std::printf("  rows lost (failed with no voucher of their number stored): %lld\n", pedidos - guardados);
    std::printf("  vouchers without their entry line: %lld; entry numbers used twice: %lld\n", sinLinea, asientosDobles);
    for (const auto* c : {&a, &b})
        for (auto it = c->motivos.cbegin(); it != c->motivos.cend(); ++it)
            std::printf("  station %c failed rows: %d  \"%s\"\n", c == &a ? 'A' : 'B', it.value(),
                        qPrintable(it.key()));
}

void Anotar(Cuenta& c, const anulados::ResultadoFila& r)
{
    if (r.grabada)
        ++c.grabadas;
    else
        ++c.motivos[r.error.left(90)];
}

// Both stations in this process, on two connections, taking turns row by row.
void Turnos(long long desdeA, long long desdeB, int n, const char* titulo)
{
    QTemporaryDir dir;
    bench::CrearStore(dir.filePath(QStringLiteral("ESTACIONES.sqlite")));
    plat::AppFiles::SetProgramFolder(dir.path());
    InicializarSistema(false, LineaComando(dir.path()), QString(), 3);
    DB_Dll otra;
    otra.OpenServerADODB(false, 3, gDB().gConnString, false, false);
    anulados::DatosCorrida da = Datos(gDB()), db = Datos(otra);
    Cuenta a, b;
    for (int k = 0; k < n; ++k) {
        Anotar(a, anulados::GrabarFila(gDB(), Fila(desdeA + k), da));
        Anotar(b, anulados::GrabarFila(otra, Fila(desdeB + k), db));
    }
    otra.gCnn().Close();
    CerrarSistema();
    ReleaseGDB();
    ReleaseGDBEstadisticas();
    Informe(titulo, dir.path(), desdeA, desdeB, n, a, b);
}

// One station as its own program: waits for "go" on its input, then stores its range
// and prints its count and failure reasons.
int Estacion(const QString& carpeta, long long desde, int n)
{
    plat::AppFiles::SetProgramFolder(carpeta);
    InicializarSistema(false, LineaComando(carpeta), QString(), 3);
    anulados::DatosCorrida d = Datos(gDB());
    std::printf("ready\n");
    std::fflush(stdout);
    char linea[16];
    if (!std::fgets(linea, sizeof linea, stdin))
        return 2;
    Cuenta c;
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < n; ++k) {
        const anulados::ResultadoFila r = anulados::GrabarFila(gDB(), Fila(desde + k), d);
        if (qEnvironmentVariableIsSet("BENCH_TRAZA") && (k < 3 || k % 50 == 0))
            std::fprintf(stderr, "%lld at %lld ms: %s\n", desde + k, t.elapsed(), r.grabada ? "stored" : qPrintable(r.error));
        Anotar(c, r);
    }
    std::printf("%d %.2f\n", c.grabadas, double(t.elapsed()) / 1000.0);
    for (auto it = c.motivos.cbegin(); it != c.motivos.cend(); ++it)
        std::printf("%d\t%s\n", it.value(), qPrintable(it.key()));
    CerrarSistema();
    return 0;
}

// Two station programs storing at the same time.
void Procesos(long long desdeA, long long desdeB, int n, const char* titulo)
{
    QTemporaryDir dir;
    bench::CrearStore(dir.filePath(QStringLiteral("ESTACIONES.sqlite")));
    QProcess pa, pb;
    for (auto [p, desde] : {std::pair{&pa, desdeA}, std::pair{&pb, desdeB}}) {
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--estacion"), dir.path(), QString::number(desde), QString::number(n)});
        p->waitForStarted();
    }
    // Both have read their first entry number before either stores.
    for (QProcess* p : {&pa, &pb})
        while (!p->canReadLine())
            p->waitForReadyRead(60000);
    pa.readLine();
    pb.readLine();
    for (QProcess* p : {&pa, &pb})
        p->write("go\n");
    for (QProcess* p : {&pa, &pb})
        p->waitForBytesWritten(60000);
    Cuenta c[2];
    int i = 0;
    for (QProcess* p : {&pa, &pb}) {
        p->closeWriteChannel();
        p->waitForFinished(-1);
        const QStringList lineas = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        c[i].grabadas = lineas.value(0).section(QLatin1Char(' '), 0, 0).toInt();
        c[i].segundos = lineas.value(0).section(QLatin1Char(' '), 1, 1).toDouble();
        for (int k = 1; k < lineas.size(); ++k)
            c[i].motivos[lineas[k].section(QLatin1Char('\t'), 1)] = lineas[k].section(QLatin1Char('\t'), 0, 0).toInt();
        ++i;
    }
    Informe(titulo, dir.path(), desdeA, desdeB, n, c[0], c[1]);
}

} // namespace

int main(int argc, char** argv)
{
    bench::PlataformaOffscreen();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped(&prompter);
    plat::SetEndProgramHandler([](int) {});
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--estacion"))
        return Estacion(args.value(2), args.value(3).toLongLong(), args.value(4).toInt());
    const int n = args.size() > 1 ? args.value(1).toInt() : 1000;
    const QString modo = qEnvironmentVariable("BENCH_MODO");
    QElapsedTimer t;
    t.start();
    if (modo != QLatin1String("procesos")) {
        Turnos(1, 10001, n, "turns, disjoint");
        Turnos(1, 1 + n / 2, n, "turns, overlapping");
    }
    if (modo != QLatin1String("turnos")) {
        Procesos(1, 10001, n, "two programs at once, disjoint");
        Procesos(1, 1 + n / 2, n, "two programs at once, overlapping");
    }
    std::printf("(%.1f s; message boxes shown: %d)\n", double(t.elapsed()) / 1000.0, int(prompter.shown.size()));
    return 0;
}
