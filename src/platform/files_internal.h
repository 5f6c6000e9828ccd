// Whole-file access on the DOS drives for the platform's own formats (image files). The
// same name checks, drive states and error codes as every other file operation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace dos_files {

// The first `length` bytes of the file (all of it when shorter); 53 when it is missing.
std::string ReadFileStart(std::string_view name, std::size_t length, OperationSite site);
// What a whole-file write does when the host will not let the folder be changed (a drive
// mapped read-only, a read-only folder, a folder standing under the name): raise the
// write-protect error as for every write, or give up and say so.
enum class WhenRefused { Raise, GiveUp };
// Writes the file whole under a scratch name and renames it over the name. Gives false
// only when it gave up.
bool WriteWholeFile(std::string_view name, std::string_view bytes, OperationSite site,
                    WhenRefused whenRefused = WhenRefused::Raise);

// Around every key wait: the drives' locks are let go and their listings put in doubt
// (KeyWaitOnListings), then the locks are taken again.
void BeforeKeyWait();
void AfterKeyWait();

}  // namespace dos_files
