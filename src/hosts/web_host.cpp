#include "hosts/web_host.h"

#include <poll.h>

#include <iostream>

#include "hosts/end_signals.h"
#include "hosts/live_host.h"
#include "hosts/web_keys.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

class WebHost : public LiveHost {
 public:
  explicit WebHost(std::unique_ptr<WebServer> server) : server_(std::move(server)) {}
  // The page sees the last screen, then hears that the program has ended.
  ~WebHost() override {
    Present();
    server_->End();
    server_.reset();
    ReleaseEndSignals();
  }
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  bool ScrollLock() override { return scrollLock_; }
  void Bell() override { server_->Ring(); }

 private:
  void PumpNow() override {
    Drain();
    Present();
  }
  // Sleeps until the page sends a key or a signal comes: the server wakes the wait.
  void AwaitEvent() override {
    Present();
    if (Drain()) return;
    pollfd wake = {WakeFd(), POLLIN, 0};
    poll(&wake, 1, -1);
    DrainWakeUps();
  }
  void TakeEvents() override {
    Drain();
    Present();
  }

  void Present() {
    const ConsoleState& console = Console();
    if (console.version == shownVersion_ && scrollLock_ == shownScrollLock_) return;
    server_->Show(console, scrollLock_);
    shownVersion_ = console.version;
    shownScrollLock_ = scrollLock_;
  }

  // Delivers the keys the page sent; true when one reached the PC.
  bool Drain() {
    bool delivered = false;
    for (const PageKey& key : server_->TakeKeys()) {
      const PageKeyEffect effect = TakePageKey(key, prefix_);
      if (effect.quit) throw ProgramEnd{EndStatus()};
      if (effect.bell) Bell();
      if (effect.toggleScrollLock) scrollLock_ = !scrollLock_;
      if (!effect.key.empty()) {
        PressKey(effect.key);
        delivered = true;
      }
    }
    return delivered;
  }

  std::unique_ptr<WebServer> server_;
  FunctionKeyPrefix prefix_;
  bool scrollLock_ = false;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
  bool shownScrollLock_ = false;
};

}  // namespace

std::unique_ptr<Host> OpenWebHost(const WebHostOptions& options, std::string& error) {
  // The wake-up is there before the server's thread, which uses it, starts.
  CatchEndSignals();
  if (WakeFd() < 0) {
    ReleaseEndSignals();
    error = "cannot start the web host: no pipe to wake the program with";
    return nullptr;
  }
  std::unique_ptr<WebServer> server =
      WebServer::Start({options.address, options.port, options.printout}, error);
  if (!server) {
    ReleaseEndSignals();
    return nullptr;
  }
  std::cerr << "orbiplot: open " << server->Url() << std::endl;
  if (!server->Loopback()) {
    std::cerr << "orbiplot: warning: the connection is not encrypted: anyone who can reach "
                 "this address and has the token can see and drive the program"
              << std::endl;
  }
  return std::make_unique<WebHost>(std::move(server));
}
