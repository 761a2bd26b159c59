#pragma once
// Another station on a store file, and what this process's own connections do while it
// holds the store: a test acts on what the other side did (a pause of a wait, a statement
// about to run), never on the clock.
#include <QString>
#include <functional>

struct sqlite3;

namespace testing_support {

// A connection of its own to the store file, outside the program's, that never waits for
// a lock held elsewhere: a refused step answers SQLITE_BUSY at once. What it holds goes
// with it.
class OtraEstacion {
public:
    explicit OtraEstacion(const QString& archivo);
    ~OtraEstacion();
    OtraEstacion(const OtraEstacion&) = delete;
    OtraEstacion& operator=(const OtraEstacion&) = delete;

    // Takes the store's write lock; `exclusiva` keeps readers out too, as a station in the
    // middle of a commit does on a store without a log. SQLite's result code.
    int Tomar(bool exclusiva = false);
    // Gives back what it holds, writing nothing (SQLITE_OK when it held nothing).
    int Soltar();
    // Runs SQLite text; SQLite's result code.
    int Ejecutar(const QString& sql);
    bool Tiene() const;   // holds a transaction

private:
    sqlite3* db_ = nullptr;
};

// While it lives, every pause of a connection of this process that waits for a lock held
// elsewhere calls `alPausar` first, on the thread that waits. With Pausa::Omitida the
// pause is not slept: a wait still runs out after the pauses its time-out allows, at once.
// Begun and ended while no other thread of the test waits on a store.
class EsperaObservada {
public:
    enum class Pausa { Real, Omitida };
    explicit EsperaObservada(std::function<void()> alPausar = {}, Pausa pausa = Pausa::Real);
    ~EsperaObservada();
    EsperaObservada(const EsperaObservada&) = delete;
    EsperaObservada& operator=(const EsperaObservada&) = delete;

    int pausas() const { return pausas_; }

private:
    friend struct CapaDeEspera;
    std::function<void()> alPausar_;
    Pausa pausa_;
    int pausas_ = 0;
};

// While it lives, `antes` is called as each statement of a connection of this process
// (another station's aside) starts running, before it takes any lock, with the
// statement's text, or "-- TRIGGER <name>" as a trigger starts. Same thread rules as above.
class SentenciasObservadas {
public:
    explicit SentenciasObservadas(std::function<void(const QString&)> antes);
    ~SentenciasObservadas();
    SentenciasObservadas(const SentenciasObservadas&) = delete;
    SentenciasObservadas& operator=(const SentenciasObservadas&) = delete;

    // Called from `antes`: the statement about to run fails (interrupted) instead, as a
    // read the store could not serve.
    static void Fallar();

private:
    friend struct Rastro;
    std::function<void(const QString&)> antes_;
};

} // namespace testing_support
