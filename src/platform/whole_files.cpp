// Operations on whole files of a drive: rename, replace, the test for a file; and the
// whole-file read and write of the platform's own formats (image files).
#include "platform/dos_names.h"
#include "platform/file_layer.h"
#include "platform/files.h"
#include "platform/files_internal.h"

using namespace dos_files;

namespace {

constexpr ErrorCode RenameAcrossDisks = static_cast<ErrorCode>(74);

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
  from.drive->names.Changing();
  const HostError e = Backing().Rename(from.drive->folder, *source, hostTarget);
  if (e == HostError::None) {
    from.drive->names.Gone(*source);
    from.drive->names.Made(hostTarget);
  }
  return e == HostError::NotFound ? ErrorCode::FileNotFound : ChangeError(e);
}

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
  if (Backing().HoldsAlready(drive.folder, hostName, bytes)) return NoError;
  Scratch scratch;
  HostError e = scratch.Create(drive);
  if (e == HostError::None) e = scratch.WriteAndFinish(bytes);
  if (e == HostError::None) e = scratch.RenameTo(hostName);
  scratch.Discard();
  if (e == HostError::ReadOnly || e == HostError::IsFolder) outcome = WriteOutcome::Refused;
  return ChangeError(e);
}

}  // namespace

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

std::string dos_files::ReadFileStart(std::string_view name, std::size_t length,
                                     OperationSite site) {
  std::string bytes;
  NoteRead(name);
  Guarded(site, [&] {
    bytes.clear();
    Location where;
    if (const ErrorCode e = ParseName(name, where); e != NoError) return e;
    std::string hostName;
    if (const ErrorCode e = FindExisting(where, hostName); e != NoError) return e;
    NoteFound(hostName);
    const HostError e = Backing().ReadRange(where.drive->folder, hostName, 0, length, bytes);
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
