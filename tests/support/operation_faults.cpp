// The chosen failure and the observer of guarded operations.
#include "support/operation_faults.h"

#include <csignal>

namespace {

// Counts guarded operations through one hook and, at the chosen count, raises an error or stops
// the process; both setters install that hook and share these variables, so neither undoes the
// other.
long OperationCount = 0;
long FailAt = 0;
ErrorCode FailCode = ErrorCode::DeviceIOError;
FailAction FailWith = FailAction::Raise;
GuardedObserver Observer = nullptr;

void CountOperation(OperationSite site) {
  ++OperationCount;
  // Told before the failure is raised, so the observer sees the failing site too.
  if (Observer != nullptr) Observer(site);
  if (FailAt == 0 || OperationCount != FailAt) return;
  FailAt = 0;  // once: a retry then runs for real
  if (FailWith == FailAction::Stop) {
    std::raise(SIGSTOP);
    return;
  }
  RaiseError(FailCode, site);
}

}  // namespace

void FailOperationAt(long n, ErrorCode code, FailAction action) {
  SetGuardedOperationHook(CountOperation);
  OperationCount = 0;
  FailAt = n;
  FailCode = code;
  FailWith = action;
}

long GuardedOperationCount() {
  return OperationCount;
}

void ObserveGuardedOperations(GuardedObserver observer) {
  SetGuardedOperationHook(CountOperation);
  Observer = observer;
}
