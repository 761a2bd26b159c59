#pragma once
// Paints a long loop's widgets a few times a second instead of on every pass, and
// lets pending events run every few milliseconds (events()); while the pacer lives,
// the widgets' own updates are held, and they are painted when due() says so and once
// more when the loop ends (finish(), or the pacer's end).
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

namespace plat {

// A widget whose contents grow faster than it is worth painting them: while a pacer
// holds it, it may keep its news from its view and give them all at once.
class PacedContents {
public:
    virtual void holdChanges(bool hold) = 0;

protected:
    ~PacedContents() = default;
};

class PaintPacer {
public:
    static constexpr int kIntervalMs = 250;
    static constexpr int kEventIntervalMs = 10;

    explicit PaintPacer(std::initializer_list<QWidget*> widgets, int intervalMs = kIntervalMs,
                        int eventIntervalMs = kEventIntervalMs);
    ~PaintPacer();
    PaintPacer(const PaintPacer&) = delete;
    PaintPacer& operator=(const PaintPacer&) = delete;

    // True once an interval has passed since the pacer began or last said so: the
    // caller draws what it shows and calls paint(). A loop shorter than one interval is
    // painted only when it ends.
    bool due();
    // Paints the widgets now, then holds their updates again.
    void paint();
    // Lets the widgets update as before, each painted once with what it holds now.
    void finish();
    // Runs pending events: on the first call, then once an event interval has passed.
    // The loop stays as responsive as the eye can tell without an event pass per row.
    void events();

private:
    void hold(bool on);

    std::vector<QPointer<QWidget>> widgets_;
    std::vector<bool> wereEnabled_;
    QElapsedTimer clock_;
    QElapsedTimer eventClock_;
    int intervalMs_;
    int eventIntervalMs_;
    bool finished_ = false;
};

} // namespace plat
