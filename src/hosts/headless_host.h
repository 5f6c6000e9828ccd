// The host for scripts and tests: a key script in, screen dumps out. Keys are delivered one
// at a time when the program waits for a key and none is queued; {ahead} and {busy} put
// keys in while it works. When the script is used up and the program waits again, the
// run ends with the dumps named "final".
#pragma once

#include <string>
#include <vector>

#include "hosts/key_script.h"
#include "platform/host.h"

class HeadlessHost : public Host {
 public:
  // `scriptFolder` is where {copy} paths start; `dumpFolder` receives the dumps.
  HeadlessHost(std::vector<keyscript::Item> script, std::string scriptFolder,
               std::string dumpFolder);

  void Pump() override;
  void WaitEvent() override;
  bool ScrollLock() override { return scrollLock_; }
  void Bell() override {}

  // The program has ended by itself: the dumps still waiting and "final" are written.
  void ProgramEnded();
  // A dump could not be written or a {copy} failed; each was reported on stderr.
  bool Failed() const { return failed_; }

 private:
  struct Pending {
    long remaining;  // check points still to pass
    std::vector<keyscript::Item> items;
  };

  void Apply(const keyscript::Item& item, bool whileBusy);
  void Dump(const std::string& name, bool ended);
  void WriteWaitingDumps();
  void Copy(const keyscript::Item& item);
  void Report(const keyscript::Item& item, const std::string& message);

  std::vector<keyscript::Item> script_;
  std::size_t next_ = 0;
  std::string scriptFolder_;
  std::string dumpFolder_;
  std::vector<Pending> busy_;
  std::vector<std::string> waitingDumps_;  // named inside {busy}: written at the next wait
  bool scrollLock_ = false;
  bool finalWritten_ = false;
  bool failed_ = false;
};
