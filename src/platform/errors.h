// Error codes, operation sites and the one armed error handler.
//
// No operation of the PC returns an error result. An operation that fails calls
// RaiseError with its code and the site the program passed in. RaiseError hands both
// to the armed handler, which either returns (the operation then repeats itself),
// or throws (a fallback, the main menu, the end of the program).
#pragma once

#include <type_traits>

enum class ErrorCode : int {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DivisionByZero = 11,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIOError = 57,
  FileAlreadyExists = 58,
  DiskFull = 61,
  InputPastEnd = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  DiskWriteProtected = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
};

// The identity of a guarded operation: a stable number shown on the fatal-error screen.
// The program names its sites in an enum (base/sites.h); any enum converts.
struct OperationSite {
  int number = 0;
  constexpr OperationSite() = default;
  constexpr explicit OperationSite(int n) : number(n) {}
  template <class E>
  requires std::is_enum_v<E>
  constexpr OperationSite(E e) : number(static_cast<int>(e)) {}  // NOLINT: implicit on purpose
  friend constexpr bool operator==(OperationSite, OperationSite) = default;
};

// Sites of console operations that the program calls without a site of its own
// (they fail only on an argument out of range, error 5).
namespace console_site {
inline constexpr OperationSite SetCursor{901};
inline constexpr OperationSite DrawLine{902};
inline constexpr OperationSite PutImage{903};
inline constexpr OperationSite GetImage{904};
inline constexpr OperationSite ToWhole{905};
inline constexpr OperationSite PrintText{906};
inline constexpr OperationSite ReadScreenChar{907};
}  // namespace console_site

using ErrorHandler = void (*)(ErrorCode code, OperationSite site);

// Arms the handler: start-up arms the program's recovery, and so does each run without
// keys for as long as it lasts. Passing nullptr disarms it, so that a failure throws
// UnhandledError to the caller instead: main and a run without keys do so once the program
// has ended, before they close the files it left open; the platform's tests run disarmed.
void ArmErrorHandler(ErrorHandler handler);

// Hands the failure to the armed handler. Returns when the handler asks for a retry.
// Without an armed handler it throws UnhandledError.
void RaiseError(ErrorCode code, OperationSite site);

// Thrown by RaiseError when no handler is armed (platform unit tests rely on it).
struct UnhandledError {
  ErrorCode code;
  OperationSite site;
};

// Called by each guarded operation (every operation that takes a site) once per call,
// before its first attempt; its retries do not call it again.
void GuardedOperation(OperationSite site);
// What GuardedOperation hands the site to: the tests' support sets it, to fail a chosen
// operation or to see the sites go by (tests/support/operation_faults.h); the program
// never does. nullptr: nothing.
using GuardedOperationHook = void (*)(OperationSite site);
void SetGuardedOperationHook(GuardedOperationHook hook);
