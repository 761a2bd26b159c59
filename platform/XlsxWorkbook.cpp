/*
 * Writes spreadsheet files with libxlsxwriter, reached through a table of function pointers filled
 * on first use. The constructor creates the library workbook on a working path from ArchivoEntero;
 * addSheet must run before any write, since every writer does nothing while no sheet is set. Cell
 * formats are built once per style and cached for the workbook's life. close() finishes the
 * library file and then has ArchivoEntero place it at path(); a failure on the way is left in
 * error_ for the caller.
 */
#include "platform/XlsxWorkbook.h"
#include <QFile>
#include <dlfcn.h>
#include <xlsxwriter.h>

namespace plat {

namespace {

// libxlsxwriter is loaded with the first workbook rather than at start-up: it brings its
// zip and crypto libraries, which a run that writes no spreadsheet would load for nothing.
struct Lxw {
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::format_set_pattern) format_set_pattern = nullptr;
    decltype(&::format_set_bg_color) format_set_bg_color = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_font_color) format_set_font_color = nullptr;
    decltype(&::format_set_border) format_set_border = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
    decltype(&::worksheet_write_formula_num) worksheet_write_formula_num = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_set_landscape) worksheet_set_landscape = nullptr;
    decltype(&::worksheet_fit_to_pages) worksheet_fit_to_pages = nullptr;
    decltype(&::worksheet_repeat_rows) worksheet_repeat_rows = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    decltype(&::lxw_col_to_name) lxw_col_to_name = nullptr;
    // True only when the library opened and every listed symbol resolved; the constructor makes no
    // workbook otherwise, so methods that need book_ never reach a null pointer.
    bool cargada = false;
};

const Lxw& lxw()
{
    // Filled once, as a function-local static; a failed dlopen leaves every pointer null and
    // cargada false, and it is not tried again.
    static const Lxw l = [] {
        Lxw f;
        void* lib = dlopen(DORV_XLSXWRITER_SO, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return f;
        bool todas = true;
        // Each lookup casts dlsym's result to the field's own pointer type; one missing symbol
        // clears todas.
        auto tomar = [&](auto& funcion, const char* nombre) {
            funcion = reinterpret_cast<std::remove_reference_t<decltype(funcion)>>(dlsym(lib, nombre));
            todas = todas && funcion;
        };
        tomar(f.workbook_new_opt, "workbook_new_opt");
        tomar(f.workbook_close, "workbook_close");
        tomar(f.workbook_add_worksheet, "workbook_add_worksheet");
        tomar(f.workbook_add_format, "workbook_add_format");
        tomar(f.format_set_num_format, "format_set_num_format");
        tomar(f.format_set_pattern, "format_set_pattern");
        tomar(f.format_set_bg_color, "format_set_bg_color");
        tomar(f.format_set_bold, "format_set_bold");
        tomar(f.format_set_font_color, "format_set_font_color");
        tomar(f.format_set_border, "format_set_border");
        tomar(f.worksheet_write_string, "worksheet_write_string");
        tomar(f.worksheet_write_number, "worksheet_write_number");
        tomar(f.worksheet_write_datetime, "worksheet_write_datetime");
        tomar(f.worksheet_write_boolean, "worksheet_write_boolean");
        tomar(f.worksheet_write_blank, "worksheet_write_blank");
        tomar(f.worksheet_write_formula_num, "worksheet_write_formula_num");
        tomar(f.worksheet_set_column, "worksheet_set_column");
        tomar(f.worksheet_set_landscape, "worksheet_set_landscape");
        tomar(f.worksheet_fit_to_pages, "worksheet_fit_to_pages");
        tomar(f.worksheet_repeat_rows, "worksheet_repeat_rows");
        tomar(f.lxw_strerror, "lxw_strerror");
        tomar(f.lxw_col_to_name, "lxw_col_to_name");
        f.cargada = todas;
        return f;
    }();
    return l;
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QString& path, bool streaming, const QString& tempFolder, ArchivoEntero::Nombre nombre)
    : file_(std::make_unique<ArchivoEntero>(path, nombre))
{
    lxw_workbook_options options{};
    // Streaming selects the library's constant-memory mode.
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    if (!tempFolder.isEmpty()) {
        // The bytes are kept in a member because options.tmpdir only points at them.
        tempFolder_ = tempFolder.toLocal8Bit();
        options.tmpdir = tempFolder_.data();
    }
    // Without the library error_ is set and book_ stays null, so every later call does nothing and
    // close() returns false.
    if (!lxw().cargada) {
        error_ = QStringLiteral("No se pudo crear el libro %1: no se encontró la biblioteca %2")
                     .arg(path, QStringLiteral(DORV_XLSXWRITER_SO));
        return;
    }
    // The library writes the file by name: that name lies in a folder only this user can
    // enter, and the workbook takes its own name at close() when whole.
    const QString trabajo = file_->rutaDeTrabajo();
    if (trabajo.isEmpty()) {
        error_ = file_->error();
        return;
    }
    const QByteArray file = QFile::encodeName(trabajo);
    book_ = lxw().workbook_new_opt(file.constData(), &options);
    if (!book_)
        error_ = QStringLiteral("No se pudo crear el libro ") + path;
}

XlsxWorkbook::~XlsxWorkbook()
{
    // A workbook close() did not finish is still closed here, but colocar is not called.
    if (book_)
        lxw().workbook_close(book_);
}

bool XlsxWorkbook::addSheet(const QString& name)
{
    if (!book_)
        return false;
    const QByteArray n = name.toUtf8();
    // An empty name passes null so the library picks its default sheet name.
    lxw_worksheet* sheet = lxw().workbook_add_worksheet(book_, n.isEmpty() ? nullptr : n.constData());
    if (!sheet) {
        if (error_.isEmpty())
            error_ = QStringLiteral("No se pudo agregar la hoja ") + name;
        return false;
    }
    // Only the first sheet added becomes sheet_; later sheets exist in the book, but every write
    // goes to the first.
    if (!sheet_)
        sheet_ = sheet;
    return true;
}

void XlsxWorkbook::check(int result)
{
    if (result == LXW_NO_ERROR)
        return;
    // Only the first failure is kept; later ones do not overwrite error_.
    if (error_.isEmpty())
        error_ = QString::fromUtf8(lxw().lxw_strerror(lxw_error(result)));
}

XlsxWorkbook::Format XlsxWorkbook::format(const CellStyle& style)
{
    if (!book_)
        return nullptr;
    const auto key = style.key();
    // Formats are cached by the style's key, so equal styles share one library format; a null from
    // workbook_add_format is cached too.
    auto it = formats_.find(key);
    if (it != formats_.end())
        return it->second;
    lxw_format* f = lxw().workbook_add_format(book_);
    if (f) {
        if (!style.numberFormat.isEmpty())
            lxw().format_set_num_format(f, style.numberFormat.toUtf8().constData());
        if (style.fill) {
            lxw().format_set_pattern(f, LXW_PATTERN_SOLID);
            lxw().format_set_bg_color(f, lxw_color_t(*style.fill));
        }
        if (style.bold)
            lxw().format_set_bold(f);
        if (style.fontColor)
            lxw().format_set_font_color(f, lxw_color_t(*style.fontColor));
        if (style.border)
            lxw().format_set_border(f, LXW_BORDER_THIN);
    }
    formats_.emplace(key, f);
    return f;
}

void XlsxWorkbook::writeText(int row, int col, const QString& text, Format f)
{
    if (!sheet_)
        return;
    const QByteArray t = text.toUtf8();
    check(lxw().worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), t.constData(), f));
}

