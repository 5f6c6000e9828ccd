// Whether a host folder listed before a key wait can have changed since.
#include "platform/folder_stamp.h"

#include "platform/files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <set>

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;

bool WatchesWanted = false;  // WatchFoldersForOwnChanges

// What the watch is told of: names made, removed and renamed in the folder, and the folder
// itself removed, renamed or unmounted (which a watch is told of in any case).
constexpr std::uint32_t WatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
    IN_ONLYDIR;
// Events after which nothing the watch says can be trusted.
constexpr std::uint32_t WatchLost = IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF |
                                    IN_MOVE_SELF;

std::int64_t Nanoseconds(const statx_timestamp& t) {
  return static_cast<std::int64_t>(t.tv_sec) * NsPerSecond + t.tv_nsec;
}

bool TimesOf(const std::string& path, FolderTimes& times) {
  constexpr unsigned Wanted = STATX_INO | STATX_CTIME | STATX_MTIME;
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, Wanted, &info) != 0 || (info.stx_mask & Wanted) != Wanted) {
    return false;
  }
  times.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  times.inode = info.stx_ino;
  times.changed = Nanoseconds(info.stx_ctime);
  times.modified = Nanoseconds(info.stx_mtime);
  return true;
}

std::int64_t Now() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * NsPerSecond + now.tv_nsec;
}

class HostFolderStamp : public FolderStamp {
 public:
  HostFolderStamp(std::string path, const FolderTimes& times, std::int64_t start)
      : path_(std::move(path)), times_(times), start_(start) {}
  ~HostFolderStamp() override {
    if (watch_ >= 0) ::close(watch_);
  }
  HostFolderStamp(const HostFolderStamp&) = delete;
  HostFolderStamp& operator=(const HostFolderStamp&) = delete;

  bool Unchanged() override {
    if (lost_) return false;
    FolderTimes now;
    if (!TimesOf(path_, now)) return Lost();
    if (watch_ >= 0) {
      return (now.device == times_.device && now.inode == times_.inode && OnlyOwnEvents()) ||
             Lost();
    }
    return ListingHolds(times_, start_, now) || Lost();
  }

  // The watch is set before the change, and the times are looked at once it is set: up to
  // that moment they tell whether anyone changed the folder, from it on the watch does.
  void Changing() override {
    if (lost_ || watch_ >= 0) return;
    if (!WatchesWanted) {
      Lost();
      return;
    }
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0 || ::inotify_add_watch(watch_, path_.c_str(), WatchedEvents) < 0) {
      Lost();
      return;
    }
    FolderTimes now;
    if (!TimesOf(path_, now) || !ListingHolds(times_, start_, now)) Lost();
  }

  void Made(const std::string& name) override { made_.insert(name); }
  void Gone(const std::string& name) override { gone_.insert(name); }

 private:
  bool Lost() {
    lost_ = true;
    if (watch_ >= 0) ::close(watch_);
    watch_ = -1;
    return false;
  }

  // Whether every event since the watch was set is the program's own: a name renamed to
  // or away from as it told, or a scratch file's (no DOS name, so no lookup sees it); or
  // one of a folder inside, which is no plain file either.
  bool OnlyOwnEvents() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(watch_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN;
      if (n == 0) return false;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (!OwnEvent(*event)) return false;
      }
    }
  }

  bool OwnEvent(const inotify_event& event) const {
    if ((event.mask & WatchLost) != 0) return false;
    if ((event.mask & IN_ISDIR) != 0) return true;
    const std::string name = event.len > 0 ? std::string(event.name) : std::string();
    if (IsScratchName(name)) return true;
    if ((event.mask & IN_MOVED_TO) != 0) return made_.contains(name);
    if ((event.mask & IN_MOVED_FROM) != 0) return gone_.contains(name);
    return false;
  }

  std::string path_;
  FolderTimes times_;
  std::int64_t start_;
  bool lost_ = false;  // the names may have changed: never trusted again
  int watch_ = -1;     // the inotify descriptor, from the program's first change on
  std::set<std::string> made_;
  std::set<std::string> gone_;
};

}  // namespace

void WatchFoldersForOwnChanges(bool on) {
  WatchesWanted = on;
}

bool KeepsFineTimes(std::int64_t fileSystemType) {
  static constexpr std::int64_t Kinds[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                           TMPFS_MAGIC, F2FS_SUPER_MAGIC};
  return std::find(std::begin(Kinds), std::end(Kinds), fileSystemType) != std::end(Kinds);
}

bool ListingHolds(const FolderTimes& then, std::int64_t start, const FolderTimes& now) {
  const bool wholeSeconds = then.changed % NsPerSecond == 0 && then.modified % NsPerSecond == 0;
  return now == then && !wholeSeconds &&
         start - std::max(then.changed, then.modified) > ListingStepNs;
}

std::unique_ptr<FolderStamp> StampHostFolder(const std::string& path) {
  struct statfs kind {};
  if (::statfs(path.c_str(), &kind) != 0 || !KeepsFineTimes(static_cast<std::int64_t>(kind.f_type))) {
    return nullptr;
  }
  const std::int64_t start = Now();
  FolderTimes times;
  if (!TimesOf(path, times)) return nullptr;
  return std::make_unique<HostFolderStamp>(path, times, start);
}
