// Key scripts: the text that drives the headless host. Every character other than '<',
// '{', tab, CR and LF is one key; named keys stand in angle brackets, directives in braces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer.h"

namespace keyscript {

enum class ItemKind { Key, Dump, ScrollLock, Drive, Printer, Ahead, Busy, Copy };
enum class DriveAction { NotReady, Ready, Protect, Unprotect };

// Where a run of items lies in a script's compact form.
struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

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
  Span inner;               // Ahead, Busy: the same items in the compact form (Script::Take)
  // Copy: where it starts in the script, from 1. Only a {copy} can fail while the script
  // runs, so other items do not keep their place.
  int line = 0;
  int column = 0;
};

// A checked script in a compact form, its items encoded one after another: a plain key
// takes one byte, so that a script costs about as much memory as its text.
class Script {
 public:
  Script() = default;
  explicit Script(const std::vector<Item>& items);

  Span Whole() const { return {0, static_cast<std::uint32_t>(bytes_.size())}; }
  // The item that starts at `at`, which moves past it. The items an {ahead} or a {busy}
  // holds are not decoded: `inner` says where they lie.
  Item Take(std::uint32_t& at) const;
  // Every item, the nested ones decoded into `items`.
  std::vector<Item> Items() const;
  std::size_t Size() const { return bytes_.size(); }      // bytes of the compact form
  std::uint32_t BusyCount() const { return busyCount_; }  // the {busy} in it, nested ones too

 private:
  friend class ScriptWriter;
  std::vector<Item> ItemsOf(Span span) const;
  std::string bytes_;
  std::uint32_t busyCount_ = 0;
};

struct ScriptError {
  int line = 1;
  int column = 1;
  std::string message;
};

struct ParseResult {
  Script script;  // empty after an error
  std::optional<ScriptError> error;
  std::vector<Item> Items() const { return script.Items(); }
};

// Checks a whole script and makes its compact form. A script is at most a few times 2^24
// bytes long (the command line refuses larger ones), so offsets fit in 32 bits.
ParseResult ParseKeyScript(std::string_view text);

// The PC key a bracket name stands for ("Enter", "F10", "C-x", "#65", "#0,59"), matched
// without regard to case; nullopt for an unknown name.
std::optional<std::string> NamedKey(std::string_view name);

}  // namespace keyscript
