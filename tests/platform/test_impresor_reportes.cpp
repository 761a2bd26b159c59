// The report object on its own: a layout registered under a name writes its pages into
// a PDF named after the report and its first and last records, and every failure
// leaves no file behind.
#include "platform/Ado.h"
#include "platform/ui/ImpresorReportes.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shows one text per key, one key a page; a key of 0 fails the drawing.
class Prueba : public DisenoReporte {
public:
    bool Leer(ado::Connection&, const QString& seleccion, const QStringList&, std::vector<qlonglong>& claves,
              QString& error) override
    {
        if (seleccion == QLatin1String("mala")) {
            error = QStringLiteral("selección mala");
            return false;
        }
        for (const QString& s : seleccion.split(QLatin1Char(','), Qt::SkipEmptyParts))
            claves_.push_back(s.toLongLong());
        claves = claves_;
        return true;
    }
    bool Dibujar(plat::LienzoReporte& lienzo, ado::Connection&, QString& error) override
    {
        for (qlonglong c : claves_) {
            if (c == 0) {
                error = QStringLiteral("clave cero");
                return false;
            }
            if (!lienzo.nuevaPagina(error))
                return false;
            lienzo.fuente(40);
            lienzo.texto(QRectF(100, 100, 1000, 60), QString::number(c));
        }
        return true;
    }

private:
    std::vector<qlonglong> claves_;
};

class ImpresorReportesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DORVAMEX_CARPETAREPORTES", salida.path().toUtf8());
        ImpresorReportes::Registrar(QStringLiteral("Prueba_Reporte"), [] { return std::make_unique<Prueba>(); });
        ImpresorReportes::SetObservador([this](const ImpresorReportes::Pagina& p) { paginas.push_back(p); });
    }
    void TearDown() override
    {
        ImpresorReportes::SetObservador({});
        qunsetenv("DORVAMEX_CARPETAREPORTES");
    }
    int pdfs() const { return int(QDir(salida.path()).entryList({QStringLiteral("*.pdf")}).size()); }

    QTemporaryDir salida;
    ado::Connection conexion;
    ImpresorReportes reportes;
    ReporteEscrito escrito;
    std::vector<ImpresorReportes::Pagina> paginas;
};

} // namespace

TEST_F(ImpresorReportesTest, ARegisteredLayoutWritesItsPagesUnderTheReportName)
{
    ASSERT_TRUE(reportes.EscribirReporte(conexion, QStringLiteral("prueba_reporte"), QStringLiteral("7,3,9"), {}, escrito));
    EXPECT_EQ(escrito.libros, (std::vector<qlonglong>{7, 3, 9}));
    EXPECT_EQ(escrito.archivo, reportes.UltimoArchivo());
    EXPECT_EQ(QFileInfo(escrito.archivo).absolutePath(), QDir(salida.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(escrito.archivo).fileName().startsWith(QStringLiteral("PRUEBA_REPORTE_7-9_")));
    QFile pdf(escrito.archivo);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    ASSERT_EQ(paginas.size(), 3u);
    EXPECT_EQ(paginas[2].reporte, QStringLiteral("PRUEBA_REPORTE"));
    EXPECT_EQ(paginas[2].numero, 3);
    EXPECT_EQ(paginas[2].textos, QStringList{QStringLiteral("9")});

    // Nothing picked: true, and nothing written.
    ASSERT_TRUE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QString(), {}, escrito));
    EXPECT_TRUE(escrito.archivo.isEmpty());
    EXPECT_EQ(pdfs(), 1);
}

TEST_F(ImpresorReportesTest, EveryFailureIsToldAndLeavesNoFile)
{
    struct Caso {
        const char* nombre;
        const char* seleccion;
        const char* error;
    };
    const Caso casos[] = {
        {"OTRO_REPORTE", "1", "Reporte desconocido: OTRO_REPORTE"},
        {"PRUEBA_REPORTE", "mala", "selección mala"},
        {"PRUEBA_REPORTE", "4,0,5", "clave cero"},
    };
    for (const Caso& c : casos) {
        QString error;
        EXPECT_FALSE(reportes.EscribirReporte(conexion, QString::fromLatin1(c.nombre), QString::fromLatin1(c.seleccion),
                                              {}, escrito, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_TRUE(escrito.archivo.isEmpty());
    }
    QString error;
    qputenv("DORVAMEX_CARPETAREPORTES", (salida.path() + QStringLiteral("/no/existe")).toUtf8());
    EXPECT_FALSE(reportes.EscribirReporte(conexion, QStringLiteral("PRUEBA_REPORTE"), QStringLiteral("1"), {}, escrito, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("No se pudo escribir el archivo ")));
    EXPECT_EQ(pdfs(), 0);
    EXPECT_TRUE(reportes.UltimoArchivo().isEmpty());
}
