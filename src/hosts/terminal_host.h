// The host for people: the PC shown in a terminal through ncursesw. Text mode is the
// 80 x 25 cells; graphics mode shows the characters the program put on the cell grid as
// text and every other cell as a braille character of its pixels, or, where the terminal
// can show images, the picture itself in its own pixels. The terminal is restored however
// the program ends.
#pragma once

#include <memory>
#include <string>

#include "hosts/terminal_pixels.h"
#include "hosts/live_host.h"

class TerminalHost : public LiveHost {
 public:
  // Takes over the terminal; nullptr, with the reason, when there is none to take.
  // `pixels` says whether the graphics screen is shown in the terminal's own pixels: as
  // the terminal answers that it can (auto), in the protocol given, or never (off).
  static std::unique_ptr<TerminalHost> Open(PixelsMode pixels, std::string& error);
  ~TerminalHost() override;  // gives the terminal back as it was
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  bool ScrollLock() override;
  void Bell() override;

  struct Impl;

 private:
  void PumpNow() override;
  void AwaitEvent() override;
  void TakeEvents() override;

  explicit TerminalHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
