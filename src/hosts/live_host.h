// What the hosts a person watches share: the pace at which a working program looks at its
// host, the wait for the next event between two looks at the end signals, and the clock.
#pragma once

#include "platform/host.h"

// Milliseconds of a clock that only goes forward.
long long NowMs();

// A host of a person's: the terminal, the window, the browser page. Pump and WaitEvent end
// the run at an end signal (hosts/end_signals.h) and otherwise leave the work to the host.
class LiveHost : public Host {
 public:
  // Check points come thick and fast while the program works: the host is looked at only
  // every PumpIntervalMs.
  static constexpr int PumpIntervalMs = 15;

  void Pump() final;
  void WaitEvent() final;

 protected:
  // Delivers the events waiting and shows what changed, while the program works.
  virtual void PumpNow() = 0;
  // Shows the screen and blocks until an event comes (or an end signal wakes the wait);
  // delivers what came.
  virtual void AwaitEvent() = 0;
  // After the wait: delivers what came meanwhile and shows the screen.
  virtual void TakeEvents() = 0;

 private:
  long long lastPump_ = 0;
};
