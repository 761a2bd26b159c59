#pragma once
// Whether the grid may page its statement on the key, asked of the main connection once
// per statement and key.
#include "controls/GridQuery.h"

namespace controls {

// Tells the query what its key is in the table its statement reads, when that has not
// been told for this statement and key: what the store declares (its primary key, or a
// unique index on that column alone, NOT NULL); where the store cannot say (a view, a
// table function), whether the rows under the statement's WHERE hold each key once and no
// NULL. Nothing is told while the main connection is not open.
void ComprobarClave(GridQuery& q);

} // namespace controls
