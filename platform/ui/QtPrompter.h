#pragma once
// The operator's own boxes: Qt's message, input, file, date and print dialogs behind
// the prompt seam. The programs install it at start-up.
#include "platform/Prompter.h"

namespace plat {

class QtPrompter : public Prompter {
public:
    int MsgBox(const QString& prompt, int buttons, const QString& title) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                    bool masked) override;
    std::optional<QString> OpenFile(const QString& title, const QString& filter, const QString& initialDir) override;
    std::optional<QDate> PickDate(const QDate& initial) override;
    std::optional<DestinoImpresion> PrintDialog(const QString& documento) override;
};

// Makes the Qt prompter the one in use, for the rest of the process.
void InstallQtPrompter();

} // namespace plat
