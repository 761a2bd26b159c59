/*
 * Registers every custom function group on a connection; false for a null handle or the first
 * failing group.
 */
#include "platform/SqlBridge.h"
#include "platform/SqliteFunctions.h"

namespace plat::bridge {

bool RegisterFunctions(sqlite3* db)
{
    return db && detail::registerComparisonRules(db) && detail::registerDateFunctions(db)
        && detail::registerNumberFunctions(db);
}

} // namespace plat::bridge