void XlsxWorkbook::writeNumber(int row, int col, double value, Format f)
{
    if (sheet_)
        check(lxw().worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, f));
}

// Date and time apart: a date-time value in local time would cost a time-zone lookup.
void XlsxWorkbook::writeDateTime(int row, int col, const QDate& d, const QTime& t, Format f)
{
    if (!sheet_)
        return;
    // Milliseconds become a fraction of the seconds: 12 s 250 ms gives 12.25.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(lxw().worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(col), &dt, f));
}

void XlsxWorkbook::writeBoolean(int row, int col, bool value, Format f)
{
    if (sheet_)
        check(lxw().worksheet_write_boolean(sheet_, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, f));
}

void XlsxWorkbook::writeBlank(int row, int col, Format f)
{
    if (sheet_)
        check(lxw().worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(col), f));
}

void XlsxWorkbook::writeFormula(int row, int col, const QString& formula, double value, const CellStyle& style)
{
    if (!sheet_)
        return;
    const QByteArray f = formula.toUtf8();
    // value is stored as the formula's result, and the style goes through format() and its cache.
    check(lxw().worksheet_write_formula_num(sheet_, lxw_row_t(row), lxw_col_t(col), f.constData(), format(style), value));
}

void XlsxWorkbook::setColumnWidth(int col, double width)
{
    // col is passed as both first and last column, so only that one column changes.
    if (sheet_)
        check(lxw().worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), width, nullptr));
}

void XlsxWorkbook::setPrintLayout(bool landscape, bool fitToWidth, int repeatFirstRow, int repeatLastRow)
{
    if (!sheet_)
        return;
    if (landscape)
        lxw().worksheet_set_landscape(sheet_);
    // One page wide, with 0 as the height so the pages down are not limited.
    if (fitToWidth)
        lxw().worksheet_fit_to_pages(sheet_, 1, 0);
    // A negative first row, or a last row above the first, repeats no rows.
    if (repeatFirstRow >= 0 && repeatLastRow >= repeatFirstRow)
        check(lxw().worksheet_repeat_rows(sheet_, lxw_row_t(repeatFirstRow), lxw_row_t(repeatLastRow)));
}

bool XlsxWorkbook::close()
{
    if (!book_)
        return false;
    const lxw_error r = lxw().workbook_close(book_);
    // The handles are cleared whatever the result, so the destructor does not close again and
    // later writes do nothing; the cached formats belonged to the closed book.
    book_ = nullptr;
    sheet_ = nullptr;
    formats_.clear();
    if (r != LXW_NO_ERROR) {
        error_ = QString::fromUtf8(lxw().lxw_strerror(r));
        return false;
    }
    // The file takes its destination name only after the library wrote it without error.
    if (!file_->colocar()) {
        error_ = file_->error();
        return false;
    }
    return true;
}

QString XlsxWorkbook::path() const { return file_->destino(); }

QString XlsxWorkbook::columnName(int col)
{
    if (!lxw().cargada)
        return {};
    char name[16] = {};
    // The last argument 0 asks for a name without '$' signs: column 0 gives "A", 26 gives "AA".
    lxw().lxw_col_to_name(name, lxw_col_t(col), 0);
    return QString::fromLatin1(name);
}

} // namespace plat
