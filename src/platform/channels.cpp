// The channels files are open on: opening a file for reading as text or as records,
// creating one for writing, closing it and putting a written file in place; and the read
// under way, for the error recovery to name the file it could not read.
//
// A file is read through the one handle it was opened with. A file written goes to a
// scratch file of its own, renamed over its name once it is whole, so the old file or the
// new one always stands there complete.
#include <cerrno>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/file_layer.h"
#include "platform/files.h"
#include "platform/host_folders.h"

namespace dos_files {

namespace {

std::array<Channel, MaxChannel + 1> Channels;

struct ReadUnderWay {
  int channel = 0;  // 0: `file` and `hostName` name it
  std::string file;
  std::string hostName;
};
ReadUnderWay LastRead;

// A file written and never put in place is given up: its scratch file goes.
void CloseChannel(Channel& ch) {
  ch.scratch.Discard();
  ch = Channel{};
}

// A channel to open a file on: free, or holding a file written and closed but not put in
// place, which is given up.
ErrorCode FreeChannel(int channel, Channel*& ch) {
  ch = ChannelNumbered(channel);
  if (ch == nullptr) return ErrorCode::BadFileNumber;
  if (ch->mode != Mode::Closed && ch->mode != Mode::Written) return ErrorCode::FileAlreadyOpen;
  return NoError;
}

// Opens a file that must exist, for reading as text or as records.
ErrorCode OpenExisting(int channel, std::string_view name, Mode mode, Channel*& ch) {
  Location where;
  if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
  if (const ErrorCode e = FreeChannel(channel, ch); e != NoError) return e;
  std::string hostName;
  if (const ErrorCode e = FindExisting(where, hostName); e != NoError) return e;
  NoteFound(hostName);
  std::unique_ptr<ReadHandle> reader;
  HostError e = Backing().OpenRead(where.drive->folder, hostName, reader);
  // The first piece of a text file is read now, so that a file that cannot be read fails
  // at its opening.
  std::string piece;
  if (e == HostError::None && mode == Mode::Input) e = reader->ReadAt(0, FirstPiece, piece);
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
  ch->hostName = hostName;
  if (mode == Mode::Input) {
    ch->windowReachesEnd = piece.size() < FirstPiece;
    ch->window = std::move(piece);
  }
  return NoError;
}

}  // namespace

Channel* ChannelNumbered(int channel) {
  if (channel < 1 || channel > MaxChannel) return nullptr;
  return &Channels[static_cast<std::size_t>(channel)];
}

ErrorCode ChannelFor(int channel, Mode wanted, Channel*& ch) {
  ch = ChannelNumbered(channel);
  if (ch == nullptr || ch->mode == Mode::Closed) return ErrorCode::BadFileNumber;
  if (ch->mode != wanted) return ErrorCode::BadFileMode;
  return NoError;
}

void NoteRead(std::string_view name) {
  LastRead.channel = 0;
  LastRead.file = Upper(name);
  LastRead.hostName.clear();
  ForgetHostErrno();
}

void NoteFound(const std::string& hostName) {
  LastRead.hostName = hostName;
}

void NoteRead(int channel) {
  LastRead.channel = channel;
  ForgetHostErrno();
}

}  // namespace dos_files

using namespace dos_files;

ReadFile LastReadFile(ErrorCode code) {
  ReadFile read;
  if (const Channel* ch = ChannelNumbered(LastRead.channel)) {
    read.file = ch->file;
    read.hostName = ch->hostName;
  } else {
    read.file = LastRead.file;
    read.hostName = LastRead.hostName;
  }
  int error = LastHostErrno();
  if (error == 0) error = code == ErrorCode::FileNotFound ? ENOENT : EIO;
  read.reason = std::strerror(error);
  return read;
}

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
    if (Backing().Inspect(where.drive->folder, HostSpelling(where.dosName)) ==
        HostError::IsFolder) {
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
  Channel* ch = ChannelNumbered(channel);
  if (ch == nullptr) {
    Guarded(site, [] { return ErrorCode::BadFileNumber; });
    return;
  }
  if (ch->mode != Mode::Output) {
    GuardedOperation(site);
    CloseChannel(*ch);
    return;
  }
  // The file is written whole now, its end mark last; an attempt that fails starts again
  // with a new scratch file. Should the handler leave this close for good, the channel
  // (and the file it was writing) is given up.
  try {
    Guarded(site, [&] {
      if (const ErrorCode e = CheckDrive(*ch->drive, true); e != NoError) return e;
      HostError e = ch->scratch.Created() ? HostError::None : ch->scratch.Create(*ch->drive);
      if (e == HostError::None) e = ch->scratch.WriteAndFinish(ch->text + EndMark);
      if (e != HostError::None) ch->scratch.Discard();
      return ChangeError(e);
    });
  } catch (...) {
    CloseChannel(*ch);
    throw;
  }
  ch->mode = Mode::Written;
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

void ResetFiles() {
  CloseAll();
  ResetDrives();
}
