-- Demo rows for the voided-voucher program and the cheque-book module: enough to
-- start either as user "demo" (who may void cheque books; "ana" may not)
-- and to store, print and void books or a range of voided vouchers.
-- Loads after schema.sql: sqlite3 NAME.sqlite < store/demo.sql
-- Settings left out on purpose take their defaults: CFondo (cyan focus
-- background), CLetra (black focus text), TopConsArt (1000 rows per lookup).

BEGIN TRANSACTION;

-- Users: both are administrators of business unit '   1'.
INSERT INTO TA_USUARIOS (Nombre, Administrador, UNegocio, verproforma, sucot, letot, AnulaBonos) VALUES
    ('demo', 1, '   1', 0, NULL, NULL, 'SI'),
    ('ana', 1, '   1', 0, NULL, NULL, 'NO');

-- Settings the program reads.
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux, Grupo, PoliticaNegocio) VALUES
    ('CuentaConsunmidorFinal', 'CF0001', '', 'Ventas', 0),
    ('FECHAOPERDESDE', '01/01/2024', '', 'Fechas', 0),
    ('FECHAOPERHASTA', '31/12/2027', '', 'Fechas', 0),
    ('SS_CONFIDENCIALIDAD', 'NO', '', 'Seguridad', 0),
    ('SS_BloqueoActivo', 'NO', '', 'Seguridad', 0),
    ('UTILIZARFECHADIA', 'NO', '', 'Fechas', 0),
    ('PERIODO', '2025', '', 'Contabilidad', 0),
    ('USACCOSTO', 'NO', '', 'Contabilidad', 0),
    ('TituloClientes', '113', '', 'Ventas', 0),
    ('TituloProveedores', '211', '', 'Compras', 0),
    ('UsaConsultaLike', 'NO', '', 'Consultas', 0),
    ('MostrarStockenConsultas', 'NO', '', 'Consultas', 0),
    ('CantidadDecimales', '2', '', 'General', 0),
    ('CONDIVAEMPRESA', '1', '', 'General', 0),
    ('Top_Default', '1000', '', 'Consultas', 0),
    ('ModuloOrdenDeTrabajo', 'NO', '', 'General', 0),
    ('THEME', '1', '', 'General', 0);

-- Menu entry of this program and the task granted to the demo users.
INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES
    ('501', 'SHELL:Dorvamex', 'Comprobantes Anulados');
INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES
    ('demo', '501'),
    ('ana', '501');

-- Business units.
INSERT INTO V_TA_UnidadNegocio (CODIGO, DESCRIPCION) VALUES
    ('   1', 'CASA CENTRAL'),
    ('   2', 'NORTE');

-- Customers; CF0001 is the configured final consumer.
INSERT INTO VT_CLIENTES (CODIGO, CODIGOOPCIONAL, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, LIMITE_CREDITO, Dada_De_Baja) VALUES
    ('CF0001', 'CF', 'CONSUMIDOR FINAL', '0', '', 0, 0),
    ('C002', 'C2', 'CLIENTE DOS', '20-12345678-9', 'JUAN PEREZ', 50000, 0),
    ('C003', 'C3', 'DISTRIBUIDORA DEL NORTE SA', '30-71234567-1', 'MARIA GOMEZ', 250000, 0),
    ('C004', 'C4', 'CLIENTE DADO DE BAJA', '20-22222222-2', '', 0, 1);

-- Ledger accounts (sales side, a customer account and a title account).
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, TipoVista, MedioDePago, TITULO) VALUES
    ('1', '1', 'ACTIVO', NULL, NULL, 1),
    ('1.1.01', '1101', 'CAJA', 'CB', 'EFECTIVO', 0),
    ('1.1.03', '1103', 'DEUDORES POR VENTAS', 'CL', NULL, 0),
    ('4.1.01', '4101', 'VENTAS', 'PE', NULL, 0),
    ('CF0001', 'CF', 'CONSUMIDOR FINAL', 'CL', NULL, 0),
    ('C002', 'C2', 'CLIENTE DOS', 'CL', NULL, 0);
INSERT INTO MA_CUENTASSUC (CODIGO, SUCURSAL, CODIGOOPCIONAL, DESCRIPCION) VALUES
    ('1.1.01', 2, '1101', 'CAJA');

