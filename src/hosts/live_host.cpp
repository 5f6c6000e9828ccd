/*
 * Spaces out looks at the host by one shared timestamp, while end signals are checked on every
 * call.
 */
#include "hosts/live_host.h"

#include <chrono>

#include "hosts/end_signals.h"

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void LiveHost::Pump() {
  CheckEndSignal();
  const long long now = NowMs();
  if (now - lastPump_ < PumpIntervalMs) return;
  lastPump_ = now;
  PumpNow();
}

void LiveHost::WaitEvent() {
  CheckEndSignal();
  AwaitEvent();
  CheckEndSignal();
  TakeEvents();
  // Read after the wait, so a Pump less than 15 ms later skips its look.
  lastPump_ = NowMs();
}
