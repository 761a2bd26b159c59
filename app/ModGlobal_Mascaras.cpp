// The lookup-definition file consultas.zbw: fixed 1202-byte records in Windows-1252.
#include "app/ModGlobal.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/Vb.h"

namespace {

// The text in one byte per character, cut or blank-filled to the width.
QByteArray campoFijo(const QString& texto, int ancho)
{
    // The text is converted to one byte per character before it is cut, so the width counts bytes:
    // "AB" at width 5 becomes "AB" and three blanks, and a longer text loses its tail.
    QByteArray b = plat::ToCp1252(texto).left(ancho);
    if (b.size() < ancho)
        b.append(QByteArray(ancho - b.size(), ' '));
    return b;
}

// Error 75 names the path of any record that cannot be written.
plat::AppError errorArchivo(const QString& ruta)
{
    return plat::AppError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta,
                          QStringLiteral("CrearMascaraConsultas"));
}

} // namespace

// The four fields are written in order, each blank-filled to its width, then CR LF. DesdeBytes
// reads them back at fixed offsets, so this order and these widths must stay in step with those
// offsets.
QByteArray MascaraConsulta::ABytes() const
{
    QByteArray b;
    b.reserve(LargoRegistro);
    b += campoFijo(Nombre, LargoNombre);
    b += campoFijo(Tabla, LargoTabla);
    b += campoFijo(Campos, LargoCampos);
    b += campoFijo(Extra, LargoExtra);
    b += "\r\n";
    return b;
}

// Fields are read at offsets 0, 100, 200 and 700 and are not trimmed, so they come back with the
// blanks campoFijo added. A shorter input gives shorter or empty fields.
MascaraConsulta MascaraConsulta::DesdeBytes(const QByteArray& bytes)
{
    MascaraConsulta m;
    m.Nombre = plat::FromCp1252(bytes.mid(0, LargoNombre));
    m.Tabla = plat::FromCp1252(bytes.mid(100, LargoTabla));
    m.Campos = plat::FromCp1252(bytes.mid(200, LargoCampos));
    m.Extra = plat::FromCp1252(bytes.mid(700, LargoExtra));
    return m;
}

QString RutaMascaraConsultas()
{
    return plat::AppFiles::PathFor(QStringLiteral("consultas.zbw"));
}

std::vector<MascaraConsulta> MascarasPorDefecto()
{
    // Nombre and Campos are trimmed but Tabla is not, so the trailing blanks of V_TA_Tareas stay
    // until campoFijo pads the field anyway. Extra stays empty and is written as blanks.
    auto m = [](const char* nombre, const char* tabla, const char* campos) {
        MascaraConsulta r;
        r.Nombre = vb::Trim(QString::fromLatin1(nombre));
        r.Tabla = QString::fromLatin1(tabla);
        r.Campos = vb::Trim(QString::fromLatin1(campos));
        return r;
    };
    return {
        m("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"),
        m("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"),
        m("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"),
        m("CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"),
        m("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"),
        m("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"),
        m("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"),
        m("CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"),
        m("TAREAS", "V_TA_Tareas  ", "|Descripcion|IdTarea| "),
        m("UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"),
        m("DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"),
    };
}

void AgregarMascaraConsulta(const QString& ruta, const MascaraConsulta& mascara)
{
    // each record goes after the last complete one, over an incomplete tail
    if (!plat::AppFiles::AppendText(ruta, mascara.ABytes(), false, MascaraConsulta::LargoRegistro))
        throw errorArchivo(ruta);
}

void CrearMascaraConsultas(const QString& rutaDada)
{
    // An empty path means the default file. The eleven defaults are appended after whatever the
    // file already holds, and a failed write throws after the earlier records are already stored.
    const QString ruta = rutaDada.isEmpty() ? RutaMascaraConsultas() : rutaDada;
    for (const MascaraConsulta& m : MascarasPorDefecto())
        AgregarMascaraConsulta(ruta, m);
}

std::vector<MascaraConsulta> LeerMascarasConsultas(const QString& ruta)
{
    std::vector<MascaraConsulta> r;
    QByteArray bytes;
    if (!plat::AppFiles::ReadWhole(ruta, &bytes))
        return r;
    // Only whole records are read: a 2500-byte file gives two records (2404 bytes), and the 96
    // trailing bytes are ignored. A file that cannot be read gives an empty list.
    for (qsizetype inicio = 0; inicio + MascaraConsulta::LargoRegistro <= bytes.size();
         inicio += MascaraConsulta::LargoRegistro)
        r.push_back(MascaraConsulta::DesdeBytes(bytes.mid(inicio, MascaraConsulta::LargoRegistro)));
    return r;
}
