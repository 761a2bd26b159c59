#pragma once
// The types SQL Server gives the computed columns of a SELECT, read from its text:
// the embedded store declares no type for an expression, so without this a
// CONVERT(decimal(10,2), x) would come back a double with no scale and GETDATE()
// text.
#include "platform/AdoTypes.h"
#include "platform/SqlTokenizer.h"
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

// The items of the outermost select list: those before a "*" (or t.*) by position,
// those after the last one counted from the end. Empty for a statement that is not
// a SELECT.
struct WrittenColumns {
    std::vector<WrittenColumn> head, tail;
    bool star = false;
    // What the text says of result column `column` of `columns`; null when nothing.
    const WrittenColumn* at(int column, int columns) const;
};
WrittenColumns ReadWrittenColumns(QStringView statement);
// The same from the statement's tokens (plat::sql::tokenize of statement).
WrittenColumns ReadWrittenColumns(QStringView statement, const std::vector<plat::sql::Tok>& t);

} // namespace ado::detail
