#include "hosts/headless_host.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "hosts/dumps.h"
#include "hosts/output_file.h"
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

namespace fs = std::filesystem;

// Whether the path, with every link on it followed, lies inside the folder (itself
// resolved). A destination that is a link is followed too, so that no link at it leads
// out; a dangling one leads nowhere that can be checked.
bool ResolvesInside(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec)) return false;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path relative = resolved.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The mount the path (links followed) lies on: its mount id where the system tells it,
// else its device; nothing when the path cannot be looked at.
std::optional<std::uint64_t> MountOf(const fs::path& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &info) != 0) return std::nullopt;
  if ((info.stx_mask & STATX_MNT_ID) != 0) return info.stx_mnt_id;
  return (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
}

// Why a copy from `from` to `to` may not be made inside the folder, or empty: a link that
// leads out of it, another mount inside it (a bind mount reaches outside as a link does),
// or a source or destination that is not a plain file (a named pipe would be waited on).
std::string CopyRefusal(const fs::path& folder, const fs::path& from, const fs::path& to) {
  if (!ResolvesInside(folder, from) || !ResolvesInside(folder, to)) {
    return "a link leads out of the script's folder";
  }
  const std::optional<std::uint64_t> home = MountOf(folder);
  std::error_code ec;
  const bool targetThere = fs::exists(to, ec);
  // The destination's folder, or the nearest one above it that is there (the copy makes
  // the others).
  fs::path destinationFolder = to.parent_path();
  while (!fs::exists(destinationFolder, ec) && destinationFolder != folder) {
    destinationFolder = destinationFolder.parent_path();
  }
  for (const fs::path& path : {from, destinationFolder, to}) {
    if (path == to && !targetThere) continue;
    if (const std::optional<std::uint64_t> mount = MountOf(path); mount && mount != home) {
      return "another mount lies inside the script's folder";
    }
  }
  if (fs::exists(from, ec) && !fs::is_regular_file(from, ec)) {
    return "the source is not a plain file";
  }
  if (targetThere && !fs::is_regular_file(to, ec)) return "the destination is not a plain file";
  return "";
}

// The bytes of the file, read as it is; false with the reason.
bool ReadSource(const fs::path& from, std::string& bytes, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read it";
    return false;
  }
  return true;
}

}  // namespace

// The copy is written whole under a scratch name beside the destination and renamed over
// it: a destination with other names (a hard link) is replaced, never written into.
void HeadlessHost::Copy(const Item& item) {
  std::error_code ec;
  const fs::path base =
      fs::weakly_canonical(scriptFolder_.empty() ? fs::path(".") : fs::path(scriptFolder_), ec);
  const fs::path from = base / item.name;
  fs::path to = base / item.target;
  if (fs::is_directory(to, ec)) to /= from.filename();
  const std::string failed = "cannot copy " + item.name + " to " + item.target + ": ";
  if (const std::string refusal = CopyRefusal(base, from, to); !refusal.empty()) {
    Report(item, failed + refusal);
    return;
  }
  if (to.has_parent_path()) fs::create_directories(to.parent_path(), ec);
  std::string bytes;
  std::string error;
  if (!ReadSource(from, bytes, error) ||
      !WriteOutputFile(to.string(), bytes, error, OutputDurability::WholeOnly)) {
    Report(item, failed + error);
  }
  // The program may be in the middle of its work: it must see the folder as it is now.
  ForgetFolderListings();
}

void HeadlessHost::Report(const Item& item, const std::string& message) {
  std::cerr << "orbiplot: key script line " << item.line << ", column " << item.column << ": "
            << message << '\n';
  failed_ = true;
}
