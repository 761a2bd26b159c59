-- Store of the voided-voucher program: tables, keys and restricted views.
-- Loads in the plain sqlite3 shell: sqlite3 NAME.sqlite < store/schema.sql
--
-- Conventions:
-- * Types are spelled as SQL Server holds them; the data layer derives field
--   kinds and enforces declared text lengths from these names.
-- * Every text column is COLLATE NOCASE; the program's own connections replace
--   NOCASE by SQL Server's comparison (case and accents folded, trailing blanks
--   ignored), so keep key data plain ASCII where the shell also writes it.
-- * Dates are ISO text 'YYYY-MM-DD HH:MM:SS' in DATETIME columns; the text date
--   columns of the access log and the error table keep 'dd/mm/yy hh:mm'.
-- * Names that are views elsewhere in the suite (V_..., VT_CLIENTES,
--   Ve_SaldosCta, VE_CPTES_...) are plain tables here; only the SS_ views and the
--   article views over V_MA_ARTICULOS are views.

-- The store keeps a write-ahead log (kept in the file; the program sets it too,
-- with synchronous FULL): a store for one machine, on a local disk.
PRAGMA journal_mode = WAL;

-- ---------------------------------------------------------------------------
-- Users, configuration, access log, menu, script errors
-- ---------------------------------------------------------------------------

-- Users of the suite: administrator flag, business unit, numbering defaults.
CREATE TABLE TA_USUARIOS (
    Nombre VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Administrador INT NOT NULL DEFAULT 0,
    UNegocio CHAR(4) COLLATE NOCASE,
    verproforma BIT,
    sucot CHAR(4) COLLATE NOCASE,
    letot CHAR(1) COLLATE NOCASE,
    AnulaBonos VARCHAR(10) COLLATE NOCASE
);

