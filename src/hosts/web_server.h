// The web host's server: the page, its script, the links it offers and the WebSocket that
// carries the screen to it and its keys back, served on a thread of its own. That thread
// never touches the PC: the program's thread hands it each new screen, and it hands the
// keys over and wakes the program's wait (WakeHost), as a signal does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/web_keys.h"
#include "platform/console.h"

// A file the page links to, made when it is asked for: its bytes, or why there is none.
struct WebDocument {
  std::vector<std::uint8_t> bytes;
  std::string refusal;  // a sentence for the person who asked; empty when there are bytes
};
using WebDocumentMaker = std::function<WebDocument()>;

struct WebServerSettings {
  std::string address = "127.0.0.1";  // a numeric address
  int port = 0;                       // 0: a free port
  WebDocumentMaker printout;          // the printer's output so far, as a PDF
};

class WebServer {
 public:
  // Listens and starts the thread; nullptr, with the reason, when it cannot listen there.
  static std::unique_ptr<WebServer> Start(const WebServerSettings& settings, std::string& error);
  ~WebServer();  // Ends first, when End was not called
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // The page's address with the run's token: http://ADDRESS:PORT/?token=TOKEN.
  std::string Url() const;
  // Whether the server listens on the loopback only.
  bool Loopback() const;

  // From the program's thread: the screen as it stands (sent to the page when it can take
  // it, the latest one only), the bell, the keys the page sent since the last call, and
  // the end (the page is told, and given a moment to hear it; then the thread stops).
  void Show(const ConsoleState& console, bool scrollLock);
  void Ring();
  std::vector<PageKey> TakeKeys();
  void End();

  struct Impl;

 private:
  explicit WebServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