-- Fiscal years.
INSERT INTO MV_EJERCICIOS (Periodo, [FECHA DESDE], [FECHA HASTA]) VALUES
    (2024, '2024-01-01 00:00:00', '2024-12-31 00:00:00'),
    (2025, '2025-01-01 00:00:00', '2025-12-31 00:00:00'),
    (2026, '2026-01-01 00:00:00', '2026-12-31 00:00:00'),
    (2027, '2027-01-01 00:00:00', '2027-12-31 00:00:00');

-- Register types: the sales vouchers post to the sales journal; TKFC has none.
INSERT INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES
    ('VT', 'VENTAS'),
    ('CP', 'COMPRAS');
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES
    ('  FC', 'VT'),
    ('  NC', 'VT'),
    ('  ND', 'VT');

-- Voucher books of the four types the form offers: book 1 serves every
-- business unit from branch 0002, book 2 serves NORTE from branch 0003.
INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, UNEGOCIO, Letras, Modificanumeracion, EXTERNO, Sistema, fechahora_modificacion,
    A_SUC_DEFAULT, A_NRO_DESDE, A_NRO_HASTA, A_ULTIMO_NRO,
    B_SUC_DEFAULT, B_NRO_DESDE, B_NRO_HASTA, B_ULTIMO_NRO,
    C_SUC_DEFAULT, C_NRO_DESDE, C_NRO_HASTA, C_ULTIMO_NRO,
    E_SUC_DEFAULT, E_NRO_DESDE, E_NRO_HASTA, E_ULTIMO_NRO,
    R_SUC_DEFAULT, R_NRO_DESDE, R_NRO_HASTA, R_ULTIMO_NRO,
    X_SUC_DEFAULT, X_NRO_DESDE, X_NRO_HASTA, X_ULTIMO_NRO,
    M_SUC_DEFAULT, M_NRO_DESDE, M_NRO_HASTA, M_ULTIMO_NRO) VALUES
    ('  FC', 1, 'FACTURA DE VENTA', '', 'ABC', 1, 0, 'Ventas', '01/01/25 00:00',
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1,
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1),
    ('  FC', 2, 'FACTURA DE VENTA NORTE', '   2', 'AB', 1, 0, 'Ventas', '01/01/25 00:00',
        3, 1, 99999999, 1, 3, 1, 99999999, 1, 3, 1, 99999999, 1,
        3, 1, 99999999, 1, 3, 1, 99999999, 1, 3, 1, 99999999, 1, 3, 1, 99999999, 1),
    ('  NC', 1, 'NOTA DE CREDITO', '', 'ABC', 1, 0, 'Ventas', '01/01/25 00:00',
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1,
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1),
    ('  ND', 1, 'NOTA DE DEBITO', '', 'ABC', 1, 0, 'Ventas', '01/01/25 00:00',
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1,
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1),
    ('TKFC', 1, 'TK FACTURA', '', 'ABC', 1, 0, 'Ventas', '01/01/25 00:00',
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1,
        2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1, 2, 1, 99999999, 1);

-- Accounting entries already booked in March 2024: entry 41 of the sales
-- journal (its second line is the real sale FC 0002-00000001 A, which a
-- deletion of voided vouchers must leave alone).
INSERT INTO MV_ASIENTOS (Fecha, FechaSubDiario, Mes_Operativo, [NUMERO ASIENTO], Cuenta, Secuencia, CabImporte, [Debe-Haber], Importe,
    Periodo, TC, Sucursal, Numero, LETRA, TIPO_REG, Detalle, CabCuenta, CabNombre, CabCuit, LIVA_TIPO,
    USUARIO_LOGEADO, Unegocio, FechaHora_Grabacion, Moneda, Cotizacion) VALUES
    ('2024-03-01 00:00:00', '2024-03-01 00:00:00', 3, 41, 'C002', 1, 1210, 'D', 1210,
        2024, 'FC', '0002', '00000001', 'A', 'VT', 'VENTA', 'C002', 'CLIENTE DOS', '20-12345678-9', 'Ventas',
        'demo', '   1', '2024-03-01 10:00:00', '   1', 1),
    ('2024-03-01 00:00:00', '2024-03-01 00:00:00', 3, 41, '4.1.01', 2, 1210, 'H', 1210,
        2024, 'FC', '0002', '00000001', 'A', 'VT', 'VENTA', 'C002', 'CLIENTE DOS', '20-12345678-9', 'Ventas',
        'demo', '   1', '2024-03-01 10:00:00', '   1', 1);

