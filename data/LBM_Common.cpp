/*
 * Reads and appends the registered-connections file. RutaArchivo picks the path, either the
 * override from SetRutaArchivo or the application-file default. LeerRegistros turns each non-blank
 * line into trimmed comma-separated fields. RegistrarBaseEnArchivo builds one line, checks every
 * field with CampoValido so it cannot break the comma and line layout that LeerRegistros parses
 * back, and appends it. SepararPuerto reads back the server field that the writer composes.
 */
#include "data/LBM_Common.h"
#include "platform/Ado.h"
#include "platform/AppError.h"
#include "platform/AppFiles.h"
#include "platform/IniFile.h"
#include "platform/brindel/Brindel2.h"
#include <QFileInfo>

namespace bases {

namespace {
QString gRuta;
}

QString RutaArchivo()
{
    return gRuta.isEmpty() ? plat::AppFiles::PathFor(QStringLiteral("BASES.TXT")) : gRuta;
}

void SetRutaArchivo(const QString& ruta) { gRuta = ruta; }

std::vector<QStringList> LeerRegistros(const QString& ruta)
{
    std::vector<QStringList> registros;
    QByteArray bytes;
    // A missing path, a directory or a failed read all give an empty result rather than an error.
    if (!QFileInfo(ruta).isFile() || !plat::AppFiles::ReadWhole(ruta, &bytes))
        return registros;
    const QString texto = plat::FromUtf8OrCp1252(bytes);
    for (QString linea : texto.split(QLatin1Char('\n'))) {
        // Splitting on LF and chopping a trailing CR accepts both CRLF and LF files.
        if (linea.endsWith(QLatin1Char('\r')))
            linea.chop(1);
        if (linea.trimmed().isEmpty())
            continue;
        QStringList campos;
        for (const QString& c : linea.split(QLatin1Char(',')))
            campos << c.trimmed();
        registros.push_back(campos);
    }
    return registros;
}

bool CampoValido(const QString& texto)
{
    return !texto.contains(QLatin1Char(',')) && !texto.contains(QLatin1Char('"')) && !texto.contains(QLatin1Char('\r'))
        && !texto.contains(QLatin1Char('\n'));
}

QString SepararPuerto(const QString& servidor, QString* puerto)
{
    if (puerto)
        puerto->clear();
    int desde = 0;
    // Embedded servers come back whole, with the port left empty.
    if (ado::EmbeddedServer(servidor))
        return servidor;
    // The leading '#' that RegistrarBaseEnArchivo writes for Oracle is skipped by the colon
    // search. For example, "#srv/svc:" gives server "#srv/svc" and an empty port.
    if (servidor.startsWith(QLatin1Char('#')))
        desde = 1;
    const int p = servidor.indexOf(QLatin1Char(':'), desde);
    if (p < 0)
        return servidor;
    if (puerto)
        *puerto = servidor.mid(p + 1);
    return servidor.left(p);
}

} // namespace bases

void RegistrarBaseEnArchivo(const QString& Nombre, const QString& DbName, const QString& Usuario,
                            const QString& Password, const QString& Servidor, const QString& Extra, bool EsOracle)
{
    brindel::Utilidades util;
    // For example, EsOracle with Servidor "srv" and Extra "svc" gives "#srv/svc:".
    QString servidor = (EsOracle ? QStringLiteral("#") : QString()) + Servidor;
    if (!Extra.isEmpty())
        servidor += QStringLiteral("/") + Extra + QStringLiteral(":");
    // Fields are validated after trimming and encoding, so the encoded password must also be free
    // of commas, quotes and line breaks.
    const QStringList campos = {Nombre.trimmed(), DbName.trimmed(), Usuario.trimmed(), util.Encriptar(Password),
                                servidor.trimmed()};
    for (const QString& c : campos)
        if (!bases::CampoValido(c))
            throw plat::AppError(plat::err::InvalidProcedureCall,
                                 QStringLiteral("Los datos de la conexion no pueden contener comas, comillas ni saltos de linea"),
                                 QStringLiteral("RegistrarBaseEnArchivo"));
    const QByteArray linea = (campos.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
    const QString ruta = bases::RutaArchivo();
    // The file holds credentials: owner-only, and never written through a link.
    if (!plat::AppFiles::AppendText(ruta, linea, true))
        throw plat::AppError(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta,
                             QStringLiteral("RegistrarBaseEnArchivo"));
}
