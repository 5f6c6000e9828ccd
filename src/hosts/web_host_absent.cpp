// The web host of a program built without its library (Boost.Beast): there is none.
#include "hosts/web_host.h"

std::unique_ptr<Host> OpenWebHost(const WebHostOptions&, std::string& error) {
  error = "the web host is not built in (its library, Boost.Beast, was missing at build time)";
  return nullptr;
}
