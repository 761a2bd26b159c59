#include "controls/ModExportarExcel.h"
#include "app/ModGlobal.h"
#include "controls/Dll_Display.h"
#include "controls/GridQuery.h"
#include "data/DataGlobals.h"
#include "platform/Ado.h"
#include "platform/ArchivoEntero.h"
#include "platform/ui/Desktop.h"
#include "platform/Prompter.h"
#include "platform/Vb.h"
#include "platform/XlsxWorkbook.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <vector>

std::unique_ptr<plat::XlsxWorkbook> AppExcel;
QString TituloExcel;
QString SubtituloExcel;
double FilaExcel = 1;

namespace {

namespace mb = plat::mb;

constexpr uint32_t kRojo = 0xFF0000;
constexpr uint32_t kAzul = 0x0000FF;     // colour index 5 of the standard palette
constexpr uint32_t kBlanco = 0xFFFFFF;
constexpr uint32_t kGris = 0xC0C0C0;     // colour index 15

QString gArchivoLibro;     // where AbrirExcel's workbook is written
bool gNombreLibre = false;   // that name, when taken, is left alone for a fresh one (else replaced)
bool gOcupado = false;
int gIntervaloMs = 50;

// How a field's values go into cells.
enum class Clase { Entero, Importe, Real, Fecha, Logico, Binario, Texto };

Clase ClaseDe(int tipo)
{
    switch (tipo) {
    case ado::adSmallInt: case ado::adInteger: case ado::adTinyInt: case ado::adBigInt:
    case 17: case 18: case 19: case 21:   // unsigned integers
        return Clase::Entero;
    case ado::adCurrency: case ado::adNumeric: case ado::adDecimal: case 139:   // 139 varnumeric
        return Clase::Importe;
    case ado::adSingle: case ado::adDouble:
        return Clase::Real;
    case ado::adDate: case ado::adDBDate: case ado::adDBTimeStamp:
        return Clase::Fecha;
    case ado::adBoolean:
        return Clase::Logico;
    case ado::adBinary: case ado::adVarBinary: case ado::adLongVarBinary:
        return Clase::Binario;
    default:
        return Clase::Texto;
    }
}

struct Columna {
    int campo = 0;             // field index in the recordset
    QString nombre;
    Clase clase = Clase::Texto;
    bool soloFecha = false;    // "FhUltimoCosto": always the date alone
    double total = 0;
    int largo = 0;             // widest text written, for the final fit
};

QString TextoFila(double r) { return vb::Str(r); }

// The looks of data cells, each without and with the row shade, made once per export.
struct Formatos {
    using F = plat::XlsxWorkbook::Format;
    F general[2], importe[2], texto[2], fecha[2], fechaHora[2];

