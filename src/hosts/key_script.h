// Key scripts: the text that drives the headless host. Every character other than '<',
// '{', tab, CR and LF is one key; named keys stand in angle brackets, directives in braces.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace keyscript {

enum class ItemKind { Key, Dump, ScrollLock, Drive, Printer, Ahead, Busy, Copy };
enum class DriveAction { NotReady, Ready, Protect, Unprotect };

struct Item {
  ItemKind kind = ItemKind::Key;
  std::string key;     // Key: the PC key (one character, or code 0 and a scan code)
  std::string name;    // Dump: the dump name; Copy: the source path
  std::string target;  // Copy: the destination path
  bool on = false;     // ScrollLock
  char drive = 'A';    // Drive
  DriveAction driveAction = DriveAction::Ready;
  PrinterFault printer = PrinterFault::None;
  long count = 0;           // Busy: check points to pass first
  std::vector<Item> items;  // Ahead: its keys; Busy: its keys and directives
  int line = 1;             // where the item starts in the script, from 1
  int column = 1;
};

struct ScriptError {
  int line = 1;
  int column = 1;
  std::string message;
};

struct ParseResult {
  std::vector<Item> items;
  std::optional<ScriptError> error;
};

ParseResult ParseKeyScript(std::string_view text);

// The PC key a bracket name stands for ("Enter", "F10", "C-x", "#65", "#0,59"), matched
// without regard to case; nullopt for an unknown name.
std::optional<std::string> NamedKey(std::string_view name);

}  // namespace keyscript
