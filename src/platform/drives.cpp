// The drives A-H and the current drive: the host folder each stands for and its states, as
// the host sets them, and a DOS name resolved to a host file on one. Every name is checked
// as a DOS name before anything touches the host, so no name can reach outside its drive's
// folder; names are matched without regard to letter case against what the folder holds.
#include "platform/dos_names.h"
#include "platform/file_layer.h"
#include "platform/files.h"
#include "platform/host_folders.h"

using namespace dos_files;

namespace {

constexpr std::size_t MaxListed = 50;

std::array<Drive, 8> TheDrives;
// Kept apart from the eight lettered drives, so DriveOf never returns it and loops over the array
// miss it; whatever applies to every drive must name it as well.
Drive TheProgramDrive;

HostFolderBacking HostFolders;
// Never null: SetFileBacking puts the host's folders back when given nullptr.
FileBacking* CurrentBacking = &HostFolders;

// The folder's names, listed once for a screen's worth of work.
ErrorCode ListNames(Drive& drive) {
  const bool mayChange = !drive.readOnly && !drive.writeProtected;
  const HostError e = drive.names.List(Backing(), drive.folder, mayChange);
  return e == HostError::None ? NoError : FolderError(e);
}

}  // namespace

namespace dos_files {

std::array<Drive, 8>& Drives() {
  return TheDrives;
}

// The range check comes after the capitals and keeps the index within 0-7: 'c' becomes 'C' and
// gives 2, 'j' gives nullptr.
Drive* DriveOf(char letter) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'H') return nullptr;
  return &TheDrives[static_cast<std::size_t>(letter - 'A')];
}

FileBacking& Backing() {
  return *CurrentBacking;
}

// Tells two bad prefixes apart: "1:X" is a bad file name (64), since 1 is no letter, while "J:X"
// names a drive that does not exist (68). The location is cleared first and is complete only when
// NoError is returned; a failure may leave the drive set and the DOS name empty.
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
    where.drive = &TheProgramDrive;
  }
  if (!IsValidDosName(rest)) return ErrorCode::BadFileName;
  where.dosName = DosForm(rest);
  return NoError;
}

// Only for real failures: HostError::None would come out as a device error, so callers test for it
// first.
ErrorCode FolderError(HostError e) {
  return e == HostError::NotFound || e == HostError::Unreadable ? ErrorCode::DiskNotReady
                                                                : ErrorCode::DeviceIOError;
}

ErrorCode ChangeError(HostError e) {
  switch (e) {
    case HostError::None:
      return NoError;
    case HostError::NoSpace:
      return ErrorCode::DiskFull;
    case HostError::ReadOnly:
    case HostError::IsFolder:
      return ErrorCode::DiskWriteProtected;
    // Whatever has no closer code ends here, a file that vanished before the change (NotFound)
    // included.
    default:
      return ErrorCode::DeviceIOError;
  }
}

// The order decides which error is reported. A drive set as not ready fails before the host is
// asked, and a missing folder on a protected drive gives 71, not 70, as protection is looked at
// last and only for a change.
ErrorCode CheckDrive(const Drive& drive, bool change) {
  if (!drive.ready) return ErrorCode::DiskNotReady;
  if (const HostError e = Backing().CheckFolder(drive.folder); e != HostError::None) {
    return FolderError(e);
  }
  if (change && (drive.readOnly || drive.writeProtected)) return ErrorCode::DiskWriteProtected;
  return NoError;
}

// Success does not mean the file exists: NoError with an empty hostName says the folder holds no
// such file, and each caller decides what that means. The drive's ready state is not looked at
// here.
ErrorCode FindEntry(Drive& drive, const std::string& dosName,
                    std::optional<std::string>& hostName) {
  hostName.reset();
  const std::string spelling = HostSpelling(dosName);
  const HostError direct = Backing().Inspect(drive.folder, spelling);
  if (direct == HostError::None) {
    hostName = spelling;
    return NoError;
  }
  // A folder standing under the capital spelling does not end the search: beside a folder
  // SALES.LST there may be a plain file sales.lst. Other failures do end it, since the listing
  // could not be relied on.
  if (direct != HostError::NotFound && direct != HostError::IsFolder) return FolderError(direct);
  if (const ErrorCode e = ListNames(drive); e != NoError) return e;
  hostName = drive.names.OtherSpelling(dosName);
  return NoError;
}

