#include "platform/AdoTransaccion.h"
#include <algorithm>

namespace ado {

// The transaction the scopes of one connection share; the outermost scope owns it.
struct Transaccion::Compartida {
    Connection* conexion = nullptr;
    unsigned long long serial = 0;   // the link it began on
    bool abierta = true;
    bool confirmada = false;
    Resultado final;                 // why it ended, when an inner scope rolled it back
};

namespace {

// The outermost scopes open on this thread, one per connection. A station's other
// thread has connections of its own.
thread_local std::vector<std::shared_ptr<Transaccion::Compartida>> tAbiertas;

std::function<void()>& alTerminar()
{
    static std::function<void()> aviso;
    return aviso;
}

// A connection's statements through Execute, failures left in its Errors.
class EnConexion : public Transaccional {
public:
    explicit EnConexion(Connection& cn) : cn_(cn) {}
    void EjecutarEnTransaccion(QString& texto, long* afectadas, RecordsetPtr* filas) override
    {
        try {
            RecordsetPtr rs = cn_.Execute(texto, afectadas);
            if (filas)
                *filas = rs;
        } catch (const AppError& e) {
            if (cn_.Errors().Count() == 0)
                cn_.Errors().Add({e.Number(), e.Description(), e.Source(), {}, 0});
        }
    }
    ErrorList& ErroresTransaccion() override { return cn_.Errors(); }
    Connection& ConexionTransaccion() override { return cn_; }

private:
    Connection& cn_;
};

Transaccion::Resultado cancelada()
{
    Transaccion::Resultado r;
    r.estado = Transaccion::Estado::Fallida;
    r.motivo = Transaccion::TextoCancelada();
    return r;
}

} // namespace

void Transaccion::SetAlTerminar(std::function<void()> aviso) { alTerminar() = std::move(aviso); }

void Transaccion::AvisarTerminada()
{
    if (alTerminar())
        alTerminar()();
}

QString Transaccion::TextoCancelada()
{
    return QStringLiteral("La transacción en curso se canceló antes de terminar: no quedó grabado nada de ella.");
}

Transaccion::Resultado Transaccion::DeErrores(const ErrorList& errores)
{
    Resultado r;
    if (errores.Count() == 0)
        return r;
    r.errores.assign(errores.begin(), errores.end());
    const bool ocupada = std::any_of(errores.begin(), errores.end(), [](const ErrorInfo& e) { return IsBusy(e); });
    r.estado = ocupada ? Estado::Ocupada : Estado::Fallida;
    r.motivo = ocupada ? BusyText() : errores.Item(0).Description;
    return r;
}

QString Transaccion::Resultado::Lineas() const
{
    constexpr long kLoteTerminado = 3621;
    if (estado == Estado::Ocupada || errores.empty())
        return motivo;
    QString texto;
    for (const ErrorInfo& e : errores)
        if (e.NativeError != kLoteTerminado)
            texto += QString::number(e.NativeError) + QStringLiteral(" : ") + e.Description + QStringLiteral("\r\n");
    return texto;
}

Transaccion::Transaccion(Transaccional& en) : en_(en) { comenzar(); }

Transaccion::Transaccion(Connection& cn) : propio_(std::make_unique<EnConexion>(cn)), en_(*propio_) { comenzar(); }

void Transaccion::comenzar()
{
    Connection& cn = en_.ConexionTransaccion();
    const auto abierta = std::find_if(tAbiertas.begin(), tAbiertas.end(),
                                      [&](const std::shared_ptr<Compartida>& c) { return c->conexion == &cn; });
    if (abierta != tAbiertas.end()) {
        // Joins the transaction of the scope around it, sharing its fate.
        t_ = *abierta;
        seguir();
        return;
    }
    QString begin = QStringLiteral("BEGIN TRANSACTION");
    en_.EjecutarEnTransaccion(begin, nullptr, nullptr);
    if (en_.ErroresTransaccion().Count() > 0) {
        resultado_ = DeErrores(en_.ErroresTransaccion());
        terminada_ = true;
        // A BEGIN that failed began nothing; should the link say otherwise, it is ended.
        if (cn.InTransaction()) {
            QString rollback = QStringLiteral("ROLLBACK TRANSACTION");
            en_.EjecutarEnTransaccion(rollback, nullptr, nullptr);
        }
        en_.ErroresTransaccion().Clear();
        return;
    }
    t_ = std::make_shared<Compartida>();
    t_->conexion = &cn;
    t_->serial = cn.openSerial();
    exterior_ = true;
    tAbiertas.push_back(t_);
}

Transaccion::~Transaccion()
{
    if (!terminada_)
        Deshacer();
    soltar();
}

// The outermost scope is done: a scope opened after it begins a transaction of its own.
void Transaccion::soltar()
{
    if (exterior_)
        tAbiertas.erase(std::remove(tAbiertas.begin(), tAbiertas.end(), t_), tAbiertas.end());
}

bool Transaccion::enLaMismaConexion() const
{
    const Connection& cn = en_.ConexionTransaccion();
    return t_ && cn.openSerial() == t_->serial && cn.InTransaction();
}

// The outcome of a transaction another scope ended becomes this scope's.
void Transaccion::seguir()
{
    if (t_ && !t_->abierta && !t_->confirmada && resultado_.ok()) {
        resultado_ = t_->final.ok() ? cancelada() : t_->final;
        if (!exterior_)
            terminada_ = true;
    }
}

bool Transaccion::Activa()
{
    seguir();
    return t_ && t_->abierta && !terminada_ && resultado_.ok();
}

const Transaccion::Resultado& Transaccion::resultado()
{
    seguir();
    return resultado_;
}

bool Transaccion::Ejecutar(const QString& texto, long* afectadas, RecordsetPtr* filas)
{
    QString copia = texto;
    return Ejecutar(copia, afectadas, filas);
}

bool Transaccion::Ejecutar(QString& texto, long* afectadas, RecordsetPtr* filas)
{
    if (!Activa())
        return false;
    // Statements of a transaction whose link went are not run on their own.
    if (!enLaMismaConexion()) {
        resultado_ = cancelada();
        return false;
    }
    en_.EjecutarEnTransaccion(texto, afectadas, filas);
    if (en_.ErroresTransaccion().Count() > 0) {
        resultado_ = DeErrores(en_.ErroresTransaccion());
        return false;
    }
    return true;
}

bool Transaccion::Confirmar()
{
    if (!Activa()) {
        Deshacer();
        return false;
    }
    if (!exterior_) {
        terminada_ = true;
        return true;
    }
    if (!enLaMismaConexion()) {
        resultado_ = cancelada();
        Deshacer();
        return false;
    }
    QString commit = QStringLiteral("COMMIT TRANSACTION");
    en_.EjecutarEnTransaccion(commit, nullptr, nullptr);
    if (en_.ErroresTransaccion().Count() > 0) {
        // A commit the store refused leaves the work undone: rolled back and told.
        resultado_ = DeErrores(en_.ErroresTransaccion());
        Deshacer();
        return false;
    }
    t_->abierta = false;
    t_->confirmada = true;
    terminada_ = true;
    soltar();
    AvisarTerminada();
    return true;
}

void Transaccion::Deshacer()
{
    if (terminada_)
        return;
    terminada_ = true;
    soltar();
    if (!t_ || !t_->abierta)
        return;
    t_->abierta = false;
    t_->final = resultado_.ok() ? cancelada() : resultado_;
    const Connection& cn = en_.ConexionTransaccion();
    if (cn.openSerial() == t_->serial && cn.State() == adStateOpen) {
        QString rollback = QStringLiteral("ROLLBACK TRANSACTION");
        en_.EjecutarEnTransaccion(rollback, nullptr, nullptr);
        en_.ErroresTransaccion().Clear();
    } else {
        en_.TransaccionAbandonada();
    }
    AvisarTerminada();
}

} // namespace ado
