/*
 * Reads a workbook back by piping single members out of the archive with `unzip -p`. The
 * constructor is valid only when the workbook, first sheet and styles members all come out
 * non-empty. It first collects the sheet names and the shared strings, then turns the styles into
 * index tables (formats, fonts, fills, borders, cell formats). Finally it walks the first sheet
 * and resolves each cell's style index through those tables into the format, bold, colours and
 * border.
 */
#include "tests/controls/XlsxLeido.h"
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <vector>

namespace {

// One cellXfs entry, holding indexes into the number-format, font, fill and border tables.
struct Xf {
    int numFmt = 0, font = 0, fill = 0, border = 0;
};
struct Fuente {
    bool negrita = false;
    QString color;
};

QString Rgb(const QXmlStreamAttributes& a)
{
    const QString rgb = a.value(QStringLiteral("rgb")).toString();
    // Drops the alpha byte of an ARGB value, so "FFFF0000" gives "FF0000". Other lengths,
    // including a missing attribute (""), pass through unchanged.
    return rgb.size() == 8 ? rgb.mid(2) : rgb;
}

QString FormatoIncorporado(int id)
{
    switch (id) {
    case 0: return {};
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 14: return QStringLiteral("m/d/yy");
    case 49: return QStringLiteral("@");
    // A built-in id not listed here comes back as "#" plus the id, so 22 gives "#22" and tests can
    // still compare it.
    default: return QStringLiteral("#%1").arg(id);
    }
}

} // namespace

QByteArray XlsxLeido::miembro(const QString& nombre) const
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archivo_, nombre});
    // Returns empty when unzip cannot start, runs past 60 s or exits non-zero, for example when
    // the member is absent.
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

double XlsxLeido::Serial(const QDateTime& dt)
{
    const QDateTime cero(QDate(1899, 12, 30), QTime(0, 0));
    // Both ends are rebuilt from date and time alone, so the input's zone does not enter. For
    // example, 1900-01-01 12:00 is 2 days and a half past the zero, which gives 2.5.
    return double(cero.msecsTo(QDateTime(dt.date(), dt.time()))) / 86400000.0;
}

