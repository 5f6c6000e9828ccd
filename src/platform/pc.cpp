// The whole PC at once.
#include "platform/pc.h"

void ResetMachine() {
  ResetConsole();
  ResetKeyboard();
  ResetFiles();
  SetFileBacking(nullptr);
  ResetPrinter();
  SetEndStatus(0);
}