-- Key/value settings (also the settings table of the statistics store).
CREATE TABLE TA_CONFIGURACION (
    CLAVE VARCHAR(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
    VALOR VARCHAR(255) COLLATE NOCASE,
    ValorAux VARCHAR(255) COLLATE NOCASE,
    Grupo VARCHAR(50) COLLATE NOCASE,
    PoliticaNegocio BIT
);

-- One row per program run: machine, user, program, task, entry and exit time.
CREATE TABLE CONTROL_ACCESO (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Maquina VARCHAR(50) COLLATE NOCASE,
    Usuario VARCHAR(50) COLLATE NOCASE,
    Formulario VARCHAR(100) COLLATE NOCASE,
    Tarea VARCHAR(100) COLLATE NOCASE,
    Ingreso VARCHAR(14) COLLATE NOCASE,
    NombreUsuario VARCHAR(50) COLLATE NOCASE,
    EGRESO VARCHAR(14) COLLATE NOCASE
);

-- Menu tasks granted to each user.
CREATE TABLE TA_TAREAS (
    USUARIO VARCHAR(50) COLLATE NOCASE NOT NULL,
    TAREA VARCHAR(20) COLLATE NOCASE NOT NULL,
    PRIMARY KEY (USUARIO, TAREA)
);

-- Menu entries of the suite: key, program launched, caption.
CREATE TABLE TA_MENU (
    Clave VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Proceso VARCHAR(255) COLLATE NOCASE,
    Nombre VARCHAR(100) COLLATE NOCASE
);

-- Scripts that failed and were rolled back, with the error they raised.
CREATE TABLE AUX_ERR (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Proceso VARCHAR(50) COLLATE NOCASE,
    fecha VARCHAR(20) COLLATE NOCASE,
    Error INT,
    Descripcion VARCHAR(250) COLLATE NOCASE,
    SQL TEXT COLLATE NOCASE,
    pc VARCHAR(50) COLLATE NOCASE,
    Usuario VARCHAR(50) COLLATE NOCASE
);

-- ---------------------------------------------------------------------------
-- Voucher books and numbering
-- ---------------------------------------------------------------------------

-- Voucher books: per type (4-wide code) and book number, one number range per letter.
CREATE TABLE V_TA_CPTE (
    CODIGO CHAR(4) COLLATE NOCASE NOT NULL,
    TALONARIO SMALLINT NOT NULL,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE,
    UNEGOCIO CHAR(4) COLLATE NOCASE,
    Letras VARCHAR(7) COLLATE NOCASE,
    Modificanumeracion BIT,
    EXTERNO BIT,
    Sistema VARCHAR(20) COLLATE NOCASE,
    fechahora_modificacion VARCHAR(20) COLLATE NOCASE,
    A_SUC_DEFAULT INT,
    A_NRO_DESDE INT,
    A_NRO_HASTA INT,
    A_ULTIMO_NRO INT,
    AVence DATETIME,
    B_SUC_DEFAULT INT,
    B_NRO_DESDE INT,
    B_NRO_HASTA INT,
    B_ULTIMO_NRO INT,
    BVence DATETIME,
    C_SUC_DEFAULT INT,
    C_NRO_DESDE INT,
    C_NRO_HASTA INT,
    C_ULTIMO_NRO INT,
    CVence DATETIME,
    E_SUC_DEFAULT INT,
    E_NRO_DESDE INT,
    E_NRO_HASTA INT,
    E_ULTIMO_NRO INT,
    EVence DATETIME,
    R_SUC_DEFAULT INT,
    R_NRO_DESDE INT,
    R_NRO_HASTA INT,
    R_ULTIMO_NRO INT,
    RVence DATETIME,
    X_SUC_DEFAULT INT,
    X_NRO_DESDE INT,
    X_NRO_HASTA INT,
    X_ULTIMO_NRO INT,
    XVence DATETIME,
    M_SUC_DEFAULT INT,
    M_NRO_DESDE INT,
    M_NRO_HASTA INT,
    M_ULTIMO_NRO INT,
    MVence DATETIME,
    PRIMARY KEY (CODIGO, TALONARIO)
);

-- Voucher-type books kept per accounting system (fallback of V_TA_CPTE).
CREATE TABLE TA_Comprobantes (
    CODIGO CHAR(4) COLLATE NOCASE NOT NULL,
    SISTEMA VARCHAR(20) COLLATE NOCASE NOT NULL,
    TALONARIO SMALLINT NOT NULL,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE,
    UNEGOCIO CHAR(4) COLLATE NOCASE,
    Letras VARCHAR(7) COLLATE NOCASE,
    Modificanumeracion BIT,
    EXTERNO BIT,
    fechahora_modificacion VARCHAR(20) COLLATE NOCASE,
    A_SUC_DEFAULT INT,
    A_NRO_DESDE INT,
    A_NRO_HASTA INT,
    A_ULTIMO_NRO INT,
    AVence DATETIME,
    B_SUC_DEFAULT INT,
    B_NRO_DESDE INT,
    B_NRO_HASTA INT,
    B_ULTIMO_NRO INT,
    BVence DATETIME,
    C_SUC_DEFAULT INT,
    C_NRO_DESDE INT,
    C_NRO_HASTA INT,
    C_ULTIMO_NRO INT,
    CVence DATETIME,
    E_SUC_DEFAULT INT,
    E_NRO_DESDE INT,
    E_NRO_HASTA INT,
    E_ULTIMO_NRO INT,
    EVence DATETIME,
    R_SUC_DEFAULT INT,
    R_NRO_DESDE INT,
    R_NRO_HASTA INT,
    R_ULTIMO_NRO INT,
    RVence DATETIME,
    X_SUC_DEFAULT INT,
    X_NRO_DESDE INT,
    X_NRO_HASTA INT,
    X_ULTIMO_NRO INT,
    XVence DATETIME,
    M_SUC_DEFAULT INT,
    M_NRO_DESDE INT,
    M_NRO_HASTA INT,
    M_ULTIMO_NRO INT,
    MVence DATETIME,
    PRIMARY KEY (CODIGO, SISTEMA, TALONARIO)
);

-- Control rows of voucher numbers used by the accounting system.
CREATE TABLE V_MV_CTROL_CPTE (
    TC CHAR(4) COLLATE NOCASE NOT NULL,
    SUCURSAL CHAR(4) COLLATE NOCASE NOT NULL,
    NUMERO CHAR(8) COLLATE NOCASE NOT NULL,
    LETRA CHAR(1) COLLATE NOCASE NOT NULL
);
CREATE INDEX IX_V_MV_CTROL_CPTE ON V_MV_CTROL_CPTE (TC, SUCURSAL, NUMERO, LETRA);

-- ---------------------------------------------------------------------------
-- Vouchers and accounting entries
-- ---------------------------------------------------------------------------

-- Sales vouchers (voided ones carry ANULADA 1); one row per type, key and complement.
CREATE TABLE V_MV_CPTE (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FECHA DATETIME,
    TC VARCHAR(4) COLLATE NOCASE NOT NULL,
    IdComprobante CHAR(13) COLLATE NOCASE NOT NULL,
    IdComplemento VARCHAR(4) COLLATE NOCASE NOT NULL DEFAULT '0',
    Cuenta VARCHAR(20) COLLATE NOCASE,
    Nombre VARCHAR(100) COLLATE NOCASE,
    Observaciones VARCHAR(255) COLLATE NOCASE,
    CondicionIva CHAR(4) COLLATE NOCASE,
    Importe MONEY DEFAULT 0,
    Importe_S_IVA MONEY DEFAULT 0,
    AlicIva NUMERIC(6,2) DEFAULT 0,
    ImporteIVA MONEY DEFAULT 0,
    NetoGravado MONEY DEFAULT 0,
    NetoNoGravado MONEY DEFAULT 0,
    USUARIO VARCHAR(50) COLLATE NOCASE,
    UNEGOCIO CHAR(4) COLLATE NOCASE,
    SUCURSAL CHAR(4) COLLATE NOCASE,
    NUMERO CHAR(8) COLLATE NOCASE,
    LETRA CHAR(1) COLLATE NOCASE,
    ANULADA BIT NOT NULL DEFAULT 0
);
-- A voucher (and so a voided voucher) can be stored only once.
CREATE UNIQUE INDEX UX_V_MV_CPTE_CLAVE ON V_MV_CPTE (TC, IdComprobante, IdComplemento);

-- Accounting-entry lines; an entry is month, register type, period and number.
CREATE TABLE MV_ASIENTOS (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Fecha DATETIME,
    FechaSubDiario DATETIME,
    VENCIMIENTO DATETIME,
    Mes_Operativo SMALLINT NOT NULL,
    [NUMERO ASIENTO] INT NOT NULL,
    Cuenta VARCHAR(20) COLLATE NOCASE,
    Secuencia INT NOT NULL DEFAULT 1,
    CabImporte MONEY DEFAULT 0,
    [Debe-Haber] CHAR(1) COLLATE NOCASE,
    Importe MONEY DEFAULT 0,
    Periodo INT NOT NULL,
    TC VARCHAR(4) COLLATE NOCASE,
    Sucursal CHAR(4) COLLATE NOCASE,
    Numero CHAR(8) COLLATE NOCASE,
    LETRA CHAR(1) COLLATE NOCASE,
    TIPO_REG VARCHAR(4) COLLATE NOCASE NOT NULL DEFAULT '',
    Detalle VARCHAR(255) COLLATE NOCASE,
    CabCuenta VARCHAR(20) COLLATE NOCASE,
    CabNombre VARCHAR(100) COLLATE NOCASE,
    CabCuit VARCHAR(20) COLLATE NOCASE,
    LIVA_TIPO VARCHAR(20) COLLATE NOCASE,
    LIVA_TOTAL MONEY DEFAULT 0,
    LIVA_IMPNETOGRAV MONEY DEFAULT 0,
    LIVA_IMPNETONGRAV MONEY DEFAULT 0,
    LIVA_EXENTO MONEY DEFAULT 0,
    LIVA_IMPIVA MONEY DEFAULT 0,
    LIVA_IMPIVA2 MONEY DEFAULT 0,
    LIVA_IMPIVA3 MONEY DEFAULT 0,
    LIVA_IMPIVA4 MONEY DEFAULT 0,
    LIVA_ImpIVARec MONEY DEFAULT 0,
    LIVA_Ret_Perc MONEY DEFAULT 0,
    LIVA_Ret_IBtos MONEY DEFAULT 0,
    LIVA_Ret_Ganancias MONEY DEFAULT 0,
    LIVA_ALICIVA NUMERIC(6,2) DEFAULT 0,
    USUARIO_LOGEADO VARCHAR(50) COLLATE NOCASE,
    Unegocio CHAR(4) COLLATE NOCASE,
    IdCajas VARCHAR(4) COLLATE NOCASE,
    FechaHora_Grabacion DATETIME,
    Moneda CHAR(4) COLLATE NOCASE,
    Cotizacion NUMERIC(18,4) DEFAULT 1
);
-- One line per entry (month, register type, period, number) and line number.
CREATE UNIQUE INDEX UX_MV_ASIENTOS_RENGLON ON MV_ASIENTOS (Periodo, Mes_Operativo, TIPO_REG, [NUMERO ASIENTO], Secuencia);
CREATE INDEX IX_MV_ASIENTOS_CPTE ON MV_ASIENTOS (TC, Sucursal, Numero, LETRA);

-- Cost-centre split of accounting entries; shares the entry numbering.
CREATE TABLE MV_ASIENTOSCCOSTO (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    MES_OPERATIVO SMALLINT NOT NULL,
    TIPO_REG VARCHAR(4) COLLATE NOCASE NOT NULL DEFAULT '',
    PERIODO INT NOT NULL,
    [NUMERO ASIENTO] INT NOT NULL,
    Secuencia INT DEFAULT 1,
    Cuenta VARCHAR(20) COLLATE NOCASE,
    CCosto VARCHAR(20) COLLATE NOCASE,
    Importe MONEY DEFAULT 0
);
CREATE INDEX IX_MV_ASIENTOSCCOSTO ON MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, TIPO_REG, [NUMERO ASIENTO]);

