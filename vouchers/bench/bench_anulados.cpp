// Storing N voided vouchers through the form's own store run (per row, through the
// connection object: the transaction, the checks for a stored voucher and a taken entry
// number, the two INSERTs and the commit; events and progress drawing included) against
// the SQLite C API running per row the very texts our path hands SQLite (the check
// statement and the script's statements, each prepared once per row on both sides)
// with the same transactions and the store's durability
// settings (write-ahead log, synchronous FULL) on both sides.
//
//   bench_anulados [N ...]      (default 1000 10000; BENCH_REPETICIONES runs each, default 3)
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/ui/FlexGrid.h"
#include "platform/Prompter.h"
#include "platform/SqlBridge.h"
#include "vouchers/Anulados.h"
#include "vouchers/FrmQuelvani.h"
#include "vouchers/Grabacion.h"
#include "vouchers/bench/BenchStore.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>
#include <sqlite3.h>

namespace {

double gCpu = 0;

// The form's store run over numbers 1..n; milliseconds.
double Programa(const QTemporaryDir& dir, int n)
{
    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped(&prompter);
    plat::SetEndProgramHandler([](int) {});
    FrmQuelvani frm;
    bench::AbrirFormulario(frm, dir.path(), QStringLiteral("PROGRAMA"), 1, n);
    frm.show();
    frm.cmdEjecutar_Click();
    if (frm.MSFlexGrid1->rows() != n + 2) {
        std::fprintf(stderr, "list not built\n");
        std::exit(2);
    }
    // The operator sees the list before pressing Grabar: its first painting belongs to
    // building the list, not to the store run.
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::CpuMs();
    frm.cmdGrabar_Click();
    gCpu = bench::CpuMs() - cpu0;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (prompter.shown.empty() || !prompter.shown.back().prompt.startsWith(QStringLiteral("Proceso Finalizado!!!"))) {
        std::fprintf(stderr, "store run failed: %s\n",
                     prompter.shown.empty() ? "no message" : qPrintable(prompter.shown.back().prompt));
        std::exit(2);
    }
    CerrarSistema();
    ReleaseGDB();
    ReleaseGDBEstadisticas();
    return ms;
}

// The same statements on the SQLite C API; milliseconds.
double Crudo(const QString& archivo, int n)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    plat::bridge::RegisterFunctions(db);
    bench::exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    plat::bridge::SchemaHints hints;
    for (const char* c : {"fecha", "fechasubdiario", "vencimiento", "fechahora_grabacion", "fecha desde", "fecha hasta"})
        hints.dateColumns.insert(QString::fromLatin1(c));

