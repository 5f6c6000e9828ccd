// The emulated PC: every operation the program uses to reach screen, keyboard, disks,
// printer and numbers.
#pragma once

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"
#include "platform/printer.h"
