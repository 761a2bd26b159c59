#pragma once
// A small store for the voided-voucher form: one user, the final-consumer setting,
// two business units, two customers, the sales journal of FC, fiscal year 2024, and
// a real sale FC 0002-00000001 A (entry 41 of March 2024) that deletion must leave.
#include "tests/support/TestStore.h"
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace fixture {

inline const char* kFilas = R"SQL(
INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio) VALUES ('ana', 1, '   1');
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES ('CuentaConsunmidorFinal', 'CF0001', '');
INSERT INTO V_TA_UnidadNegocio (CODIGO, DESCRIPCION) VALUES ('   1', 'CASA CENTRAL'), ('   2', 'NORTE');
INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO, Dada_De_Baja) VALUES
    ('CF0001', 'CONSUMIDOR FINAL', '0', 0),
    ('C002', 'CLIENTE DOS', '20-12345678-9', 0);
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('  FC', 'VT');
INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('VT', 'VENTAS');
INSERT INTO MV_EJERCICIOS (Periodo, [FECHA DESDE], [FECHA HASTA]) VALUES (2024, '2024-01-01 00:00:00', '2024-12-31 00:00:00');
INSERT INTO MV_ASIENTOS (Fecha, FechaSubDiario, Mes_Operativo, [NUMERO ASIENTO], Cuenta, Secuencia, [Debe-Haber], Importe,
    Periodo, TC, Sucursal, Numero, LETRA, TIPO_REG, Detalle) VALUES
    ('2024-03-01 00:00:00', '2024-03-01 00:00:00', 3, 41, 'C002', 1, 'D', 1210, 2024, 'FC', '0002', '00000001', 'A', 'VT', 'VENTA'),
    ('2024-03-01 00:00:00', '2024-03-01 00:00:00', 3, 41, '4.1.01', 2, 'H', 1210, 2024, 'FC', '0002', '00000001', 'A', 'VT', 'VENTA');
INSERT INTO V_MV_CPTE (FECHA, TC, IdComprobante, IdComplemento, Cuenta, Nombre, Observaciones, ANULADA) VALUES
    ('2024-03-01 00:00:00', 'FC', '000200000001A', '1', 'C002', 'CLIENTE DOS', 'VENTA', 0),
    ('2024-03-01 00:00:00', 'FC', '000200000001A', '2', 'C002', 'CLIENTE DOS', 'Dorvamex', 0);
)SQL";

// The store with the schema and the rows above.
inline std::unique_ptr<testing_support::TestStore> CrearStore()
{
    auto s = std::make_unique<testing_support::TestStore>(QStringLiteral("PRUEBA"));
    s->exec(QString::fromUtf8(kFilas));
    return s;
}

// The suite's command line for the store, as user ana.
inline QString LineaComando(const testing_support::TestStore& s)
{
    return QStringLiteral("@Server=%1;@DbName=%2;@Usuario=ana;@Password=x;@Caja=1;brin@").arg(s.server(), s.name());
}

// Rows of a query read straight from the file (each row's values in order).
QList<QVariantList> Filas(const testing_support::TestStore& s, const QString& sql);
QVariant Valor(const testing_support::TestStore& s, const QString& sql);

// Starts the run's services on the store (program folder in the store's folder) and
// stops them again.
void Iniciar(const testing_support::TestStore& s);
void Detener();

} // namespace fixture