    // The texts our path hands SQLite, made before timing: per row the check statement
    // (markers dropped, rewritten) and every statement of the row's script as the batch
    // splitter and the rewriter leave it. Both sides prepare each text once per row.
    std::vector<QByteArray> controles;
    std::vector<std::vector<QByteArray>> textos;
    controles.reserve(size_t(n));
    textos.reserve(size_t(n));
    anulados::DatosCorrida d;
    d.cuit = QStringLiteral("20-12345678-9");
    d.tipoReg = QStringLiteral("VT");
    d.periodo = 2024;
    d.nroAsiento = 1;
    d.usuario = QStringLiteral("ana");
    d.fechaHora = anulados::TextoFechaHora(QDateTime::currentDateTime());
    for (int k = 1; k <= n; ++k) {
        const anulados::FilaLista f = anulados::FilaLista::DeCeldas(
            {"05/03/2024", "FC", "0002", QString::number(k).rightJustified(8, QLatin1Char('0')), "A", "C002",
             "CLIENTE DOS", "1"});
        QString control = anulados::SentenciaControles(f, d);
        control.replace(QStringLiteral("@Admin_"), QString(), Qt::CaseInsensitive);
        controles.push_back(plat::bridge::Rewrite(control, hints).toUtf8());
        std::vector<QByteArray> fila;
        QString script = anulados::TextoScript(anulados::ScriptGrabacion(f, d));
        script.replace(QStringLiteral("@Admin_"), QString(), Qt::CaseInsensitive);
        for (const QString& pieza : plat::bridge::SplitBatch(script)) {
            const plat::bridge::Statement st = plat::bridge::Translate(pieza, hints);
            if (st.kind == plat::bridge::Statement::Nothing)
                continue;
            if (st.kind != plat::bridge::Statement::Sql) {
                std::fprintf(stderr, "unexpected statement kind in the row's script\n");
                std::exit(2);
            }
            fila.push_back(st.sql.toUtf8());
        }
        textos.push_back(std::move(fila));
        ++d.nroAsiento;
    }
    auto contar = [db](const QByteArray& sql) {
        int n = -1;
        auto leer = [](void* destino, int columnas, char** valores, char**) {
            int suma = 0;
            for (int c = 0; c < columnas; ++c)
                suma += valores[c] ? std::atoi(valores[c]) : 0;
            *static_cast<int*>(destino) = suma;
            return 0;
        };
        return sqlite3_exec(db, sql.constData(), leer, &n, nullptr) == SQLITE_OK ? n : -1;
    };
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::CpuMs();
    for (size_t i = 0; i < textos.size(); ++i) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bool ok = contar(controles[i]) == 0;
        for (const QByteArray& sql : textos[i])
            ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        if (!ok) {
            std::fprintf(stderr, "raw row failed: %s\n", sqlite3_errmsg(db));
            std::exit(2);
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    gCpu = bench::CpuMs() - cpu0;
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    bench::PlataformaOffscreen();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    const std::vector<int> tamanos = bench::Tamanos(argc, argv, {1000, 10000});
    // The disk's flush times vary from run to run: each size is measured several
    // times, program and raw taking turns, and the medians are compared.
    const int repeticiones = bench::Repeticiones();
    // BENCH_SOLO=programa or crudo runs one side only (for profiling).
    const QString solo = qEnvironmentVariable("BENCH_SOLO");
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Pair ratios: each run of the program against the raw run beside it, so that
    // the disk's slow and fast spells weigh on both sides of a ratio alike.
    std::printf("%8s %10s %10s %7s %12s %10s %7s %11s %11s   (medians of %d runs, ms)\n", "N", "program", "raw",
                "ratio", "program cpu", "raw cpu", "ratio", "pairs wall", "pairs cpu", repeticiones);
    for (int n : tamanos) {
        std::vector<double> programa, crudo, cpuPrograma, cpuCrudo;
        for (int r = 0; r < repeticiones; ++r) {
            QTemporaryDir dir;
            bench::CrearStore(dir.filePath(QStringLiteral("PROGRAMA.sqlite")));
            bench::CrearStore(dir.filePath(QStringLiteral("CRUDO.sqlite")));
            auto medirPrograma = [&] {
                programa.push_back(Programa(dir, n));
                cpuPrograma.push_back(gCpu);
            };
            auto medirCrudo = [&] {
                crudo.push_back(Crudo(dir.filePath(QStringLiteral("CRUDO.sqlite")), n));
                cpuCrudo.push_back(gCpu);
            };
            const bool programaPrimero = r % 2 == 1;
            if (solo != QLatin1String("crudo") && programaPrimero)
                medirPrograma();
            if (solo != QLatin1String("programa"))
                medirCrudo();
            if (solo != QLatin1String("crudo") && !programaPrimero)
                medirPrograma();
        }
        const double p = programa.empty() ? 0 : mediana(programa), c = crudo.empty() ? 0 : mediana(crudo);
        const double pc = cpuPrograma.empty() ? 0 : mediana(cpuPrograma), cc = cpuCrudo.empty() ? 0 : mediana(cpuCrudo);
        std::vector<double> pares, paresCpu;
        for (size_t r = 0; r < std::min(programa.size(), crudo.size()); ++r) {
            pares.push_back(programa[r] / crudo[r]);
            paresCpu.push_back(cpuPrograma[r] / cpuCrudo[r]);
        }
        std::printf("%8d %10.1f %10.1f %7.2f %12.1f %10.1f %7.2f %11.2f %11.2f\n", n, p, c, c > 0 ? p / c : 0.0, pc, cc,
                    cc > 0 ? pc / cc : 0.0, pares.empty() ? 0.0 : mediana(pares),
                    paresCpu.empty() ? 0.0 : mediana(paresCpu));
        std::fflush(stdout);
    }
    return 0;
}