XlsxLeido::XlsxLeido(const QString& archivo)
    : archivo_(archivo)
{
    const QByteArray libro = miembro(QStringLiteral("xl/workbook.xml"));
    const QByteArray hoja = miembro(QStringLiteral("xl/worksheets/sheet1.xml"));
    const QByteArray estilos = miembro(QStringLiteral("xl/styles.xml"));
    if (libro.isEmpty() || hoja.isEmpty() || estilos.isEmpty())
        return;
    valido_ = true;

    for (QXmlStreamReader x(libro); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
            hojas_ << x.attributes().value(QStringLiteral("name")).toString();

    QStringList compartidos;
    const QByteArray ss = miembro(QStringLiteral("xl/sharedStrings.xml"));
    // A missing sharedStrings member leaves the list empty, and a cell's string index then looks
    // up "".
    for (QXmlStreamReader x(ss); !ss.isEmpty() && !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
            compartidos << x.readElementText();

    QHash<int, QString> formatos;
    std::vector<Fuente> fuentes;
    std::vector<QString> rellenos;
    std::vector<bool> bordes;
    std::vector<Xf> xfs;
    QString seccion;
    // `seccion` holds the last container opened and is never reset on its end tag. The checks
    // against it keep, for example, a <color> inside fills out of the fonts, and cellStyleXfs
    // entries out of the cell formats.
    for (QXmlStreamReader x(estilos); !x.atEnd();) {
        const auto t = x.readNext();
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QString n = x.name().toString();
        const QXmlStreamAttributes a = x.attributes();
        if (n == QLatin1String("numFmt"))
            formatos.insert(a.value(QStringLiteral("numFmtId")).toInt(), a.value(QStringLiteral("formatCode")).toString());
        else if (n == QLatin1String("fonts") || n == QLatin1String("fills") || n == QLatin1String("borders")
                 || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
            seccion = n;
        else if (n == QLatin1String("font") && seccion == QLatin1String("fonts"))
            fuentes.push_back({});
        else if (n == QLatin1String("b") && seccion == QLatin1String("fonts"))
            fuentes.back().negrita = true;
        else if (n == QLatin1String("color") && seccion == QLatin1String("fonts"))
            fuentes.back().color = Rgb(a);
        else if (n == QLatin1String("fill"))
            rellenos.emplace_back();
        else if (n == QLatin1String("fgColor") && seccion == QLatin1String("fills"))
            rellenos.back() = Rgb(a);
        else if (n == QLatin1String("border"))
            bordes.push_back(false);
        else if (seccion == QLatin1String("borders") && (n == QLatin1String("left") || n == QLatin1String("top"))
                 && a.hasAttribute(QStringLiteral("style")))
            bordes.back() = true;
        else if (n == QLatin1String("xf") && seccion == QLatin1String("cellXfs"))
            xfs.push_back({a.value(QStringLiteral("numFmtId")).toInt(), a.value(QStringLiteral("fontId")).toInt(),
                           a.value(QStringLiteral("fillId")).toInt(), a.value(QStringLiteral("borderId")).toInt()});
    }

    CeldaLeida actual;
    QString ref;
    for (QXmlStreamReader x(hoja); !x.atEnd();) {
        const auto t = x.readNext();
        const QString n = x.name().toString();
        if (t == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes a = x.attributes();
            if (n == QLatin1String("col")) {
                // min and max are 1-based and inclusive but are stored 0-based, so min=2, max=3,
                // width=12 sets columns 1 and 2.
                for (int c = a.value(QStringLiteral("min")).toInt(); c <= a.value(QStringLiteral("max")).toInt(); ++c)
                    anchos_.insert(c - 1, a.value(QStringLiteral("width")).toDouble());
            } else if (n == QLatin1String("c")) {
                actual = {};
                ref = a.value(QStringLiteral("r")).toString();
                const QString tipo = a.value(QStringLiteral("t")).toString();
                // A missing t means number, and inline strings count as text. Any other kind, such
                // as "b", is kept as written.
                actual.tipo = tipo.isEmpty() ? QStringLiteral("n") : tipo == QLatin1String("inlineStr") ? QStringLiteral("s") : tipo;
                // A missing s reads as 0, which is the first cell format. Out-of-range indexes
                // leave the look at its defaults.
                const size_t s = size_t(a.value(QStringLiteral("s")).toInt());
                if (s < xfs.size()) {
                    const Xf& xf = xfs[s];
                    actual.formato = formatos.contains(xf.numFmt) ? formatos.value(xf.numFmt) : FormatoIncorporado(xf.numFmt);
                    if (size_t(xf.font) < fuentes.size()) {
                        actual.negrita = fuentes[size_t(xf.font)].negrita;
                        actual.colorLetra = fuentes[size_t(xf.font)].color;
                    }
                    if (size_t(xf.fill) < rellenos.size())
                        actual.relleno = rellenos[size_t(xf.fill)];
                    if (size_t(xf.border) < bordes.size())
                        actual.borde = bordes[size_t(xf.border)];
                }
                // A cell with no t attribute stays blank when it carries only a style. A later <v>
                // turns it into a number.
                if (!a.hasAttribute(QStringLiteral("t")))
                    actual.tipo.clear();   // blank until a value shows up
            } else if (n == QLatin1String("v")) {
                const QString v = x.readElementText();
                // Inline strings also reach "s" but have no <v>; their text comes from the <t>
                // branch instead.
                if (actual.tipo == QLatin1String("s"))   // shared string
                    actual.valor = compartidos.value(v.toInt());
                else {
                    if (actual.tipo.isEmpty())
                        actual.tipo = QStringLiteral("n");
                    actual.valor = v;
                }
            } else if (n == QLatin1String("f")) {
                actual.formula = x.readElementText();
                // <f> comes before <v>, so the cached <v> that follows fills valor and the kind
                // stays "f".
                actual.tipo = QStringLiteral("f");
            } else if (n == QLatin1String("t")) {
                actual.valor = x.readElementText();
            }
        } else if (t == QXmlStreamReader::EndElement && n == QLatin1String("c")) {
            celdas_.insert(ref, actual);
            orden_ << ref;
            static const QRegularExpression digitos(QStringLiteral("\\d+"));
            // The row is the digits of the reference, so "B12" gives 12.
            ultimaFila_ = std::max(ultimaFila_, digitos.match(ref).captured().toInt());
        }
    }
}