-- Register type (subsidiary journal) of each voucher type (4-wide code).
CREATE TABLE MA_SUBDIARIOSCOMPROBANTES (
    TC CHAR(4) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Subdiario VARCHAR(4) COLLATE NOCASE
);

-- Subsidiary journals (register types).
CREATE TABLE MA_SUBDIARIOS (
    CODIGO VARCHAR(4) COLLATE NOCASE NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE
);

-- Fiscal years: date range and period number.
CREATE TABLE MV_EJERCICIOS (
    Periodo SMALLINT NOT NULL PRIMARY KEY,
    [FECHA DESDE] DATETIME NOT NULL,
    [FECHA HASTA] DATETIME NOT NULL
);

-- Trips: their voucher keys are checked when numbering type VJ.
CREATE TABLE MV_VIAJES (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    TC VARCHAR(4) COLLATE NOCASE,
    IDCOMPROBANTE CHAR(13) COLLATE NOCASE
);

-- Stock movements: their voucher keys are checked when numbering AJP, AJN, VS, IR.
CREATE TABLE V_MV_STOCK (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    TC VARCHAR(4) COLLATE NOCASE,
    IDCOMPROBANTE CHAR(13) COLLATE NOCASE
);

-- Purchase vouchers: their keys are checked when numbering OC.
CREATE TABLE C_MV_CPTE (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    TC VARCHAR(4) COLLATE NOCASE,
    IDCOMPROBANTE CHAR(13) COLLATE NOCASE,
    SUCURSAL CHAR(4) COLLATE NOCASE,
    NUMERO CHAR(8) COLLATE NOCASE,
    LETRA CHAR(1) COLLATE NOCASE
);

