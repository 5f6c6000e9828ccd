// A chosen failure at the n-th guarded operation, and an observer of the sites, through
// the platform's hook on every guarded operation (platform/errors.h).
//
// Every operation that takes a site counts itself once per call (its retries are not
// counted again), from 1 after the last FailOperationAt. The n-th fails once with `code`
// before it is tried, exactly as a real failure of its first attempt would; n = 0 fails
// none. With FailAction::Stop the process stops itself there instead (SIGSTOP), for a
// test that kills it at that instant; continued, it goes on with the operation. An
// observer, when set, is told the site of every counted operation.
#pragma once

#include "platform/errors.h"

enum class FailAction { Raise, Stop };
void FailOperationAt(long n, ErrorCode code, FailAction action = FailAction::Raise);
long GuardedOperationCount();
using GuardedObserver = void (*)(OperationSite site);
void ObserveGuardedOperations(GuardedObserver observer);  // nullptr: none
