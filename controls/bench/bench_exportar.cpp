// Exporting N rows x 10 columns of mixed kinds (text, codes, decimals, integers, reals,
// dates, date-times, booleans, money) through the program's export (the data layer's
// recordset, the banner, our workbook layer) against a program that reads the same
// rows with the SQLite C API and writes the same cells and formats with libxlsxwriter
// directly. Each measurement runs in a child process, so its peak memory is its own.
//
//   bench_exportar [N ...]      (default 25000 50000 100000; BENCH_REPETICIONES sets, default 3)
//   bench_exportar --crear N FOLDER, then bench_exportar --hijo nuestro|directo FOLDER OUT.xlsx
#include "app/ModGlobal.h"
#include "bench/BenchSqlite.h"
#include "controls/ModExportarExcel.h"
#include "data/DataGlobals.h"
#include "platform/Prompter.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Both sides run this same query, ordered by ID so rows come out in insertion order.
const char* kConsulta = "SELECT Codigo, Nombre, Importe, Cantidad, Precio, Fecha, FechaHora, Activo, Saldo, Notas "
                        "FROM BENCH ORDER BY ID";

// Builds BENCH.sqlite in carpeta from the program's schema, plus a BENCH table of filas rows whose
// values are computed from the row number. A missing schema file ends the program with code 2.
void CrearStore(const QString& carpeta, int filas)
{
    QFile esquema(QStringLiteral(DORVAMEX_SOURCE_DIR "/store/schema.sql"));
    if (!esquema.open(QIODevice::ReadOnly))
        std::exit(2);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(carpeta + QStringLiteral("/BENCH.sqlite")).constData(), &db);
    bench::exec(db, esquema.readAll().constData());
    bench::exec(db, "CREATE TABLE BENCH (ID INTEGER PRIMARY KEY, Codigo NVARCHAR(10), Nombre NVARCHAR(40), "
             "Importe DECIMAL(18,2), Cantidad INT, Precio FLOAT, Fecha DATETIME, FechaHora DATETIME, Activo BIT, "
             "Saldo MONEY, Notas NVARCHAR(100))");
    // All the inserts run inside one transaction.
    bench::exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO BENCH VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 1; i <= filas; ++i) {
        char codigo[16], nombre[48], fecha[24], fechaHora[24], notas[64];
        // Row 13, for example, gets Codigo "00000013", Importe 16.25, Cantidad 13, Fecha
        // 2024-02-14 00:00:00, FechaHora 2024-02-14 13:13:31, Activo 1 and Saldo 32.5.
        std::snprintf(codigo, sizeof codigo, "%08d", i);
        std::snprintf(nombre, sizeof nombre, "CLIENTE NUMERO %d", i);
        std::snprintf(fecha, sizeof fecha, "2024-%02d-%02d 00:00:00", 1 + i % 12, 1 + i % 28);
        std::snprintf(fechaHora, sizeof fechaHora, "2024-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24,
                      i % 60, (i * 7) % 60);
        std::snprintf(notas, sizeof notas, "observacion %d de la fila", i * 3);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, codigo, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, nombre, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, (i % 1000) * 1.25);
        sqlite3_bind_int(st, 5, i % 97);
        sqlite3_bind_double(st, 6, i / 7.0);
        sqlite3_bind_text(st, 7, fecha, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, fechaHora, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 9, i % 2);
        sqlite3_bind_double(st, 10, (i % 500) * 2.5);
        // Every tenth row has a NULL Notas, so both sides must handle empty cells.
        if (i % 10 == 0)
            sqlite3_bind_null(st, 11);
        else
            sqlite3_bind_text(st, 11, notas, -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    bench::exec(db, "COMMIT");
    sqlite3_close(db);
}

// ---- the program's export ------------------------------------------------------------