-- ---------------------------------------------------------------------------
-- Accounts, customers, balances
-- ---------------------------------------------------------------------------

-- Ledger accounts, with an optional second code.
CREATE TABLE MA_CUENTAS (
    Codigo VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    CodigoOpcional VARCHAR(20) COLLATE NOCASE,
    Descripcion VARCHAR(100) COLLATE NOCASE,
    TipoVista VARCHAR(2) COLLATE NOCASE,
    MedioDePago VARCHAR(10) COLLATE NOCASE,
    TITULO BIT NOT NULL DEFAULT 0
);

-- Accounts enabled per branch.
CREATE TABLE MA_CUENTASSUC (
    CODIGO VARCHAR(20) COLLATE NOCASE NOT NULL,
    SUCURSAL INT NOT NULL,
    CODIGOOPCIONAL VARCHAR(20) COLLATE NOCASE,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE,
    PRIMARY KEY (CODIGO, SUCURSAL)
);

-- Customers.
CREATE TABLE VT_CLIENTES (
    CODIGO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    CODIGOOPCIONAL VARCHAR(20) COLLATE NOCASE,
    RAZON_SOCIAL VARCHAR(100) COLLATE NOCASE,
    NUMERO_DOCUMENTO VARCHAR(20) COLLATE NOCASE,
    CONTACTO VARCHAR(100) COLLATE NOCASE,
    LIMITE_CREDITO MONEY DEFAULT 0,
    Dada_De_Baja BIT NOT NULL DEFAULT 0
);

