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
// Creates the file, or replaces what an existing one holds, with exactly these bytes.
void WriteWholeFile(std::string_view name, const std::string& bytes, OperationSite site);

}  // namespace dos_files
