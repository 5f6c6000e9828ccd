#include "hosts/headless_host.h"

#include <filesystem>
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

HeadlessHost::HeadlessHost(std::vector<Item> script, std::string scriptFolder,
                           std::string dumpFolder)
    : script_(std::move(script)),
      scriptFolder_(std::move(scriptFolder)),
      dumpFolder_(std::move(dumpFolder)) {}

void HeadlessHost::Pump() {
  if (busy_.empty()) return;
  // Take out the entries that are due first: their items may add new ones.
  std::vector<std::vector<Item>> due;
  for (auto it = busy_.begin(); it != busy_.end();) {
    if (it->remaining == 0) {
      due.push_back(std::move(it->items));
      it = busy_.erase(it);
    } else {
      --it->remaining;
      ++it;
    }
  }
  for (const auto& items : due) {
    for (const Item& item : items) Apply(item, /*whileBusy=*/true);
  }
}

void HeadlessHost::WaitEvent() {
  // A key typed ahead is still waiting: the program takes that one first.
  if (KeysWaiting() > 0) return;
  WriteWaitingDumps();
  while (next_ < script_.size()) {
    const Item& item = script_[next_++];
    Apply(item, /*whileBusy=*/false);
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

void HeadlessHost::Apply(const Item& item, bool whileBusy) {
  switch (item.kind) {
    case ItemKind::Key:
      PressKey(item.key);
      break;
    case ItemKind::Ahead:
      for (const Item& key : item.items) PressKey(key.key);
      break;
    case ItemKind::Dump:
      if (whileBusy) {
        waitingDumps_.push_back(item.name);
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
      busy_.push_back(Pending{item.count, item.items});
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
  for (const std::string& name : waitingDumps_) Dump(name, /*ended=*/false);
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
