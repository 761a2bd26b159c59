#include "platform/Prompter.h"
#include "platform/Vb.h"
#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

namespace plat {

namespace {
Prompter* gPrompter = nullptr;
const MessageGate* gGate = nullptr;
std::function<void(int)> gEndHandler;
int gEndCalls = 0;

std::function<void(const ScriptedPrompter::Shown&)> gUnscripted;

void unscripted(const ScriptedPrompter::Shown& shown)
{
    if (gUnscripted)
        gUnscripted(shown);
}

// A question put while messages must wait (a transaction is open) is a fault of the
// caller, whatever the script says: the test programs fail the test there.
void unscriptedUnderTransaction(const ScriptedPrompter::Shown& shown)
{
    if (!MessagesMustWait())
        return;
    ScriptedPrompter::Shown s = shown;
    s.kind += QStringLiteral(" shown while a transaction is open");
    unscripted(s);
}

// The answer that leaves: the box's cancel-like button.
int leavingAnswer(int buttons)
{
    switch (buttons & 0x7) {
    case mb::OKOnly: return mb::IdOK;
    case mb::AbortRetryIgnore: return mb::IdAbort;
    case mb::YesNo: return mb::IdNo;
    default: return mb::IdCancel;
    }
}

struct Held {
    QString prompt;
    int buttons;
    QString title;
};
std::vector<Held> gHeld;

std::function<void(bool)> gMessageShown;

// Tells the handler that a message is up for the life of the scope.
class MessageUp {
public:
    MessageUp()
    {
        if (gMessageShown)
            gMessageShown(true);
    }
    ~MessageUp()
    {
        if (gMessageShown)
            gMessageShown(false);
    }
    MessageUp(const MessageUp&) = delete;
    MessageUp& operator=(const MessageUp&) = delete;
};

// The next scripted answer; "cancelled" (and reported) when the script has none left.
template <class T>
std::optional<T> takeFront(std::deque<std::optional<T>>& answers, const ScriptedPrompter::Shown& shown)
{
    if (answers.empty()) {
        unscripted(shown);
        return std::nullopt;
    }
    std::optional<T> a;
    a.swap(answers.front());
    answers.pop_front();
    return a;
}
} // namespace

Prompter& Prompts()
{
    if (gPrompter)
        return *gPrompter;
    // Nobody to ask: every question is unscripted and gets the answer that leaves.
    static ScriptedPrompter nobody;
    nobody.shown.clear();
    return nobody;
}

void SetPrompter(Prompter* prompter) { gPrompter = prompter; }

void SetMessageGate(const MessageGate* gate) { gGate = gate; }
bool MessagesMustWait() { return gGate && gGate->MustHold(); }

Answer Ask(const QString& prompt, int buttons, const QString& title)
{
    if (MessagesMustWait()) {
        gHeld.push_back({prompt, buttons, title});
        return {leavingAnswer(buttons), true};
    }
    MessageUp up;
    ShowHeldMessages();
    return {Prompts().MsgBox(prompt, buttons, title), false};
}

int MsgBox(const QString& prompt, int buttons, const QString& title) { return Ask(prompt, buttons, title).code; }

void ShowHeldMessages()
{
    // Boxes are the main thread's: a connection of another thread never shows them.
    const QCoreApplication* app = QCoreApplication::instance();
    if ((app && QThread::currentThread() != app->thread()) || gHeld.empty() || MessagesMustWait())
        return;
    MessageUp up;
    std::vector<Held> held;
    held.swap(gHeld);
    // Answered already: each is shown with its icon and OK.
    for (const Held& h : held)
        Prompts().MsgBox(h.prompt, mb::OKOnly + (h.buttons & 0x70), h.title);
}

int HeldMessages() { return int(gHeld.size()); }

void SetMessageShownHandler(std::function<void(bool)> handler) { gMessageShown = std::move(handler); }

int ScriptedPrompter::MsgBox(const QString& prompt, int buttons, const QString& title)
{
    Shown s{QStringLiteral("msgbox"), prompt, title, buttons, 0};
    unscriptedUnderTransaction(s);
    if (onShow)
        onShow(s);
    int answer;
    if (!msgAnswers.empty()) {
        answer = msgAnswers.front();
        msgAnswers.pop_front();
    } else {
        answer = leavingAnswer(buttons);
        s.answer = answer;
        unscripted(s);
    }
    s.answer = answer;
    shown.push_back(s);
    return answer;
}

std::function<void(const ScriptedPrompter::Shown&)>
ScriptedPrompter::SetUnscriptedHandler(std::function<void(const Shown&)> handler)
{
    std::swap(gUnscripted, handler);
    return handler;
}

std::optional<QString> ScriptedPrompter::InputBox(const QString& prompt, const QString& title, const QString&, bool)
{
    shown.push_back({QStringLiteral("input"), prompt, title, 0, 0});
    unscriptedUnderTransaction(shown.back());
    if (onShow)
        onShow(shown.back());
    // what the operator types into the box: a NUL never reaches the program
    std::optional<QString> answer = takeFront(inputAnswers, shown.back());
    if (answer)
        answer = WithoutNuls(*answer);
    return answer;
}

std::optional<QString> ScriptedPrompter::OpenFile(const QString& title, const QString& filter, const QString&)
{
    shown.push_back({QStringLiteral("file"), filter, title, 0, 0});
    unscriptedUnderTransaction(shown.back());
    if (onShow)
        onShow(shown.back());
    return takeFront(fileAnswers, shown.back());
}

std::optional<QDate> ScriptedPrompter::PickDate(const QDate& initial)
{
    shown.push_back({QStringLiteral("date"), vb::FormatDate(initial), QString(), 0, 0});
    unscriptedUnderTransaction(shown.back());
    if (onShow)
        onShow(shown.back());
    return takeFront(dateAnswers, shown.back());
}

std::optional<DestinoImpresion> ScriptedPrompter::PrintDialog(const QString& documento)
{
    shown.push_back({QStringLiteral("print"), documento, QString(), 0, 0});
    unscriptedUnderTransaction(shown.back());
    if (onShow)
        onShow(shown.back());
    return takeFront(printAnswers, shown.back());
}

void EndProgram(int code)
{
    ++gEndCalls;
    if (gEndHandler) {
        gEndHandler(code);
        return;
    }
    std::exit(code);
}

QString WithoutNuls(QString text)
{
    text.remove(QChar(0));
    return text;
}

void SetEndProgramHandler(std::function<void(int)> handler) { gEndHandler = std::move(handler); }
int EndProgramCalls() { return gEndCalls; }

} // namespace plat
