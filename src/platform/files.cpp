// DOS files on drives A-H, each a host folder. Every name is checked as a DOS name before
// anything touches the host, so no name can reach outside its drive's folder; names are
// matched without regard to letter case against what the folder holds. DOS names are
// spelt in code page 437, host names in UTF-8.
//
// A drive's folder may be shared with other programs at any moment. A file is read
// through the one handle it was opened with; a file is written whole under a scratch name
// of its own and then renamed over its name, so the old file or the new one always stands
// there complete, and no write ever follows a link.
//
// Every failure is raised through RaiseError; when the handler returns, the operation
// repeats itself from the start, so each operation first tries, then raises, then tries
// again, and an attempt that fails leaves no trace.
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/cp437.h"
#include "platform/file_backing.h"
#include "platform/files_internal.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"

namespace {

constexpr ErrorCode NoError = static_cast<ErrorCode>(0);
constexpr ErrorCode RenameAcrossDisks = static_cast<ErrorCode>(74);
constexpr int MaxChannel = 15;
constexpr int MaxLineLength = 255;
constexpr char EndMark = 26;
constexpr std::size_t ReadPiece = 1 << 16;
constexpr std::uint64_t FarthestOffset = std::uint64_t{1} << 62;  // beyond any file
constexpr int MaxListed = 50;

// ---- Drives ----

struct Drive {
  std::string folder;  // empty: the process's current directory
  bool readOnly = false;        // mapped so: the program never changes the folder
  bool writeProtected = false;  // the write-protect tab, set and cleared while running
  bool ready = true;
  bool staleLookedFor = false;  // scratch files left by killed runs removed
  // The folder's names as last listed, with the program's own changes since; good until
  // the next key wait.
  std::vector<std::string> names;
  bool listed = false;
  // The folder's lock: how many DriveLocks hold it, the host's lock while it is held, and
  // how often a key wait has let it go.
  int lockDepth = 0;
  std::unique_ptr<FolderLock> lock;
  std::uint64_t lockBreaks = 0;
};
std::array<Drive, 8> Drives;
Drive ProgramDrive;  // the current drive: the program's own folder

HostFolderBacking HostFolders;
FileBacking* Backing = &HostFolders;

Drive* DriveOf(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'H') return nullptr;
  return &Drives[static_cast<std::size_t>(letter - 'A')];
}

