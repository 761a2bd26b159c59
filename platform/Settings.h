#pragma once
// Settings of this installation that the operator may change without a rebuild:
// the ODBC driver names, credentials that used to be built in, optional helper
// programs. A value comes from the environment variable DORVAMEX_<KEY> (the key in any
// letter case), else from section [Dorvamex] of Dorvamex.ini in the program folder, else
// the default.
#include <QString>

namespace plat {

class Settings {
public:
    static QString Value(const QString& key, const QString& defaultValue = {});
};

} // namespace plat
