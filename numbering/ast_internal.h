#pragma once
// Shared pieces of the numbering module: the statement guard, recordset opening and
// the small conversions every procedure of the module uses.
#include "data/DataGlobals.h"
#include "platform/Ado.h"
#include "platform/AppError.h"
#include "platform/StepRunner.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ast::detail {

// A read whose failure the data layer or the setting reader has already reported to the
// operator. Callers outside the module see it as the closed-recordset error the next
// read would raise.
class LecturaFallida : public plat::AppError {
public:
    LecturaFallida();
};

// Guards the statements of one procedure: a failure goes to gDB().TratamientoErrores
// with the procedure's name; 4 runs the statement again, 5 goes on with the next one,
// any other answer leaves the procedure (plat::LeaveProcedure). A read already
// reported by AbrirRecordset leaves at once without a second report.
class Guarda {
public:
    explicit Guarda(QString rutina) : rutina_(std::move(rutina)) {}

    // Runs one statement; false when it failed and the answer was "next statement".
    template <class F>
    bool paso(F&& f)
    {
        for (;;) {
            try {
                f();
                return true;
            } catch (const plat::LeaveProcedure&) {
                throw;
            } catch (const LecturaFallida&) {
                fallo = true;
                throw plat::LeaveProcedure{};
            } catch (const plat::AppError& e) {
                fallo = true;
                const int accion = informar(e);
                if (accion == plat::ActionRetry)
                    continue;
                if (accion == plat::ActionNext)
                    return false;
                throw plat::LeaveProcedure{};
            }
        }
    }

    // Reports a failure that no answer can mend, then leaves.
    [[noreturn]] void abandonar(const plat::AppError& e);

    bool fallo = false;   // some statement of the procedure failed

private:
    int informar(const plat::AppError& e);
    QString rutina_;
};

// Opens rs on the statement through gDB().AbrirRecordset (read-only, forward-only unless
// told); throws LecturaFallida when the recordset did not open.
void Abrir(const QString& sql, ado::Recordset& rs, ado::Connection* cn = nullptr, long cursor = 0,
           long bloqueo = 1);

// Text literal contents: apostrophes doubled.
QString Lit(const QString& texto);
// A text holding only digits after trimming (and not empty).
bool SoloDigitos(const QString& texto);
// The leading whole number of a value's text (0 when none).
qint64 Entero(const QVariant& valor);
// The field's value as a date-time: date columns as read, texts day-first or ISO;
// invalid when empty or not a date.
QDateTime AFecha(const QVariant& valor);
// The failure an unknown letter raises.
plat::AppError ErrorLetra(const QString& letra);

} // namespace ast::detail
