// Two figures of the cheque books:
//  1. Storing one book of N vouchers through the form's own path (checks, numbering,
//     the guarded transaction through the connection object, the vouchers in lots)
//     against the SQLite C API running the same statements, rewritten for SQLite, in
//     one transaction: wall and CPU time in pairs whose first side alternates, the
//     ratios taken pair by pair; then the peak memory each side adds at 10,000 and
//     100,000 vouchers (the program's should not grow with the book).
//  2. Rendering the detail report of a book of N vouchers: the peak memory the report
//     adds, for growing N (it should stay flat: pages are written as they are done),
//     beside Qt's PDF writer drawing the same pages with the same texts by hand.
//
//   bench_bonos [N ...]      (default 10000; BENCH_CONJUNTOS sets, default 3, of
//                             BENCH_REPETICIONES pairs, default 7)
#include "app/ModGlobal.h"
#include "bench/BenchSqlite.h"
#include "chequebooks/Bonos.h"
#include "chequebooks/BonosGrabacion.h"
#include "chequebooks/BonosReportes.h"
#include "data/DataGlobals.h"
#include "platform/AppFiles.h"
#include "platform/ui/Ean13.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Prompter.h"
#include "platform/SqlBridge.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>
#include <sqlite3.h>

namespace {

// Peak-memory readings of this process (defined with the report's figures).
long Kb(const char* campo);
// Resets the kernel's peak resident mark (VmHWM), so that a later reading counts only the peak
// reached after the reset.
void ReiniciarPico();

// One side of a storing pair.
struct Corrida {
    // Wall-clock milliseconds of the measured work only; building the store and starting and
    // stopping the system fall outside.
    double ms = 0;
    // Process CPU milliseconds from bench::CpuMs over the same span as ms.
    double cpu = 0;
    long picoKb = 0;   // peak resident memory over the resident memory before, KiB
};

// The minimum rows for storing a book: user ANA, named again in Iniciar's connection string, the
// configuration keys, the client account 1135001 used by Libro, a 2024 year covering the load date
// 15/03/2024, and the numbering of voucher type '  CH'.
const char* kFilas = R"SQL(
INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio, AnulaBonos) VALUES ('ANA', 1, '   1', 'SI');
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES
    ('BONOSCuentaAsientoDirecto', '1135', ''), ('BONOS_TC', '  CH', ''), ('FECHAOPERDESDE', '01/01/2000', ''),
    ('FECHAOPERHASTA', '31/12/2099', '');
INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoVista, TITULO) VALUES ('1135001', 'CLIENTE BONOS SA', 'CB', 0),
    ('2150001', 'BONOS EMITIDOS', NULL, 0);
INSERT INTO MV_EJERCICIOS (Periodo, [FECHA DESDE], [FECHA HASTA]) VALUES (2024, '2024-01-01 00:00:00', '2024-12-31 00:00:00');
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('  CH', 'VT');
INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('VT', 'VENTAS');
INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, UNEGOCIO, Letras, Sistema, X_SUC_DEFAULT, X_NRO_DESDE, X_NRO_HASTA, X_ULTIMO_NRO)
    VALUES ('  CH', 1, '   1', 'X', 'Contable', 1, 1, 99999999, 0);
)SQL";

// Reads a whole file as UTF-8. A failure ends the process with code 2, like every fatal setup
// error in this bench.
QString Leer(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(ruta));
        std::exit(2);
    }
    return QString::fromUtf8(f.readAll());
}

// Builds a fresh SQLite file from the project's schema plus kFilas. Each run gets its own file, so
// no run sees rows left by another.
void CrearStore(const QString& archivo)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    bench::exec(db, Leer(QStringLiteral(DORVAMEX_SOURCE_DIR "/store/schema.sql")).toUtf8().constData());
    bench::exec(db, kFilas);
    sqlite3_close(db);
}