-- Suppliers.
CREATE TABLE VT_PROVEEDORES (
    CODIGO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    RAZON_SOCIAL VARCHAR(100) COLLATE NOCASE,
    Dada_De_Baja BIT NOT NULL DEFAULT 0
);

-- Current balance per account.
CREATE TABLE Ve_SaldosCta (
    Cuenta VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Saldo MONEY
);

-- Open debit vouchers per account and salesperson.
CREATE TABLE VE_CPTES_IMPAGOS (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Cuenta VARCHAR(20) COLLATE NOCASE,
    IdVendedor CHAR(4) COLLATE NOCASE,
    SALDO MONEY
);

-- Open credit vouchers per account and salesperson.
CREATE TABLE VE_CPTES_CREDITOS_PENDIENTES (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Cuenta VARCHAR(20) COLLATE NOCASE,
    IdVendedor CHAR(4) COLLATE NOCASE,
    SALDO MONEY
);

-- Cash-book accounts.
CREATE TABLE AC_CUENTASDIARIO (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Cuenta VARCHAR(20) COLLATE NOCASE,
    Descripcion VARCHAR(100) COLLATE NOCASE
);

-- Cash-book accounts per cost centre.
CREATE TABLE AC_CUENTASDIARIO_CCOSTO (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Cuenta VARCHAR(20) COLLATE NOCASE,
    CCosto VARCHAR(20) COLLATE NOCASE,
    Descripcion VARCHAR(100) COLLATE NOCASE
);

-- ---------------------------------------------------------------------------
-- Code tables read by the lookups
-- ---------------------------------------------------------------------------

-- Business units ('   1' form codes).
CREATE TABLE V_TA_UnidadNegocio (
    CODIGO CHAR(4) COLLATE NOCASE NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE
);

-- Articles.
CREATE TABLE V_MA_ARTICULOS (
    IDARTICULO VARCHAR(25) COLLATE NOCASE NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE,
    SUSPENDIDO BIT NOT NULL DEFAULT 0,
    PUNTOPEDIDO MONEY DEFAULT 0,
    Stock MONEY DEFAULT 0,
    PRECIO1 MONEY DEFAULT 0,
    PRECIO2 MONEY DEFAULT 0,
    PRECIO3 MONEY DEFAULT 0,
    PRECIO4 MONEY DEFAULT 0,
    PRECIO5 MONEY DEFAULT 0,
    PRECIO6 MONEY DEFAULT 0,
    PRECIO7 MONEY DEFAULT 0,
    PRECIO8 MONEY DEFAULT 0
);

-- Contacts.
CREATE TABLE MA_CONTACTOS (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nombre_y_Apellido VARCHAR(100) COLLATE NOCASE,
    Domicilio VARCHAR(100) COLLATE NOCASE,
    Localidad VARCHAR(50) COLLATE NOCASE,
    Telefono VARCHAR(30) COLLATE NOCASE
);

-- Salespeople.
CREATE TABLE V_TA_VENDEDORES (
    IDVENDEDOR CHAR(4) COLLATE NOCASE NOT NULL PRIMARY KEY,
    NOMBRE VARCHAR(100) COLLATE NOCASE
);

-- Technicians.
CREATE TABLE V_TA_TECNICOS (
    IDTECNICO CHAR(4) COLLATE NOCASE NOT NULL PRIMARY KEY,
    NOMBRE VARCHAR(100) COLLATE NOCASE
);

