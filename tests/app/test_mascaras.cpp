// The lookup-definition file consultas.zbw.
#include "tests/app/AppFixture.h"
#include "platform/Vb.h"
#include <QFile>

namespace {

class MascarasTest : public AppFixture {
protected:
    // The definitions file sits directly in the store folder.
    QString Ruta() const { return store->folder() + QStringLiteral("/consultas.zbw"); }
    QByteArray Bytes() const
    {
        QFile f(Ruta());
        // An unreadable or missing file gives an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(MascarasTest, ArchivoNuevoByteAByte)
{
    EXPECT_EQ(RutaMascaraConsultas(), Ruta());
    CrearMascaraConsultas();
    const QByteArray b = Bytes();
    // The file is 11 records of 1202 bytes each (13222 in total). Each record holds a 100-byte
    // name, a 100-byte table, a 500-byte field list and 500 more bytes, then CR LF at offsets 1200
    // and 1201.
    ASSERT_EQ(b.size(), 13222);
    for (int r = 0; r < 11; ++r) {
        EXPECT_EQ(b[r * 1202 + 1200], '\r') << r;
        EXPECT_EQ(b[r * 1202 + 1201], '\n') << r;
    }
    EXPECT_EQ(b.mid(0, 100), QByteArray("ARTICULOS") + QByteArray(91, ' '));
    EXPECT_EQ(b.mid(100, 100), QByteArray("V_MA_ARTICULOS") + QByteArray(86, ' '));
    EXPECT_EQ(b.mid(200, 500), QByteArray("|DESCRIPCION|IDARTICULO|") + QByteArray(476, ' '));
    EXPECT_EQ(b.mid(700, 500), QByteArray(500, ' '));
    // The ninth record starts at 8 × 1202 = 9616.
    const qsizetype r9 = 8 * 1202;
    EXPECT_EQ(b.mid(r9, 100), QByteArray("TAREAS") + QByteArray(94, ' '));
    EXPECT_EQ(b.mid(r9 + 100, 100), QByteArray("V_TA_Tareas") + QByteArray(89, ' '));
    EXPECT_EQ(b.mid(r9 + 200, 500), QByteArray("|Descripcion|IdTarea|") + QByteArray(479, ' '));
    EXPECT_EQ(b.mid(3 * 1202 + 200, 48), QByteArray("|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"));

    // read back as the lookup driver finds a definition: by table, trimmed, case ignored
    const std::vector<MascaraConsulta> leidas = LeerMascarasConsultas(Ruta());
    ASSERT_EQ(leidas.size(), 11u);
    int encontrada = -1;
    for (size_t i = 0; i < leidas.size(); ++i)
        if (vb::Same(vb::Trim(leidas[i].Tabla), QStringLiteral("v_ta_tareas")))
            encontrada = int(i);
    // The loop keeps the last match, which is index 8, the ninth record.
    EXPECT_EQ(encontrada, 8);
    EXPECT_EQ(vb::Trim(leidas[8].Campos), QStringLiteral("|Descripcion|IdTarea|"));
    // written again from what was read: the same bytes
    QByteArray otra;
    for (const MascaraConsulta& m : leidas)
        otra += m.ABytes();
    // Writing back every record read gives the original bytes, so reading and writing lose
    // nothing.
    EXPECT_EQ(otra, b);
}

TEST_F(MascarasTest, ColaIncompletaYTextoDeUnByte)
{
    QFile f(Ruta());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 2904 bytes is two whole records plus a 500-byte partial tail. The append writes at 2404, the
    // start of record 3, over that tail, leaving 3606 bytes.
    f.write(QByteArray(1202 * 2 + 500, 'z'));
    f.close();
    MascaraConsulta m;
    m.Nombre = QString::fromUtf8("Añoé");
    m.Tabla = QString(150, QLatin1Char('T'));
    m.Campos = QStringLiteral("|A|");
    AgregarMascaraConsulta(Ruta(), m);
    const QByteArray b = Bytes();
    ASSERT_EQ(b.size(), 1202 * 3);   // the tail was overwritten
    // "ñ" and "é" are one byte each (0xF1, 0xE9), so "Añoé" takes 4 bytes and then padding.
    EXPECT_EQ(b.mid(2404, 5), QByteArray("A\xF1o\xE9 "));   // Windows-1252, one byte each
    // The 150-character table name is cut to the 100 bytes its field holds.
    EXPECT_EQ(b.mid(2504, 100), QByteArray(100, 'T'));       // cut at the field's width
    EXPECT_EQ(MascaraConsulta::DesdeBytes(b.mid(2404)).Nombre.trimmed(), QString::fromUtf8("Añoé"));
    // appending again: record 4
    AgregarMascaraConsulta(Ruta(), m);
    EXPECT_EQ(Bytes().size(), 1202 * 4);
}

TEST_F(MascarasTest, UnaRutaNoEscribibleEsUnError)
{
    // The folder does not exist, so creating the file throws `plat::AppError`.
    EXPECT_THROW(CrearMascaraConsultas(store->folder() + QStringLiteral("/no/existe/consultas.zbw")), plat::AppError);
}

} // namespace
