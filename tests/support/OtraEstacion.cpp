/*
 * Two hooks are installed before main: a VFS wrapping the default one's sleep, and an
 * auto-extension that traces each new connection's statement starts. Observer objects publish
 * themselves through atomic globals that these hooks read on whichever thread is waiting or
 * running. OtraEstacion raises a thread-local flag around its open so that its connection is never
 * traced. Other thread-local flags keep the observer's own statements from being reported back,
 * and tell Fallar which connection to interrupt.
 */
#include "tests/support/OtraEstacion.h"
#include <QFile>
#include <atomic>
#include <sqlite3.h>

namespace testing_support {

namespace {

// A newly constructed observer replaces any earlier one. Its destructor sets the pointer back to
// null.
std::atomic<EsperaObservada*> gEspera{nullptr};
std::atomic<SentenciasObservadas*> gSentencias{nullptr};
thread_local bool tAbriendoEstacion = false;
thread_local bool tObservando = false;
thread_local sqlite3* tConexionObservada = nullptr;

} // namespace

// The machine's file layer with its pause watched, made the default as the process
// starts, so every connection of the test is watched, however early it was opened.
struct CapaDeEspera {
    static inline sqlite3_vfs* base = nullptr;

    // SQLite treats the value returned by xSleep as the time slept. With Omitida, returning
    // `micros` without sleeping uses up the busy time-out at once.
    static int pausar(sqlite3_vfs*, int micros)
    {
        if (EsperaObservada* e = gEspera.load()) {
            ++e->pausas_;
            if (e->alPausar_)
                e->alPausar_();
            if (e->pausa_ == EsperaObservada::Pausa::Omitida)
                return micros;
        }
        return base->xSleep(base, micros);
    }
    static bool registrar()
    {
        base = sqlite3_vfs_find(nullptr);
        if (!base)
            return false;
        // The copy is static because SQLite keeps the registered pointer. It is made once, since
        // registrar runs once.
        static sqlite3_vfs capa = *base;
        capa.zName = "espera_observada";
        capa.xSleep = pausar;
        // The second argument 1 makes this the default VFS, so every connection opened without
        // naming a VFS uses it.
        return sqlite3_vfs_register(&capa, 1) == SQLITE_OK;
    }
};

// Every connection but another station's tells the statements it starts.
struct Rastro {
    static int alComenzar(unsigned, void*, void* sentencia, void* texto)
    {
        SentenciasObservadas* s = gSentencias.load();
        // what the observer itself runs is not told to it again
        if (!s || tObservando)
            return 0;
        tObservando = true;
        // This is recorded only for the length of the callback, so that Fallar can interrupt the
        // connection whose statement is starting.
        tConexionObservada = sqlite3_db_handle(static_cast<sqlite3_stmt*>(sentencia));
        s->antes_(QString::fromUtf8(static_cast<const char*>(texto)));
        tConexionObservada = nullptr;
        tObservando = false;
        return 0;
    }
    static int alAbrir(sqlite3* db, char**, const sqlite3_api_routines*)
    {
        if (!tAbriendoEstacion)
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, alComenzar, nullptr);
        return SQLITE_OK;
    }
    // The auto-extension makes alAbrir run on every connection opened in the process after
    // registration.
    static bool registrar() { return sqlite3_auto_extension(reinterpret_cast<void (*)()>(&alAbrir)) == SQLITE_OK; }
};

namespace {
// This is evaluated during static initialisation. Because of `&&`, the tracer is not registered if
// the VFS could not be.
[[maybe_unused]] const bool kObservado = CapaDeEspera::registrar() && Rastro::registrar();
} // namespace

OtraEstacion::OtraEstacion(const QString& archivo)
{
    tAbriendoEstacion = true;
    // No busy time-out is set on this connection, so a lock held elsewhere answers SQLITE_BUSY at
    // once. Without SQLITE_OPEN_CREATE, a missing file fails the open.
    sqlite3_open_v2(QFile::encodeName(archivo).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    tAbriendoEstacion = false;
}

OtraEstacion::~OtraEstacion() { sqlite3_close_v2(db_); }

int OtraEstacion::Tomar(bool exclusiva)
{
    return sqlite3_exec(db_, exclusiva ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

int OtraEstacion::Soltar() { return Tiene() ? sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) : SQLITE_OK; }

int OtraEstacion::Ejecutar(const QString& sql) { return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }

// sqlite3_get_autocommit returns zero while an explicit transaction is open.
bool OtraEstacion::Tiene() const { return db_ && !sqlite3_get_autocommit(db_); }

EsperaObservada::EsperaObservada(std::function<void()> alPausar, Pausa pausa) : alPausar_(std::move(alPausar)), pausa_(pausa)
{
    gEspera.store(this);
}

EsperaObservada::~EsperaObservada() { gEspera.store(nullptr); }

SentenciasObservadas::SentenciasObservadas(std::function<void(const QString&)> antes) : antes_(std::move(antes))
{
    gSentencias.store(this);
}

SentenciasObservadas::~SentenciasObservadas() { gSentencias.store(nullptr); }

void SentenciasObservadas::Fallar()
{
    // Outside `antes` the pointer is null on this thread, so the call does nothing.
    if (tConexionObservada)
        sqlite3_interrupt(tConexionObservada);
}

} // namespace testing_support
