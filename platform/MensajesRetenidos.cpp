/*
 * Connects the prompt gate to the transaction layer: messages are held while any transaction is
 * open and shown when one ends.
 */
#include "platform/MensajesRetenidos.h"
#include "platform/Ado.h"
#include "platform/AdoTransaccion.h"
#include "platform/Prompter.h"

namespace plat {

namespace {
class MientrasHayaTransaccion : public MessageGate {
public:
    bool MustHold() const override { return ado::AnyTransactionOpen(); }
};
} // namespace

void RetenerMensajesEnTransacciones()
{
    // Static, so the gate's address stays valid after this returns.
    static const MientrasHayaTransaccion espera;
    SetMessageGate(&espera);
    ado::Transaccion::SetAlTerminar([] { ShowHeldMessages(); });
}

} // namespace plat