-- A few rows for the other lookups.
INSERT INTO V_TA_DEPOSITO (IdDeposito, Descripcion, UnidadNegocio) VALUES
    ('   1', 'DEPOSITO CENTRAL', '   1'),
    ('   2', 'DEPOSITO NORTE', '   2');
INSERT INTO V_TA_CAJAS (IdCaja, Descripcion, UNEGOCIO) VALUES
    ('1', 'CAJA PRINCIPAL', '   1');
INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES
    ('01', 'ALIMENTOS'),
    ('0101', 'ALMACEN'),
    ('0102', 'BEBIDAS'),
    ('02', 'LIMPIEZA');
INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, SUSPENDIDO, PUNTOPEDIDO, Stock, PRECIO1) VALUES
    ('1001', 'YERBA MATE 1 KG', 0, 10, 25, 3500),
    ('1002', 'AGUA MINERAL 2 L', 0, 20, 5, 900);
INSERT INTO V_TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES ('   1', 'VENDEDOR CASA');
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('ADM', 'ADMINISTRACION');

-- Cheque books: account-code prefixes, the proposed ledger accounts, the prefix of
-- the accounts whose books get an accounting entry (voucher type '  CH'), and the
-- company header of the certificates.
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, ValorAux, Grupo, PoliticaNegocio) VALUES
    ('TituloPersonal', '115', '', 'Bonos', 0),
    ('TituloClientesBonos', '1135', '', 'Bonos', 0),
    ('TituloClientesMutuales', '1136', '', 'Bonos', 0),
    ('DiasVencimientoBonos', '30', '', 'Bonos', 0),
    ('PermiteCambiarCuentas', 'NO', '', 'Bonos', 0),
    ('BONOSCuentaADebitar', '1135999', '', 'Bonos', 0),
    ('BONOSCuentaAAcreditar', '2150001', '', 'Bonos', 0),
    ('BONOSCuentaAsientoDirecto', '1135', '', 'Bonos', 0),
    ('BONOS_TC', '  CH', '', 'Bonos', 0),
    ('NOMBRE', 'EMPRESA DEMO SA', '', 'Empresa', 0),
    ('CALLE', 'SAN MARTIN', '', 'Empresa', 0),
    ('NUMERO', '100', '', 'Empresa', 0),
    ('PISO', '', '', 'Empresa', 0),
    ('LOCALIDAD', 'ROSARIO', '', 'Empresa', 0);

-- Accounts of the cheque books: a cheque-book customer with a credit limit of 5000
-- and a balance of 4500, a mutual society without limit, the two ledger accounts
-- the books post to, and a means of payment (which cannot own a book).
INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, TipoVista, MedioDePago, TITULO) VALUES
    ('1135001', 'CB1', 'CLIENTE BONOS SA', 'CB', NULL, 0),
    ('1136001', 'MU1', 'MUTUAL DEL PUERTO', 'CM', NULL, 0),
    ('1135999', NULL, 'BONOS A COBRAR', NULL, NULL, 0),
    ('2150001', NULL, 'BONOS EMITIDOS', NULL, NULL, 0),
    ('1110001', NULL, 'EFECTIVO', NULL, 'EF', 0);
INSERT INTO VT_CLIENTES (CODIGO, CODIGOOPCIONAL, RAZON_SOCIAL, NUMERO_DOCUMENTO, CONTACTO, LIMITE_CREDITO, Dada_De_Baja) VALUES
    ('1135001', 'CB1', 'CLIENTE BONOS SA', '30-70000001-5', '', 5000, 0),
    ('1136001', 'MU1', 'MUTUAL DEL PUERTO', '30-70000002-3', '', 0, 0);
INSERT INTO Ve_SaldosCta (Cuenta, Saldo) VALUES
    ('1135001', 4500),
    ('1136001', 0);

