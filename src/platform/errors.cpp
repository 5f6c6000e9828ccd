// The one armed error handler. While it runs no function-key handler may run: presses
// made meanwhile are remembered and act at the first check point after it resumes.
#include "platform/errors.h"

#include <csignal>

#include "platform/keyboard.h"

namespace {
ErrorHandler ArmedHandler = nullptr;

long OperationCount = 0;
long FailAt = 0;
ErrorCode FailCode = ErrorCode::DeviceIOError;
FailAction FailWith = FailAction::Raise;
GuardedObserver Observer = nullptr;
}  // namespace

void ArmErrorHandler(ErrorHandler handler) {
  ArmedHandler = handler;
}

void RaiseError(ErrorCode code, OperationSite site) {
  if (ArmedHandler == nullptr) throw UnhandledError{code, site};
  SuspendTraps noHandlersWhileRecovering;
  ArmedHandler(code, site);
}

void FailOperationAt(long n, ErrorCode code, FailAction action) {
  OperationCount = 0;
  FailAt = n;
  FailCode = code;
  FailWith = action;
}

long GuardedOperationCount() {
  return OperationCount;
}

void ObserveGuardedOperations(GuardedObserver observer) {
  Observer = observer;
}

void GuardedOperation(OperationSite site) {
  ++OperationCount;
  if (Observer != nullptr) Observer(site);
  if (FailAt == 0 || OperationCount != FailAt) return;
  FailAt = 0;  // once: a retry then runs for real
  if (FailWith == FailAction::Stop) {
    std::raise(SIGSTOP);
    return;
  }
  RaiseError(FailCode, site);
}
