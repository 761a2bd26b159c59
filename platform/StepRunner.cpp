#include "platform/StepRunner.h"

namespace plat {

AppError CurrentError()
{
    try {
        throw;
    } catch (const AppError& e) {
        return e;
    } catch (const std::exception& e) {
        return AppError(err::InvalidProcedureCall, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return AppError(err::InvalidProcedureCall, QStringLiteral("Error desconocido"));
    }
}

bool RunSteps(const std::vector<Step>& steps, const Reporter& report, int maxRetries)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        int retries = 0;
        for (;;) {
            try {
                steps[i]();
                break;
            } catch (const LeaveProcedure&) {
                return false;
            } catch (...) {
                const AppError e = CurrentError();
                const int action = report ? report(e) : 0;
                if (action == ActionRetry) {
                    if (maxRetries == 0 || retries++ < maxRetries)
                        continue;
                    return false;
                }
                if (action == ActionNext)
                    break;
                return false;
            }
        }
    }
    return true;
}

} // namespace plat
