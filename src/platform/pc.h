// The emulated PC: every operation the program uses to reach screen, keyboard, disks,
// printer and numbers.
#pragma once

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/key_wait.h"
#include "platform/keyboard.h"
#include "platform/line_editor.h"
#include "platform/numbers.h"
#include "platform/printer.h"

// The whole PC as at power-on: screen, keyboard, drives and channels (on the host's own
// folders), printer, and the end status. The armed handler, the host and the guarded
// operations' hook are left as they are.
void ResetMachine();
