// Start-up: how long each program takes from process start to its first painted window,
// beside a bare Qt program that shows an empty main window, on the same display server in
// the same run. Each program runs on a copy of the demo store (store/schema.sql and
// store/demo.sql), as scripts/demo starts it.
//
// The clock is the benchmark's own monotonic clock for both sides: read just before the
// process is spawned, and compared with the reading the child writes once its first frame
// is painted (DORVAMEX_MEDIR_ARRANQUE). Rounds alternate the three programs (the order
// turns each round); the ratio of a round is a program's time over the bare window's time
// in that round. Each set prints the medians of the times, their ratios, and the medians of
// the rounds' ratios.
//
// Without DISPLAY or QT_QPA_PLATFORM the programs run on the offscreen platform; under
// Xvfb (xvfb-run, or DISPLAY of a started Xvfb) they paint to a real X server.
// Arguments: [rounds per set, default 15] [sets, default 3].
#include "bench/BenchSqlite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Programa {
    const char* nombre;
    const char* ruta;
};

QByteArray Leer(const char* ruta)
{
    QFile f(QString::fromUtf8(ruta));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", ruta);
        std::exit(1);
    }
    return f.readAll();
}

// The demo store as scripts/demo makes it: DEMO and the statistics database.
void CrearTiendaDemo(const QString& carpeta)
{
    const QByteArray esquema = Leer(DORVAMEX_SOURCE_DIR "/store/schema.sql");
    const QByteArray demo = Leer(DORVAMEX_SOURCE_DIR "/store/demo.sql");
    for (const char* base : {"DEMO", "ZB_ESTADISTICAS"}) {
        sqlite3* db = nullptr;
        const QByteArray archivo = QDir(carpeta).filePath(QString::fromLatin1(base) + QStringLiteral(".sqlite")).toUtf8();
        if (sqlite3_open(archivo.constData(), &db) != SQLITE_OK) {
            std::fprintf(stderr, "cannot create %s\n", archivo.constData());
            std::exit(1);
        }
        bench::exec(db, esquema.constData());
        if (std::string(base) == "DEMO")
            bench::exec(db, demo.constData());
        sqlite3_close(db);
    }
}

// One start: milliseconds from spawning the process to its first painted frame.
std::optional<double> Arrancar(const Programa& p, const std::string& linea)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addclose(&acciones, tubo[1]);
    posix_spawn_file_actions_addopen(&acciones, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(p.ruta)};
    if (!linea.empty())
        argv.push_back(const_cast<char*>(linea.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const Clock::time_point inicio = Clock::now();
    const int rc = posix_spawn(&pid, p.ruta, &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    if (rc != 0) {
        close(tubo[0]);
        return std::nullopt;
    }

    std::string salida;
    std::array<char, 256> buf{};
    const Clock::time_point limite = inicio + std::chrono::seconds(30);
    for (;;) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Clock::now()).count();
        pollfd pfd{tubo[0], POLLIN, 0};
        if (resta <= 0 || poll(&pfd, 1, int(resta)) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(tubo[0], buf.data(), buf.size());
        if (n <= 0)
            break;
        salida.append(buf.data(), size_t(n));
    }
    close(tubo[0]);
    int estado = 0;
    waitpid(pid, &estado, 0);

    // The child's reading of the same clock, on the last line it wrote.
    while (!salida.empty() && salida.back() == '\n')
        salida.pop_back();
    const std::string ultima = salida.substr(salida.find_last_of('\n') == std::string::npos ? 0 : salida.find_last_of('\n') + 1);
    char* fin = nullptr;
    const long long ns = std::strtoll(ultima.c_str(), &fin, 10);
    if (ultima.empty() || *fin != '\0')
        return std::nullopt;
    const long long desde = std::chrono::duration_cast<std::chrono::nanoseconds>(inicio.time_since_epoch()).count();
    return double(ns - desde) / 1e6;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int rondas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int juegos = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DORVAMEX_MEDIR_ARRANQUE", "1");
    const QByteArray plataforma = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        ? "xcb, DISPLAY=" + qgetenv("DISPLAY")
        : qgetenv("QT_QPA_PLATFORM");

    QTemporaryDir carpeta;
    CrearTiendaDemo(carpeta.path());
    const std::string linea = "@Server=file:" + carpeta.path().toStdString()
        + ";@DbName=DEMO;@Usuario=demo;@Password=;@UsuarioLogeado=demo;@Caja=1;brin@";

    const std::array<Programa, 3> programas{{
        {"ventana vacia", DORV_VENTANA_VACIA},
        {"Dorvamex", DORV_DORVAMEX},
        {"DorvamexBonos", DORV_DORVAMEX_BONOS},
    }};
    auto correr = [&](size_t i) {
        const auto ms = Arrancar(programas[i], i == 0 ? std::string() : linea);
        if (!ms) {
            std::fprintf(stderr, "%s did not report its first paint\n", programas[i].nombre);
            std::exit(1);
        }
        return *ms;
    };

    std::printf("Start-up to the first painted window (platform %s), %d rounds a set\n", plataforma.constData(), rondas);
    // One unmeasured start of each warms the disk cache and writes the lookup file.
    for (size_t i = 0; i < programas.size(); ++i)
        correr(i);

    std::vector<double> todasVoucher;
    std::vector<double> todasBonos;
    for (int juego = 1; juego <= juegos; ++juego) {
        std::array<std::vector<double>, 3> tiempos;
        std::vector<double> razonVoucher;
        std::vector<double> razonBonos;
        for (int r = 0; r < rondas; ++r) {
            std::array<double, 3> t{};
            for (size_t k = 0; k < programas.size(); ++k) {
                const size_t i = (k + size_t(r)) % programas.size();
                t[i] = correr(i);
            }
            for (size_t i = 0; i < t.size(); ++i)
                tiempos[i].push_back(t[i]);
            razonVoucher.push_back(t[1] / t[0]);
            razonBonos.push_back(t[2] / t[0]);
        }
        todasVoucher.insert(todasVoucher.end(), razonVoucher.begin(), razonVoucher.end());
        todasBonos.insert(todasBonos.end(), razonBonos.begin(), razonBonos.end());
        const double vacia = Mediana(tiempos[0]);
        std::printf("set %d: median ms  bare %.1f  Dorvamex %.1f  DorvamexBonos %.1f   ratio of medians  Dorvamex %.2fx  "
                    "DorvamexBonos %.2fx   median of pair ratios  Dorvamex %.2fx  DorvamexBonos %.2fx\n",
                    juego, vacia, Mediana(tiempos[1]), Mediana(tiempos[2]), Mediana(tiempos[1]) / vacia,
                    Mediana(tiempos[2]) / vacia, Mediana(razonVoucher), Mediana(razonBonos));
    }
    std::printf("all sets: median of pair ratios  Dorvamex %.2fx  DorvamexBonos %.2fx\n", Mediana(todasVoucher),
                Mediana(todasBonos));
    return 0;
}
