#pragma once
// Qt's own texts (the boxes' right-click menu, the buttons of the input box and the
// file chooser) in Spanish, whatever the machine's language.

namespace plat {

// Installs Qt's Spanish catalogue in the running application and makes Spanish
// Qt's default language; false when the catalogue is not on the machine (Qt then
// keeps its English texts).
bool InstalarTraduccionesQt();

} // namespace plat
