#pragma once
// Whether the grid may page its statement on the key, asked of the main connection for
// each statement and key, and again whenever the grid reads the data again.
#include "controls/GridQuery.h"

namespace controls {

// Tells the query what its key is in the table its statement reads, when that has not
// been told for this statement and key or is to be told again: what the store declares
// (its primary key, or a unique index on that column alone, NOT NULL, comparing it as the
// column does); where the store cannot say (a view, a table function), whether the rows
// under the statement's WHERE hold each key once and no NULL. On the embedded store a key
// is told again only once its schema (or, counted, its data) has changed. Nothing is told
// while the main connection is not open.
void ComprobarClave(GridQuery& q);

} // namespace controls