void Nuestro(const QString& carpeta, const QString& salida)
{
    // Messages go to a ScriptedPrompter installed for this scope, and the first one recorded is
    // printed to stderr.
    plat::ScriptedPrompter prompter;
    plat::ScopedPrompter scoped(&prompter);
    // The data layer is pointed at the folder through a "file:" server name and the BENCH
    // database. If gOpenFlag stays false, the child exits with code 3.
    gDB().gServidor = QStringLiteral("file:") + carpeta;
    gDB().gDBName = QStringLiteral("BENCH");
    gDB().gUsuario = QStringLiteral("sa");
    gDB().OpenServerADODB(false, 3, QString(), true, false);
    if (!gDB().gOpenFlag)
        std::exit(3);
    gDB().gEsAdmin = true;
    // "Importe,Saldo" names the same two columns that the direct side totals with SUM.
    ExportarExcel(QString::fromLatin1(kConsulta), false, {}, {}, salida, nullptr, 0, QStringLiteral("Importe,Saldo"));
    if (!prompter.shown.empty())
        std::fprintf(stderr, "message: %s\n", qPrintable(prompter.shown[0].prompt));
}

// ---- the same workbook with the libraries alone --------------------------------------

struct Formatos {
    // Formats are cached by number format plus shading, so each combination is created only once;
    // for example, "#,##0.00|s" is the shaded money format.
    lxw_workbook* libro;
    std::map<std::string, lxw_format*> cache;
    lxw_format* de(const char* numero, bool sombra)
    {
        std::string clave = std::string(numero) + (sombra ? "|s" : "|");
        auto it = cache.find(clave);
        if (it != cache.end())
            return it->second;
        lxw_format* f = workbook_add_format(libro);
        // An empty number format keeps the library's default.
        if (*numero)
            format_set_num_format(f, numero);
        if (sombra) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0C0);
        }
        return cache[clave] = f;
    }
};

// Reads "YYYY-MM-DD hh:mm:ss"; any field missing from the text stays zero. Seconds are read
// through an int because %d needs one.
lxw_datetime Fecha(const char* t)
{
    lxw_datetime d{};
    int sec = 0;
    std::sscanf(t, "%d-%d-%d %d:%d:%d", &d.year, &d.month, &d.day, &d.hour, &d.min, &sec);
    d.sec = sec;
    return d;
}

