// Waiting for a key. No lock of a drive is held while a person is waited for, and what was
// listed of the drives' folders may have changed meanwhile.
#include "platform/key_wait.h"

#include "platform/files_internal.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

class KeyWaitScope {
 public:
  KeyWaitScope() { dos_files::BeforeKeyWait(); }
  ~KeyWaitScope() { dos_files::AfterKeyWait(); }
  KeyWaitScope(const KeyWaitScope&) = delete;
  KeyWaitScope& operator=(const KeyWaitScope&) = delete;
};

void WaitForHost(Host& host) {
  const KeyWaitScope waiting;
  host.WaitEvent();
}

}  // namespace

std::string WaitKey() {
  for (;;) {
    std::string key = PollKey();
    if (!key.empty()) return key;
    Host* host = CurrentHost();
    if (host == nullptr) throw ProgramEnd{EndStatus()};
    WaitForHost(*host);
  }
}
