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

void HeadlessHost::WaitEvent() {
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

namespace {

// Whether the path, with every link on it followed, lies inside the folder (itself
// resolved). A destination that is a link is followed too, since the copy would write
// through it; a dangling one leads nowhere that can be checked.
bool ResolvesInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec)) return false;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path relative = resolved.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

void HeadlessHost::Copy(const Item& item) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base =
      fs::weakly_canonical(scriptFolder_.empty() ? fs::path(".") : fs::path(scriptFolder_), ec);
  const fs::path from = base / item.name;
  fs::path to = base / item.target;
  if (fs::is_directory(to, ec)) to /= from.filename();
  if (!ResolvesInside(base, from) || !ResolvesInside(base, to)) {
    Report(item, "cannot copy " + item.name + " to " + item.target +
                     ": a link leads out of the script's folder");
    return;
  }
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) Report(item, "cannot copy " + item.name + " to " + item.target + ": " + ec.message());
  // The program may be in the middle of its work: it must see the folder as it is now.
  ForgetFolderListings();
}

void HeadlessHost::Report(const Item& item, const std::string& message) {
  std::cerr << "orbiplot: key script line " << item.line << ", column " << item.column << ": "
            << message << '\n';
  failed_ = true;
}
