// The drives' advisory locks, and what every key wait does to them: no lock of a drive is
// held while a person is waited for, and what was listed may have changed meanwhile.
#include "platform/file_layer.h"
#include "platform/files.h"
#include "platform/files_internal.h"

using namespace dos_files;

namespace {

void TakeLock(Drive& drive) {
  // An advisory lock: where the host has none to give, the steps go on without it.
  (void)Backing().LockFolder(drive.folder, drive.lock);
}

}  // namespace

DriveLock::DriveLock(char drive) {
  Drive* d = DriveOf(drive);
  drive_ = d == nullptr ? -1 : static_cast<int>(d - Drives().data());
  if (d == nullptr) return;
  if (d->lockDepth++ == 0) TakeLock(*d);
  breaks_ = d->lockBreaks;
}

DriveLock::~DriveLock() {
  if (drive_ < 0) return;
  Drive& d = Drives()[static_cast<std::size_t>(drive_)];
  if (--d.lockDepth == 0) d.lock.reset();
}

bool DriveLock::HeldThroughout() {
  if (drive_ < 0) return true;
  const std::uint64_t breaks = Drives()[static_cast<std::size_t>(drive_)].lockBreaks;
  const bool held = breaks == breaks_;
  breaks_ = breaks;
  return held;
}

void dos_files::BeforeKeyWait() {
  KeyWaitOnListings();
  for (Drive& d : Drives()) {
    if (d.lockDepth > 0) d.lock.reset();
  }
}

void dos_files::AfterKeyWait() {
  for (Drive& d : Drives()) {
    if (d.lockDepth == 0) continue;
    TakeLock(d);
    ++d.lockBreaks;
  }
}
