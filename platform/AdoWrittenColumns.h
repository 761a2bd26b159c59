#pragma once
// The types SQL Server gives the computed columns of a SELECT, read from its text:
// the embedded store declares no type for an expression, so without this a
// CONVERT(decimal(10,2), x) would come back a double with no scale and GETDATE()
// text.
#include "platform/AdoTypes.h"
#include <QString>
#include <QStringView>
#include <vector>

namespace ado::detail {

// What the statement says of one result column.
struct WrittenColumn {
    TypeInfo type;   // type 0 where the type is left to the store (a plain column, another expression)
    QString name;    // a plain column without an alias: its name as written (the store
                     // would give the table's spelling); else empty
};

// One entry per item of the outermost select list, in order, up to the first "*".
// Empty for a statement that is not a SELECT.
std::vector<WrittenColumn> WrittenColumns(QStringView statement);

} // namespace ado::detail
