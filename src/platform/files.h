// DOS files: drive letters A-H mapped onto host folders, DOS names checked before anything
// touches the host, channels for text and record files, rename, listing.
//
// A name is "X:NAME.EXT" or "NAME.EXT" (the current drive: the program's own folder).
// Names are matched without regard to letter case against what the folder holds; DOS
// names are code page 437, spelt in UTF-8 on the host (platform/dos_names.h).
//
// A drive's folder may be used by other programs at the same time: a file is read through
// the one handle it was opened with, and every file written replaces its name in one
// rename, never through a link.
//
// This is the file layer as the program and the hosts see it. Behind it, one file a job:
// drives.cpp (the drives, their folders and states, a name resolved on one, the listing),
// folder_names.cpp (a folder's names, kept between listings), scratch_file.cpp (a file
// written under a scratch name and renamed into place), channels.cpp (opening and closing,
// the read under way), text_and_records.cpp (lines, items and records read and lines
// written), whole_files.cpp (rename, replace, the test for a file, the image files' whole
// reads and writes), drive_lock.cpp (the drives' locks and the key waits); what they share
// is platform/file_layer.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/keyboard.h"

// ---- The program's side ----
void OpenInput(int channel, std::string_view name, OperationSite site);
// Opens a new file for writing under a scratch name of its own; `name` itself is not
// touched until the file is put in place.
void OpenOutput(int channel, std::string_view name, OperationSite site);
void OpenRecords(int channel, std::string_view name, int recordLength, OperationSite site);
// A closed channel is no error. An output channel's file is written whole here, its end
// mark last; it stays under its scratch name until PutFileInPlace.
void Close(int channel, OperationSite site);
// The file written on the closed output channel replaces its name in one rename: the old
// file or the new one stands there at every moment. A file never put in place is given up
// when its channel is opened again or closed once more.
void PutFileInPlace(int channel, OperationSite site);
void CloseAll();  // every channel closed; files not put in place given up

// Up to CR (an LF right after it consumed), bytes 0 dropped, at most 255 characters a read.
// The file ends at its physical end or at the first byte 26; nothing left raises 62.
std::string ReadLine(int channel, OperationSite site);
// The same into `line`, whose room is kept for the next one (a long walk over lines).
void ReadLine(int channel, std::string& line, OperationSite site);
// The next item up to a comma or line end; blanks around a text item dropped unless it is
// in double quotes.
std::string ReadItem(int channel, OperationSite site);
// A number item: ends at a blank, a comma or a line end; converted by TextToNumber.
float ReadNumberItem(int channel, OperationSite site);
bool AtEnd(int channel);
void WriteLine(int channel, std::string_view text, OperationSite site);  // text, CR, LF

// Records count from 1; a record beyond the end reads as zero bytes; 0 raises 63.
std::string ReadRecord(int channel, OperationSite site);  // the next record
std::string ReadRecord(int channel, long recordNumber, OperationSite site);

// 58 when a file of the new name exists.
void RenameFile(std::string_view oldName, std::string_view newName, OperationSite site);
// Renames over an existing file in one step, which keeps its host name.
void ReplaceFile(std::string_view fromName, std::string_view toName, OperationSite site);
bool FileExists(std::string_view name, OperationSite site);

// The file of the last read the program asked for (an opening, a line, an item, a record, a
// test for a file, an image file read), for the error recovery to name what it could not
// read: as DOS names it, with its drive ("A:SALES.LST"), the name it has in its folder where
// that was found ("sales.lst"), and why it failed in the system's words ("Permission
// denied"), or, where the failure was not the host's, the words for the code (53: "No such
// file or directory", any other: "Input/output error").
struct ReadFile {
  std::string file;
  std::string hostName;
  std::string reason;
};
ReadFile LastReadFile(ErrorCode code);

// The plain files of the drive whose extension is `extension`, whole folder sorted by
// name, at most 50: each "NAME    .EXT" (8 + "." + 3, capitals, blank-padded).
std::vector<std::string> DirectoryListing(char drive, std::string_view extension,
                                          OperationSite site);

// Serialises steps that must go together with any other program using the drive's folder
// (a file written and read back, say): an advisory lock on the folder, held while this
// lives. A key wait lets it go and takes it again afterwards, so that no program waits on
// another's user; function-key traps wait while it is held.
class DriveLock {
 public:
  explicit DriveLock(char drive);
  ~DriveLock();
  DriveLock(const DriveLock&) = delete;
  DriveLock& operator=(const DriveLock&) = delete;
  // Whether the lock was held throughout since it was taken or since the last call; when
  // not, another program may have come between, and the steps are done again.
  bool HeldThroughout();

 private:
  int drive_ = -1;
  std::uint64_t breaks_ = 0;
  SuspendTraps traps_;
};

// ---- The host's side ----
// A drive mapped read-only is never changed: writes get the write-protect error, and the
// copy of a plot is kept in memory instead (SaveImageWhereWritable).
void MapDrive(char letter, std::string hostFolder, bool readOnly);
// The current drive's folder; with `readOnly` never changed, as a drive mapped read-only.
void SetProgramFolder(std::string hostFolder, bool readOnly = false);
void SetDriveReady(char letter, bool ready);
void SetDriveProtected(char letter, bool writeProtected);  // the write-protect tab
// The folders are listed afresh when next needed: for a host (or a test) that changed a
// drive's folder itself while the program works. After a key wait they are, unless the
// host can tell that nobody changed the folder meanwhile.
void ForgetFolderListings();
// Whether a folder's listing may stand across the program's own changes of it, which a
// watch on the folder (inotify) tells apart from anyone else's; without it the folder is
// listed again after a key wait that follows such a change. The kernel takes 15-20 ms to
// tear a watch down when the process ends: nothing in a person's session, whose key waits
// are long and whose end nobody times, but ten times a short run from a script, for which
// listing the folder again costs less. Off until a person's host turns it on.
void WatchFoldersForOwnChanges(bool on);
void ResetFiles();  // all channels closed, mappings cleared

// A backing other than the host's folders (fuzzing, tests): every host access goes
// through it.
class FileBacking;
void SetFileBacking(FileBacking* backing);  // nullptr: the host's folders
