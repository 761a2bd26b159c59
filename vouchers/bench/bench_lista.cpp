// Listing N numbers (Ejecutar) with the form shown, against the same listing with the
// form never shown (no window), and against building the same rows as plain values.
// Reports the medians of several runs and the memory the shown listing keeps per
// number (heap in use after the listing) and its peak (resident set high-water mark).
//
//   bench_lista [N ...]      (default 10000 100000; BENCH_REPETICIONES runs each, default 3)
#include "app/ModGlobal.h"
#include "data/DataGlobals.h"
#include "platform/ui/FlexGrid.h"
#include "platform/Prompter.h"
#include "vouchers/Anulados.h"
#include "vouchers/FrmQuelvani.h"
#include "vouchers/bench/BenchStore.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// Bytes of heap in use.
double Heap()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// A line of /proc/self/status, in bytes.
double Estado(const char* clave)
{
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.rfind(clave, 0) == 0)
            return std::stod(linea.substr(std::string(clave).size())) * 1024.0;
    return 0;
}

// Starts counting the resident high-water mark again from the current size.
void ReiniciarPico()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Medida {
    double ms = 0;
    double heapPorNumero = 0;   // bytes kept per listed number
    double picoPorNumero = 0;   // peak resident growth per listed number
};

// Ejecutar on a form started on its own store; shown or never shown.
Medida Listar(int n, bool mostrar)
{
    QTemporaryDir dir;
    bench::CrearStore(dir.filePath(QStringLiteral("LISTA.sqlite")));
    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped(&prompter);
    plat::SetEndProgramHandler([](int) {});
    Medida m;
    {
        FrmQuelvani frm;
        bench::AbrirFormulario(frm, dir.path(), QStringLiteral("LISTA"), 1, n);
        if (mostrar) {
            frm.show();
            QApplication::processEvents();
        }
        malloc_trim(0);
        const double heap0 = Heap();
        const double rss0 = Estado("VmRSS:");
        ReiniciarPico();
        QElapsedTimer t;
        t.start();
        frm.cmdEjecutar_Click();
        if (mostrar)
            QApplication::processEvents();
        m.ms = double(t.nsecsElapsed()) / 1e6;
        m.heapPorNumero = (Heap() - heap0) / n;
        m.picoPorNumero = (Estado("VmHWM:") - rss0) / n;
        if (frm.MSFlexGrid1->rows() != n + 2 || !prompter.shown.empty()) {
            std::fprintf(stderr, "list not built (%d rows, %d messages)\n", frm.MSFlexGrid1->rows(),
                         int(prompter.shown.size()));
            std::exit(2);
        }
    }
    CerrarSistema();
    ReleaseGDB();
    ReleaseGDBEstadisticas();
    return m;
}

// The same rows built as plain values, no widget at all.
double Filas(int n)
{
    anulados::Cabecera cab{QStringLiteral("05/03/2024"), QStringLiteral("FC"), QStringLiteral("0002"),
                           QStringLiteral("A"), QStringLiteral("1"), QString::number(n), QStringLiteral("C002"),
                           QStringLiteral("   1")};
    QElapsedTimer t;
    t.start();
    const QList<anulados::FilaLista> filas = anulados::ArmarLista(cab, QStringLiteral("CLIENTE DOS"));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (filas.size() != n)
        std::exit(2);
    return ms;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    bench::PlataformaOffscreen();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    const std::vector<int> tamanos = bench::Tamanos(argc, argv, {10000, 100000});
    const int repeticiones = bench::Repeticiones();
    std::printf("%8s %10s %10s %10s %8s %8s %12s %12s   (medians of %d runs)\n", "N", "shown ms", "hidden ms",
                "rows ms", "s/h", "s/rows", "kept B/num", "peak B/num", repeticiones);
    for (int n : tamanos) {
        std::vector<double> visto, oculto, filas, heap, pico;
        for (int r = 0; r < repeticiones; ++r) {
            const Medida v = Listar(n, true);
            visto.push_back(v.ms);
            heap.push_back(v.heapPorNumero);
            pico.push_back(v.picoPorNumero);
            oculto.push_back(Listar(n, false).ms);
            filas.push_back(Filas(n));
        }
        const double v = Mediana(visto), o = Mediana(oculto), f = Mediana(filas);
        std::printf("%8d %10.1f %10.1f %10.1f %8.2f %8.2f %12.0f %12.0f\n", n, v, o, f, v / o, v / f, Mediana(heap),
                    Mediana(pico));
        std::fflush(stdout);
    }
    return 0;
}
