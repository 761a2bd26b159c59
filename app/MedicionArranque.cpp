/*
 * Only when DORVAMEX_MEDIR_ARRANQUE is non-empty, installs an event filter on the whole
 * application that watches for the first Paint event of a top-level widget. On that event it
 * queues informar, which prints the steady clock in nanoseconds, flushes standard output and exits
 * the event loop with code 0. A variable that is set but empty counts as unset.
 */
#include "app/MedicionArranque.h"
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {

class PrimerPintado : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (!visto_ && evento->type() == QEvent::Paint && objeto->isWidgetType()
            && static_cast<QWidget*>(objeto)->isWindow()) {
            visto_ = true;
            // Queued: it runs once the whole frame, children included, has been painted and flushed.
            QMetaObject::invokeMethod(this, &PrimerPintado::informar, Qt::QueuedConnection);
        }
        // The event is never consumed, so painting goes on as usual.
        return false;
    }

private:
    void informar()
    {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        std::printf("%lld\n", static_cast<long long>(ns.count()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool visto_ = false;
};

} // namespace

void InstalarMedicionArranque(QApplication& app)
{
    if (qEnvironmentVariableIsEmpty("DORVAMEX_MEDIR_ARRANQUE"))
        return;
    // Parented to app, so the filter lasts as long as the application.
    app.installEventFilter(new PrimerPintado(&app));
}
