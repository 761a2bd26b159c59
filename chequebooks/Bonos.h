#pragma once
// The work of the cheque-book entry form that needs no window: the settings it reads,
// the proposals of the next book and first voucher number, the range of a book, the
// check of each field, and the credit-limit warning. Lookups run on the main
// connection; typed values reach SQL as numbers or as escaped literals.
#include <QString>
#include <QStringList>
#include <optional>

namespace bonos {

// The one book type: a 4-wide right-aligned code.
inline const QString kTipoBono = QStringLiteral("   1");
inline const QString kTabla = QStringLiteral("V_MV_BONOS");

namespace msg {
inline const QString TituloCampo = QStringLiteral("Aviso al operador...");
inline const QString TituloCredito = QStringLiteral("ATENCIóN!!!");
inline const QString TituloImpreso = QStringLiteral("AVISO AL OPERADOR");
inline const QString YaImpreso = QStringLiteral("HAY CHEQUERAS CON LA MARCA IMPRESA, NO SE PUEDE REIMPRIMIR EL RANGO DE "
                                                "CHEQUERAS SELECCIONADAS\r\nCONSULTE CON EL ADMINISTRADOR DE SISTEMAS");
inline const QString Asiento = QStringLiteral("Se generará un asiento por la emisión de esta chequera");
inline const QString NoExiste = QStringLiteral("La chequera ingresada no está grabada.");
inline const QString Anulada = QStringLiteral("La chequera está anulada.");
inline const QString NuevoSinGrabar = QStringLiteral(
    "Esta chequera todavía no está grabada: debe grabarla o cancelarla antes de imprimirla o anularla.");
}

// The settings the form reads once when it loads, each as the configuration reader
// returns it (" " for a missing key); only PermiteCambiarCuentas is converted.
struct Configuracion {
    QString tituloClientes, tituloProveedores, tituloPersonal, tituloClientesBonos, tituloClientesMutuales;
    QString diasVencimiento;
    bool permiteCambiarCuentas = false;
    QString cuentaADebitar, cuentaAAcreditar, cuentaAsientoDirecto;
    // False when an account-code prefix could not be read (the reader told why): the
    // prefixes then admit no account, only the kinds do.
    bool prefijosLeidos = true;
    static Configuracion Leer();
};

// ---- proposals ----------------------------------------------------------------------

// The next book number over every type, eight digits ("00000013"); "00000001" when
// none is stored or the read failed.
QString SiguienteIdBono();
// The first voucher number of a new book: one after the highest HASTA of the book type.
long long PrimerNumeroPropuesto();

// ---- numbers ------------------------------------------------------------------------

// The leading whole number of a text (blanks skipped); 0 when none.
long long NumeroLibro(const QString& texto);
// Eight digits with leading zeros.
QString FormatoLibro(long long id);
// True when the code begins with the prefix over the prefix's length, case ignored (an
// empty prefix begins every code).
bool EmpiezaCon(const QString& codigo, const QString& prefijo);
// The account gets an accounting entry: the prefix is set and begins the account.
bool GeneraAsiento(const QString& cuenta, const QString& prefijo);

// Book and voucher numbers and the days to expiry are INT columns.
constexpr long long kMaxNumero = 2147483647;

// A number typed for an INT column (nombre: "El Número Desde") within the column, named
// by its limit; empty when it fits.
QString ValidarNumeroMaximo(double valor, const QString& nombre);
// The book number as NumeroLibro reads it, within the INT column. Empty when good.
QString ValidarNumeroLibro(const QString& texto);

// The amount of a box (nombre: "El Total") within the money type; empty when it fits.
// A text that is no number is left to the range's own checks.
QString ValidarImporte(const QString& texto, const QString& nombre);
// The first number: within the INT column; with `requerido` (a save) also 1 or more.
// Empty when good.
QString ValidarDesde(const QString& texto, bool requerido);
// The days to expiry: a whole number from 0 up, within the INT column. Empty when good.
QString ValidarDiasVencimiento(const QString& texto);

// The most vouchers one book may hold: a book is stored row by row in one transaction,
// and a wider range is refused when it is computed.
constexpr long long kMaxBonosPorLibro = 100000;

// The range of a book from its box texts: HASTA = DESDE + TOTAL / UNITARIO - 1.
struct Rango {
    QString mensaje;          // empty when the range is good
    long long desde = 0;
    long long hasta = 0;
    long long cantidad = 0;
    QString textoCantidad;    // the count as the label shows it
    bool valido() const { return mensaje.isEmpty(); }
};
// The amounts are read exactly as currency (four decimals). Refuses an amount beyond
// the money type, a unit value or total of 0 or less, a first number below 1 or beyond
// kMaxNumero, a quotient that is not whole to two decimals, a count over
// kMaxBonosPorLibro or below 1, and a last number beyond kMaxNumero.
Rango CalcularRango(const QString& desde, const QString& unitario, const QString& total);
// The number of the first stored book of the type (voided ones too) whose range
// shares a number with desde..hasta; empty when none. leido false (and empty) when the
// books could not be read: the reader has told why.
QString LibroSuperpuesto(long long desde, long long hasta, bool& leido);

// ---- field checks -------------------------------------------------------------------

struct Cuenta {
    QString mensaje;        // empty when the account is accepted
    QString codigo;         // the account's main code
    QString descripcion;
    bool valida() const { return mensaje.isEmpty(); }
};
// The customer account of the book: exists (by code or optional code), is no means of
// payment, and is of an allowed kind or begins with one of the five prefixes. An account
// that could not be read is refused with that cause.
Cuenta ValidarCuentaCliente(const QString& texto, const Configuracion& cfg);
// A ledger account (debit or credit): it must exist.
Cuenta ValidarCuentaContable(const QString& texto, bool acreditar);
// The load date: required, a date, inside the operative window. Empty when good.
QString ValidarFechaCarga(const QString& texto);

// The credit-limit warning's text when the customer's balance plus the book's total is
// over its limit, compared exactly in ten-thousandths; nullopt when there is no
// customer, no limit or no excess. When the limit or the balance could not be read (the
// reader has told why), the text that the credit was not checked: a warning too, never a
// refusal. cuenta may become the customer's main code.
std::optional<QString> CreditoExcedido(QString& cuenta, const QString& totalTexto);

// The right to void books of the logged-in user (TA_Usuarios.AnulaBonos).
bool PuedeAnular();

// ---- the print form's range ---------------------------------------------------------

// The range boxes read as book numbers: each a whole number of 1 or more, the first not
// above the last; `requeridos` makes both boxes required (the detail print).
struct RangoImpresion {
    QString mensaje;                 // empty when the boxes are good
    std::optional<long long> desde, hasta;
    bool valido() const { return mensaje.isEmpty(); }
};
RangoImpresion LeerRangoImpresion(const QString& desde, const QString& hasta, bool requeridos);
// The selection formulas of the two prints, written from the parsed numbers.
QString SeleccionDetalle(long long desde, long long hasta);
QString SeleccionCertificados(const RangoImpresion& r);
// The certificate's formula assignments: company name, address and town as configured.
QStringList FormulasCertificado();

} // namespace bonos
