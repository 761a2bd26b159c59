#pragma once
// A store for the cheque books: the settings of the module, a cheque-book customer
// (limit 5000, balance 4500), the two ledger accounts, a means of payment, users ANA
// (may void books) and LUIS (may not), fiscal year 2024, the voucher type '  CH' with
// its register type and its voucher book (letter X, branch 1).
#include "tests/support/Globales.h"
#include "tests/support/TestStore.h"
#include "tests/vouchers/Fixture.h"
#include "chequebooks/BonosReportes.h"
#include "platform/ui/ImpresorReportes.h"
#include "platform/Prompter.h"
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace bonosfx {

inline const char* kFilas = R"SQL(
INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio, AnulaBonos) VALUES ('ANA', 1, '   1', 'SI'), ('LUIS', 1, '   1', 'NO');
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux) VALUES
    ('tituloclientes', '113', ''), ('tituloproveedores', '211', ''), ('tituloPersonal', '115', ''),
    ('TituloClientesBonos', '1135', ''), ('TituloClientesMutuales', '1136', ''), ('DiasVencimientoBonos', '30', ''),
    ('PermiteCambiarCuentas', 'NO', ''), ('BONOSCuentaADebitar', '1135999', ''), ('BONOSCuentaAAcreditar', '2150001', ''),
    ('BONOSCuentaAsientoDirecto', '1135', ''), ('BONOS_TC', '  CH', ''), ('FECHAOPERDESDE', '01/01/2000', ''),
    ('FECHAOPERHASTA', '31/12/2099', ''), ('NOMBRE', 'EMPRESA DEMO SA', ''), ('CALLE', 'SAN MARTIN', ''),
    ('NUMERO', '100', ''), ('PISO', '', ''), ('LOCALIDAD', 'ROSARIO', ''), ('CuentaConsunmidorFinal', '1130000', '');
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, TipoVista, MedioDePago, TITULO) VALUES
    ('1135001', 'CB1', 'CLIENTE BONOS SA', 'CB', NULL, 0),
    ('1135999', NULL, 'BONOS A COBRAR', NULL, NULL, 0),
    ('2150001', NULL, 'BONOS EMITIDOS', NULL, NULL, 0),
    ('1110001', NULL, 'EFECTIVO', NULL, 'EF', 0),
    ('2110001', NULL, 'PROVEEDOR UNO', 'XX', NULL, 0),
    ('9990001', NULL, 'OTRA', 'XX', NULL, 0);
INSERT INTO VT_CLIENTES (CODIGO, CODIGOOPCIONAL, RAZON_SOCIAL, LIMITE_CREDITO) VALUES ('1135001', 'CB1', 'CLIENTE BONOS SA', 5000);
INSERT INTO Ve_SaldosCta (Cuenta, Saldo) VALUES ('1135001', 4500);
INSERT INTO MV_EJERCICIOS (Periodo, [FECHA DESDE], [FECHA HASTA]) VALUES (2024, '2024-01-01 00:00:00', '2024-12-31 00:00:00');
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('  CH', 'VT');
INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('VT', 'VENTAS');
INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, UNEGOCIO, Letras, Sistema, X_SUC_DEFAULT, X_NRO_DESDE, X_NRO_HASTA, X_ULTIMO_NRO)
    VALUES ('  CH', 1, '   1', 'X', 'Contable', 1, 1, 99999999, 0);
INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, CUENTA, DESCRIPCIONCUENTA, DESDE, HASTA, UNITARIO, TOTAL, FECHACARGA,
    DIASVENCIMIENTO, ANULADO, IMPRESO) VALUES
    (7, '   1', '1135001', 'CLIENTE BONOS SA', 1, 500, 10, 5000, '2024-03-01 00:00:00', 30, 0, 0);
)SQL";

inline std::unique_ptr<testing_support::TestStore> CrearStore()
{
    auto s = std::make_unique<testing_support::TestStore>(QStringLiteral("BONOS"));
    s->exec(QString::fromUtf8(kFilas));
    return s;
}

inline QString LineaComando(const testing_support::TestStore& s, const QString& usuario = QStringLiteral("ANA"))
{
    return QStringLiteral("@Server=%1;@DbName=%2;@Usuario=%3;@Password=x;@UsuarioLogeado=%3;@Caja=1;brin@")
        .arg(s.server(), s.name(), usuario);
}

// Starts the run's services on the store as the user; fixture::Detener stops them.
void Iniciar(const testing_support::TestStore& s, const QString& usuario = QStringLiteral("ANA"));

// What the tests that print share: clean globals, a scripted prompter, the module's
// report layouts registered, reports written into a folder of their own, and the
// module's store. Subclasses extend SetUp after it.
class ConReportes : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::ReiniciarGlobales();
        plat::SetPrompter(&prompts);
        qputenv("DORVAMEX_CARPETAREPORTES", salida.path().toUtf8());
        bonos::RegistrarReportes();
        store = CrearStore();
    }
    void TearDown() override
    {
        qunsetenv("DORVAMEX_CARPETAREPORTES");
        fixture::Detener();
    }
    int impresos() const { return fixture::Valor(*store, QStringLiteral("SELECT SUM(IMPRESO) FROM V_MV_BONOS")).toInt(); }

    QTemporaryDir salida;
    std::unique_ptr<testing_support::TestStore> store;
    plat::ScriptedPrompter prompts;
};

} // namespace bonosfx
