#pragma once
// Two stations storing cheque books on one store file at the same moment: the test
// process is one; the program estacion_bonos, a process of its own with its own
// connection, is the other. Both store the books below.
#include "chequebooks/BonosGrabacion.h"
#include <QString>

namespace bonosfx {

constexpr int kLibrosPorEstacion = 12;

// Book i of station e (1 or 2). The ranges never meet; every third book has no
// accounting entry; station 1 stays in March, station 2 alternates April and March.
inline bonos::LibroNuevo LibroDeEstacion(int e, int i)
{
    bonos::LibroNuevo l;
    l.idBono = QString::number(e * 100 + i);
    l.cuenta = i % 3 == 2 ? QStringLiteral("2110001") : QStringLiteral("1135001");
    l.descripcionCuenta = QStringLiteral("CLIENTE");
    l.desde = QString::number(e * 10000 + i * 10 + 1);
    l.unitario = QStringLiteral("1");
    l.total = QStringLiteral("10");
    l.fechaCarga = e == 2 && i % 2 == 0 ? QStringLiteral("15/04/2024") : QStringLiteral("15/03/2024");
    l.dias = QStringLiteral("30");
    l.cuentaDebito = QStringLiteral("1135999");
    l.cuentaCredito = QStringLiteral("2150001");
    return l;
}

} // namespace bonosfx
