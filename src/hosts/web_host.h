// The host for a browser: the PC served to one page (the screen on a canvas, every key of
// the keyboard) by a server of the program's own on the loopback, or on the address given.
// The page and its address carry a token new at each run; without it nothing is shown.
#pragma once

#include <memory>
#include <string>

#include "hosts/web_server.h"
#include "platform/host.h"

struct WebHostOptions {
  std::string address = "127.0.0.1";  // numeric
  int port = 0;                       // 0: a free port
  WebDocumentMaker printout;          // the printer's output so far, as a PDF
};

// Starts the server and says on standard error where the page is (and, off the loopback,
// that the connection is not encrypted); nullptr with the reason when it cannot listen, or
// when the program was built without the web host's library.
std::unique_ptr<Host> OpenWebHost(const WebHostOptions& options, std::string& error);
