/*
 * Holds widget updates for the pacer's life and releases them only briefly: in paint() for a
 * forced repaint of visible widgets, and for good in finish(), which the destructor also calls.
 * Widgets are kept through QPointer, so any deleted meanwhile are skipped.
 */
#include "platform/ui/PaintPacer.h"
#include <QCoreApplication>

namespace plat {

PaintPacer::PaintPacer(std::initializer_list<QWidget*> widgets, int intervalMs, int eventIntervalMs)
    : intervalMs_(intervalMs), eventIntervalMs_(eventIntervalMs)
{
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        widgets_.emplace_back(w);
        // Each widget's own updates setting is recorded, so a widget that was already disabled
        // stays so throughout and afterwards.
        wereEnabled_.push_back(w->updatesEnabled());
    }
    hold(true);
    clock_.start();
}

PaintPacer::~PaintPacer()
{
    finish();
}

void PaintPacer::finish()
{
    if (finished_)
        return;
    finished_ = true;
    hold(false);
    for (size_t i = 0; i < widgets_.size(); ++i)
        if (QWidget* w = widgets_[i])
            w->setUpdatesEnabled(wereEnabled_[i]);
    for (const QPointer<QWidget>& w : widgets_)
        if (w && w->updatesEnabled())
            w->update();
}

void PaintPacer::events()
{
    // An invalid clock means no pass has run yet, so the first call always processes events.
    if (eventClock_.isValid() && eventClock_.elapsed() < eventIntervalMs_)
        return;
    QCoreApplication::processEvents();
    eventClock_.start();
}

bool PaintPacer::due()
{
    if (clock_.elapsed() < intervalMs_)
        return false;
    clock_.restart();
    return true;
}

void PaintPacer::paint()
{
    // After finish() the widgets update on their own again, so a late call repaints nothing.
    if (finished_)
        return;
    hold(false);
    for (const QPointer<QWidget>& w : widgets_)
        if (w && w->isVisible())
            w->repaint();
    hold(true);
}

void PaintPacer::hold(bool on)
{
    for (size_t i = 0; i < widgets_.size(); ++i) {
        QWidget* w = widgets_[i];
        if (!w)
            continue;
        if (auto* contents = dynamic_cast<PacedContents*>(w))
            contents->holdChanges(on);
        if (wereEnabled_[i])
            w->setUpdatesEnabled(!on);
    }
}

} // namespace plat
