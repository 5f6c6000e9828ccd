// Whether a host folder listed before a key wait can have changed since, judged as a
// version-control tool judges its index: only on file systems whose times are
// fine-grained and kept by the kernel itself, and only while the folder's change and
// modification times are those it had at the listing and were older than the listing's
// start by more than a step (so that no change in the same tick of the coarse clock can
// hide behind them). The program's own changes move those times too: from its first one
// on, where WatchFoldersForOwnChanges allows, a watch on the folder (inotify) tells its own
// apart from anyone else's; elsewhere its own change, too, has the folder listed again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_backing.h"

// A folder's identity and times, in nanoseconds since the epoch.
struct FolderTimes {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changed = 0;   // the change time (ctime), which no one can set back
  std::int64_t modified = 0;  // the modification time
  friend bool operator==(const FolderTimes&, const FolderTimes&) = default;
};

// How much older than its listing's start a folder's times must be: more than the coarse
// clock's tick, which the file systems' times may lag behind the real time.
inline constexpr std::int64_t ListingStepNs = 20'000'000;

// Whether a file system (statfs's f_type) keeps times of nanoseconds itself: ext4, xfs,
// btrfs, tmpfs, f2fs. Not FAT or exFAT (seconds), an overlay, FUSE or a network file
// system (their times come from elsewhere).
bool KeepsFineTimes(std::int64_t fileSystemType);

// Whether the names listed from `start` on, when the folder's times were `then`, still
// hold now that they are `now`: the same folder with the same times, older than the start
// by more than the step, and not whole seconds both (a file system that keeps seconds).
bool ListingHolds(const FolderTimes& then, std::int64_t start, const FolderTimes& now);

// The stamp of a host folder about to be listed ("." for the current directory); nullptr
// where its file system is not one that KeepsFineTimes, or its times cannot be had.
std::unique_ptr<FolderStamp> StampHostFolder(const std::string& path);
