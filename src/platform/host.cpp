// The host in use and the exit status it ends a run with.
#include "platform/host.h"

namespace {
Host* ActiveHost = nullptr;
int HostEndStatus = 0;
}  // namespace

void SetHost(Host* host) {
  ActiveHost = host;
}
Host* CurrentHost() {
  return ActiveHost;
}

void SetEndStatus(int status) {
  HostEndStatus = status;
}
int EndStatus() {
  return HostEndStatus;
}