void Directo(const QString& carpeta, const QString& salida)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(carpeta + QStringLiteral("/BENCH.sqlite")).constData(), &db,
                    SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kConsulta, -1, &st, nullptr);
    lxw_workbook_options op{};
    // Constant-memory mode writes rows out as they come and needs them in row order, which the
    // single pass below provides.
    op.constant_memory = LXW_TRUE;
    const QByteArray ruta = QFile::encodeName(salida);
    lxw_workbook* libro = workbook_new_opt(ruta.constData(), &op);
    lxw_worksheet* hoja = workbook_add_worksheet(libro, "Hoja1");
    workbook_add_worksheet(libro, "Hoja2");
    Formatos fmt{libro, {}};
    lxw_format* encabezado = workbook_add_format(libro);
    format_set_pattern(encabezado, LXW_PATTERN_SOLID);
    format_set_bg_color(encabezado, 0x0000FF);
    format_set_font_color(encabezado, 0xFFFFFF);
    format_set_bold(encabezado);
    format_set_border(encabezado, LXW_BORDER_THIN);
    const int cols = sqlite3_column_count(st);
    // Every value here is below 500, so each column starts at 500/90, about 5.6. The widths
    // computed from text lengths replace these after the rows are written.
    const int tamanos[] = {10, 40, 19, 4, 8, 16, 16, 2, 8, 100};
    for (int c = 0; c < cols; ++c) {
        worksheet_write_string(hoja, 0, lxw_col_t(c), sqlite3_column_name(st, c), encabezado);
        worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), std::max(tamanos[c], 500) / 90.0, nullptr);
    }
    worksheet_set_landscape(hoja);
    worksheet_fit_to_pages(hoja, 1, 0);
    worksheet_repeat_rows(hoja, 0, 0);
    std::vector<int> largo(size_t(cols), 0);
    double totalImporte = 0, totalSaldo = 0;
    lxw_row_t fila = 1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Rows with an even 0-based number are shaded: sheet row 2 is shaded, row 1 is not.
        const bool sombra = (fila + 1) % 2 == 1;
        for (int c = 0; c < cols; ++c) {
            const lxw_col_t col = lxw_col_t(c);
            // A NULL value becomes a blank cell that still carries the shading.
            if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                worksheet_write_blank(hoja, fila, col, fmt.de("", sombra));
                continue;
            }
            // The cases follow the column order of kConsulta: 2 Importe, 3 Cantidad, 4 Precio, 5
            // Fecha, 6 FechaHora, 7 Activo and 8 Saldo.
            switch (c) {
            case 2: case 8: {   // decimal, money
                const double v = sqlite3_column_double(st, c);
                worksheet_write_number(hoja, fila, col, v, fmt.de("#,##0.00", sombra));
                (c == 2 ? totalImporte : totalSaldo) += v;
                break;
            }
            case 3: case 4:
                worksheet_write_number(hoja, fila, col, sqlite3_column_double(st, c), fmt.de("", sombra));
                break;
            case 5: case 6: {
                lxw_datetime d = Fecha(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                // A midnight time gets the date-only format and a width of 10; any other time gets
                // 19.
                const bool hora = d.hour || d.min || d.sec;
                worksheet_write_datetime(hoja, fila, col, &d, fmt.de(hora ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy", sombra));
                largo[size_t(c)] = std::max(largo[size_t(c)], hora ? 19 : 10);
                break;
            }
            case 7:
                worksheet_write_boolean(hoja, fila, col, sqlite3_column_int(st, c), fmt.de("", sombra));
                break;
            default: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                char* fin = nullptr;
                // Text that starts with a nonzero number gets the text format "@": "00000013"
                // does, "CLIENTE NUMERO 13" does not.
                const double n = std::strtod(t, &fin);
                const bool numero = fin != t && n != 0;
                worksheet_write_string(hoja, fila, col, t, fmt.de(numero ? "@" : "", sombra));
                largo[size_t(c)] = std::max(largo[size_t(c)], int(std::strlen(t)));
            }
            }
        }
        ++fila;
    }
    char formula[64];
    // fila is now one past the last data row, which also makes it that row's 1-based number. Three
    // rows leave fila at 4, giving "=SUM(C2:C4)" written in sheet row 5.
    std::snprintf(formula, sizeof formula, "=SUM(C2:C%u)", unsigned(fila));
    lxw_format* negrita = workbook_add_format(libro);
    format_set_bold(negrita);
    // The total summed during the pass is stored as the formula's cached value.
    worksheet_write_formula_num(hoja, fila, 2, formula, negrita, totalImporte);
    std::snprintf(formula, sizeof formula, "=SUM(I2:I%u)", unsigned(fila));
    worksheet_write_formula_num(hoja, fila, 8, formula, negrita, totalSaldo);
    for (int c = 0; c < cols; ++c)
        worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), std::min(255.0, largo[size_t(c)] * 1.1 + 1.0), nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (workbook_close(libro) != LXW_NO_ERROR)
        std::exit(4);
}

// ---- measuring ---------------------------------------------------------------------

struct Medida {
    double ms = 0;
    long kb = 0;
};

