#pragma once
// Passwords never reach a message box or a log in the clear: every error reporter
// passes its text through here first.
#include <QString>
#include <QStringList>

namespace plat {

// The text with "Pwd=..." / "Password=..." values of connection texts (plain or
// brace-quoted) and every given password replaced by "****". A password of four or
// more characters is hidden wherever it stands; a shorter one wherever it stands
// apart (not inside a longer word or number), so ordinary words survive.
QString MaskPasswords(const QString& text, const QStringList& passwords = {});

} // namespace plat