// Points the program folder at the temporary directory, then starts the system on the SQLite file
// named base inside it, signed in as ANA.
void Iniciar(const QTemporaryDir& dir, const QString& base)
{
    plat::AppFiles::SetProgramFolder(dir.path());
    InicializarSistema(false, QStringLiteral("@Server=file:%1;@DbName=%2;@Usuario=ANA;@Password=x;@UsuarioLogeado=ANA;@Caja=1;")
                                  .arg(dir.path(), base),
                       QString(), 3);
}

// Shuts the system down and releases the global connection objects, so the next Iniciar starts
// from nothing; each Iniciar here is paired with one Detener.
void Detener()
{
    CerrarSistema();
    ReleaseGDB();
    ReleaseGDBEstadisticas();
}

// Book 8, numbered from 1 at a unit price of 1 with a total of n, so its vouchers run from 1 to n;
// for n = 10000 that is 1..10000. Sentencias' checks and LoteDetalle(8, 1, n) assume the same
// range.
bonos::LibroNuevo Libro(int n)
{
    bonos::LibroNuevo l;
    l.idBono = QStringLiteral("00000008");
    l.cuenta = QStringLiteral("1135001");
    l.descripcionCuenta = QStringLiteral("CLIENTE BONOS SA");
    l.desde = QStringLiteral("1");
    l.unitario = QStringLiteral("1");
    l.total = QString::number(n);
    l.fechaCarga = QStringLiteral("15/03/2024");
    l.dias = QStringLiteral("30");
    l.cuentaDebito = QStringLiteral("1135999");
    l.cuentaCredito = QStringLiteral("2150001");
    return l;
}

// The statements the store sends, as SQLite text: the checks, then the script.
std::vector<QByteArray> Sentencias(int n)
{
    // Starts the system on a throwaway store, because the script builders need a live
    // configuration. The three checks are written here in the server's dialect, so that Rewrite
    // converts them just as it converts the scripts.
    QTemporaryDir dir;
    CrearStore(dir.filePath(QStringLiteral("GUIA.sqlite")));
    Iniciar(dir, QStringLiteral("GUIA"));
    bonos::Asiento a;
    a.tc = QStringLiteral("  CH");
    a.tipoReg = QStringLiteral("VT");
    a.periodo = 2024;
    a.mes = 3;
    a.numero = 1;
    a.sucursal = QStringLiteral("0001");
    a.numeroCpte = QStringLiteral("00000001");
    a.letra = QStringLiteral("X");
    a.avance = QStringLiteral(" UPDATE V_TA_CPTE SET X_ULTIMO_NRO =  2 WHERE CODIGO = '  CH' AND TALONARIO=1\r\n"
                              " INSERT INTO V_MV_CTROL_CPTE (TC,SUCURSAL,NUMERO,LETRA) VALUES ('  CH','0001','00000001','X')\r\n");
    QStringList textos = {QStringLiteral("UPDATE V_MV_BONOS SET ANULADO = ANULADO WHERE 1 = 0"),
                          QStringLiteral("SELECT TOP 1 IDBONO FROM V_MV_BONOS WITH (UPDLOCK, HOLDLOCK) WHERE IDBONO = 8"),
                          QStringLiteral("SELECT TOP 1 IDBONO FROM V_MV_BONOS WITH (UPDLOCK, HOLDLOCK) WHERE IDTIPOBONO = '   1' "
                                         "AND DESDE <= %1 AND HASTA >= 1 ORDER BY IDBONO").arg(n)};
    // Each batch of the header script is split into single statements, and the voucher lots below
    // are split the same way.
    for (const QString& s : bonos::ScriptCabecera(Libro(n), 1, n, &a))
        textos << plat::bridge::SplitBatch(s);
    textos << plat::bridge::SplitBatch(bonos::LoteDetalle(8, 1, n));
    // Shut down before rewriting: Rewrite works on the texts and the hints alone.
    Detener();
    // Names the columns that Rewrite treats as dates when it converts the statements.
    plat::bridge::SchemaHints hints;
    for (const char* c : {"fecha", "fechasubdiario", "vencimiento", "fechahora_grabacion", "fechacarga"})
        hints.dateColumns.insert(QString::fromLatin1(c));
    std::vector<QByteArray> out;
    for (const QString& t : textos)
        out.push_back(plat::bridge::Rewrite(t, hints).toUtf8());
    return out;
}

