/*
 * Turns an exception that escapes any event delivery or guarded step into an orderly end of the
 * program. Aplicacion::notify runs the base delivery inside SinExcepcionesEscapadas, which gives
 * each caught exception type its own cause text and hands it to terminar. terminar closes the main
 * connection if it is inside a transaction, writes the detail to the log, shows the message only
 * while the avisado flag is clear, and then ends the program with code 1.
 */
#include "app/Aplicacion.h"
#include "app/ModGlobal.h"
#include "app/ModGlobal_Internal.h"
#include "platform/Prompter.h"
#include "platform/StepRunner.h"
#include <new>

namespace {

bool& avisado()
{
    // One flag for the whole process, cleared only by ReiniciarGuardaExcepciones.
    static bool ya = false;
    return ya;
}

void terminar(const QString& causa, const QString& detalle)
{
    // No station waits on the message: closing the connection rolls its transaction back.
    if (GDBExists() && gDB().gCnn().InTransaction())
        gDB().CerrarConexion();
    modglobal::AnotarEnLog(QStringLiteral("Aplicacion"), detalle);
    // The flag is set before the box opens, so an exception that escapes while the message is
    // showing ends the program without a second box.
    if (!avisado()) {
        avisado() = true;
        plat::MsgBox(QStringLiteral("Se produjo un error inesperado (%1).").arg(causa) + QStringLiteral("\r\n")
                         + QStringLiteral("El programa se cerrará. El detalle quedó en el registro de errores."),
                     plat::mb::OKOnly + plat::mb::Critical, QStringLiteral("ATENCIÓN"));
    }
    plat::EndProgram(1);
}

} // namespace

void ReiniciarGuardaExcepciones() { avisado() = false; }

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {}

bool Aplicacion::notify(QObject* receptor, QEvent* evento)
{
    // One pointer captured: the step is held without an allocation on every event.
    struct Entrega {
        Aplicacion* app;
        QObject* receptor;
        QEvent* evento;
        bool atendido;
    } entrega{this, receptor, evento, false};
    SinExcepcionesEscapadas([e = &entrega] { e->atendido = e->app->QApplication::notify(e->receptor, e->evento); });
    return entrega.atendido;
}

bool SinExcepcionesEscapadas(const std::function<void()>& paso)
{
    try {
        paso();
        return true;
    } catch (const plat::LeaveProcedure&) {
        return true;
    } catch (const std::bad_alloc& e) {
        // The specific catches come before the general std::exception one, so bad_alloc and
        // AppError each get their own cause text.
        terminar(QStringLiteral("no hay memoria suficiente"), QString::fromLocal8Bit(e.what()));
    } catch (const plat::AppError& e) {
        terminar(QStringLiteral("error %1").arg(e.Number()), e.Description());
    } catch (const std::exception& e) {
        terminar(QStringLiteral("falla interna del programa"), QString::fromLocal8Bit(e.what()));
    }
    // Reached only after terminar, for any caught error other than LeaveProcedure.
    return false;
}
