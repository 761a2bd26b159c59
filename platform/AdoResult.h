#pragma once
// A statement's rows as a back end read them, before they become a Recordset.
#include "platform/Ado.h"
#include "platform/AdoWrittenColumns.h"
#include <QVariantList>
#include <vector>

namespace ado::detail {

struct Result {
    bool hasRows = false;
    std::vector<Field> columns;
    std::vector<QVariantList> rows;
    long affected = -1;
    // Set before running: what the SQL Server text says of its result columns, by
    // position (SQL Server's types for computed ones, plain names as written).
    WrittenColumns written;
};

// A bound date as the store keeps it ('YYYY-MM-DD HH:MM:SS'); other values as text.
QString IsoText(const QVariant& v);

} // namespace ado::detail
