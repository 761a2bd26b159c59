#pragma once
// How declared column types and driver type codes become the program's type codes.
#include <QString>

namespace ado::detail {

struct TypeInfo {
    int type = 200;        // DataTypeEnum
    long definedSize = 0;
    int precision = 0;
    int scale = 0;
    bool isDate = false, isBit = false, isNumber = false, isInteger = false;
};

// From a declared SQL type ("VARCHAR(20)", "money", "DATETIME", "NUMERIC(18,2)").
TypeInfo FromDeclared(const QString& declared);
// From an ODBC SQL type code and the driver's length/precision.
TypeInfo FromOdbc(int sqlType, int length, int precision);

} // namespace ado::detail
