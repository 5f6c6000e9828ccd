#include "hosts/headless_host.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <system_error>
#include <utility>

#include "hosts/dumps.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/printer.h"

using keyscript::DriveAction;
using keyscript::Item;
using keyscript::ItemKind;

HeadlessHost::HeadlessHost(keyscript::Script script, std::string scriptFolder,
                           std::string dumpFolder)
    : script_(std::move(script)),
      scriptFolder_(std::move(scriptFolder)),
      dumpFolder_(std::move(dumpFolder)) {
  // Room for every {busy} at once, so that the heap is never copied as it grows.
  busy_.reserve(script_.BusyCount());
}

void HeadlessHost::Pump() {
  ++checkPoints_;
  // What is due now may add more {busy}, due at a later check point.
  while (!busy_.empty() && busy_.front().due <= checkPoints_) {
    std::pop_heap(busy_.begin(), busy_.end(), std::greater<>());
    std::uint32_t at = busy_.back().at;
    busy_.pop_back();
    ApplyAll(script_.Take(at).inner, /*whileBusy=*/true);
  }
}

void HeadlessHost::WaitEvent(int /*timeoutMs*/) {
  // A key typed ahead is still waiting: the program takes that one first.
  if (KeysWaiting() > 0) return;
  WriteWaitingDumps();
  while (next_ < script_.Whole().end) {
    const std::uint32_t at = next_;
    const Item item = script_.Take(next_);
    Apply(item, at, /*whileBusy=*/false);
    if (item.kind == ItemKind::Key || item.kind == ItemKind::Ahead) return;
  }
  Dump("final", /*ended=*/false);
  finalWritten_ = true;
  throw ProgramEnd{EndStatus()};
}

void HeadlessHost::ProgramEnded() {
  if (finalWritten_) return;
  WriteWaitingDumps();
  Dump("final", /*ended=*/true);
  finalWritten_ = true;
}

void HeadlessHost::ApplyAll(keyscript::Span span, bool whileBusy) {
  for (std::uint32_t at = span.begin; at < span.end;) {
    const std::uint32_t start = at;
    Apply(script_.Take(at), start, whileBusy);
  }
}

void HeadlessHost::Apply(const Item& item, std::uint32_t at, bool whileBusy) {
  switch (item.kind) {
    case ItemKind::Key:
      PressKey(item.key);
      break;
    case ItemKind::Ahead:
      ApplyAll(item.inner, whileBusy);
      break;
    case ItemKind::Dump:
      if (whileBusy) {
        waitingDumps_.push_back(at);
      } else {
        Dump(item.name, /*ended=*/false);
      }
      break;
    case ItemKind::ScrollLock:
      scrollLock_ = item.on;
      break;
    case ItemKind::Drive:
      switch (item.driveAction) {
        case DriveAction::NotReady:
          SetDriveReady(item.drive, false);
          break;
        case DriveAction::Ready:
          SetDriveReady(item.drive, true);
          break;
        case DriveAction::Protect:
          SetDriveProtected(item.drive, true);
          break;
        case DriveAction::Unprotect:
          SetDriveProtected(item.drive, false);
          break;
      }
      break;
    case ItemKind::Printer:
      SetPrinterFault(item.printer);
      break;
    case ItemKind::Busy:
      // Due after `count` more check points, at the one after them.
      busy_.push_back(
          Pending{checkPoints_ + static_cast<std::uint64_t>(item.count) + 1, busyMet_++, at});
      std::push_heap(busy_.begin(), busy_.end(), std::greater<>());
      break;
    case ItemKind::Copy:
      Copy(item);
      break;
  }
}

void HeadlessHost::Dump(const std::string& name, bool ended) {
  std::string error;
  if (!WriteDumps(dumpFolder_, name, Console(), ended, error)) {
    std::cerr << "orbiplot: cannot write the dump " << name << ": " << error << '\n';
    failed_ = true;
  }
}

void HeadlessHost::WriteWaitingDumps() {
  for (std::uint32_t at : waitingDumps_) Dump(script_.Take(at).name, /*ended=*/false);
  waitingDumps_.clear();
}

void HeadlessHost::Copy(const Item& item) {
  namespace fs = std::filesystem;
  const fs::path base = scriptFolder_.empty() ? fs::path(".") : fs::path(scriptFolder_);
  const fs::path from = base / item.name;
  fs::path to = base / item.target;
  std::error_code ec;
  if (fs::is_directory(to, ec)) to /= from.filename();
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) Report(item, "cannot copy " + item.name + " to " + item.target + ": " + ec.message());
}

void HeadlessHost::Report(const Item& item, const std::string& message) {
  std::cerr << "orbiplot: key script line " << item.line << ", column " << item.column << ": "
            << message << '\n';
  failed_ = true;
}