-- The voucher type of the cheque-book entries and its book (letter X, branch 0001).
INSERT INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES ('  CH', 'VT');
INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, UNEGOCIO, Letras, Modificanumeracion, EXTERNO, Sistema, fechahora_modificacion,
    X_SUC_DEFAULT, X_NRO_DESDE, X_NRO_HASTA, X_ULTIMO_NRO) VALUES
    ('  CH', 1, 'EMISION DE CHEQUERAS', '   1', 'X', 0, 0, 'Contable', '01/01/25 00:00', 1, 1, 99999999, 0);

-- Three stored books of the mutual society: book 1 printed, book 2 voided, book 3
-- in force and not printed yet.
INSERT INTO V_MV_BONOS (IDBONO, IDTIPOBONO, CUENTA, DESCRIPCIONCUENTA, DESDE, HASTA, UNITARIO, TOTAL, FECHACARGA, DIASVENCIMIENTO,
    CUENTADEBITO, CUENTACREDITO, USUARIO, ANULADO, IMPRESO, TC, IDCOMPROBANTE) VALUES
    (1, '   1', '1136001', 'MUTUAL DEL PUERTO', 1, 10, 50, 500, '2024-03-01 00:00:00', 30, '1135999', '2150001', 'demo', 0, 1, NULL, NULL),
    (2, '   1', '1136001', 'MUTUAL DEL PUERTO', 11, 20, 50, 500, '2024-03-02 00:00:00', 30, '1135999', '2150001', 'demo', 1, 0, NULL, NULL),
    (3, '   1', '1136001', 'MUTUAL DEL PUERTO', 21, 30, 100, 1000, '2024-03-05 00:00:00', 30, '1135999', '2150001', 'demo', 0, 0, NULL, NULL);
INSERT INTO V_MV_BONOS_DETALLE (IDBONO, IDTIPOBONO, NUMERO, IMPRESO, FECHARECEPCION, EAN13, ANULADO) VALUES
    (1, '   1', 1, 0, NULL, '0000000000017', 0),
    (1, '   1', 2, 0, NULL, '0000000000024', 0),
    (1, '   1', 3, 0, NULL, '0000000000031', 0),
    (1, '   1', 4, 0, NULL, '0000000000048', 0),
    (1, '   1', 5, 0, NULL, '0000000000055', 0),
    (1, '   1', 6, 0, NULL, '0000000000062', 0),
    (1, '   1', 7, 0, NULL, '0000000000079', 0),
    (1, '   1', 8, 0, NULL, '0000000000086', 0),
    (1, '   1', 9, 0, NULL, '0000000000093', 0),
    (1, '   1', 10, 0, NULL, '0000000000109', 0),
    (2, '   1', 11, 0, NULL, '0000000000116', 1),
    (2, '   1', 12, 0, NULL, '0000000000123', 1),
    (2, '   1', 13, 0, NULL, '0000000000130', 1),
    (2, '   1', 14, 0, NULL, '0000000000147', 1),
    (2, '   1', 15, 0, NULL, '0000000000154', 1),
    (2, '   1', 16, 0, NULL, '0000000000161', 1),
    (2, '   1', 17, 0, NULL, '0000000000178', 1),
    (2, '   1', 18, 0, NULL, '0000000000185', 1),
    (2, '   1', 19, 0, NULL, '0000000000192', 1),
    (2, '   1', 20, 0, NULL, '0000000000208', 1),
    (3, '   1', 21, 0, NULL, '0000000000215', 0),
    (3, '   1', 22, 0, NULL, '0000000000222', 0),
    (3, '   1', 23, 0, NULL, '0000000000239', 0),
    (3, '   1', 24, 0, NULL, '0000000000246', 0),
    (3, '   1', 25, 0, NULL, '0000000000253', 0),
    (3, '   1', 26, 0, NULL, '0000000000260', 0),
    (3, '   1', 27, 0, NULL, '0000000000277', 0),
    (3, '   1', 28, 0, NULL, '0000000000284', 0),
    (3, '   1', 29, 0, NULL, '0000000000291', 0),
    (3, '   1', 30, 0, NULL, '0000000000307', 0);

COMMIT;