// ---- Names ----

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool AllowedInName(unsigned char c) {
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_{}~`").find(static_cast<char>(c)) != std::string_view::npos;
}

bool HasDrivePrefix(std::string_view name) {
  return name.size() >= 2 && name[1] == ':';
}

// The name as DOS stores it: capitals, and no point when the extension is empty. Only for
// a name that passed IsValidDosName.
std::string DosForm(std::string_view name) {
  std::string out = Upper(name);
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// The host spelling of a DOS name: its code page 437 characters in UTF-8.
std::string HostSpelling(std::string_view dosName) {
  std::string out;
  for (char c : dosName) AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// Whether a host name can have the DOS extension (in capitals): for an extension in ASCII,
// its last bytes are a point and the extension in any letter case. A quick look that lets
// a listing pass over the many names of other extensions without converting them.
bool MayHaveExtension(std::string_view hostName, std::string_view extension) {
  const auto outsideAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  if (extension.empty() || std::any_of(extension.begin(), extension.end(), outsideAscii)) {
    return true;
  }
  if (hostName.size() < extension.size() + 2) return false;
  const std::string_view tail = hostName.substr(hostName.size() - extension.size() - 1);
  if (tail[0] != '.') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (Upper(tail[i + 1]) != extension[i]) return false;
  }
  return true;
}

// ---- Names resolved to a place ----

struct Location {
  Drive* drive = nullptr;
  std::string dosName;  // "NAME.EXT" in capitals, code page 437
};

ErrorCode ParseName(std::string_view name, Location& where) {
  where = Location{};
  std::string_view rest = name;
  if (HasDrivePrefix(name)) {
    const char letter = Upper(name[0]);
    if (letter < 'A' || letter > 'Z') return ErrorCode::BadFileName;
    where.drive = DriveOf(letter);
    if (where.drive == nullptr) return ErrorCode::DeviceUnavailable;
    rest = name.substr(2);
  } else {
    where.drive = &ProgramDrive;
  }
  if (!IsValidDosName(rest)) return ErrorCode::BadFileName;
  where.dosName = DosForm(rest);
  return NoError;
}

// A host failure of the folder itself: a missing or unreadable disk is not ready.
ErrorCode FolderError(HostError e) {
  return e == HostError::NotFound || e == HostError::Unreadable ? ErrorCode::DiskNotReady
                                                                : ErrorCode::DeviceIOError;
}

// A host failure of a change (create, write, rename, delete). A folder standing under the
// name cannot be written over, as a protected disk cannot.
ErrorCode ChangeError(HostError e) {
  switch (e) {
    case HostError::None:
      return NoError;
    case HostError::NoSpace:
      return ErrorCode::DiskFull;
    case HostError::ReadOnly:
    case HostError::IsFolder:
      return ErrorCode::DiskWriteProtected;
    default:
      return ErrorCode::DeviceIOError;
  }
}

// The drive must be ready and its folder there; with `change`, also writable.
ErrorCode CheckDrive(const Drive& drive, bool change) {
  if (!drive.ready) return ErrorCode::DiskNotReady;
  if (const HostError e = Backing->CheckFolder(drive.folder); e != HostError::None) {
    return FolderError(e);
  }
  if (change && (drive.readOnly || drive.writeProtected)) return ErrorCode::DiskWriteProtected;
  return NoError;
}

// ---- The folder's names ----

// The folder's names are listed afresh when next needed.
void ForgetNames(Drive& drive) {
  drive.listed = false;
  drive.names.clear();
}

// The program's own change of the folder, told to the names it keeps: a name gone, a name
// there now.
void NameGone(Drive& drive, const std::string& hostName) {
  std::erase(drive.names, hostName);
}
void NameMade(Drive& drive, const std::string& hostName) {
  if (drive.listed && std::find(drive.names.begin(), drive.names.end(), hostName) ==
                          drive.names.end()) {
    drive.names.push_back(hostName);
  }
}

// The host names of the folder's plain files, listed once for a screen's worth of work.
// The first listing of a writable drive in a run also removes the scratch files that runs
// killed long ago left there.
ErrorCode FolderNames(Drive& drive, const std::vector<std::string>*& names) {
  if (!drive.listed) {
    if (const HostError e = Backing->ListFiles(drive.folder, drive.names); e != HostError::None) {
      ForgetNames(drive);
      return FolderError(e);
    }
    drive.listed = true;
    if (!drive.staleLookedFor && !drive.readOnly && !drive.writeProtected) {
      drive.staleLookedFor = true;
      Backing->RemoveStaleScratch(drive.folder, drive.names);
    }
  }
  names = &drive.names;
  return NoError;
}

// The host name of the plain file that the DOS name means, if the folder holds one. The
// spelling in capitals wins, so when it is there the folder is not listed; otherwise of
// host names differing only in letter case the first in byte order wins, so the choice
// never depends on the host's directory order.
ErrorCode FindEntry(Drive& drive, const std::string& dosName, std::optional<std::string>& hostName) {
  hostName.reset();
  const std::string spelling = HostSpelling(dosName);
  const HostError direct = Backing->Inspect(drive.folder, spelling);
  if (direct == HostError::None) {
    hostName = spelling;
    return NoError;
  }
  if (direct != HostError::NotFound && direct != HostError::IsFolder) return FolderError(direct);
  const std::vector<std::string>* names = nullptr;
  if (const ErrorCode e = FolderNames(drive, names); e != NoError) return e;
  const std::size_t point = dosName.find('.');
  const std::string_view extension =
      point == std::string::npos ? std::string_view{} : std::string_view(dosName).substr(point + 1);
  for (const std::string& name : *names) {
    if (name == spelling || !MayHaveExtension(name, extension)) continue;
    const std::optional<std::string> dos = DosFormOfHostName(name);
    if (!dos || *dos != dosName) continue;
    if (!hostName || name < *hostName) hostName = name;
  }
  return NoError;
}

// The host name a file written under the DOS name goes to: the one it has, else its
// spelling in capitals.
ErrorCode TargetName(Drive& drive, const std::string& dosName, std::string& hostName) {
  std::optional<std::string> existing;
  if (const ErrorCode e = FindEntry(drive, dosName, existing); e != NoError) return e;
  hostName = existing.value_or(HostSpelling(dosName));
  return NoError;
}

// ---- Writing: a scratch file renamed into place ----

// A new scratch file of the drive, being written. Whoever holds one removes it (Discard)
// unless it was renamed into place.
class Scratch {
 public:
  HostError Create(Drive& drive) {
    Discard();
    const HostError e = Backing->CreateScratch(drive.folder, name_, writer_);
    if (e == HostError::None) drive_ = &drive;
    return e;
  }
  bool Created() const { return drive_ != nullptr; }
  // Writes the bytes and closes the file.
  HostError WriteAndFinish(std::string_view bytes) {
    const HostError e = writer_->Write(bytes);
    const HostError finish = writer_->Finish();
    writer_.reset();
    return e != HostError::None ? e : finish;
  }
  // The finished file renamed over `hostName`; after that there is nothing to remove.
  HostError RenameTo(const std::string& hostName) {
    const HostError e = Backing->Rename(drive_->folder, name_, hostName);
    if (e != HostError::None) return e;
    NameGone(*drive_, name_);
    NameMade(*drive_, hostName);
    drive_ = nullptr;
    return e;
  }
  void Discard() {
    writer_.reset();
    if (drive_ == nullptr) return;
    (void)Backing->Remove(drive_->folder, name_);
    drive_ = nullptr;
  }

 private:
  Drive* drive_ = nullptr;
  std::string name_;
  std::unique_ptr<WriteHandle> writer_;
};

// What a write whole comes to: done, or refused by the host because the folder may not be
// changed (a read-only mapping, a read-only folder, a folder under the name).
enum class WriteOutcome { Done, Refused };

// One attempt to write a whole file: a scratch file written, then renamed over the name;
// a file that holds these bytes already is left as it is.
ErrorCode WriteWhole(const Location& where, std::string_view bytes, WriteOutcome& outcome) {
  outcome = WriteOutcome::Done;
  Drive& drive = *where.drive;
  if (const ErrorCode e = CheckDrive(drive, false); e != NoError) return e;
  if (drive.readOnly) outcome = WriteOutcome::Refused;
  if (drive.readOnly || drive.writeProtected) return ErrorCode::DiskWriteProtected;
  std::string hostName;
  if (const ErrorCode found = TargetName(drive, where.dosName, hostName); found != NoError) {
    return found;
  }
  if (Backing->HoldsAlready(drive.folder, hostName, bytes)) return NoError;
  Scratch scratch;
  HostError e = scratch.Create(drive);
  if (e == HostError::None) e = scratch.WriteAndFinish(bytes);
  if (e == HostError::None) e = scratch.RenameTo(hostName);
  scratch.Discard();
  if (e == HostError::ReadOnly || e == HostError::IsFolder) outcome = WriteOutcome::Refused;
  return ChangeError(e);
}

// ---- Channels ----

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
std::array<Channel, MaxChannel + 1> Channels;

// The read under way: an opening by its name, or a read of a channel, and the host name of
// the file once it is found; what LastReadFile tells of it.
struct ReadUnderWay {
  int channel = 0;  // 0: `file` and `hostName` name it
  std::string file;
  std::string hostName;
};
ReadUnderWay LastRead;

void NoteRead(std::string_view name) {
  LastRead.channel = 0;
  LastRead.file = Upper(name);
  LastRead.hostName.clear();
  ForgetHostErrno();
}

void NoteRead(int channel) {
  LastRead.channel = channel;
  ForgetHostErrno();
}

ErrorCode ChannelFor(int channel, Mode wanted, Channel*& ch) {
  if (channel < 1 || channel > MaxChannel) return ErrorCode::BadFileNumber;
  ch = &Channels[static_cast<std::size_t>(channel)];
  if (ch->mode == Mode::Closed) return ErrorCode::BadFileNumber;
  if (ch->mode != wanted) return ErrorCode::BadFileMode;
  return NoError;
}

// A file written and never put in place is given up: its scratch file goes.
void CloseChannel(Channel& ch) {
  ch.scratch.Discard();
  ch = Channel{};
}

// A channel to open a file on: free, or holding a file written and closed but not put in
// place, which is given up.
ErrorCode FreeChannel(int channel, Channel*& ch) {
  if (channel < 1 || channel > MaxChannel) return ErrorCode::BadFileNumber;
  ch = &Channels[static_cast<std::size_t>(channel)];
  if (ch->mode != Mode::Closed && ch->mode != Mode::Written) return ErrorCode::FileAlreadyOpen;
  return NoError;
}

// A read failed: the drive's folder is not ready, or the host failed.
ErrorCode ReadFailure(const Drive& drive) {
  const HostError folder = Backing->CheckFolder(drive.folder);
  return folder != HostError::None ? FolderError(folder) : ErrorCode::DeviceIOError;
}

// Reads the bytes of an input channel one at a time, fetching further pieces of the file
// as it goes. Peek gives -1 at the physical end and -2 when the host failed. Every piece
// fetched is a check point, so that no read of a long stretch without line ends (or of
// nothing but dropped bytes) is deaf to the keyboard.
class TextReader {
 public:
  explicit TextReader(Channel& ch) : ch_(ch), start_(ch.windowStart + ch.at) {}

  int Peek() {
    if (ch_.at < ch_.window.size()) return static_cast<unsigned char>(ch_.window[ch_.at]);
    if (ch_.windowReachesEnd || failed_) return failed_ ? -2 : -1;
    std::string piece;
    const std::uint64_t end = ch_.windowStart + ch_.window.size();
    if (ch_.reader->ReadAt(end, ReadPiece, piece) != HostError::None) {
      failed_ = true;
      return -2;
    }
    ch_.windowStart = end;
    ch_.window = std::move(piece);
    ch_.at = 0;
    ch_.windowReachesEnd = ch_.window.size() < ReadPiece;
    CheckPoint();
    return Peek();
  }
  void Advance() { ++ch_.at; }
  // The bytes from here in the window, at most `limit`, before the first line end, code 0
  // or end mark.
  std::string_view PlainStretch(std::size_t limit) const {
    const std::string_view window(ch_.window);
    const std::size_t from = std::min(ch_.at, window.size());
    std::string_view stretch = window.substr(from, std::min(limit, window.size() - from));
    // Each stop cuts the stretch short where it comes first; the line end, which ends
    // most stretches, is looked for first, and the two rare bytes only before it.
    for (const char stop : {'\r', '\0', EndMark}) stretch = stretch.substr(0, stretch.find(stop));
    return stretch;
  }
  void Skip(std::size_t count) { ch_.at += count; }
  // Past the bytes 0 from here, which every read drops.
  void SkipZeros() {
    while (Peek() == 0) {
      const std::size_t next = ch_.window.find_first_not_of('\0', ch_.at);
      ch_.at = next == std::string::npos ? ch_.window.size() : next;
    }
  }
  // The logical end: the physical end or the end mark. A failure is not the end.
  bool AtEnd() {
    const int c = Peek();
    return c == -1 || c == EndMark;
  }
  bool Failed() const { return failed_; }
  // After a failure the read starts again where it began, fetching afresh.
  ErrorCode Fail() {
    ch_.window.clear();
    ch_.windowStart = start_;
    ch_.at = 0;
    ch_.windowReachesEnd = false;
    return ReadFailure(*ch_.drive);
  }
  void SkipLineEnd() {
    const int c = Peek();
    if (c == '\r') {
      Advance();
      if (Peek() == '\n') Advance();
    } else if (c == '\n') {
      Advance();
    }
  }

 private:
  Channel& ch_;
  std::uint64_t start_;
  bool failed_ = false;
};

// Runs one attempt after another until it succeeds, raising each failure in between.
template <class Attempt>
void Guarded(OperationSite site, Attempt attempt) {
  GuardedOperation(site);
  for (ErrorCode e = attempt(); e != NoError; e = attempt()) RaiseError(e, site);
}

// Starts a read on a channel: the channel valid, the drive ready.
ErrorCode StartRead(int channel, Mode mode, Channel*& ch) {
  if (const ErrorCode e = ChannelFor(channel, mode, ch); e != NoError) return e;
  if (!ch->drive->ready) return ErrorCode::DiskNotReady;
  return NoError;
}

// One guarded text read from an input channel: each attempt starts the read again and
// hands a reader at the channel's place to `read`; the check point follows the read.
template <class Read>
void GuardedTextRead(int channel, OperationSite site, Read read) {
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = StartRead(channel, Mode::Input, ch); e != NoError) return e;
    TextReader r(*ch);
    return read(r);
  });
  CheckPoint();
}

// Blanks, line ends and dropped bytes before an item.
void SkipBeforeItem(TextReader& r) {
  for (int c = r.Peek(); c == ' ' || c == '\r' || c == '\n' || c == 0; c = r.Peek()) {
    if (c == 0) {
      r.SkipZeros();
    } else {
      r.Advance();
    }
  }
}

// What ends an item: blanks, then a comma or a line end, are taken with it.
void SkipItemEnd(TextReader& r) {
  while (r.Peek() == ' ') r.Advance();
  if (r.Peek() == ',') {
    r.Advance();
  } else {
    r.SkipLineEnd();
  }
}

// Takes characters into the item until `stop` holds for one (or the file ends); bytes 0
// are dropped; at most the longest item.
template <class Stop>
void TakeUntil(TextReader& r, std::string& item, Stop stop) {
  for (int c = r.Peek(); c >= 0 && c != EndMark && !stop(c); c = r.Peek()) {
    if (c == 0) {
      r.SkipZeros();
      continue;
    }
    r.Advance();
    item += static_cast<char>(c);
    if (item.size() == MaxLineLength) break;
  }
}

// Passes over characters until `stop` holds for one (or the file ends).
template <class Stop>
void PassUntil(TextReader& r, Stop stop) {
  for (int c = r.Peek(); c >= 0 && c != EndMark && !stop(c); c = r.Peek()) r.Advance();
}

bool EndsLine(int c) {
  return c == '\r' || c == '\n';
}

ErrorCode ReadTextItem(TextReader& r, std::string& item) {
  item.clear();
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  SkipBeforeItem(r);
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  if (r.Peek() == '"') {
    // Everything up to the closing quote; what follows it up to the item's end is dropped.
    r.Advance();
    TakeUntil(r, item, [](int c) { return c == '"' || c == '\r'; });
    PassUntil(r, [](int c) { return c == ',' || EndsLine(c); });
    SkipItemEnd(r);
  } else {
    TakeUntil(r, item, [](int c) { return c == ',' || EndsLine(c); });
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (r.Peek() == ',') {
      r.Advance();
    } else {
      r.SkipLineEnd();
    }
  }
  return r.Failed() ? r.Fail() : NoError;
}

ErrorCode ReadNumberText(TextReader& r, std::string& text) {
  text.clear();
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  SkipBeforeItem(r);
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  const auto ends = [](int c) { return c == ' ' || c == ',' || EndsLine(c); };
  TakeUntil(r, text, ends);
  PassUntil(r, ends);  // a number longer than an item can be: the rest is not read
  SkipItemEnd(r);
  return r.Failed() ? r.Fail() : NoError;
}

// Opens a file that must exist, for reading as text or as records.
ErrorCode OpenExisting(int channel, std::string_view name, Mode mode, Channel*& ch) {
  Location where;
  if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
  if (const ErrorCode e = FreeChannel(channel, ch); e != NoError) return e;
  if (const ErrorCode e = CheckDrive(*where.drive, false); e != NoError) return e;
  std::optional<std::string> hostName;
  if (const ErrorCode e = FindEntry(*where.drive, where.dosName, hostName); e != NoError) {
    return e;
  }
  if (!hostName) return ErrorCode::FileNotFound;
  LastRead.hostName = *hostName;
  std::unique_ptr<ReadHandle> reader;
  HostError e = Backing->OpenRead(where.drive->folder, *hostName, reader);
  // The first piece of a text file is read now, so that a file that cannot be read fails
  // at its opening.
  std::string piece;
  if (e == HostError::None && mode == Mode::Input) e = reader->ReadAt(0, ReadPiece, piece);
  if (e != HostError::None) {
    // Gone (or no longer a plain file) since it was found: as if it had not been there.
    return e == HostError::NotFound || e == HostError::IsFolder ? ErrorCode::FileNotFound
                                                                : ErrorCode::DeviceIOError;
  }
  CloseChannel(*ch);
  ch->mode = mode;
  ch->drive = where.drive;
  ch->reader = std::move(reader);
  ch->file = Upper(name);
  ch->hostName = *hostName;
  if (mode == Mode::Input) {
    ch->windowReachesEnd = piece.size() < ReadPiece;
    ch->window = std::move(piece);
  }
  return NoError;
}

// The bytes of a record channel from `offset`, `length` of them, through the channel's
// window of the file (a block read only when the record lies outside it); fewer beyond
// the end.
ErrorCode ReadThroughWindow(Channel& ch, std::uint64_t offset, std::size_t length,
                            std::string& bytes) {
  const std::uint64_t windowEnd = ch.windowStart + ch.window.size();
  // Inside the window, or beyond the end of a file the window reaches the end of.
  const bool inside =
      offset >= ch.windowStart && (offset + length <= windowEnd || ch.windowReachesEnd);
  if (!inside) {
    const std::uint64_t start = offset - offset % ReadPiece;
    const std::size_t want = static_cast<std::size_t>(offset - start) + length + ReadPiece;
    std::string block;
    if (ch.reader->ReadAt(start, want, block) != HostError::None) return ReadFailure(*ch.drive);
    ch.windowStart = start;
    ch.windowReachesEnd = block.size() < want;
    ch.window = std::move(block);
  }
  const std::uint64_t from = offset - ch.windowStart;
  bytes = from < ch.window.size() ? ch.window.substr(static_cast<std::size_t>(from), length) : "";
  return NoError;
}

enum class RenameKind { RefuseExisting, ReplaceExisting };

ErrorCode RenameAttempt(std::string_view oldName, std::string_view newName, RenameKind kind) {
  Location from;
  Location to;
  if (const ErrorCode e = ParseName(oldName, from); e != NoError) return e;
  if (const ErrorCode e = ParseName(newName, to); e != NoError) return e;
  if (from.drive != to.drive) return RenameAcrossDisks;
  if (const ErrorCode e = CheckDrive(*from.drive, true); e != NoError) return e;
  std::optional<std::string> source;
  std::optional<std::string> target;
  if (const ErrorCode e = FindEntry(*from.drive, from.dosName, source); e != NoError) return e;
  if (!source) return ErrorCode::FileNotFound;
  if (const ErrorCode e = FindEntry(*to.drive, to.dosName, target); e != NoError) return e;
  std::string hostTarget = HostSpelling(to.dosName);
  if (target && *target != *source) {
    if (kind == RenameKind::RefuseExisting) return ErrorCode::FileAlreadyExists;
    hostTarget = *target;  // a replaced file keeps the host name it had
  } else if (target && kind == RenameKind::ReplaceExisting) {
    return NoError;  // the file replaces itself: nothing to do
  }
  const HostError e = Backing->Rename(from.drive->folder, *source, hostTarget);
  if (e == HostError::None) {
    NameGone(*from.drive, *source);
    NameMade(*from.drive, hostTarget);
  }
  return e == HostError::NotFound ? ErrorCode::FileNotFound : ChangeError(e);
}

// ---- The drives' locks ----

void TakeLock(Drive& drive) {
  // An advisory lock: where the host has none to give, the steps go on without it.
  (void)Backing->LockFolder(drive.folder, drive.lock);
}

}  // namespace

std::optional<std::string> DosFormOfHostName(std::string_view hostName) {
  std::optional<std::string> dos = Utf8ToCp437(hostName);
  if (!dos) return std::nullopt;
  std::string& codes = *dos;
  for (char& c : codes) c = Upper(c);  // a-z only: the codes above 127 stay as they are
  if (!IsValidDosName(codes)) return std::nullopt;
  if (codes.back() == '.') codes.pop_back();
  return dos;
}

// ---- Names ----

bool IsValidDosName(std::string_view name) {
  if (HasDrivePrefix(name)) name.remove_prefix(2);
  const std::size_t point = name.find('.');
  const std::string_view base = name.substr(0, point);
  const std::string_view extension =
      point == std::string_view::npos ? std::string_view{} : name.substr(point + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string_view::npos) return false;
  for (std::string_view part : {base, extension}) {
    for (char c : part) {
      if (!AllowedInName(static_cast<unsigned char>(c))) return false;
    }
  }
  return true;
}

ReadFile LastReadFile(ErrorCode code) {
  ReadFile read;
  if (LastRead.channel >= 1 && LastRead.channel <= MaxChannel) {
    const Channel& ch = Channels[static_cast<std::size_t>(LastRead.channel)];
    read.file = ch.file;
    read.hostName = ch.hostName;
  } else {
    read.file = LastRead.file;
    read.hostName = LastRead.hostName;
  }
  int error = LastHostErrno();
  if (error == 0) error = code == ErrorCode::FileNotFound ? ENOENT : EIO;
  read.reason = std::strerror(error);
  return read;
}

// ---- Opening and closing ----

void OpenInput(int channel, std::string_view name, OperationSite site) {
  NoteRead(name);
  Guarded(site, [&] {
    Channel* ch = nullptr;
    return OpenExisting(channel, name, Mode::Input, ch);
  });
}

void OpenRecords(int channel, std::string_view name, int recordLength, OperationSite site) {
  NoteRead(name);
  Guarded(site, [&] {
    if (recordLength < 1 || recordLength > 32767) return ErrorCode::IllegalFunctionCall;
    Channel* ch = nullptr;
    const ErrorCode e = OpenExisting(channel, name, Mode::Records, ch);
    if (e == NoError) ch->recordLength = recordLength;
    return e;
  });
}

void OpenOutput(int channel, std::string_view name, OperationSite site) {
  Guarded(site, [&] {
    Location where;
    if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
    Channel* free = nullptr;
    if (const ErrorCode e = FreeChannel(channel, free); e != NoError) return e;
    Channel& ch = *free;
    if (const ErrorCode e = CheckDrive(*where.drive, true); e != NoError) return e;
    // A folder standing under the name could never be replaced.
    if (Backing->Inspect(where.drive->folder, HostSpelling(where.dosName)) == HostError::IsFolder) {
      return ErrorCode::DiskWriteProtected;
    }
    Scratch scratch;
    if (const HostError e = scratch.Create(*where.drive); e != HostError::None) {
      return ChangeError(e);
    }
    CloseChannel(ch);
    ch.mode = Mode::Output;
    ch.drive = where.drive;
    ch.scratch = std::move(scratch);
    ch.target = where.dosName;
    return NoError;
  });
}

void Close(int channel, OperationSite site) {
  if (channel < 1 || channel > MaxChannel) {
    Guarded(site, [] { return ErrorCode::BadFileNumber; });
    return;
  }
  Channel& ch = Channels[static_cast<std::size_t>(channel)];
  if (ch.mode != Mode::Output) {
    GuardedOperation(site);
    CloseChannel(ch);
    return;
  }
  // The file is written whole now, its end mark last; an attempt that fails starts again
  // with a new scratch file. Should the handler leave this close for good, the channel
  // (and the file it was writing) is given up.
  try {
    Guarded(site, [&] {
      if (const ErrorCode e = CheckDrive(*ch.drive, true); e != NoError) return e;
      HostError e = ch.scratch.Created() ? HostError::None : ch.scratch.Create(*ch.drive);
      if (e == HostError::None) e = ch.scratch.WriteAndFinish(ch.text + EndMark);
      if (e != HostError::None) ch.scratch.Discard();
      return ChangeError(e);
    });
  } catch (...) {
    CloseChannel(ch);
    throw;
  }
  ch.mode = Mode::Written;
}

void PutFileInPlace(int channel, OperationSite site) {
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = ChannelFor(channel, Mode::Written, ch); e != NoError) return e;
    if (const ErrorCode e = CheckDrive(*ch->drive, true); e != NoError) return e;
    std::string hostName;
    if (const ErrorCode e = TargetName(*ch->drive, ch->target, hostName); e != NoError) return e;
    const HostError e = ch->scratch.RenameTo(hostName);
    if (e == HostError::NotFound) return ErrorCode::FileNotFound;
    if (e != HostError::None) return ChangeError(e);
    CloseChannel(*ch);
    return NoError;
  });
}

void CloseAll() {
  for (Channel& ch : Channels) CloseChannel(ch);
}

// ---- Text ----

std::string ReadLine(int channel, OperationSite site) {
  std::string line;
  ReadLine(channel, line, site);
  return line;
}

void ReadLine(int channel, std::string& line, OperationSite site) {
  NoteRead(channel);
  GuardedTextRead(channel, site, [&](TextReader& r) {
    line.clear();
    if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
    for (int c = r.Peek(); c >= 0 && c != EndMark; c = r.Peek()) {
      // The plain characters that follow in the window go in at once.
      const std::string_view plain = r.PlainStretch(MaxLineLength - line.size());
      if (!plain.empty()) {
        line += plain;
        r.Skip(plain.size());
        if (line.size() < MaxLineLength) continue;
      } else if (c == 0) {
        r.SkipZeros();
        continue;
      } else {
        r.Advance();
        if (c == '\r') {
          if (r.Peek() == '\n') r.Advance();
          break;
        }
        line += static_cast<char>(c);
      }
      if (line.size() == MaxLineLength) {
        // A line end right after a full piece belongs to this read.
        r.SkipZeros();
        if (r.Peek() == '\r') r.SkipLineEnd();
        break;
      }
    }
    return r.Failed() ? r.Fail() : NoError;
  });
}

std::string ReadItem(int channel, OperationSite site) {
  std::string item;
  NoteRead(channel);
  GuardedTextRead(channel, site, [&](TextReader& r) { return ReadTextItem(r, item); });
  return item;
}

float ReadNumberItem(int channel, OperationSite site) {
  std::string text;
  NoteRead(channel);
  GuardedTextRead(channel, site, [&](TextReader& r) { return ReadNumberText(r, text); });
  return TextToNumber(text);
}

bool AtEnd(int channel) {
  if (channel < 1 || channel > MaxChannel) return true;
  Channel& ch = Channels[static_cast<std::size_t>(channel)];
  switch (ch.mode) {
    case Mode::Input: {
      // A drive that is not ready, or a failing host, is not the end: the next read
      // reports it.
      if (!ch.drive->ready) return false;
      TextReader r(ch);
      const bool end = r.AtEnd();
      if (r.Failed()) (void)r.Fail();
      return end;
    }
    case Mode::Records: {
      if (!ch.drive->ready) return false;
      const auto index = static_cast<std::uint64_t>(ch.nextRecord - 1);
      const auto length = static_cast<std::uint64_t>(ch.recordLength);
      if (index >= FarthestOffset / length) return true;
      std::string byte;
      if (ReadThroughWindow(ch, index * length, 1, byte) != NoError) return false;
      return byte.empty();
    }
    default:
      return true;
  }
}

void WriteLine(int channel, std::string_view text, OperationSite site) {
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = ChannelFor(channel, Mode::Output, ch); e != NoError) return e;
    if (const ErrorCode e = CheckDrive(*ch->drive, true); e != NoError) return e;
    ch->text += text;
    ch->text += "\r\n";
    return NoError;
  });
}

// ---- Records ----

std::string ReadRecord(int channel, OperationSite site) {
  long next = 1;
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = ChannelFor(channel, Mode::Records, ch); e != NoError) return e;
    next = ch->nextRecord;
    return NoError;
  });
  return ReadRecord(channel, next, site);
}

std::string ReadRecord(int channel, long recordNumber, OperationSite site) {
  std::string record;
  NoteRead(channel);
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = StartRead(channel, Mode::Records, ch); e != NoError) return e;
    if (recordNumber < 1) return ErrorCode::BadRecordNumber;
    const auto length = static_cast<std::uint64_t>(ch->recordLength);
    const auto index = static_cast<std::uint64_t>(recordNumber - 1);
    record.clear();
    // Offsets past what any file can hold read as beyond the end.
    if (index < FarthestOffset / length) {
      if (const ErrorCode e =
              ReadThroughWindow(*ch, index * length, static_cast<std::size_t>(length), record);
          e != NoError) {
        return e;
      }
    }
    record.resize(static_cast<std::size_t>(length), '\0');  // beyond the end: zero bytes
    ch->nextRecord = recordNumber == LONG_MAX ? recordNumber : recordNumber + 1;
    return NoError;
  });
  CheckPoint();
  return record;
}

// ---- Whole files ----

void DeleteFile(std::string_view name, OperationSite site) {
  Guarded(site, [&] {
    Location where;
    if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
    if (const ErrorCode e = CheckDrive(*where.drive, true); e != NoError) return e;
    std::optional<std::string> hostName;
    if (const ErrorCode e = FindEntry(*where.drive, where.dosName, hostName); e != NoError) {
      return e;
    }
    if (!hostName) return ErrorCode::FileNotFound;
    const HostError e = Backing->Remove(where.drive->folder, *hostName);
    if (e == HostError::None) NameGone(*where.drive, *hostName);
    return e == HostError::NotFound ? ErrorCode::FileNotFound : ChangeError(e);
  });
}

void RenameFile(std::string_view oldName, std::string_view newName, OperationSite site) {
  Guarded(site, [&] { return RenameAttempt(oldName, newName, RenameKind::RefuseExisting); });
}

void ReplaceFile(std::string_view fromName, std::string_view toName, OperationSite site) {
  Guarded(site, [&] { return RenameAttempt(fromName, toName, RenameKind::ReplaceExisting); });
}

bool FileExists(std::string_view name, OperationSite site) {
  bool exists = false;
  NoteRead(name);
  Guarded(site, [&] {
    Location where;
    if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
    if (const ErrorCode e = CheckDrive(*where.drive, false); e != NoError) return e;
    std::optional<std::string> hostName;
    const ErrorCode e = FindEntry(*where.drive, where.dosName, hostName);
    exists = hostName.has_value();
    return e;
  });
  return exists;
}

std::vector<std::string> DirectoryListing(char drive, std::string_view extension,
                                          OperationSite site) {
  std::vector<std::string> listing;
  const std::string wanted = Upper(extension);
  Guarded(site, [&] {
    listing.clear();
    Drive* d = DriveOf(drive);
    if (d == nullptr) return ErrorCode::DeviceUnavailable;
    if (const ErrorCode e = CheckDrive(*d, false); e != NoError) return e;
    const std::vector<std::string>* names = nullptr;
    if (const ErrorCode e = FolderNames(*d, names); e != NoError) return e;
    for (const std::string& name : *names) {
      if (!MayHaveExtension(name, wanted)) continue;
      const std::optional<std::string> dos = DosFormOfHostName(name);
      if (!dos) continue;
      const std::size_t point = dos->find('.');
      const std::string ext = point == std::string::npos ? std::string{} : dos->substr(point + 1);
      if (ext != wanted) continue;
      std::string entry = dos->substr(0, point);
      entry.resize(8, ' ');
      entry += '.';
      entry += ext;
      entry.resize(12, ' ');
      listing.push_back(std::move(entry));
    }
    std::sort(listing.begin(), listing.end());
    listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
    if (listing.size() > MaxListed) listing.resize(MaxListed);
    return NoError;
  });
  return listing;
}

// ---- The drives' locks ----

DriveLock::DriveLock(char drive) {
  Drive* d = DriveOf(drive);
  drive_ = d == nullptr ? -1 : static_cast<int>(d - Drives.data());
  if (d == nullptr) return;
  if (d->lockDepth++ == 0) TakeLock(*d);
  breaks_ = d->lockBreaks;
}

DriveLock::~DriveLock() {
  if (drive_ < 0) return;
  Drive& d = Drives[static_cast<std::size_t>(drive_)];
  if (--d.lockDepth == 0) d.lock.reset();
}

bool DriveLock::HeldThroughout() {
  if (drive_ < 0) return true;
  const std::uint64_t breaks = Drives[static_cast<std::size_t>(drive_)].lockBreaks;
  const bool held = breaks == breaks_;
  breaks_ = breaks;
  return held;
}

void dos_files::BeforeKeyWait() {
  ForgetFolderListings();
  for (Drive& d : Drives) {
    if (d.lockDepth > 0) d.lock.reset();
  }
}

void dos_files::AfterKeyWait() {
  for (Drive& d : Drives) {
    if (d.lockDepth == 0) continue;
    TakeLock(d);
    ++d.lockBreaks;
  }
}

// ---- The platform's own whole-file access ----

std::string dos_files::ReadFileStart(std::string_view name, std::size_t length,
                                     OperationSite site) {
  std::string bytes;
  NoteRead(name);
  Guarded(site, [&] {
    bytes.clear();
    Location where;
    if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
    if (const ErrorCode e = CheckDrive(*where.drive, false); e != NoError) return e;
    std::optional<std::string> hostName;
    if (const ErrorCode e = FindEntry(*where.drive, where.dosName, hostName); e != NoError) {
      return e;
    }
    if (!hostName) return ErrorCode::FileNotFound;
    LastRead.hostName = *hostName;
    const HostError e = Backing->ReadRange(where.drive->folder, *hostName, 0, length, bytes);
    if (e == HostError::NotFound || e == HostError::IsFolder) return ErrorCode::FileNotFound;
    return e == HostError::None ? NoError : ErrorCode::DeviceIOError;
  });
  return bytes;
}

bool dos_files::WriteWholeFile(std::string_view name, std::string_view bytes, OperationSite site,
                               WhenRefused whenRefused) {
  bool written = true;
  Guarded(site, [&] {
    Location where;
    if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
    WriteOutcome outcome = WriteOutcome::Done;
    const ErrorCode e = WriteWhole(where, bytes, outcome);
    written = outcome == WriteOutcome::Done;
    return !written && whenRefused == WhenRefused::GiveUp ? NoError : e;
  });
  return written;
}

// ---- The host's side ----

void MapDrive(char letter, std::string hostFolder, bool readOnly) {
  if (Drive* d = DriveOf(letter)) {
    d->folder = std::move(hostFolder);
    d->readOnly = readOnly;
    d->staleLookedFor = false;
    ForgetNames(*d);
  }
}

void SetProgramFolder(std::string hostFolder, bool readOnly) {
  ProgramDrive.folder = std::move(hostFolder);
  ProgramDrive.readOnly = readOnly;
  ForgetNames(ProgramDrive);
}

void SetDriveReady(char letter, bool ready) {
  if (Drive* d = DriveOf(letter)) d->ready = ready;
}

void SetDriveProtected(char letter, bool writeProtected) {
  if (Drive* d = DriveOf(letter)) d->writeProtected = writeProtected;
}

void ForgetFolderListings() {
  for (Drive& d : Drives) ForgetNames(d);
  ForgetNames(ProgramDrive);
}

void ResetFiles() {
  for (Channel& ch : Channels) CloseChannel(ch);
  for (Drive& d : Drives) d = Drive{};
  ProgramDrive = Drive{};
}

void SetFileBacking(FileBacking* backing) {
  Backing = backing != nullptr ? backing : &HostFolders;
}
