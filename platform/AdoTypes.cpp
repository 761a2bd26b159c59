/*
 * Turns a column's type, given either as the text a store declares or as a driver's type code,
 * into a TypeInfo. The TypeInfo holds the program's type code, the size, precision and scale, and
 * the date, bit, number and integer flags. FromDeclared parses each distinct text once per thread
 * and caches the result, while FromOdbc maps the code directly each time. Text or codes neither
 * function knows end up as adVarChar.
 */
#include "platform/AdoTypes.h"
#include "platform/Ado.h"
#include <QHash>
#include <QRegularExpression>

namespace ado::detail {

namespace {

TypeInfo readDeclared(const QString& declared)
{
    TypeInfo t;
    const QString d = declared.trimmed().toLower();
    // The pattern takes the first argument in parentheses (digits or max) and an optional second
    // one, so "numeric(18,2)" yields 18 and 2.
    static const QRegularExpression args(QStringLiteral("\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    const auto m = args.match(d);
    // The base is the text before the first '(', or all of it when there is none, so "varchar(20)"
    // gives "varchar".
    const QString base = d.left(d.indexOf(QLatin1Char('(')) < 0 ? d.size() : d.indexOf(QLatin1Char('('))).trimmed();
    // max counts as no length, so "varchar(max)" falls to the type's unbounded default below, just
    // as a bare "varchar" does.
    const bool hasLen = m.hasMatch() && m.captured(1) != QLatin1String("max");
    const long len = hasLen ? m.captured(1).toLong() : 0;

    auto num = [&](int type, long size) {
        t.type = type;
        t.definedSize = size;
        t.isNumber = true;
    };
    // An empty declaration still yields a text type, with size 0.
    if (base.isEmpty()) {
        t.type = adVarChar;
    } else if (base.contains(QLatin1String("datetime")) || base == QLatin1String("timestamp")
               || base == QLatin1String("date") || base == QLatin1String("smalldatetime")) {
        // Any base containing "datetime" (such as datetime2 or smalldatetime) lands here, so the
        // exact "time" test below only ever sees plain time.
        t.type = adDBTimeStamp;
        t.definedSize = 16;
        t.isDate = true;
    } else if (base == QLatin1String("time")) {
        t.type = adDBTime;
        t.definedSize = 16;
        t.isDate = true;
    } else if (base.contains(QLatin1String("money"))) {
        // contains() makes smallmoney currency too, with money's fixed 19,4.
        num(adCurrency, 8);
        t.precision = 19;
        t.scale = 4;
    } else if (base == QLatin1String("numeric") || base == QLatin1String("decimal")) {
        num(adNumeric, 19);
        // Without arguments the precision is 18. A missing second argument leaves captured(2)
        // empty, which converts to scale 0, so "decimal(10)" reads as 10,0.
        t.precision = hasLen ? int(len) : 18;
        t.scale = m.captured(2).toInt();
    } else if (base == QLatin1String("bit") || base == QLatin1String("boolean")) {
        t.type = adBoolean;
        t.definedSize = 2;
        t.isBit = true;
    } else if (base == QLatin1String("int") || base == QLatin1String("integer")) {
        num(adInteger, 4);
        t.isInteger = true;
    } else if (base == QLatin1String("smallint")) {
        num(adSmallInt, 2);
        t.isInteger = true;
    } else if (base == QLatin1String("tinyint")) {
        num(17, 1);
        t.isInteger = true;
    } else if (base == QLatin1String("bigint")) {
        num(adBigInt, 8);
        t.isInteger = true;
    } else if (base == QLatin1String("real")) {
        num(adSingle, 4);
    } else if (base.contains(QLatin1String("float")) || base.contains(QLatin1String("double"))) {
        // contains() also takes "double precision" and float(n); any argument is ignored.
        num(adDouble, 8);
    } else if (base == QLatin1String("nvarchar")) {
        t.type = adVarWChar;
        t.definedSize = hasLen ? len : 1073741823;
    } else if (base == QLatin1String("nchar")) {
        t.type = adWChar;
        t.definedSize = hasLen ? len : 1;
    } else if (base == QLatin1String("char") || base == QLatin1String("character")) {
        t.type = adChar;
        t.definedSize = hasLen ? len : 1;
    } else if (base == QLatin1String("varchar")) {
        t.type = adVarChar;
        t.definedSize = hasLen ? len : 2147483647;
    } else if (base == QLatin1String("ntext")) {
        t.type = adLongVarWChar;
        t.definedSize = 1073741823;
    } else if (base == QLatin1String("text")) {
        t.type = adLongVarChar;
        t.definedSize = 2147483647;
    } else if (base.contains(QLatin1String("binary")) || base == QLatin1String("blob") || base == QLatin1String("image")) {
        // contains() covers both binary and varbinary, and both read as adVarBinary.
        t.type = adVarBinary;
        t.definedSize = hasLen ? len : 2147483647;
    } else {
        // An unknown base is treated as text of its declared length, or of length 0.
        t.type = adVarChar;
        t.definedSize = hasLen ? len : 0;
    }
    return t;
}

} // namespace

TypeInfo FromDeclared(const QString& declared)
{
    // A store declares few distinct types and every column of every result asks: each is read once.
    thread_local QHash<QString, TypeInfo> leidos;
    // The key is the text exactly as given, so "INT" and "int" are parsed and stored separately.
    // Each thread keeps its own map, so the map is never shared between threads.
    if (const auto it = leidos.constFind(declared); it != leidos.cend())
        return *it;
    const TypeInfo t = readDeclared(declared);
    leidos.insert(declared, t);
    return t;
}

TypeInfo FromOdbc(int sqlType, int length, int precision)
{
    TypeInfo t;
    // A length of zero or less becomes 0. The integer, bit, float and date codes below overwrite
    // it with their fixed size.
    t.definedSize = length > 0 ? length : 0;
    t.precision = precision;
    switch (sqlType) {
    case 1: t.type = adChar; break;
    case 12: t.type = adVarChar; break;
    case -1: t.type = adLongVarChar; break;
    case -8: t.type = adWChar; break;
    case -9: t.type = adVarWChar; break;
    case -10: t.type = adLongVarWChar; break;
    case 2:
    case 3:
        t.isNumber = true;
        // A numeric or decimal code reported with length 19 and precision 4 is taken as currency,
        // while (18,2) stays adNumeric. The scale is not set here.
        t.type = (length == 19 && precision == 4) ? adCurrency : adNumeric;
        break;
    case 4: t.type = adInteger; t.isNumber = t.isInteger = true; t.definedSize = 4; break;
    case 5: t.type = adSmallInt; t.isNumber = t.isInteger = true; t.definedSize = 2; break;
    case -6: t.type = 17; t.isNumber = t.isInteger = true; t.definedSize = 1; break;
    case -5: t.type = adBigInt; t.isNumber = t.isInteger = true; t.definedSize = 8; break;
    case -7: t.type = adBoolean; t.isBit = true; t.definedSize = 2; break;
    case 7: t.type = adSingle; t.isNumber = true; t.definedSize = 4; break;
    case 6:
    case 8: t.type = adDouble; t.isNumber = true; t.definedSize = 8; break;
    case 9:
    case 91: t.type = adDBDate; t.isDate = true; t.definedSize = 16; break;
    case 10:
    case 92: t.type = adDBTime; t.isDate = true; t.definedSize = 16; break;
    case 11:
    case 93: t.type = adDBTimeStamp; t.isDate = true; t.definedSize = 16; break;
    case -2: t.type = adBinary; break;
    case -3: t.type = adVarBinary; break;
    case -4: t.type = adLongVarBinary; break;
    // Codes not listed read as adVarChar with the reported length.
    default: t.type = adVarChar; break;
    }
    return t;
}

} // namespace ado::detail
