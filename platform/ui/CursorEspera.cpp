/*
 * Counts live wait cursors and open messages for the whole process. While any message is up, every
 * pushed override cursor is popped; all of them are pushed back when the last message closes.
 */
#include "platform/ui/CursorEspera.h"
#include "platform/Prompter.h"
#include <QCursor>
#include <QGuiApplication>

namespace plat {

namespace {

int gPuestos = 0;     // wait cursors of the scopes alive
int gMensajes = 0;    // messages up (one may show another's held ones)

void QuitarCursores()
{
    for (int i = 0; i < gPuestos; ++i)
        QGuiApplication::restoreOverrideCursor();
}

void PonerCursores()
{
    for (int i = 0; i < gPuestos; ++i)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void AlMostrarMensaje(bool mostrando)
{
    if (mostrando) {
        if (gMensajes++ == 0)
            QuitarCursores();
    } else if (gMensajes > 0 && --gMensajes == 0) {
        PonerCursores();
    }
}

} // namespace

void CursorEspera::poner()
{
    // The message hook is installed once, on the first cursor ever put.
    static const bool atento = (SetMessageShownHandler(AlMostrarMensaje), true);
    Q_UNUSED(atento);
    if (puesto_)
        return;
    puesto_ = true;
    ++gPuestos;
    // While a message is up only the count grows, and the cursor appears when the message closes.
    if (gMensajes == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CursorEspera::quitar()
{
    if (!puesto_)
        return;
    puesto_ = false;
    --gPuestos;
    if (gMensajes == 0)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace plat