    explicit Formatos(plat::XlsxWorkbook& libro)
    {
        const auto hacer = [&](F* par, const QString& formato) {
            for (int sombra = 0; sombra < 2; ++sombra) {
                plat::CellStyle e;
                e.numberFormat = formato;
                if (sombra)
                    e.fill = kGris;
                par[sombra] = libro.format(e);
            }
        };
        hacer(general, {});
        hacer(importe, QStringLiteral("#,##0.00"));
        hacer(texto, QStringLiteral("@"));
        hacer(fecha, QStringLiteral("dd/mm/yyyy"));
        hacer(fechaHora, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    }
};

int LargoNumero(double v, bool importe)
{
    const double a = std::fabs(v);
    const int digitos = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    return digitos + (v < 0 ? 1 : 0) + (importe ? (digitos - 1) / 3 + 3 : 0);
}

// Only a text that starts like a number can read as one; most texts are skipped cheaply.
bool PuedeSerNumero(const QString& t)
{
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')
        || c == QLatin1Char(',') || c == QLatin1Char('$');
}

// One value into cell (fila, col), 0-based, by the kind of its field.
void EscribirValor(plat::XlsxWorkbook& libro, const Formatos& f, int fila, int col, Columna& c, const QVariant& v,
                   bool sombra, bool& huboFecha)
{
    const int s = sombra ? 1 : 0;
    if (v.isNull()) {
        libro.writeBlank(fila, col, f.general[s]);
        return;
    }
    switch (c.clase) {
    case Clase::Entero:
    case Clase::Importe:
    case Clase::Real: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            break;   // not a number after all: written as text below
        const bool importe = c.clase == Clase::Importe;
        libro.writeNumber(fila, col, d, importe ? f.importe[s] : f.general[s]);
        c.total += d;
        c.largo = std::max(c.largo, LargoNumero(d, importe));
        return;
    }
    case Clase::Fecha: {
        QDate dia;
        QTime hora;
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            dia = dt.date();
            hora = dt.time();
        } else if (v.typeId() == QMetaType::QDate) {
            dia = v.toDate();
            hora = QTime(0, 0);
        } else {
            const QDateTime dt = vb::ParseDate(v.toString());
            dia = dt.date();
            hora = dt.time();
        }
        if (!dia.isValid())
            break;
        huboFecha = true;
        if (c.soloFecha || !hora.isValid() || hora == QTime(0, 0)) {
            libro.writeDateTime(fila, col, dia, QTime(0, 0), f.fecha[s]);
            c.largo = std::max(c.largo, 10);
        } else {
            // A date with its time keeps both.
            libro.writeDateTime(fila, col, dia, hora, f.fechaHora[s]);
            c.largo = std::max(c.largo, 19);
        }
        return;
    }
    case Clase::Logico:
        libro.writeBoolean(fila, col, v.toBool(), f.general[s]);
        c.largo = std::max(c.largo, 5);
        return;
    case Clase::Binario:
        libro.writeBlank(fila, col, f.general[s]);
        return;
    case Clase::Texto:
        break;
    }
    // Text stays text; one that reads as a number (a code with leading zeros) is
    // marked as text for the reader too.
    const QString t = vb::Trim(v.typeId() == QMetaType::QString ? v.toString() : vb::Str(v));
    const bool pareceNumero = PuedeSerNumero(t) && gUtil().ValorMoneda(t) != 0;
    libro.writeText(fila, col, t, pareceNumero ? f.texto[s] : f.general[s]);
    c.largo = std::max(c.largo, int(t.size()));
}

void Avisar(const QString& texto, int icono, const QString& titulo)
{
    plat::MsgBox(texto, mb::OKOnly + icono, titulo);
}

// The workbook handed to the desktop application: a name in the user's own export folder,
// where it stays for that application (a fresh one is taken at the end if it is in use).
// Empty, with the reason in `error`, when that folder cannot be had.
QString ArchivoParaAbrir(QString& error)
{
    const QString carpeta = plat::CarpetaPropia(QStringLiteral("Exportaciones"), &error);
    if (carpeta.isEmpty())
        return {};
    return QDir(carpeta).filePath(QStringLiteral("Exportacion_%1.xlsx")
                                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmsszzz"))));
}

struct Ocupado {
    Ocupado() { gOcupado = true; }
    ~Ocupado() { gOcupado = false; }
};

// The records a statement gives, from its COUNT(*) form; 0 when it cannot be read.
long Contar(QString conteo)
{
    ado::Recordset rs;
    gDB().AbrirRecordset(conteo, rs);
    const long n = rs.State() == ado::adStateOpen && !rs.EOF_() ? long(rs.Fields(0).Value.toLongLong()) : 0;
    gDB().CierraRecordset(rs);
    return n;
}

} // namespace

bool ExportandoExcel() { return gOcupado; }
void FijarIntervaloProgresoExcel(int ms) { gIntervaloMs = std::max(0, ms); }

void ReiniciarExportacionExcel()
{
    AppExcel.reset();
    TituloExcel.clear();
    SubtituloExcel.clear();
    FilaExcel = 1;
    gArchivoLibro.clear();
    gNombreLibre = false;
    gOcupado = false;
    gIntervaloMs = 50;
}

QString LetraColumnaExcel(int Indice)
{
    static const QStringList letras = QStringLiteral(
        "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z,AA,AB,AC,AD,AE,AF,AG,AH,AI,AJ,AK,AL,AM,AN,AO,AP,AQ,"
        "AR,AS,AT,AU,AV,AW,AX,AY,AZ").split(QLatin1Char(','));
    return (Indice >= 0 && Indice < letras.size()) ? letras[Indice] : QString();
}

int AbrirExcel(int& Hojas)
{
    if (Hojas == 0)
        Hojas = 2;
    using Nombre = plat::ArchivoEntero::Nombre;
    AppExcel = std::make_unique<plat::XlsxWorkbook>(gArchivoLibro, true, QString(),
                                                    gNombreLibre ? Nombre::Libre : Nombre::Reemplazar);
    for (int i = 1; i <= Hojas; ++i)
        AppExcel->addSheet(QStringLiteral("Hoja%1").arg(i));
    return 0;
}

