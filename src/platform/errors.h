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

// ---- A test hook: a chosen failure at the n-th guarded operation ----
// Every operation that takes a site counts itself once per call (its retries are not
// counted again), from 1 after the last FailOperationAt. The n-th fails once with `code`
// before it is tried, exactly as a real failure of its first attempt would; n = 0 fails
// none. With FailAction::Stop the process stops itself there instead (SIGSTOP), for a
// test that kills it at that instant; continued, it goes on with the operation. An
// observer, when set, is told the site of every counted operation. Only tests call these:
// no option of the program reaches them.
enum class FailAction { Raise, Stop };
void FailOperationAt(long n, ErrorCode code, FailAction action = FailAction::Raise);
long GuardedOperationCount();
using GuardedObserver = void (*)(OperationSite site);
void ObserveGuardedOperations(GuardedObserver observer);  // nullptr: none
// Called by each guarded operation before its first attempt.
void GuardedOperation(OperationSite site);
