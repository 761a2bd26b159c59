#pragma once
// What the voided-voucher benchmarks share: their start (platform, sizes, runs), a
// store file made from the project's schema with the rows a store run needs, and the
// form started on it with a header for a range of numbers.
#include "bench/BenchSqlite.h"
#include "platform/AppFiles.h"
#include "vouchers/FrmQuelvani.h"
#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// Benchmarks draw on the offscreen platform unless told otherwise; call before the
// application object is made.
inline void PlataformaOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The sizes given on the command line, or the defaults.
inline std::vector<int> Tamanos(int argc, char** argv, std::vector<int> defecto)
{
    std::vector<int> tamanos;
    for (int i = 1; i < argc; ++i)
        tamanos.push_back(std::atoi(argv[i]));
    return tamanos.empty() ? defecto : tamanos;
}

// Runs of each size (BENCH_REPETICIONES, 3 when not set).
inline int Repeticiones()
{
    const int n = qEnvironmentVariableIntValue("BENCH_REPETICIONES");
    return n > 0 ? n : 3;
}

inline const char* kFilas = R"SQL(
INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio) VALUES ('ana', 1, '   1');
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES ('CuentaConsunmidorFinal', 'CF0001', '');
INSERT INTO V_TA_UnidadNegocio (CODIGO, DESCRIPCION) VALUES ('   1', 'CASA CENTRAL');
INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO) VALUES ('CF0001', 'CONSUMIDOR FINAL', '0'), ('C002', 'CLIENTE DOS', '20-12345678-9');
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('  FC', 'VT');
INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('VT', 'VENTAS');
INSERT INTO MV_EJERCICIOS (Periodo, [FECHA DESDE], [FECHA HASTA]) VALUES (2024, '2024-01-01 00:00:00', '2024-12-31 00:00:00');
)SQL";

inline QString Leer(const QString& ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(ruta));
        std::exit(2);
    }
    return QString::fromUtf8(f.readAll());
}

// A store file with the schema and the rows above.
inline void CrearStore(const QString& archivo)
{
    const QString src = QStringLiteral(DORVAMEX_SOURCE_DIR);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    exec(db, Leer(src + QStringLiteral("/store/schema.sql")).toUtf8().constData());
    exec(db, kFilas);
    sqlite3_close(db);
}

// The form started on the store <carpeta>/<base>.sqlite, its header holding the
// numbers desde..hasta of FC 0002 A for customer C002.
inline void AbrirFormulario(FrmQuelvani& frm, const QString& carpeta, const QString& base, long long desde,
                            long long hasta)
{
    plat::AppFiles::SetProgramFolder(carpeta);
    frm.Form_Load(QStringLiteral("@Server=file:%1;@DbName=%2;@Usuario=ana;@Password=x;@Caja=1;").arg(carpeta, base));
    frm.Campo(QStringLiteral("FECHA"))->setText(QStringLiteral("05/03/2024"));
    frm.Campo(QStringLiteral("SUCURSAL"))->setText(QStringLiteral("2"));
    frm.Campo(QStringLiteral("LETRA"))->setText(QStringLiteral("A"));
    frm.Campo(QStringLiteral("NRO_DESDE"))->setText(QString::number(desde));
    frm.Campo(QStringLiteral("NRO_HASTA"))->setText(QString::number(hasta));
    frm.Campo(QStringLiteral("CUENTA"))->setText(QStringLiteral("C002"));
}

} // namespace bench
