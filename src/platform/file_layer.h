// What the files of the DOS file layer share: the drives and the backing they are on, a
// name resolved to its place on a drive, the scratch files written there, the channels and
// the read under way. Nothing outside the layer includes this.
//
// Every failure is raised through RaiseError; when the handler returns, the operation
// repeats itself from the start, so each operation first tries, then raises, then tries
// again, and an attempt that fails leaves no trace.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/file_backing.h"
#include "platform/folder_names.h"

namespace dos_files {

inline constexpr ErrorCode NoError = static_cast<ErrorCode>(0);
inline constexpr char EndMark = 26;  // a text file ends at its first byte 26
// How much of a file one read of the host fetches: at its opening a small piece, which
// holds all that most reads need (a configuration file, a listing's head for its field
// names), then larger ones.
inline constexpr std::size_t FirstPiece = 1 << 12;
inline constexpr std::size_t ReadPiece = 1 << 16;

// Runs one attempt after another until it succeeds, raising each failure in between.
template <class Attempt>
void Guarded(OperationSite site, Attempt attempt) {
  GuardedOperation(site);
  for (ErrorCode e = attempt(); e != NoError; e = attempt()) RaiseError(e, site);
}

// ---- Drives (drives.cpp) ----

struct Drive {
  std::string folder;           // empty: the process's current directory
  bool readOnly = false;        // mapped so: the program never changes the folder
  bool writeProtected = false;  // the write-protect tab, set and cleared while running
  bool ready = true;
  FolderNames names;
  // The folder's lock (drive_lock.cpp): how many DriveLocks hold it, the host's lock while
  // it is held, and how often a key wait has let it go.
  int lockDepth = 0;
  std::unique_ptr<FolderLock> lock;
  std::uint64_t lockBreaks = 0;
};
// Drives A-H. The current drive, which a name without a letter means (the program's own
// folder), is reached only through ParseName.
std::array<Drive, 8>& Drives();
Drive* DriveOf(char letter);  // either case; nullptr beyond H
FileBacking& Backing();       // where every drive's folder lives

// A name as the program gave it ("A:sales.lst"), checked and resolved to its drive.
struct Location {
  Drive* drive = nullptr;
  std::string dosName;  // "NAME.EXT" in capitals, code page 437
};
ErrorCode ParseName(std::string_view name, Location& where);

// A host failure of the folder itself: a missing or unreadable disk is not ready.
ErrorCode FolderError(HostError e);
// A host failure of a change (create, write, rename, delete). A folder standing under the
// name cannot be written over, as a protected disk cannot.
ErrorCode ChangeError(HostError e);
// The drive must be ready and its folder there; with `change`, also writable.
ErrorCode CheckDrive(const Drive& drive, bool change);

// The host name of the plain file that the DOS name means, if the folder holds one. The
// spelling in capitals wins, so when it is there the folder is not listed.
ErrorCode FindEntry(Drive& drive, const std::string& dosName, std::optional<std::string>& hostName);
// The host name of a plain file to be read: the drive ready and its folder there, and 53
// when there is no such file.
ErrorCode FindExisting(const Location& where, std::string& hostName);
// The host name a file written under the DOS name goes to: the one it has, else its
// spelling in capitals.
ErrorCode TargetName(Drive& drive, const std::string& dosName, std::string& hostName);

// Every drive as at start, mapped nowhere (ResetFiles, once the channels are closed).
void ResetDrives();
// A key wait: what was listed of every drive's folder stands only where nobody else can
// have changed the folder meanwhile (FolderNames::KeyWait).
void KeyWaitOnListings();

// ---- Scratch files (scratch_file.cpp) ----

// A new scratch file of the drive, being written. Whoever holds one removes it (Discard)
// unless it was renamed into place.
class Scratch {
 public:
  HostError Create(Drive& drive);
  bool Created() const { return drive_ != nullptr; }
  // Writes the bytes and closes the file.
  HostError WriteAndFinish(std::string_view bytes);
  // The finished file renamed over `hostName`; after that there is nothing to remove.
  HostError RenameTo(const std::string& hostName);
  void Discard();

 private:
  Drive* drive_ = nullptr;
  std::string name_;
  std::unique_ptr<WriteHandle> writer_;
};

// ---- Channels (channels.cpp) ----

inline constexpr int MaxChannel = 15;

enum class Mode { Closed, Input, Output, Written, Records };

struct Channel {
  Mode mode = Mode::Closed;
  Drive* drive = nullptr;
  // Input and records: the file opened, and a window of its bytes from windowStart; `at`
  // is the next byte of a text read in it.
  std::unique_ptr<ReadHandle> reader;
  std::string window;
  std::uint64_t windowStart = 0;
  std::size_t at = 0;
  bool windowReachesEnd = false;
  // Input and records: the file as the program named it ("A:SALES.LST") and its name in
  // the folder.
  std::string file;
  std::string hostName;
  // Records.
  int recordLength = 0;
  long nextRecord = 1;
  // Output: the lines written so far (the file is written whole when it is closed), the
  // scratch file they go to, and the DOS name it is put in place of.
  std::string text;
  Scratch scratch;
  std::string target;
};
// The channel of that number, nullptr outside 1..MaxChannel.
Channel* ChannelNumbered(int channel);
// The channel open in the mode wanted: 52 when it is not open, 54 in another mode.
ErrorCode ChannelFor(int channel, Mode wanted, Channel*& ch);

// The read under way, for LastReadFile: an opening or a test by the file's name, the host
// name of the file once it is found, or a read of a channel.
void NoteRead(std::string_view name);
void NoteFound(const std::string& hostName);
void NoteRead(int channel);

}  // namespace dos_files
