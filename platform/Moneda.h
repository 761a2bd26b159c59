#pragma once
// Amounts of the store's money type (64 bits, four decimals) held exactly. Typed texts
// are read digit by digit, never through a double, so the largest amounts the type
// holds compare and print as they were typed.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace plat {

// A typed number in plain form: "." as its decimal separator, no digit grouping, no "$".
// "." or "," is the decimal separator; when both appear the last one is and the other
// groups digits; several of one kind group digits. Empty for a blank text.
QString TextoNumerico(const QString& texto);

// Digits grouped by thousands with "." ("2147483647" gives "2.147.483.647"); a leading
// "-" stays in front.
QString AgruparMiles(const QString& digitos);

class Moneda {
public:
    // The largest amount taken, in ten-thousandths: the money type's maximum to the cent.
    static constexpr qint64 kMaximo = Q_INT64_C(9223372036854775800);
    // kMaximo as the operator reads it: "922.337.203.685.477,58".
    static QString TextoMaximo();

    enum class Lectura { Importe, NoNumero, Excedido };
    // Reads a typed amount exactly, rounded half to even to four decimals, into destino.
    // NoNumero for a blank or non-numeric text and Excedido beyond kMaximo either way;
    // destino is left as it was on both.
    static Lectura Leer(const QString& texto, Moneda* destino = nullptr);
    // A stored amount read as a double: its exact value rounded to four decimals;
    // nullopt when it is not finite or beyond kMaximo either way.
    static std::optional<Moneda> DeDoble(double v);

    constexpr Moneda() = default;
    constexpr explicit Moneda(qint64 diezmilesimos) : v_(diezmilesimos) {}
    constexpr qint64 Diezmilesimos() const { return v_; }
    // Plain decimal text: "." as separator, no grouping, no trailing zeros ("1000", "100.01").
    QString Texto() const;

private:
    qint64 v_ = 0;
};

} // namespace plat
