#pragma once
// Spreadsheet files (.xlsx) written through libxlsxwriter: a workbook with named
// sheets, cells of text, numbers, dates, booleans and formulas, each with a cell look
// (number format, fill, bold, font colour, thin border), column widths and page setup.
// Writes go to the first sheet. In streaming mode rows must come in order and memory
// stays flat whatever the number of rows. Errors are kept, not thrown: the first one
// is reported by error(), and close() tells whether the file was written.
#include "platform/ArchivoEntero.h"
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace plat {

struct CellStyle {
    QString numberFormat;                 // "" general, "#,##0.00", "dd/mm/yyyy", "@" ...
    std::optional<uint32_t> fill;         // 0xRRGGBB background, none when empty
    bool bold = false;
    std::optional<uint32_t> fontColor;    // 0xRRGGBB
    bool border = false;                  // thin line on every edge

    auto key() const { return std::make_tuple(numberFormat, fill.value_or(0x1000000), bold, fontColor.value_or(0x1000000), border); }
};

class XlsxWorkbook {
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    // The file is written at close(), whole and owner-only (platform/ArchivoEntero.h):
    // `nombre` tells whether it replaces what is at `path` or takes a fresh name beside it.
    // streaming: rows written strictly in order, kept in a temporary file instead of
    // memory (tempFolder: where; empty: the system's).
    explicit XlsxWorkbook(const QString& path, bool streaming = true, const QString& tempFolder = {},
                          ArchivoEntero::Nombre nombre = ArchivoEntero::Nombre::Reemplazar);
    ~XlsxWorkbook();   // closes when still open, leaving no file
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // A cell look made once, for writing many cells without looking it up again
    // (nullptr: the general look). Valid until close().
    using Format = lxw_format*;
    Format format(const CellStyle& style);

    bool isOpen() const { return book_ != nullptr; }
    // Adds a sheet; false when it could not be added.
    bool addSheet(const QString& name);

    // Rows and columns from 0.
    void writeText(int row, int col, const QString& text, Format format);
    void writeNumber(int row, int col, double value, Format format);
    void writeDateTime(int row, int col, const QDate& date, const QTime& time, Format format);
    void writeBoolean(int row, int col, bool value, Format format);
    void writeBlank(int row, int col, Format format);
    void writeText(int row, int col, const QString& text, const CellStyle& style = {})
    {
        writeText(row, col, text, format(style));
    }
    void writeNumber(int row, int col, double value, const CellStyle& style = {})
    {
        writeNumber(row, col, value, format(style));
    }
    // A formula with the value shown until the reader recalculates it.
    void writeFormula(int row, int col, const QString& formula, double value, const CellStyle& style = {});
    // Width in characters of the default font.
    void setColumnWidth(int col, double width);
    // Page setup for printing: landscape, one page wide, the given rows on every page.
    void setPrintLayout(bool landscape, bool fitToWidth, int repeatFirstRow = -1, int repeatLastRow = -1);

    // Writes the file; false (see error()) when it could not be written.
    bool close();
    // The file's name: `path`, or the fresh name it took at close().
    QString path() const;
    // The first failure ("" when none).
    QString error() const { return error_; }

    // Column letters of a 0-based column: "A", "Z", "AA", ... "XFD".
    static QString columnName(int col);

private:
    void check(int result);

    std::unique_ptr<ArchivoEntero> file_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::map<decltype(CellStyle{}.key()), lxw_format*> formats_;
    QByteArray tempFolder_;
    QString error_;
};

} // namespace plat
