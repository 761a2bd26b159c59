#pragma once
// The grid's pages on the embedded store: GridQuery plans how a page is read from
// what it already knows; these run the reads on the main connection.
#include "controls/GridQuery.h"

namespace ado { class Recordset; }

namespace controls {

// The store's stamps now: of its data (any change, its schema's too) and of its schema
// alone; empty when the main connection is not on the store or they cannot be read.
struct SellosAlmacen {
    QString datos, esquema;
};
SellosAlmacen LeerSellosAlmacen();
// The data stamp alone.
QString SelloAlmacen();

// Opens page `pagina` of the query into rs: first whatever its plan needs (the edge
// row's NULLs, the keys in order), then the page itself, which is remembered as the
// page on show. sentencia: the page statement sent. False when the page could not be
// opened (the data layer has reported why).
bool AbrirPaginaAlmacen(GridQuery& q, long pagina, long total, ado::Recordset& rs, QString& sentencia);

} // namespace controls
