// What shows the PC to a person or a script and feeds it keys. A host reads the console
// state and presses keys into the keyboard; it never calls into the program.
#pragma once

#include <string>

class Host {
 public:
  virtual ~Host() = default;
  // Delivers waiting events without blocking (PressKey for each key). Called at every
  // check point and poll; also where the host presents a changed screen.
  virtual void Pump() = 0;
  // The program waits for a key and none is queued: block until the next event (a key, a
  // resize, a signal) and deliver it. There is no timeout, so that a program waiting for a
  // key uses no processor time. The headless host delivers its next script key here.
  virtual void WaitEvent() = 0;
  virtual bool ScrollLock() = 0;
  virtual void Bell() = 0;
};

// The host in use (nullptr: none; keys then come only from PressKey).
void SetHost(Host* host);
Host* CurrentHost();

// The exit status a host uses when it ends the run itself (the key script used up):
// 0, or 1 once the fatal-error screen is showing.
void SetEndStatus(int status);
int EndStatus();

// Thrown to end the program: by ExitProgram, by the end of a key script, by the
// fatal-error screen. Only main catches it.
struct ProgramEnd {
  int status = 0;
};
