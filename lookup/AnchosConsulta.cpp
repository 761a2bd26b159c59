/*
 * Keeps each table's lookup-grid column widths in a CP1252 text file made of lines of the form
 * "table","w1|w2|…|". Leer parses the file into table/widths pairs through camposDeLinea, and
 * Anchos splits a widths field at each '|'. AnchosDeTabla chooses one table's widths from those
 * lines, and Grabar rewrites the file with that table's line replaced.
 */
#include "lookup/AnchosConsulta.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/Vb.h"
#include "platform/brindel/Brindel2.h"
#include "lookup/ArmadoConsulta.h"
#include <QFileInfo>

namespace consulta {

namespace {
// The fields of one line as a sequential-file read takes them: a quoted field runs to
// its closing quote, a bare one to the next comma; blanks around fields are skipped.
QStringList camposDeLinea(const QString& linea)
{
    QStringList out;
    int i = 0;
    const int n = int(linea.size());
    // Using i <= n lets a trailing comma yield a final empty field: "a," gives ["a", ""].
    while (i <= n) {
        while (i < n && linea[i] == QLatin1Char(' '))
            ++i;
        QString valor;
        if (i < n && linea[i] == QLatin1Char('"')) {
            // An unclosed quote takes the rest of the line, and any text between a closing quote
            // and the next comma is dropped.
            const int cierre = int(linea.indexOf(QLatin1Char('"'), i + 1));
            valor = cierre < 0 ? linea.mid(i + 1) : linea.mid(i + 1, cierre - i - 1);
            i = cierre < 0 ? n : cierre + 1;
            while (i < n && linea[i] != QLatin1Char(','))
                ++i;
        } else {
            const int coma = int(linea.indexOf(QLatin1Char(','), i));
            valor = vb::Trim(coma < 0 ? linea.mid(i) : linea.mid(i, coma - i));
            i = coma < 0 ? n : coma;
        }
        out << valor;
        if (i >= n)
            break;
        ++i;   // the comma
    }
    return out;
}
} // namespace

QString AnchosConsulta::NombreArchivo() { return QStringLiteral("CONSULTASLEN.ZBW"); }

QString AnchosConsulta::Ruta() { return plat::AppFiles::PathFor(NombreArchivo()); }

namespace {
std::vector<RegistroAnchos> registros(const QByteArray& bytes)
{
    std::vector<RegistroAnchos> out;
    // Blank lines are skipped, and a line with a single field gets empty widths through value(1).
    for (const QString& linea : LineasDeTexto(plat::FromCp1252(bytes))) {
        if (vb::Trim(linea).isEmpty())
            continue;
        const QStringList c = camposDeLinea(linea);
        out.push_back({c.value(0), c.value(1)});
    }
    return out;
}
} // namespace

std::vector<RegistroAnchos> AnchosConsulta::Leer(const QString& ruta)
{
    QByteArray bytes;
    // A file that is missing or unreadable gives an empty list.
    if (!QFileInfo(ruta).isFile() || !plat::AppFiles::ReadWhole(ruta, &bytes))
        return {};
    return registros(bytes);
}

std::vector<double> AnchosConsulta::Anchos(const QString& campo, int columnas)
{
    static const brindel::Utilidades util;
    std::vector<double> out;
    QString resto = campo;
    for (int i = 0; i < columnas; ++i) {
        // Only pieces that end with '|' are counted, so "100|200|30" with columnas 3 gives [100,
        // 200].
        const int barra = int(resto.indexOf(QLatin1Char('|')));
        if (barra < 0)
            break;
        out.push_back(util.ValorMoneda(resto.left(barra)));
        resto = resto.mid(barra + 1);
    }
    return out;
}

std::vector<double> AnchosConsulta::AnchosDeTabla(const QString& ruta, const QString& tabla, int columnas,
                                                  std::vector<bool>* aplicado)
{
    // A negative column count gives empty results.
    std::vector<double> anchos(size_t(std::max(columnas, 0)), 0.0);
    std::vector<bool> hecho(anchos.size(), false);
    // Matching lines are applied in file order, each one overwriting the columns it gives. For
    // example, with columnas 3, "10|20|30|" followed by "40|" gives [40, 20, 30], and the short
    // line ends the search.
    for (const RegistroAnchos& r : Leer(ruta)) {
        if (!vb::Same(r.tabla, tabla))
            continue;
        const std::vector<double> a = Anchos(r.anchos, columnas);
        for (size_t i = 0; i < a.size(); ++i) {
            anchos[i] = a[i];
            hecho[i] = true;
        }
        if (int(a.size()) < columnas)
            break;
    }
    // Columns that no line supplied stay at 0 and are marked false here.
    if (aplicado)
        *aplicado = hecho;
    return anchos;
}

QString AnchosConsulta::Linea(const QString& tabla, const QString& anchos)
{
    // Linea("T", "10|20|") gives "T","10|20|", which camposDeLinea reads back as two fields.
    return QLatin1Char('"') + tabla + QStringLiteral("\",\"") + anchos + QLatin1Char('"');
}

bool AnchosConsulta::Grabar(const QString& ruta, const QString& tabla, const std::vector<long>& anchosTwips)
{
    // A file that is there but cannot be read (a huge one) is not replaced by one table's widths.
    QByteArray bytes;
    if (QFileInfo::exists(ruta) && !plat::AppFiles::ReadWhole(ruta, &bytes))
        return false;
    QString texto;
    // Every other table's lines are kept in their order; the lines for this table are dropped, and
    // its new line goes last.
    for (const RegistroAnchos& r : registros(bytes))
        if (!vb::Same(r.tabla, tabla))
            texto += Linea(r.tabla, r.anchos) + vb::CRLF;
    QString anchos;
    // Every width is followed by '|', so Anchos reads all of them back.
    for (long a : anchosTwips)
        anchos += QString::number(a) + QLatin1Char('|');
    texto += Linea(tabla, anchos) + vb::CRLF;
    return plat::AppFiles::WriteWhole(ruta, plat::ToCp1252(texto));
}

} // namespace consulta
