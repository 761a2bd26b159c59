/*
 * Installs validators on line edits that remove unwanted characters instead of rejecting the
 * input. Each of the three public calls picks which characters go through one predicate.
 */
#include "platform/ui/ControlCharacters.h"
#include <QLineEdit>
#include <QValidator>

namespace plat {

namespace {

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }
bool isNul(QChar c) { return c.isNull(); }
bool isNotDigit(QChar c) { return c < u'0' || c > u'9'; }

class Dropping : public QValidator {
public:
    Dropping(bool (*drop)(QChar), QObject* parent) : QValidator(parent), drop_(drop) {}
    // The loop walks backwards so that a removal never shifts indexes still to visit. The cursor
    // moves back one for each character removed before it, and the text is always Acceptable.
    State validate(QString& text, int& pos) const override
    {
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            if (!drop_(text[i]))
                continue;
            text.remove(i, 1);
            if (pos > i)
                --pos;
        }
        return Acceptable;
    }

private:
    bool (*drop_)(QChar);
};

void install(const QList<QLineEdit*>& boxes, bool (*drop)(QChar))
{
    for (QLineEdit* box : boxes)
        if (box)
            box->setValidator(new Dropping(drop, box));
}

} // namespace

void DropControlCharacters(const QList<QLineEdit*>& boxes) { install(boxes, isControl); }

void DropNuls(const QList<QLineEdit*>& boxes) { install(boxes, isNul); }

void KeepDigits(const QList<QLineEdit*>& boxes) { install(boxes, isNotDigit); }

} // namespace plat
