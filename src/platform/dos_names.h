// DOS file names: which names are valid, and how a DOS name and a host name spell each
// other. DOS names are code page 437, spelt in UTF-8 on the host; they are matched without
// regard to letter case (a-z only).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether the name is a valid DOS name (base 1-8 characters, extension 0-3, allowed
// characters only); the drive prefix, if any, is not part of the check.
bool IsValidDosName(std::string_view name);

// The DOS form of a host name, as the drives list it, when it is a DOS name at all: valid
// UTF-8 whose every character the code page has, and a valid name in it; in capitals
// (a-z only), no point at its end.
std::optional<std::string> DosFormOfHostName(std::string_view hostName);

// ---- Inside the file layer ----
namespace dos_files {

char Upper(char c);  // a-z only
std::string Upper(std::string_view s);
bool HasDrivePrefix(std::string_view name);  // "X:..."
// The name as DOS stores it: capitals, and no point when the extension is empty. Only for
// a name that passed IsValidDosName.
std::string DosForm(std::string_view name);
// The host spelling of a DOS name: its code page 437 characters in UTF-8.
std::string HostSpelling(std::string_view dosName);
// Whether a host name can have the DOS extension (in capitals): for an extension in ASCII,
// its last bytes are a point and the extension in any letter case. A quick look that lets
// a listing pass over the many names of other extensions without converting them.
bool MayHaveExtension(std::string_view hostName, std::string_view extension);

}  // namespace dos_files
