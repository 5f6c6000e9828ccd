// DOS files on drives A-H, each a host folder. Every name is checked as a DOS name before
// anything touches the host, so no name can reach outside its drive's folder; names are
// matched without regard to letter case against what the folder holds.
//
// Every failure is raised through RaiseError; when the handler returns, the operation
// repeats itself from the start, so each operation first tries, then raises, then tries
// again, and an attempt that fails leaves no trace.
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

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

// ---- Drives ----

struct Drive {
  std::string folder;  // empty: the process's current directory
  bool writeProtected = false;
  bool ready = true;
};
std::array<Drive, 8> Drives;
Drive ProgramDrive;  // the current drive: the program's own folder

HostFolderBacking HostFolders;
FileBacking* Backing = &HostFolders;

Drive* DriveOf(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'H') return nullptr;
  return &Drives[letter - 'A'];
}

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

// ---- Names resolved to a place ----

struct Location {
  Drive* drive = nullptr;
  char letter = 0;      // 0 for the program's folder
  std::string dosName;  // "NAME.EXT" in capitals
};

ErrorCode ParseName(std::string_view name, Location& where) {
  where = Location{};
  std::string_view rest = name;
  if (HasDrivePrefix(name)) {
    const char letter = Upper(name[0]);
    if (letter < 'A' || letter > 'Z') return ErrorCode::BadFileName;
    where.drive = DriveOf(letter);
    if (where.drive == nullptr) return ErrorCode::DeviceUnavailable;
    where.letter = letter;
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

// A host failure of a change (create, write, rename, delete).
ErrorCode ChangeError(HostError e) {
  switch (e) {
    case HostError::None:
      return NoError;
    case HostError::NoSpace:
      return ErrorCode::DiskFull;
    case HostError::ReadOnly:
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
  if (change && drive.writeProtected) return ErrorCode::DiskWriteProtected;
  return NoError;
}

// The host name of the plain file that the DOS name means, if the folder holds one. Of
// host names differing only in letter case, the one in capitals wins, else the first in
// byte order, so the choice never depends on the host's directory order.
ErrorCode FindEntry(const Drive& drive, const std::string& dosName,
                    std::optional<std::string>& hostName) {
  hostName.reset();
  std::vector<std::string> names;
  if (const HostError e = Backing->ListFiles(drive.folder, names); e != HostError::None) {
    return FolderError(e);
  }
  for (const std::string& name : names) {
    if (!IsValidDosName(name) || DosForm(name) != dosName) continue;
    if (!hostName || name == dosName || (*hostName != dosName && name < *hostName)) {
      hostName = name;
    }
  }
  return NoError;
}

// ---- Channels ----

enum class Mode { Closed, Input, Output, Records };

struct Channel {
  Mode mode = Mode::Closed;
  Drive* drive = nullptr;
  std::string hostName;
  // Input: a window of the file's bytes from windowStart; `at` is the next byte in it.
  std::string window;
  std::uint64_t windowStart = 0;
  std::size_t at = 0;
  bool windowReachesEnd = false;
  // Records.
  int recordLength = 0;
  long nextRecord = 1;
};
std::array<Channel, MaxChannel + 1> Channels;

ErrorCode ChannelFor(int channel, Mode wanted, Channel*& ch) {
  if (channel < 1 || channel > MaxChannel) return ErrorCode::BadFileNumber;
  ch = &Channels[channel];
  if (ch->mode == Mode::Closed) return ErrorCode::BadFileNumber;
  if (ch->mode != wanted) return ErrorCode::BadFileMode;
  return NoError;
}

// Reads the bytes of an input channel one at a time, fetching further pieces of the file
// as it goes. Peek gives -1 at the physical end and -2 when the host failed.
class TextReader {
 public:
  explicit TextReader(Channel& ch) : ch_(ch), start_(ch.windowStart + ch.at) {}

  int Peek() {
    if (ch_.at < ch_.window.size()) return static_cast<unsigned char>(ch_.window[ch_.at]);
    if (ch_.windowReachesEnd || failed_) return failed_ ? -2 : -1;
    std::string piece;
    const std::uint64_t end = ch_.windowStart + ch_.window.size();
    if (Backing->ReadRange(ch_.drive->folder, ch_.hostName, end, ReadPiece, piece) !=
        HostError::None) {
      failed_ = true;
      return -2;
    }
    ch_.windowStart = end;
    ch_.window = std::move(piece);
    ch_.at = 0;
    ch_.windowReachesEnd = ch_.window.size() < ReadPiece;
    return Peek();
  }
  void Advance() { ++ch_.at; }
  // The bytes from here in the window, at most `limit`, before the first line end, code 0
  // or end mark.
  std::string_view PlainStretch(std::size_t limit) const {
    const std::string_view window(ch_.window);
    const std::size_t from = std::min(ch_.at, window.size());
    const std::size_t most = std::min(limit, window.size() - from);
    std::size_t n = 0;
    while (n < most) {
      const char c = window[from + n];
      if (c == '\r' || c == 0 || c == EndMark) break;
      ++n;
    }
    return window.substr(from, n);
  }
  void Skip(std::size_t count) { ch_.at += count; }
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
    const HostError folder = Backing->CheckFolder(ch_.drive->folder);
    return folder != HostError::None ? FolderError(folder) : ErrorCode::DeviceIOError;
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

// Starts a read on an input channel: the channel valid, the drive ready.
ErrorCode StartRead(int channel, Channel*& ch) {
  if (const ErrorCode e = ChannelFor(channel, Mode::Input, ch); e != NoError) return e;
  if (!ch->drive->ready) return ErrorCode::DiskNotReady;
  return NoError;
}

// One guarded text read from an input channel: each attempt starts the read again and
// hands a reader at the channel's place to `read`; the check point follows the read.
template <class Read>
void GuardedTextRead(int channel, OperationSite site, Read read) {
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = StartRead(channel, ch); e != NoError) return e;
    TextReader r(*ch);
    return read(r);
  });
  CheckPoint();
}

// Blanks, line ends and dropped bytes before an item.
void SkipBeforeItem(TextReader& r) {
  for (int c = r.Peek(); c == ' ' || c == '\r' || c == '\n' || c == 0; c = r.Peek()) r.Advance();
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

ErrorCode ReadTextItem(TextReader& r, std::string& item) {
  item.clear();
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  SkipBeforeItem(r);
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  if (r.Peek() == '"') {
    // Everything up to the closing quote; what follows it up to the item's end is dropped.
    r.Advance();
    for (int c = r.Peek(); c >= 0 && c != EndMark && c != '"' && c != '\r'; c = r.Peek()) {
      r.Advance();
      if (c != 0) item += static_cast<char>(c);
      if (item.size() == MaxLineLength) break;
    }
    for (int c = r.Peek(); c >= 0 && c != EndMark && c != ',' && c != '\r' && c != '\n';
         c = r.Peek()) {
      r.Advance();
    }
    SkipItemEnd(r);
  } else {
    for (int c = r.Peek(); c >= 0 && c != EndMark && c != ',' && c != '\r' && c != '\n';
         c = r.Peek()) {
      r.Advance();
      if (c != 0) item += static_cast<char>(c);
      if (item.size() == MaxLineLength) break;
    }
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
  for (int c = r.Peek(); c >= 0 && c != EndMark && c != ' ' && c != ',' && c != '\r' && c != '\n';
       c = r.Peek()) {
    r.Advance();
    if (c != 0 && text.size() < MaxLineLength) text += static_cast<char>(c);
  }
  SkipItemEnd(r);
  return r.Failed() ? r.Fail() : NoError;
}

// Opens a file that must exist, for reading as text or as records.
ErrorCode OpenExisting(int channel, std::string_view name, Mode mode, Channel*& ch) {
  Location where;
  if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
  if (channel < 1 || channel > MaxChannel) return ErrorCode::BadFileNumber;
  ch = &Channels[channel];
  if (ch->mode != Mode::Closed) return ErrorCode::FileAlreadyOpen;
  if (const ErrorCode e = CheckDrive(*where.drive, false); e != NoError) return e;
  std::optional<std::string> hostName;
  if (const ErrorCode e = FindEntry(*where.drive, where.dosName, hostName); e != NoError) {
    return e;
  }
  if (!hostName) return ErrorCode::FileNotFound;
  // The first piece is read now, so that a file that cannot be read fails at its opening.
  std::string piece;
  const std::size_t first = mode == Mode::Input ? ReadPiece : 0;
  if (const HostError e = Backing->ReadRange(where.drive->folder, *hostName, 0, first, piece);
      e != HostError::None) {
    return e == HostError::NotFound ? ErrorCode::FileNotFound : ErrorCode::DeviceIOError;
  }
  *ch = Channel{};
  ch->mode = mode;
  ch->drive = where.drive;
  ch->hostName = *hostName;
  if (mode == Mode::Input) {
    ch->window = std::move(piece);
    ch->windowReachesEnd = ch->window.size() < ReadPiece;
  }
  return NoError;
}

// Creates a file, or empties an existing one under its host name, for writing.
ErrorCode CreateFile(const Location& where, const std::string& bytes, std::string& hostName) {
  if (const ErrorCode e = CheckDrive(*where.drive, true); e != NoError) return e;
  std::optional<std::string> existing;
  if (const ErrorCode e = FindEntry(*where.drive, where.dosName, existing); e != NoError) {
    return e;
  }
  hostName = existing.value_or(where.dosName);
  return ChangeError(Backing->WriteFile(where.drive->folder, hostName, bytes));
}

ErrorCode WriteToChannel(Channel& ch, const std::string& bytes) {
  if (const ErrorCode e = CheckDrive(*ch.drive, true); e != NoError) return e;
  const HostError e = Backing->AppendFile(ch.drive->folder, ch.hostName, bytes);
  return e == HostError::NotFound ? ErrorCode::DeviceIOError : ChangeError(e);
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
  std::string hostTarget = to.dosName;
  if (target && *target != *source) {
    if (kind == RenameKind::RefuseExisting) return ErrorCode::FileAlreadyExists;
    hostTarget = *target;  // a replaced file keeps the host name it had
  } else if (target && kind == RenameKind::ReplaceExisting) {
    return NoError;  // the file replaces itself: nothing to do
  }
  const HostError e = Backing->Rename(from.drive->folder, *source, hostTarget);
  return e == HostError::NotFound ? ErrorCode::FileNotFound : ChangeError(e);
}

void CloseChannel(Channel& ch) {
  ch = Channel{};
}

}  // namespace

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

// ---- Opening and closing ----

void OpenInput(int channel, std::string_view name, OperationSite site) {
  Guarded(site, [&] {
    Channel* ch = nullptr;
    return OpenExisting(channel, name, Mode::Input, ch);
  });
}

void OpenRecords(int channel, std::string_view name, int recordLength, OperationSite site) {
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
    if (channel < 1 || channel > MaxChannel) return ErrorCode::BadFileNumber;
    Channel& ch = Channels[channel];
    if (ch.mode != Mode::Closed) return ErrorCode::FileAlreadyOpen;
    std::string hostName;
    if (const ErrorCode e = CreateFile(where, {}, hostName); e != NoError) return e;
    ch = Channel{};
    ch.mode = Mode::Output;
    ch.drive = where.drive;
    ch.hostName = hostName;
    return NoError;
  });
}