ErrorCode FindExisting(const Location& where, std::string& hostName) {
  // Checked before the search, so a missing disk is reported as not ready (71) and not as a
  // missing file (53).
  if (const ErrorCode e = CheckDrive(*where.drive, false); e != NoError) return e;
  std::optional<std::string> found;
  if (const ErrorCode e = FindEntry(*where.drive, where.dosName, found); e != NoError) return e;
  if (!found) return ErrorCode::FileNotFound;
  hostName = std::move(*found);
  return NoError;
}

ErrorCode TargetName(Drive& drive, const std::string& dosName, std::string& hostName) {
  std::optional<std::string> existing;
  if (const ErrorCode e = FindEntry(drive, dosName, existing); e != NoError) return e;
  // With sales.lst in the folder, writing SALES.LST goes to sales.lst; using the capitals
  // regardless would leave two files that match one DOS name.
  hostName = existing.value_or(HostSpelling(dosName));
  return NoError;
}

// Replacing a Drive also drops its lock and sets lockDepth to 0, so no DriveLock may be alive: its
// destructor would count the depth below zero. The backing in use stays.
void ResetDrives() {
  for (Drive& d : TheDrives) d = Drive{};
  TheProgramDrive = Drive{};
}

void KeyWaitOnListings() {
  for (Drive& d : TheDrives) d.names.KeyWait();
  TheProgramDrive.names.KeyWait();
}

}  // namespace dos_files

std::vector<std::string> DirectoryListing(char drive, std::string_view extension,
                                          OperationSite site) {
  std::vector<std::string> listing;
  const std::string wanted = Upper(extension);
  Guarded(site, [&] {
    // Guarded runs this again after each failure the handler returns from, so every attempt starts
    // with an empty list.
    listing.clear();
    Drive* d = DriveOf(drive);
    if (d == nullptr) return ErrorCode::DeviceUnavailable;
    if (const ErrorCode e = CheckDrive(*d, false); e != NoError) return e;
    if (const ErrorCode e = ListNames(*d); e != NoError) return e;
    listing = d->names.Listing(wanted, MaxListed);
    return NoError;
  });
  return listing;
}

// ---- The host's side ----

void MapDrive(char letter, std::string hostFolder, bool readOnly) {
  // A letter outside A-H is ignored without an error. The ready and write-protect states are left
  // as they were.
  if (Drive* d = DriveOf(letter)) {
    d->folder = std::move(hostFolder);
    d->readOnly = readOnly;
    d->names.Reset();
  }
}

void SetProgramFolder(std::string hostFolder, bool readOnly) {
  TheProgramDrive.folder = std::move(hostFolder);
  TheProgramDrive.readOnly = readOnly;
  TheProgramDrive.names.Forget();
}

void SetDriveReady(char letter, bool ready) {
  // Only the flag changes; CheckDrive reads it at the next operation, so nothing already open is
  // touched here.
  if (Drive* d = DriveOf(letter)) d->ready = ready;
}

void SetDriveProtected(char letter, bool writeProtected) {
  if (Drive* d = DriveOf(letter)) d->writeProtected = writeProtected;
}

void ForgetFolderListings() {
  for (Drive& d : TheDrives) d.names.Forget();
  TheProgramDrive.names.Forget();
}

void SetFileBacking(FileBacking* backing) {
  // The backing is not owned: the caller keeps it alive until another is set.
  CurrentBacking = backing != nullptr ? backing : &HostFolders;
}
