#pragma once
// Text reaching a box the other ways an operator has besides typing letters: pasting
// (the clipboard, then the paste keys) and a key whose text is a control character
// (what some keyboards give for Ctrl+@ or Ctrl+2: a NUL).
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTest>
#include <QWidget>

namespace testing_support {

inline void Pegar(QWidget* caja, const QString& texto)
{
    QGuiApplication::clipboard()->setText(texto);
    QTest::keySequence(caja, QKeySequence(QKeySequence::Paste));
}

inline void TeclaConTexto(QWidget* caja, const QString& texto)
{
    QTest::sendKeyEvent(QTest::Click, caja, Qt::Key_unknown, texto, Qt::NoModifier);
}

// "C0" NUL "02" and the like: the text with a NUL after its first `n` characters.
inline QString ConNul(const QString& texto, int n) { return texto.left(n) + QChar(0) + texto.mid(n); }

} // namespace testing_support
