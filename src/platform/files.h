// DOS files: drive letters A-H mapped onto host folders, DOS names checked before anything
// touches the host, channels for text and record files, delete, rename, listing.
//
// A name is "X:NAME.EXT" or "NAME.EXT" (the current drive: the program's own folder).
// Names are matched without regard to letter case against what the folder holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

// ---- The program's side ----
void OpenInput(int channel, std::string_view name, OperationSite site);
void OpenOutput(int channel, std::string_view name, OperationSite site);
void OpenRecords(int channel, std::string_view name, int recordLength, OperationSite site);
void Close(int channel, OperationSite site);  // a closed channel is no error
void CloseAll();

// Up to CR (an LF right after it consumed), bytes 0 dropped, at most 255 characters a read.
// The file ends at its physical end or at the first byte 26; nothing left raises 62.
std::string ReadLine(int channel, OperationSite site);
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

void DeleteFile(std::string_view name, OperationSite site);  // 53 when missing
void RenameFile(std::string_view oldName, std::string_view newName, OperationSite site);
// Renames over an existing file in one step (the safe replace of a file written in full).
void ReplaceFile(std::string_view fromName, std::string_view toName, OperationSite site);
bool FileExists(std::string_view name, OperationSite site);

// The plain files of the drive whose extension is `extension`, whole folder sorted by
// name, at most 50: each "NAME    .EXT" (8 + "." + 3, capitals, blank-padded).
std::vector<std::string> DirectoryListing(char drive, std::string_view extension,
                                          OperationSite site);

// Whether the name is a valid DOS name (base 1-8 characters, extension 0-3, allowed
// characters only); the drive prefix, if any, is not part of the check.
bool IsValidDosName(std::string_view name);

// ---- The host's side ----
void MapDrive(char letter, std::string hostFolder, bool writeProtected);
void SetProgramFolder(std::string hostFolder);  // the current drive's folder
void SetDriveReady(char letter, bool ready);
void SetDriveProtected(char letter, bool writeProtected);
void ResetFiles();  // all channels closed, mappings cleared

// A backing other than the host's folders (fuzzing, tests): every host access goes
// through it.
class FileBacking;
void SetFileBacking(FileBacking* backing);  // nullptr: the host's folders