void Close(int channel, OperationSite site) {
  if (channel < 1 || channel > MaxChannel) {
    Guarded(site, [] { return ErrorCode::BadFileNumber; });
    return;
  }
  Channel& ch = Channels[channel];
  if (ch.mode != Mode::Output) {
    GuardedOperation(site);
    CloseChannel(ch);
    return;
  }
  // A text file written by the program ends with the end mark. Should the handler leave
  // this close for good, the channel is given up all the same.
  try {
    Guarded(site, [&] { return WriteToChannel(ch, std::string(1, EndMark)); });
  } catch (...) {
    CloseChannel(ch);
    throw;
  }
  CloseChannel(ch);
}

void CloseAll() {
  for (Channel& ch : Channels) {
    if (ch.mode == Mode::Output) (void)WriteToChannel(ch, std::string(1, EndMark));
    CloseChannel(ch);
  }
}

// ---- Text ----

std::string ReadLine(int channel, OperationSite site) {
  std::string line;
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
      } else {
        r.Advance();
        if (c == '\r') {
          if (r.Peek() == '\n') r.Advance();
          break;
        }
        if (c == 0) continue;
        line += static_cast<char>(c);
      }
      if (line.size() == MaxLineLength) {
        // A line end right after a full piece belongs to this read.
        while (r.Peek() == 0) r.Advance();
        if (r.Peek() == '\r') r.SkipLineEnd();
        break;
      }
    }
    return r.Failed() ? r.Fail() : NoError;
  });
  return line;
}