// Before a reading of the peak: freed memory the allocator still holds would hide what
// the next work adds. (Never before a timed run: fresh pages would slow it down.)
void PicoDesdeAhora()
{
    // Returns freed heap pages to the system, so the RSS read next is memory actually in use.
    malloc_trim(0);
    ReiniciarPico();
}

// memoria: the peak memory added is read; otherwise only the times.
Corrida Programa(int n, bool memoria = false)
{
    // Each call builds its own store and system, so repetitions share no rows or open connections.
    // Only GrabarLibro falls inside the timed span.
    QTemporaryDir dir;
    CrearStore(dir.filePath(QStringLiteral("PROGRAMA.sqlite")));
    // Message boxes that GrabarLibro would show are captured, so a failure is reported below from
    // the last prompt instead of waiting for a click.
    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped(&prompter);
    Iniciar(dir, QStringLiteral("PROGRAMA"));
    const bonos::LibroNuevo libro = Libro(n);
    if (memoria)
        PicoDesdeAhora();
    // Peak minus this value is what the store added. For example, an RSS of 80,000 KiB before and
    // a VmHWM of 92,000 KiB after give picoKb 12,000.
    const long antes = memoria ? Kb("VmRSS:") : 0;
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::CpuMs();
    const bool ok = bonos::GrabarLibro(libro);
    Corrida c{double(t.nsecsElapsed()) / 1e6, bench::CpuMs() - cpu0, memoria ? Kb("VmHWM:") - antes : 0};
    if (!ok) {
        std::fprintf(stderr, "store failed: %s\n", prompter.shown.empty() ? "?" : qPrintable(prompter.shown.back().prompt));
        std::exit(2);
    }
    Detener();
    return c;
}

// Runs the same statements on a fresh store with the raw C API, all inside one BEGIN/COMMIT. The
// bridge's SQL functions are registered on the connection first, so the rewritten statements can
// run here too.
Corrida Crudo(const std::vector<QByteArray>& sentencias, bool memoria = false)
{
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("CRUDO.sqlite"));
    CrearStore(archivo);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    plat::bridge::RegisterFunctions(db);
    if (memoria)
        PicoDesdeAhora();
    const long antes = memoria ? Kb("VmRSS:") : 0;
    QElapsedTimer t;
    t.start();
    const double cpu0 = bench::CpuMs();
    bench::exec(db, "BEGIN");
    for (const QByteArray& s : sentencias)
        bench::exec(db, s.constData());
    bench::exec(db, "COMMIT");
    Corrida c{double(t.nsecsElapsed()) / 1e6, bench::CpuMs() - cpu0, memoria ? Kb("VmHWM:") - antes : 0};
    sqlite3_close(db);
    return c;
}

// ---- report memory ----

long Kb(const char* campo)
{
    // Finds the "Field:  value kB" line in /proc/self/status and returns its number in KiB;
    // "VmHWM:   123456 kB" gives 123456. It returns -1 when the file cannot be opened or the field
    // is absent.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith(campo))
            return linea.mid(int(strlen(campo))).trimmed().split(' ').first().toLong();
    return -1;
}

void ReiniciarPico()
{
    // On Linux, writing 5 to clear_refs sets VmHWM back to the current RSS. If the file cannot be
    // opened, nothing changes and the earlier peak stays.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Medida {
    double ms = 0;
    long picoKb = 0;   // peak resident memory over the resident memory before, KiB
};

