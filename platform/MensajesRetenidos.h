#pragma once
// Where the prompt layer meets the connection layer, which know nothing of each other:
// the programs (and the test programs) call this once at start-up.
namespace plat {

// Messages wait while a transaction of this process is open (another station would
// wait on the store for as long as a box stayed up), and those held are shown once a
// transaction scope or a closing connection has ended it.
void RetenerMensajesEnTransacciones();

} // namespace plat
