#pragma once
// One seam for everything modal the program asks the operator: message boxes (the
// platform's button and icon flags in, its answer codes out), the input box, the
// file chooser, the date picker and the print dialog. The program installs the Qt
// prompter (platform/ui/QtPrompter.h) at start-up; tests install a scripted one so
// nothing ever blocks on a modal window.
#include <QDate>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace plat {

// Message-box flags (added together) and answers.
namespace mb {
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton2 = 256, DefaultButton3 = 512;
constexpr int IdOK = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
}

// Where a print goes, as the print dialog left it.
struct DestinoImpresion {
    QString impresora;   // the printer's name
    QString archivo;     // not empty: printed into this file instead
    int copias = 1;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a message; returns the answer code 1-7.
    virtual int MsgBox(const QString& prompt, int buttons = mb::OKOnly, const QString& title = {}) = 0;
    // Returns the typed text without NULs; nullopt when cancelled (the program reads
    // that as "").
    // masked hides what is typed (passwords).
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title = {},
                                            const QString& defaultText = {}, bool masked = false) = 0;
    // Returns the chosen file path; nullopt when cancelled. filter in the platform's
    // "Description|*.ext" form.
    virtual std::optional<QString> OpenFile(const QString& title, const QString& filter,
                                            const QString& initialDir = {}) = 0;
    // Returns the picked date; nullopt when cancelled.
    virtual std::optional<QDate> PickDate(const QDate& initial) = 0;
    // The system's print dialog for the named document; nullopt when cancelled.
    virtual std::optional<DestinoImpresion> PrintDialog(const QString& documento) = 0;
};

// The prompter in use. With none installed nobody is asked: each question goes to the
// unscripted handler and gets the answer that leaves, as from an empty script.
Prompter& Prompts();
void SetPrompter(Prompter* prompter);   // nullptr: none

// Whether a message must wait: asked before each one is shown. The application installs
// it (the programs at start-up, the test programs in their main): a message waits while
// a write transaction of the process is open, since another station would wait on the
// store for as long as the box stayed up. With none installed nothing waits.
class MessageGate {
public:
    virtual ~MessageGate() = default;
    virtual bool MustHold() const = 0;
};
void SetMessageGate(const MessageGate* gate);   // nullptr: none
bool MessagesMustWait();

// Prompts().MsgBox, unless the gate holds messages now. Such a message is held instead
// and answered as its cancel-like button would be (OK, Cancel, Abort, No), which makes
// the caller leave; it is shown, with only its OK button, once the gate lets it: when
// the application is told the transaction ended, or before the next message.
int MsgBox(const QString& prompt, int buttons = mb::OKOnly, const QString& title = {});
// The same, telling also who answered: the operator, or the program for a held message.
struct Answer {
    int code = mb::IdOK;
    bool held = false;   // given by the program: the message was held, not yet seen
};
Answer Ask(const QString& prompt, int buttons = mb::OKOnly, const QString& title = {});
// Shows the held messages in the order they were asked for (nothing while the gate
// still holds them, nor on a thread other than the main one).
void ShowHeldMessages();
// How many messages are held (tests).
int HeldMessages();
// Told just before a message is shown (true) and once it is answered (false): the window
// side puts its wait cursor away meanwhile (platform/ui/CursorEspera.h). Empty: none.
void SetMessageShownHandler(std::function<void(bool shown)> handler);

// Answers from a script, records every question. A question the script has no
// answer for is reported to the unscripted handler (the test programs fail the test
// there) and answered the way that leaves: a message box with its cancel-like button
// (OK, Cancel, Abort, No), an input, file, date or print request as cancelled. So no retry
// loop can run on answers nobody gave.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind;      // "msgbox", "input", "file", "date", "print"
        QString prompt;
        QString title;
        int buttons = 0;
        int answer = 0;
    };
    // Called for every unscripted question (empty: none); returns the handler it replaces.
    static std::function<void(const Shown&)> SetUnscriptedHandler(std::function<void(const Shown&)> handler);
    void answerMsgBox(int code) { msgAnswers.push_back(code); }
    void answerMsgBoxes(int code, int count) { msgAnswers.insert(msgAnswers.end(), size_t(count), code); }
    void answerInput(std::optional<QString> text) { inputAnswers.push_back(std::move(text)); }
    void answerFile(std::optional<QString> path) { fileAnswers.push_back(std::move(path)); }
    void answerDate(std::optional<QDate> date) { dateAnswers.push_back(std::move(date)); }
    void answerPrintDialog(std::optional<DestinoImpresion> d) { printAnswers.push_back(std::move(d)); }
    // Called before answering a question (lets a test act while the box is "up").
    std::function<void(const Shown&)> onShow;

    int MsgBox(const QString& prompt, int buttons, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool masked) override;
    std::optional<QString> OpenFile(const QString& title, const QString& filter, const QString& initialDir) override;
    std::optional<QDate> PickDate(const QDate& initial) override;
    std::optional<DestinoImpresion> PrintDialog(const QString& documento) override;

    std::vector<Shown> shown;
    std::deque<int> msgAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<std::optional<QDate>> dateAnswers;
    std::deque<std::optional<DestinoImpresion>> printAnswers;
};

// Installs a prompter for the life of a scope (tests).
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter* p) { SetPrompter(p); }
    ~ScopedPrompter() { SetPrompter(nullptr); }
};

// "The program ends at once". The program's handler ends the process; tests install
// one that records the call. Code that calls EndProgram returns right after it.
void EndProgram(int code = 0);
void SetEndProgramHandler(std::function<void(int)> handler);   // empty restores std::exit
int EndProgramCalls();   // how often EndProgram ran (tests)

// The text without its NULs (an answer typed into an input box).
QString WithoutNuls(QString text);

} // namespace plat