int ArmarEncabezadoExcel(int NCols, const QStringList& Titulos, const QList<long>& Anchos)
{
    plat::XlsxWorkbook& libro = *AppExcel;
    int fila = 1;
    plat::CellStyle titulo;
    titulo.fontColor = kRojo;
    titulo.bold = true;
    if (!TituloExcel.isEmpty()) {
        libro.writeText(fila - 1, 1, TituloExcel, titulo);
        libro.writeText(fila - 1, NCols - 2, FechaServidor().toString(QStringLiteral("dd/MM")), titulo);
        ++fila;
    }
    if (!SubtituloExcel.isEmpty()) {
        libro.writeText(fila - 1, 0, SubtituloExcel, titulo);
        ++fila;
    }
    plat::CellStyle encabezado;
    encabezado.fill = kAzul;
    encabezado.fontColor = kBlanco;
    encabezado.bold = true;
    encabezado.border = true;
    for (int k = 1; k <= NCols - 1; ++k) {
        libro.writeText(fila - 1, k - 1, Titulos.value(k), encabezado);
        // A width beyond the sheet's limit is refused and the column keeps its own.
        const double ancho = double(Anchos.value(k)) / 90.0;
        if (ancho <= 255.0)
            libro.setColumnWidth(k - 1, ancho);
    }
    FilaExcel = fila;
    // The spreadsheet's own preview prints like the original preview did.
    libro.setPrintLayout(true, true, fila - 1, fila - 1);
    return 0;
}

void ExportarExcel(const QString& SQL, bool Mostrar, const QString& Titulo, const QString& Subtitulo,
                   const QString& Archivo, PictureBox* PicProgreso, const QVariant& Reservado,
                   const QString& CamposTotal)
{
    QString sql = SQL;
    ExportarExcel(sql, Mostrar, Titulo, Subtitulo, Archivo, PicProgreso, Reservado, CamposTotal);
}

