/*
 * Runs guarded procedure steps: RunRetrying repeats one step while the reporter answers 4 after an
 * AppError, RunSteps chains steps and stops at the first Left or LeaveProcedure, and
 * GoOnAfterError answers 5 for every error.
 */
#include "platform/StepRunner.h"

namespace plat {

StepEnd RunRetrying(const Step& step, const Reporter& report, int maxRetries)
{
    for (int retries = 0;; ++retries) {
        try {
            step();
            return StepEnd::Ran;
        } catch (const AppError& e) {
            const int action = report ? report(e) : 0;
            if (action == ActionNext)
                return StepEnd::Skipped;
            // retries counts reruns already made, so maxRetries 2 runs a step at most three times;
            // a null reporter answers 0 and leaves.
            if (action != ActionRetry || (maxRetries != 0 && retries >= maxRetries))
                return StepEnd::Left;
        }
    }
}

bool RunSteps(const std::vector<Step>& steps, const Reporter& report, int maxRetries)
{
    try {
        for (const Step& step : steps)
            if (RunRetrying(step, report, maxRetries) == StepEnd::Left)
                return false;
    } catch (const LeaveProcedure&) {
        return false;
    }
    return true;
}

bool GoOnAfterError(const Step& step)
{
    return RunRetrying(step, [](const AppError&) { return ActionNext; }) == StepEnd::Ran;
}

} // namespace plat
