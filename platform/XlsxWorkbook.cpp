#include "platform/XlsxWorkbook.h"
#include <xlsxwriter.h>

namespace plat {

XlsxWorkbook::XlsxWorkbook(const QString& path, bool streaming, const QString& tempFolder)
{
    lxw_workbook_options options{};
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    if (!tempFolder.isEmpty()) {
        tempFolder_ = tempFolder.toLocal8Bit();
        options.tmpdir = tempFolder_.data();
    }
    const QByteArray file = path.toLocal8Bit();
    book_ = workbook_new_opt(file.constData(), &options);
    if (!book_)
        error_ = QStringLiteral("No se pudo crear el libro ") + path;
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (book_)
        workbook_close(book_);
}

bool XlsxWorkbook::addSheet(const QString& name)
{
    if (!book_)
        return false;
    const QByteArray n = name.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book_, n.isEmpty() ? nullptr : n.constData());
    if (!sheet) {
        if (error_.isEmpty())
            error_ = QStringLiteral("No se pudo agregar la hoja ") + name;
        return false;
    }
    if (!sheet_)
        sheet_ = sheet;
    return true;
}

void XlsxWorkbook::check(int result)
{
    if (result == LXW_NO_ERROR)
        return;
    if (error_.isEmpty())
        error_ = QString::fromUtf8(lxw_strerror(lxw_error(result)));
}

XlsxWorkbook::Format XlsxWorkbook::format(const CellStyle& style)
{
    if (!book_)
        return nullptr;
    const auto key = style.key();
    auto it = formats_.find(key);
    if (it != formats_.end())
        return it->second;
    lxw_format* f = workbook_add_format(book_);
    if (f) {
        if (!style.numberFormat.isEmpty())
            format_set_num_format(f, style.numberFormat.toUtf8().constData());
        if (style.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxw_color_t(*style.fill));
        }
        if (style.bold)
            format_set_bold(f);
        if (style.fontColor)
            format_set_font_color(f, lxw_color_t(*style.fontColor));
        if (style.border)
            format_set_border(f, LXW_BORDER_THIN);
    }
    formats_.emplace(key, f);
    return f;
}

void XlsxWorkbook::writeText(int row, int col, const QString& text, Format f)
{
    if (!sheet_)
        return;
    const QByteArray t = text.toUtf8();
    check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), t.constData(), f));
}

void XlsxWorkbook::writeNumber(int row, int col, double value, Format f)
{
    if (sheet_)
        check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, f));
}

// Date and time apart: a date-time value in local time would cost a time-zone lookup.
void XlsxWorkbook::writeDateTime(int row, int col, const QDate& d, const QTime& t, Format f)
{
    if (!sheet_)
        return;
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(col), &dt, f));
}

void XlsxWorkbook::writeBoolean(int row, int col, bool value, Format f)
{
    if (sheet_)
        check(worksheet_write_boolean(sheet_, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, f));
}

void XlsxWorkbook::writeBlank(int row, int col, Format f)
{
    if (sheet_)
        check(worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(col), f));
}

void XlsxWorkbook::writeFormula(int row, int col, const QString& formula, double value, const CellStyle& style)
{
    if (!sheet_)
        return;
    const QByteArray f = formula.toUtf8();
    check(worksheet_write_formula_num(sheet_, lxw_row_t(row), lxw_col_t(col), f.constData(), format(style), value));
}

void XlsxWorkbook::setColumnWidth(int col, double width)
{
    if (sheet_)
        check(worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), width, nullptr));
}

void XlsxWorkbook::setPrintLayout(bool landscape, bool fitToWidth, int repeatFirstRow, int repeatLastRow)
{
    if (!sheet_)
        return;
    if (landscape)
        worksheet_set_landscape(sheet_);
    if (fitToWidth)
        worksheet_fit_to_pages(sheet_, 1, 0);
    if (repeatFirstRow >= 0 && repeatLastRow >= repeatFirstRow)
        check(worksheet_repeat_rows(sheet_, lxw_row_t(repeatFirstRow), lxw_row_t(repeatLastRow)));
}

bool XlsxWorkbook::close()
{
    if (!book_)
        return false;
    const lxw_error r = workbook_close(book_);
    book_ = nullptr;
    sheet_ = nullptr;
    formats_.clear();
    if (r != LXW_NO_ERROR) {
        error_ = QString::fromUtf8(lxw_strerror(r));
        return false;
    }
    return true;
}

QString XlsxWorkbook::columnName(int col)
{
    char name[16] = {};
    lxw_col_to_name(name, lxw_col_t(col), 0);
    return QString::fromLatin1(name);
}

} // namespace plat