// Stores a book of n vouchers first, then times and measures only the writing of its detail
// report. The report folder is pointed at the temporary directory, and the reports must be
// registered before the report is written.
Medida Reporte(int n)
{
    QTemporaryDir dir;
    CrearStore(dir.filePath(QStringLiteral("REPORTE.sqlite")));
    qputenv("DORVAMEX_CARPETAREPORTES", dir.path().toUtf8());
    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped(&prompter);
    Iniciar(dir, QStringLiteral("REPORTE"));
    bonos::RegistrarReportes();
    bonos::LibroNuevo l = Libro(n);
    l.cuenta = QStringLiteral("2150001");
    if (!bonos::GrabarLibro(l))
        std::exit(2);
    // The peak is reset after storing, so memory used by the store is not counted as the report's.
    ReiniciarPico();
    const long antes = Kb("VmRSS:");
    QElapsedTimer t;
    t.start();
    QString error;
    ReporteEscrito escrito;
    // The filter selects book 8, the book that Libro stores.
    if (!gReporte().EscribirReporte(gDB().gCnn(), QStringLiteral("V_MV_BONOS_DETALLES"),
                                    QStringLiteral("{V_MV_BONOS.idbono} =8"), {}, escrito, &error)) {
        std::fprintf(stderr, "report failed: %s\n", qPrintable(error));
        std::exit(2);
    }
    Medida m{double(t.nsecsElapsed()) / 1e6, Kb("VmHWM:") - antes};
    Detener();
    return m;
}