// Runs this same program as a child in the given mode. The clock starts before fork, so process
// start-up is included in the time.
Medida Correr(const char* programa, const char* modo, const QString& carpeta, const QString& salida)
{
    const QByteArray c = QFile::encodeName(carpeta);
    const QByteArray s = QFile::encodeName(salida);
    QElapsedTimer reloj;
    reloj.start();
    const pid_t pid = fork();
    if (pid == 0) {
        // This is only reached in the child, which exits with 127 if exec fails.
        execl(programa, programa, "--hijo", modo, c.constData(), s.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    wait4(pid, &estado, 0, &uso);
    Medida m;
    m.ms = double(reloj.nsecsElapsed()) / 1e6;
    // The peak resident size of that child alone, as reported by wait4.
    m.kb = uso.ru_maxrss;
    // A child that fails or is killed ends the whole run with code 5.
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        std::fprintf(stderr, "%s failed (%d)\n", modo, estado);
        std::exit(5);
    }
    return m;
}

// Returns the middle element after sorting; for an even count it is the upper of the two middle
// values, so {1,2,3,4} gives 3.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--hijo") == 0) {
        // Uses the offscreen Qt platform so children need no display, unless a platform is already
        // set.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QString carpeta = QFile::decodeName(argv[3]);
        const QString salida = QFile::decodeName(argv[4]);
        // "vacio" matches neither branch, so that child measures start-up alone.
        if (std::strcmp(argv[2], "nuestro") == 0)
            Nuestro(carpeta, salida);
        else if (std::strcmp(argv[2], "directo") == 0)
            Directo(carpeta, salida);
        // "vacio": start-up alone, the floor of every child's memory
        return 0;
    }
    // argv[2] is the row count and argv[3] is the folder.
    if (argc == 4 && std::strcmp(argv[1], "--crear") == 0) {   // a store to profile one side by hand
        CrearStore(QFile::decodeName(argv[3]), std::atoi(argv[2]));
        return 0;
    }

    std::vector<int> tamanos;
    // Each argument is a row count; atoi turns a non-number into 0.
    for (int i = 1; i < argc; ++i)
        tamanos.push_back(std::atoi(argv[i]));
    if (tamanos.empty())
        tamanos = {25000, 50000, 100000};
    // An unset, zero or negative BENCH_REPETICIONES gives 3 sets.
    const int pedidas = qEnvironmentVariableIntValue("BENCH_REPETICIONES");
    const int sets = pedidas > 0 ? pedidas : 3;

    QTemporaryDir tmp;
    // A baseline child that does no work, giving the floor for memory.
    const Medida vacio = Correr(argv[0], "vacio", tmp.path(), tmp.path());
    std::printf("process floor: %ld KB; %d sets, medians\n", vacio.kb, sets);
    std::printf("%8s  %10s %10s %7s  %10s %10s %8s\n", "rows", "direct ms", "ours ms", "ratio", "direct KB",
                "ours KB", "file KB");
    for (int n : tamanos) {
        QTemporaryDir carpeta;
        // A fresh store is built for each size and read by both sides.
        CrearStore(carpeta.path(), n);
        std::vector<double> directo, nuestro, razones;
        long kbDirecto = 0, kbNuestro = 0;
        qint64 archivo = 0;
        for (int s = 0; s < sets; ++s) {
            const QString a = carpeta.filePath(QStringLiteral("directo.xlsx"));
            const QString b = carpeta.filePath(QStringLiteral("nuestro.xlsx"));
            const Medida d = Correr(argv[0], "directo", carpeta.path(), a);
            const Medida o = Correr(argv[0], "nuestro", carpeta.path(), b);
            directo.push_back(d.ms);
            nuestro.push_back(o.ms);
            // A ratio is taken for each set, and the median of those ratios is printed, not the
            // ratio of the medians.
            razones.push_back(o.ms / d.ms);
            // Memory is reported as the largest peak over all sets.
            kbDirecto = std::max(kbDirecto, d.kb);
            kbNuestro = std::max(kbNuestro, o.kb);
            // The file size comes from the last set's own output, in whole KB.
            archivo = QFileInfo(b).size() / 1024;
        }
        std::printf("%8d  %10.0f %10.0f %7.2f  %10ld %10ld %8lld\n", n, Mediana(directo), Mediana(nuestro),
                    Mediana(razones), kbDirecto, kbNuestro, archivo);
        std::fflush(stdout);
    }
    return 0;
}
