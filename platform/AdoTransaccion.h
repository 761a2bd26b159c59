#pragma once
// The one way the program opens a transaction: a scope begun in its constructor and
// rolled back unless committed, whose outcome is a value (done, store busy, failed and
// why). A BEGIN that failed runs nothing and rolls nothing back; the first error
// decides, and the scope runs nothing after it; a store kept by another station is told
// in the operator's words.
//
// Scopes nest by connection: a scope opened while another scope of the same connection
// is open joins that transaction. Only the outermost sends BEGIN and COMMIT; an inner
// scope that ends without committing (or fails) rolls the whole transaction back at
// once, and every scope around it then finds it ended: it runs nothing more, its commit
// fails with the inner scope's reason, and its own end sends nothing.
#include "platform/Ado.h"
#include <functional>
#include <memory>
#include <vector>

namespace ado {

// What a scope runs on: a connection, or an object that sends statements through one.
class Transaccional {
public:
    virtual ~Transaccional() = default;
    // Runs a statement or a batch; its failures stay in ErroresTransaccion(), nothing is
    // thrown.
    virtual void EjecutarEnTransaccion(QString& texto, long* afectadas, RecordsetPtr* filas) = 0;
    virtual ErrorList& ErroresTransaccion() = 0;
    // The connection the statements reach: scopes of one connection nest.
    virtual Connection& ConexionTransaccion() = 0;
    // The link the transaction began on is gone (closed, lost or opened again): nothing
    // is sent to end it.
    virtual void TransaccionAbandonada() {}
};

class Transaccion {
public:
    enum class Estado { Bien, Ocupada, Fallida };
    struct Resultado {
        Estado estado = Estado::Bien;
        QString motivo;                  // the busy text, or the first error's description
        std::vector<ErrorInfo> errores;  // every error of the call that failed
        bool ok() const { return estado == Estado::Bien; }
        long nativo() const { return errores.empty() ? 0 : errores.front().NativeError; }
        // What the operator reads: a busy store in its own words alone; otherwise one
        // line per error, its native number first (SQL Server's closing line of an
        // aborted batch, which repeats nothing, left out).
        QString Lineas() const;
    };

    explicit Transaccion(Transaccional& en);
    // On a connection itself (its statements through Execute).
    explicit Transaccion(Connection& cn);
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    // The transaction is open for this scope and nothing of it has failed.
    bool Activa();
    // Runs a statement or a batch inside; false (nothing run after a failure, or after
    // the transaction ended) with the outcome in resultado().
    bool Ejecutar(QString& texto, long* afectadas = nullptr, RecordsetPtr* filas = nullptr);
    bool Ejecutar(const QString& texto, long* afectadas = nullptr, RecordsetPtr* filas = nullptr);
    // Commits (an inner scope leaves the commit to the outermost). A scope that failed,
    // or a commit the store refused, is rolled back: false.
    bool Confirmar();
    // Rolls back now what this scope's transaction began; nothing when it never began
    // or has ended.
    void Deshacer();
    const Resultado& resultado();

    // Whether the outermost scope sent this scope's BEGIN (an inner one joined it).
    bool Exterior() const { return exterior_; }

    // Told after a scope's COMMIT or ROLLBACK ended a transaction, once that call has
    // returned, and after a connection closed on an open transaction (empty: nobody).
    static void SetAlTerminar(std::function<void()> aviso);
    static void AvisarTerminada();

    // The outcome of a call that left `errores`: busy when any of them is.
    static Resultado DeErrores(const ErrorList& errores);
    // Why the statements of an ended transaction no longer run.
    static QString TextoCancelada();

    struct Compartida;

private:
    void comenzar();
    void soltar();
    bool enLaMismaConexion() const;
    void seguir();

    std::unique_ptr<Transaccional> propio_;   // the connection's own, when begun on one
    Transaccional& en_;
    std::shared_ptr<Compartida> t_;
    bool exterior_ = false;
    bool terminada_ = false;
    Resultado resultado_;
};

} // namespace ado