// Qt's PDF writer alone: the same pages, texts and bars drawn by hand.
Medida ReporteCrudo(int n)
{
    // Ten boxes of 1140 by 560 dots at 300 dpi per A4 page, in two columns of five rows. Voucher k
    // = 4 has enPagina 3, so it sits in column 1, row 1, at x = 1240 and y = 990; k = 11 starts
    // page 2.
    QTemporaryDir dir;
    ReiniciarPico();
    const long antes = Kb("VmRSS:");
    QElapsedTimer t;
    t.start();
    {
        QPdfWriter pdf(dir.filePath(QStringLiteral("crudo.pdf")));
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(32);
        p.setFont(f);
        for (int k = 1; k <= n; ++k) {
            const int enPagina = (k - 1) % 10;
            if (k > 1 && enPagina == 0)
                pdf.newPage();
            const QRectF r(100 + (enPagina % 2) * 1140, 430 + (enPagina / 2) * 560, 1140, 560);
            p.drawRect(r);
            for (int linea = 0; linea < 5; ++linea)
                p.drawText(QRectF(r.left() + 30, r.top() + 20 + linea * 45, 1000, 45), QStringLiteral("BONO Nro %1").arg(k));
            // Twelve zero-padded digits plus a check digit make the 13 digits of an EAN-13 code; k
            // = 42 gives "000000000042" followed by its check digit.
            const QString doce = QStringLiteral("%1").arg(k, 12, 10, QLatin1Char('0'));
            plat::ean13::Dibujar(p, QRectF(r.left() + 30, r.bottom() - 270, 678, 250),
                                 doce + QString::number(plat::ean13::DigitoControl(doce)));
        }
    }
    return {double(t.nsecsElapsed()) / 1e6, Kb("VmHWM:") - antes};
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display server, Qt is told to use the offscreen platform unless one is already
    // chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvamex"));
    // The program's end requests are given a handler that does nothing, so the process carries on
    // between runs.
    plat::SetEndProgramHandler([](int) {});
    std::vector<int> tamanos;
    for (int i = 1; i < argc; ++i)
        tamanos.push_back(std::atoi(argv[i]));
    if (tamanos.empty())
        tamanos = {10000};
    auto entero = [](const char* nombre, int porDefecto) {
        // An unset or non-positive value keeps the default.
        return qEnvironmentVariableIntValue(nombre) > 0 ? qEnvironmentVariableIntValue(nombre) : porDefecto;
    };
    const int repeticiones = entero("BENCH_REPETICIONES", 7);
    const int conjuntos = entero("BENCH_CONJUNTOS", 3);
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        // An odd count takes the middle value, and an even count takes the mean of the two middle
        // values: {1,2,3,4} gives 2.5.
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };

    // BENCH_PARTE=grabar or reporte runs one part only, BENCH_SOLO=programa the program's
    // side of the store only (for profiling).
    const QString parte = qEnvironmentVariable("BENCH_PARTE");
    const bool soloPrograma = qEnvironmentVariable("BENCH_SOLO") == QLatin1String("programa");
    if (parte != QLatin1String("reporte")) {
        std::printf("Storing one book: %d sets of %d pairs, each pair's first side alternating; ms are medians,\n"
                    "ratios the median of the pairs' own ratios\n%4s %8s %12s %12s %8s %12s %12s %8s\n",
                    conjuntos, repeticiones, "set", "vouchers", "program", "raw", "ratio", "program cpu", "raw cpu", "ratio");
        for (int n : tamanos) {
            // Built once per size, outside any timing, and reused by every pair of that size.
            const std::vector<QByteArray> sentencias = Sentencias(n);
            for (int conjunto = 1; conjunto <= conjuntos; ++conjunto) {
                std::vector<double> programa, crudo, cpuPrograma, cpuCrudo, razon, razonCpu;
                for (int r = 0; r < repeticiones; ++r) {
                    Corrida p, c;
                    // In program-only mode the raw side never runs, and the empty crudo vector
                    // skips the set's printed row below.
                    if (soloPrograma) {
                        p = Programa(n);
                        programa.push_back(p.ms);
                        continue;
                    }
                    // The side that runs first alternates from pair to pair, so warm-up and cache
                    // effects fall on both sides equally.
                    if (r % 2 == 0) {
                        p = Programa(n);
                        c = Crudo(sentencias);
                    } else {
                        c = Crudo(sentencias);
                        p = Programa(n);
                    }
                    programa.push_back(p.ms);
                    crudo.push_back(c.ms);
                    cpuPrograma.push_back(p.cpu);
                    cpuCrudo.push_back(c.cpu);
                    // Each pair's own ratio is kept, and the printed ratio is the median of these
                    // ratios, not the ratio of the two medians.
                    razon.push_back(p.ms / c.ms);
                    razonCpu.push_back(p.cpu / c.cpu);
                }
                if (crudo.empty())
                    continue;
                std::printf("%4d %8d %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", conjunto, n, mediana(programa),
                            mediana(crudo), mediana(razon), mediana(cpuPrograma), mediana(cpuCrudo), mediana(razonCpu));
            }
        }
        if (!soloPrograma) {
            std::printf("\nStoring one book: peak memory added, KiB\n%8s %12s %12s\n", "vouchers", "program", "raw");
            // Fixed sizes, each measured once with the peak reading, raw side first.
            for (int n : {10000, 100000}) {
                const Corrida c = Crudo(Sentencias(n), true);
                const Corrida p = Programa(n, true);
                std::printf("%8d %12ld %12ld\n", n, p.picoKb, c.picoKb);
            }
        }
    }
    // BENCH_PARTE=grabar stops before the report part.
    if (parte == QLatin1String("grabar"))
        return 0;

    std::printf("\nDetail report of one book (peak memory added, KiB; time, ms)\n%8s %12s %12s %12s %12s\n", "vouchers",
                "report KiB", "raw KiB", "report ms", "raw ms");
    // Growing sizes; the report's peak should stay level while the PDF writer's column shows the
    // cost of drawing alone.
    for (int n : {1000, 5000, 10000, 20000}) {
        const Medida m = Reporte(n);
        const Medida c = ReporteCrudo(n);
        std::printf("%8d %12ld %12ld %12.1f %12.1f\n", n, m.picoKb, c.picoKb, m.ms, c.ms);
    }
    return 0;
}
