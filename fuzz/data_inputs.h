// The inputs of the data readers' harnesses (data_readers, export): a report listing or a
// database taken from the fuzzer's bytes and put on a drive held in memory, the fresh
// machine they are read on, and the check that a read has closed its channels.
//
// The first byte chooses the source (even: listing, odd: database) and is the harness's
// own to read further; a listing is the rest of the bytes; for a database the next four
// bytes give the lengths of the header and index files, and the rest after them is the
// data file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/base.h"
#include "base/program_state.h"
#include "platform/pc.h"
#include "support/memory_backing.h"

namespace fuzz {

// A fresh machine: an empty `folder` held in memory as drive A (read-only or not), the
// program's start values, the host, the program's error recovery armed, A the data drive.
inline void StartOnDrive(MemoryBacking& backing, Host& host, const std::string& folder,
                         bool readOnly) {
  backing = MemoryBacking{};
  backing.AddFolder(folder);
  ResetFiles();
  SetFileBacking(&backing);
  MapDrive('A', folder, readOnly);
  ResetProgramState();
  SetStartValues();
  ResetConsole();
  ResetKeyboard();
  SetHost(&host);
  ArmErrorHandler(ErrorRecovery);
  State.DataDrive = 'A';
}

// Puts the data file of the input into `folder` as FUZZ.LST, or FUZZ.HDR, FUZZ.INX and
// FUZZ.DTA, and names it as the file chooser does (drive A); false when the input is too
// short to name a database's files.
inline bool PutDataFiles(MemoryBacking& backing, const std::string& folder,
                         const std::uint8_t* data, std::size_t size) {
  const auto length = [](const std::uint8_t* at) {
    return static_cast<std::size_t>(at[0] | (at[1] << 8));
  };
  State.DataFileBase = "FUZZ    ";
  if ((data[0] & 1) == 0) {
    backing.SetFile(folder, "FUZZ.LST",
                    std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    State.DataFileKind = DataFileKind::Report;
    State.DataFileName = "A:FUZZ.LST";
    return true;
  }
  if (size < 5) return false;
  const std::string rest(reinterpret_cast<const char*>(data + 5), size - 5);
  const std::size_t headerLength = std::min(length(data + 1), rest.size());
  const std::size_t indexLength = std::min(length(data + 3), rest.size() - headerLength);
  backing.SetFile(folder, "FUZZ.HDR", rest.substr(0, headerLength));
  backing.SetFile(folder, "FUZZ.INX", rest.substr(headerLength, indexLength));
  backing.SetFile(folder, "FUZZ.DTA", rest.substr(headerLength + indexLength));
  State.DataFileKind = DataFileKind::Database;
  State.DataFileName = "A:FUZZ.DTA";
  return true;
}

// Whether channel n holds a file: reading from a closed one is refused as a bad file
// number. It leaves a handler of its own armed, which throws every error.
inline bool ChannelOpen(int n) {
  bool open = true;
  ArmErrorHandler([](ErrorCode code, OperationSite) { throw code; });
  try {
    (void)AtEnd(n);
    (void)ReadRecord(n, OperationSite{999});
  } catch (ErrorCode code) {
    open = code != ErrorCode::BadFileNumber;
  }
  return open;
}

}  // namespace fuzz
