// The host for a desktop: the PC's 640 x 200 picture in a window (SDL2), shaped as on the
// PC's 4:3 monitor or in whole multiples, with the real keyboard and its Scroll Lock.
#pragma once

#include <memory>
#include <string>

#include "hosts/live_host.h"

class WindowHost : public LiveHost {
 public:
  // Opens the window; nullptr, with the reason, when there is no library or no display.
  static std::unique_ptr<WindowHost> Open(bool integerScale, std::string& error);
  ~WindowHost() override;  // closes the window
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  bool ScrollLock() override;
  void Bell() override;

  struct Impl;

 private:
  void PumpNow() override;
  void AwaitEvent() override;
  void TakeEvents() override;

  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