-- Maintenance services.
CREATE TABLE V_MA_MANTENIMIENTOS (
    CODIGO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE
);

-- Work tasks.
CREATE TABLE V_TA_Tareas (
    IdTarea VARCHAR(10) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(100) COLLATE NOCASE
);

-- Warehouses and their business unit.
CREATE TABLE V_TA_DEPOSITO (
    IdDeposito CHAR(4) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(100) COLLATE NOCASE,
    UnidadNegocio CHAR(4) COLLATE NOCASE
);

-- Article families; a code's parent is the longest smaller code that starts it.
CREATE TABLE V_TA_FAMILIAS (
    IdFamilia VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(100) COLLATE NOCASE
);

-- Cash registers.
CREATE TABLE V_TA_CAJAS (
    IdCaja VARCHAR(4) COLLATE NOCASE NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(100) COLLATE NOCASE,
    UNEGOCIO CHAR(4) COLLATE NOCASE
);

-- Storage positions.
CREATE TABLE MA_POSICIONES (
    IDPOSICION VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE
);

-- Cost centres.
CREATE TABLE TA_CCOSTO (
    CODIGO VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE NOCASE
);

-- Shortages reported from the article list (F12).
CREATE TABLE V_MV_FALTANTES (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FechaHora VARCHAR(30) COLLATE NOCASE,
    IdArticulo CHAR(25) COLLATE NOCASE,
    Descripcion VARCHAR(100) COLLATE NOCASE,
    Usuario VARCHAR(50) COLLATE NOCASE
);

-- Columns chosen on the paged grid, one row per program and user. The program key
-- holds the program's name and command line without its connection values.
CREATE TABLE TA_CONFIG_FORM (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    FORMULARIO NVARCHAR(100) COLLATE NOCASE NOT NULL,
    USUARIO NVARCHAR(50) COLLATE NOCASE NOT NULL,
    TIPOOBJETO NVARCHAR(50) COLLATE NOCASE,
    NOMBRE NVARCHAR(50) COLLATE NOCASE NOT NULL,
    PROPIEDAD NVARCHAR(50) COLLATE NOCASE,
    DATAFIELD NVARCHAR(50) COLLATE NOCASE,
    VALOR NVARCHAR(4000) COLLATE NOCASE
);
CREATE UNIQUE INDEX UX_TA_CONFIG_FORM ON TA_CONFIG_FORM (FORMULARIO, USUARIO, NOMBRE);

-- ---------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------

-- Article lists the lookups query instead of the article table.
CREATE VIEW VT_MA_ARTICULOS AS SELECT * FROM V_MA_ARTICULOS;
CREATE VIEW Stk_ma_articulos AS SELECT * FROM V_MA_ARTICULOS;

-- Restricted views read by users who are not administrators; here they show every row.
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS;
CREATE VIEW SS_V_TA_DEPOSITO AS SELECT * FROM V_TA_DEPOSITO;
CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS;
CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS;
CREATE VIEW SS_V_TA_CAJAS AS SELECT * FROM V_TA_CAJAS;
CREATE VIEW SS_AC_CUENTASDIARIO AS SELECT * FROM AC_CUENTASDIARIO;
CREATE VIEW SS_AC_CUENTAS_DIARIO_CCOSTO AS SELECT * FROM AC_CUENTASDIARIO_CCOSTO;