std::string ReadItem(int channel, OperationSite site) {
  std::string item;
  GuardedTextRead(channel, site, [&](TextReader& r) { return ReadTextItem(r, item); });
  return item;
}

float ReadNumberItem(int channel, OperationSite site) {
  std::string text;
  GuardedTextRead(channel, site, [&](TextReader& r) { return ReadNumberText(r, text); });
  return TextToNumber(text);
}

bool AtEnd(int channel) {
  if (channel < 1 || channel > MaxChannel) return true;
  Channel& ch = Channels[channel];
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
      std::string byte;
      const auto index = static_cast<std::uint64_t>(ch.nextRecord - 1);
      const auto length = static_cast<std::uint64_t>(ch.recordLength);
      if (index >= FarthestOffset / length) return true;
      if (Backing->ReadRange(ch.drive->folder, ch.hostName, index * length, 1, byte) !=
          HostError::None) {
        return false;
      }
      return byte.empty();
    }
    default:
      return true;
  }
}

void WriteLine(int channel, std::string_view text, OperationSite site) {
  const std::string bytes = std::string(text) + "\r\n";
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = ChannelFor(channel, Mode::Output, ch); e != NoError) return e;
    return WriteToChannel(*ch, bytes);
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
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = ChannelFor(channel, Mode::Records, ch); e != NoError) return e;
    if (recordNumber < 1) return ErrorCode::BadRecordNumber;
    if (!ch->drive->ready) return ErrorCode::DiskNotReady;
    const auto length = static_cast<std::uint64_t>(ch->recordLength);
    const auto index = static_cast<std::uint64_t>(recordNumber - 1);
    record.clear();
    // Offsets past what any file can hold read as beyond the end.
    if (index < FarthestOffset / length) {
      const HostError e =
          Backing->ReadRange(ch->drive->folder, ch->hostName, index * length, length, record);
      if (e != HostError::None) {
        const HostError folder = Backing->CheckFolder(ch->drive->folder);
        return folder != HostError::None ? FolderError(folder) : ErrorCode::DeviceIOError;
      }
    }
    record.resize(length, '\0');  // beyond the end: zero bytes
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
    std::vector<std::string> names;
    if (const HostError e = Backing->ListFiles(d->folder, names); e != HostError::None) {
      return FolderError(e);
    }
    for (const std::string& name : names) {
      if (!IsValidDosName(name)) continue;
      const std::string dos = DosForm(name);
      const std::size_t point = dos.find('.');
      const std::string base = dos.substr(0, point);
      const std::string ext = point == std::string::npos ? std::string{} : dos.substr(point + 1);
      if (ext != wanted) continue;
      std::string entry = base;
      entry.resize(8, ' ');
      entry += '.';
      entry += ext;
      entry.resize(12, ' ');
      listing.push_back(std::move(entry));
    }
    std::sort(listing.begin(), listing.end());
    listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
    if (listing.size() > 50) listing.resize(50);
    return NoError;
  });
  return listing;
}

