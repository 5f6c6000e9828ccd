// The host for scripts and tests: a key script in, screen dumps out. Keys are delivered one
// at a time when the program waits for a key and none is queued; {ahead} and {busy} put
// keys in while it works. When the script is used up and the program waits again, the
// run ends with the dumps named "final".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/key_script.h"
#include "platform/host.h"

class HeadlessHost : public Host {
 public:
  // `scriptFolder` is where {copy} paths start; `dumpFolder` receives the dumps.
  HeadlessHost(keyscript::Script script, std::string scriptFolder, std::string dumpFolder);

  void Pump() override;
  void WaitEvent() override;
  bool ScrollLock() override { return scrollLock_; }
  void Bell() override {}

  // The program has ended by itself: the dumps still waiting and "final" are written.
  void ProgramEnded();
  // A dump could not be written or a {copy} failed; each was reported on stderr.
  bool Failed() const { return failed_; }

 private:
  // A {busy} waiting for its check point. Kept small and in a heap, soonest first, so that
  // a script of many costs little memory and each check point little time.
  struct Pending {
    std::uint64_t due;    // the check point it acts at
    std::uint32_t order;  // among those due at once, the first met acts first
    std::uint32_t at;     // where the {busy} stands in the script
    bool operator>(const Pending& other) const {
      return due != other.due ? due > other.due : order > other.order;
    }
  };

  void ApplyAll(keyscript::Span span, bool whileBusy);
  void Apply(const keyscript::Item& item, std::uint32_t at, bool whileBusy);
  void Dump(const std::string& name, bool ended);
  void WriteWaitingDumps();
  void Copy(const keyscript::Item& item);
  void Report(const keyscript::Item& item, const std::string& message);

  keyscript::Script script_;
  std::uint32_t next_ = 0;  // where the next item of the script stands
  std::string scriptFolder_;
  std::string dumpFolder_;
  std::uint64_t checkPoints_ = 0;  // passed so far
  std::uint32_t busyMet_ = 0;
  std::vector<Pending> busy_;
  std::vector<std::uint32_t> waitingDumps_;  // {dump} met inside {busy}: written at the next wait
  bool scrollLock_ = false;
  bool finalWritten_ = false;
  bool failed_ = false;
};
