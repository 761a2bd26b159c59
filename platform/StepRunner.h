#pragma once
// The program's procedures guard their statements with an error handler that asks
// a reporter what to do: 4 runs the failing step again, 5 goes on with the next
// step, any other answer leaves the procedure.
#include "platform/AppError.h"
#include <functional>
#include <vector>

namespace plat {

constexpr int ActionRetry = 4;
constexpr int ActionNext = 5;

using Step = std::function<void()>;
using Reporter = std::function<int(const AppError&)>;

// Thrown by a step to leave the procedure at once without an error (an "Exit Sub").
struct LeaveProcedure {};

// How often answer 4 may run one step again before the step is given up, so that a
// step failing the same way every time cannot hold the program in a loop.
constexpr int kRetryBound = 100;

// How a guarded step ended: it ran, answer 5 passed over it, or another answer left.
enum class StepEnd { Ran, Skipped, Left };

// Runs one step; when it raises an AppError, asks the reporter: 4 runs it again (at
// most maxRetries times; 0 = no bound), 5 passes over it, any other answer leaves.
// A LeaveProcedure, or any exception that is not an AppError, passes to the caller.
StepEnd RunRetrying(const Step& step, const Reporter& report, int maxRetries = kRetryBound);

// Runs the steps in order. Returns true when every step ran (or was skipped by
// answer 5), false when a reporter answer left the procedure or a step left.
// maxRetries bounds answer 4 per step so a scripted reporter cannot loop forever;
// the operator's real answer is never bounded (0 = unbounded).
bool RunSteps(const std::vector<Step>& steps, const Reporter& report, int maxRetries = 0);

// Runs one step of a procedure that goes on after an error: an AppError the step
// raises is passed over. True when the step ran through. Only AppError is caught: a
// LeaveProcedure or any other exception (out of memory) passes to the caller.
bool GoOnAfterError(const Step& step);

} // namespace plat
