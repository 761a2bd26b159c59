// Storing N voided vouchers through the form's own store run (per row, through the
// connection object: the transaction, the checks for a stored voucher and a taken entry
// number, the two INSERTs and the commit; events and progress drawing included) against
// the SQLite C API doing the same per row (the two checks and the INSERTs as texts,
// the INSERTs rewritten for SQLite) with the same transactions and the store's durability
// settings (write-ahead log, synchronous FULL) on both sides.
//
//   bench_anulados [N ...]      (default 1000 10000; BENCH_REPETICIONES runs each, default 3)
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/FlexGrid.h"
#include "platform/Prompter.h"
#include "platform/SqlBridge.h"
#include "vouchers/Anulados.h"
#include "vouchers/FrmQuelvani.h"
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

// CPU time of the process, ms (the wall time less the waits for the disk).
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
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
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuMs();
    frm.cmdGrabar_Click();
    gCpu = CpuMs() - cpu0;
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

    // Statements prepared as texts before timing, as the program's own would read.
    std::vector<QByteArray> textos;
    textos.reserve(size_t(n) * 2);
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
        const QStringList s = anulados::ScriptGrabacion(f, d);
        ++d.nroAsiento;
        textos.push_back(plat::bridge::Rewrite(s[1], hints).toUtf8());
        textos.push_back(plat::bridge::Rewrite(s[3], hints).toUtf8());
    }
    // The row's checks before its INSERTs (a voucher of the type, padded or not, and
    // number; the entry number taken) in one statement, made before timing like the
    // INSERTs.
    std::vector<QByteArray> controles;
    controles.reserve(size_t(n));
    for (int k = 1; k <= n; ++k)
        controles.push_back(QStringLiteral("SELECT COUNT(*) + (SELECT COUNT(*) FROM MV_ASIENTOS WHERE Mes_Operativo = 3 "
                                           "AND Periodo = 2024 AND TIPO_REG = 'VT' AND [NUMERO ASIENTO] = %1) FROM "
                                           "V_MV_CPTE WHERE TC IN ('FC', '  FC') AND IdComprobante = '0002%2A'")
                                .arg(k)
                                .arg(k, 8, 10, QLatin1Char('0'))
                                .toUtf8());
    auto contar = [db](const QByteArray& sql) {
        int n = -1;
        auto leer = [](void* destino, int, char** valores, char**) {
            *static_cast<int*>(destino) = valores[0] ? std::atoi(valores[0]) : 0;
            return 0;
        };
        return sqlite3_exec(db, sql.constData(), leer, &n, nullptr) == SQLITE_OK ? n : -1;
    };
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuMs();
    for (size_t i = 0; i < textos.size(); i += 2) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const bool ok = contar(controles[i / 2]) == 0
            && sqlite3_exec(db, textos[i].constData(), nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(db, textos[i + 1].constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        if (!ok) {
            std::fprintf(stderr, "raw row failed: %s\n", sqlite3_errmsg(db));
            std::exit(2);
        }
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    gCpu = CpuMs() - cpu0;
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
    std::printf("%8s %14s %14s %8s %12s %12s   (medians of %d runs, ms)\n", "N", "program", "raw", "ratio",
                "program cpu", "raw cpu", repeticiones);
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
        std::printf("%8d %14.1f %14.1f %8.2f %12.1f %12.1f\n", n, p, c, c > 0 ? p / c : 0.0, pc, cc);
        std::fflush(stdout);
    }
    return 0;
}