-- ---------------------------------------------------------------------------
-- Indexes for the orders of the lookup lists: each list reads its table in the
-- order of its first field, clients and suppliers without those dropped, articles
-- without the suspended ones; a search may order by another listed field.
-- ---------------------------------------------------------------------------
CREATE INDEX IX_VT_CLIENTES_LISTA ON VT_CLIENTES (Dada_De_Baja, RAZON_SOCIAL);
CREATE INDEX IX_VT_CLIENTES_RAZON_SOCIAL ON VT_CLIENTES (RAZON_SOCIAL);
CREATE INDEX IX_VT_CLIENTES_CONTACTO ON VT_CLIENTES (CONTACTO);
CREATE INDEX IX_VT_PROVEEDORES_LISTA ON VT_PROVEEDORES (Dada_De_Baja, RAZON_SOCIAL);
CREATE INDEX IX_VT_PROVEEDORES_RAZON_SOCIAL ON VT_PROVEEDORES (RAZON_SOCIAL);
CREATE INDEX IX_V_MA_ARTICULOS_LISTA ON V_MA_ARTICULOS (SUSPENDIDO, DESCRIPCION);
CREATE INDEX IX_V_MA_ARTICULOS_DESCRIPCION ON V_MA_ARTICULOS (DESCRIPCION);
CREATE INDEX IX_MA_CONTACTOS_NOMBRE ON MA_CONTACTOS (Nombre_y_Apellido);
CREATE INDEX IX_V_TA_VENDEDORES_NOMBRE ON V_TA_VENDEDORES (NOMBRE);
CREATE INDEX IX_V_TA_TECNICOS_NOMBRE ON V_TA_TECNICOS (NOMBRE);
CREATE INDEX IX_V_MA_MANTENIMIENTOS_DESCRIPCION ON V_MA_MANTENIMIENTOS (DESCRIPCION);
CREATE INDEX IX_MA_CUENTAS_DESCRIPCION ON MA_CUENTAS (Descripcion);
CREATE INDEX IX_V_TA_TAREAS_DESCRIPCION ON V_TA_Tareas (Descripcion);
CREATE INDEX IX_V_TA_UNIDADNEGOCIO_DESCRIPCION ON V_TA_UnidadNegocio (DESCRIPCION);
CREATE INDEX IX_V_TA_DEPOSITO_DESCRIPCION ON V_TA_DEPOSITO (Descripcion);

-- ---------------------------------------------------------------------------
-- Cheque books
-- ---------------------------------------------------------------------------

-- One row per cheque book; ID is the list's paging key. A book number is stored
-- once per book type.
CREATE TABLE V_MV_BONOS (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDBONO INT NOT NULL,
    IDTIPOBONO CHAR(4) COLLATE NOCASE NOT NULL,
    CUENTA VARCHAR(20) COLLATE NOCASE,
    DESCRIPCIONCUENTA VARCHAR(100) COLLATE NOCASE,
    DESDE INT,
    HASTA INT,
    UNITARIO MONEY,
    TOTAL MONEY,
    FECHACARGA DATETIME,
    DIASVENCIMIENTO INT,
    CUENTADEBITO VARCHAR(20) COLLATE NOCASE,
    CUENTACREDITO VARCHAR(20) COLLATE NOCASE,
    USUARIO VARCHAR(50) COLLATE NOCASE,
    ANULADO INT NOT NULL DEFAULT 0,
    IMPRESO INT NOT NULL DEFAULT 0,
    TC VARCHAR(4) COLLATE NOCASE NULL,
    IDCOMPROBANTE CHAR(13) COLLATE NOCASE NULL
);
CREATE UNIQUE INDEX UX_V_MV_BONOS_LIBRO ON V_MV_BONOS (IDTIPOBONO, IDBONO);
-- The voucher of a book's accounting entry belongs to that book alone. Books without
-- an entry (TC and IDCOMPROBANTE NULL) never meet in the key.
CREATE UNIQUE INDEX UX_V_MV_BONOS_COMPROBANTE ON V_MV_BONOS (TC, IDCOMPROBANTE);

-- One row per voucher number of a book, with its EAN-13 code. A number belongs to
-- one book of its type only, so the ranges of stored books never overlap.
CREATE TABLE V_MV_BONOS_DETALLE (
    IDBONO INT NOT NULL,
    IDTIPOBONO CHAR(4) COLLATE NOCASE NOT NULL,
    NUMERO INT NOT NULL,
    IMPRESO INT DEFAULT 0,
    FECHARECEPCION DATETIME NULL,
    EAN13 CHAR(13) COLLATE NOCASE,
    ANULADO INT NOT NULL DEFAULT 0,
    PRIMARY KEY (IDTIPOBONO, IDBONO, NUMERO)
);
CREATE UNIQUE INDEX UX_V_MV_BONOS_DETALLE_NUMERO ON V_MV_BONOS_DETALLE (IDTIPOBONO, NUMERO);