// ---- The platform's own whole-file access ----

std::string dos_files::ReadFileStart(std::string_view name, std::size_t length,
                                     OperationSite site) {
  std::string bytes;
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
    const HostError e = Backing->ReadRange(where.drive->folder, *hostName, 0, length, bytes);
    if (e == HostError::NotFound) return ErrorCode::FileNotFound;
    return e == HostError::None ? NoError : ErrorCode::DeviceIOError;
  });
  return bytes;
}

void dos_files::WriteWholeFile(std::string_view name, const std::string& bytes,
                               OperationSite site) {
  Guarded(site, [&] {
    Location where;
    if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
    std::string hostName;
    return CreateFile(where, bytes, hostName);
  });
}

// ---- The host's side ----

void MapDrive(char letter, std::string hostFolder, bool writeProtected) {
  if (Drive* d = DriveOf(letter)) {
    d->folder = std::move(hostFolder);
    d->writeProtected = writeProtected;
  }
}

void SetProgramFolder(std::string hostFolder) {
  ProgramDrive.folder = std::move(hostFolder);
}

void SetDriveReady(char letter, bool ready) {
  if (Drive* d = DriveOf(letter)) d->ready = ready;
}

void SetDriveProtected(char letter, bool writeProtected) {
  if (Drive* d = DriveOf(letter)) d->writeProtected = writeProtected;
}

void ResetFiles() {
  for (Channel& ch : Channels) CloseChannel(ch);
  for (Drive& d : Drives) d = Drive{};
  ProgramDrive = Drive{};
}

void SetFileBacking(FileBacking* backing) {
  Backing = backing != nullptr ? backing : &HostFolders;
}
