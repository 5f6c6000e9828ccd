// The one armed error handler. While it runs no function-key handler may run: presses
// made meanwhile are remembered and act at the first check point after it resumes.
#include "platform/errors.h"

#include "platform/keyboard.h"

namespace {
ErrorHandler ArmedHandler = nullptr;
GuardedOperationHook Hook = nullptr;
}  // namespace

void ArmErrorHandler(ErrorHandler handler) {
  ArmedHandler = handler;
}

void RaiseError(ErrorCode code, OperationSite site) {
  if (ArmedHandler == nullptr) throw UnhandledError{code, site};
  SuspendTraps noHandlersWhileRecovering;
  ArmedHandler(code, site);
}

void SetGuardedOperationHook(GuardedOperationHook hook) {
  Hook = hook;
}

void GuardedOperation(OperationSite site) {
  if (Hook != nullptr) Hook(site);
}