void ExportarExcel(QString& SQL, bool Mostrar, const QString& Titulo, const QString& Subtitulo,
                   const QString& Archivo, PictureBox* PicProgreso, const QVariant&, const QString& CamposTotal)
{
    // The loop lets pending events run: a second export must not start from one.
    if (gOcupado)
        return;
    const Ocupado ocupado;
    AsegurarDisplay();

    // Only a save replaces the file of that name.
    const bool guardar = !Mostrar && !Archivo.isEmpty();
    if (guardar && ExisteArchivo(Archivo))
        QFile::remove(Archivo);
    TituloExcel = Titulo;
    SubtituloExcel = Subtitulo;

    // Rows are read one at a time as they are written, so memory does not grow with
    // the result; the progress total then comes from a count of the same statement.
    // A statement that cannot be counted that way is read at once.
    const QString conteo = controls::GridQuery::SentenciaConteo(SQL);
    ado::Recordset rs;
    if (!conteo.isEmpty())
        rs.setCursorLocation(ado::adUseServer);
    gDB().AbrirRecordset(SQL, rs);
    if (rs.State() != ado::adStateOpen || rs.BOF())
        return;

    FilaExcel = 1;
    std::vector<Columna> columnas;
    QStringList Titulos{QString()};
    QList<long> Anchos{0};
    for (int i = 0; i < rs.FieldCount(); ++i) {
        const ado::Field& f = rs.Fields(i);
        // "ID" is the grid's key: left out of the header and of the data alike.
        if (f.Name == QLatin1String("ID"))
            continue;
        Columna c;
        c.campo = i;
        c.nombre = f.Name;
        c.clase = ClaseDe(f.Type);
        c.soloFecha = f.Name == QLatin1String("FhUltimoCosto");
        c.largo = int(f.Name.size());
        columnas.push_back(c);
        Titulos << f.Name;
        Anchos << std::max<long>(f.DefinedSize, 500);
    }

    QString motivo;
    gArchivoLibro = guardar ? Archivo : ArchivoParaAbrir(motivo);
    gNombreLibre = !guardar;
    int hojas = 0;
    if (!gArchivoLibro.isEmpty())
        AbrirExcel(hojas);
    if (!AppExcel || !AppExcel->isOpen() || !AppExcel->error().isEmpty()) {
        Avisar(QStringLiteral("No se pudo crear el libro de Excel.") + vb::CRLF
                   + (AppExcel ? AppExcel->error() : motivo),
               mb::Critical, QStringLiteral("Aviso al Operador!!!"));
        AppExcel.reset();
        return;
    }
    plat::XlsxWorkbook& libro = *AppExcel;
    const Formatos formatos(libro);
    ArmarEncabezadoExcel(int(columnas.size()) + 1, Titulos, Anchos);
    if (!TituloExcel.isEmpty() && columnas.size() >= 2)
        columnas[1].largo = std::max(columnas[1].largo, int(TituloExcel.size()));

    const bool conCartel = PicProgreso == nullptr;
    if (conCartel)
        gDisplay().CartelInicio(QStringLiteral("Exportando a Excel"), true);

    const long cantidad = rs.RecordCount() >= 0 ? rs.RecordCount() : Contar(conteo);
    double r = FilaExcel;
    bool cancelado = false;
    bool huboFecha = false;
    QElapsedTimer reloj;
    reloj.start();
    qint64 ultimo = -1;
    while (!rs.EOF_()) {
        // Progress and pending events once per record, at most every few milliseconds.
        const qint64 ahora = reloj.elapsed();
        if (ultimo < 0 || ahora - ultimo >= gIntervaloMs) {
            ultimo = ahora;
            if (conCartel) {
                gDisplay().CartelMostrar(cancelado, QStringLiteral("Exportando a Excel"),
                                         QStringLiteral("Espere Por Favor"),
                                         TextoFila(r) + QStringLiteral(" de ") + QString::number(cantidad));
                if (cancelado)
                    break;
            } else {
                const long pos = long(r - FilaExcel) + 1;   // the record's position in the result
                BarraProgreso(PicProgreso, cantidad > 0 ? double(pos) * 100.0 / double(cantidad) : 0.0, 255,
                              Titulo + QStringLiteral(" Leidos: ") + QString::number(pos) + QStringLiteral(" DE ")
                                  + QString::number(cantidad) + QStringLiteral(" Avance: "));
                QCoreApplication::processEvents();
            }
        }
        const int fila = int(r);   // 0-based index of sheet row r + 1
        if (fila >= plat::XlsxWorkbook::MaxRows) {
            Avisar(QStringLiteral("La hoja de Excel no admite más de %1 filas: la exportación se detuvo en la fila %2.")
                       .arg(plat::XlsxWorkbook::MaxRows).arg(fila),
                   mb::Exclamation, QStringLiteral("Aviso al Usuario"));
            cancelado = true;
            break;
        }
        const bool sombra = (fila + 1) % 2 == 1;
        for (size_t c = 0; c < columnas.size(); ++c)
            EscribirValor(libro, formatos, fila, int(c), columnas[c], rs.Fields(columnas[c].campo).Value, sombra,
                          huboFecha);
        r += 1;
        rs.MoveNext();
    }

    if (!cancelado) {
        const int primera = int(FilaExcel) + 1;
        const int ultima = int(r);
        plat::CellStyle negrita;
        negrita.bold = true;
        for (const QString& nombre : CamposTotal.split(QLatin1Char(','))) {
            for (size_t k = 0; k < columnas.size(); ++k) {
                if (nombre.isEmpty() || columnas[k].nombre != nombre)
                    continue;
                const QString L = plat::XlsxWorkbook::columnName(int(k));
                libro.writeFormula(ultima, int(k),
                                   QStringLiteral("=SUM(%1%2:%1%3)").arg(L).arg(primera).arg(ultima),
                                   columnas[k].total, negrita);
            }
        }
    }
    // A date cell fitted every column to its contents.
    if (huboFecha)
        for (size_t k = 0; k < columnas.size(); ++k)
            libro.setColumnWidth(int(k), std::min(255.0, columnas[k].largo * 1.1 + 1.0));

    if (conCartel)
        gDisplay().CartelCerrar();

    const bool grabado = libro.close();
    const QString error = libro.error();
    gArchivoLibro = libro.path();
    AppExcel.reset();
    if (!grabado) {
        Avisar(QStringLiteral("No se pudo grabar el libro de Excel ") + gArchivoLibro + vb::CRLF + error,
               mb::Critical, QStringLiteral("Aviso al Operador!!!"));
        return;
    }
    if (!guardar && !plat::OpenWithDesktop(gArchivoLibro))
        Avisar(QStringLiteral("No hay una aplicación del escritorio para abrir el libro de Excel.") + vb::CRLF
                   + QStringLiteral("El libro quedó grabado en ") + gArchivoLibro,
               mb::Information, QStringLiteral("Aviso al Usuario"));
}
