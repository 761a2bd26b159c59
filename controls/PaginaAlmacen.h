#pragma once
// The grid's pages on the embedded store: GridQuery plans how a page is read from
// what it already knows; these run the reads on the main connection.
#include "controls/GridQuery.h"

namespace ado { class Recordset; }

namespace controls {

// The store's data stamp now; empty when the main connection is not on the store or
// the stamp cannot be read.
QString SelloAlmacen();

// Opens page `pagina` of the query into rs: first whatever its plan needs (the edge
// row's NULLs, the keys in order), then the page itself, which is remembered as the
// page on show. sentencia: the page statement sent. False when the page could not be
// opened (the data layer has reported why).
bool AbrirPaginaAlmacen(GridQuery& q, long pagina, long total, ado::Recordset& rs, QString& sentencia);

} // namespace controls
