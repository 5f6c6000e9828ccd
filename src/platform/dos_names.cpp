// DOS file names and their host spellings.
#include "platform/dos_names.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

bool AllowedInName(unsigned char c) {
  // Code page 437 codes from 128 up all pass; callers must hand the byte over as unsigned, or a
  // signed char would arrive here wrongly converted.
  if (c >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_{}~`").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// Splits at the first point, so "NAME" and "NAME." both give an empty extension, while "A.B.C"
// gives the extension "B.C", which fits in three characters but is refused for its second point.
bool IsValidDosName(std::string_view name) {
  if (dos_files::HasDrivePrefix(name)) name.remove_prefix(2);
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

std::optional<std::string> DosFormOfHostName(std::string_view hostName) {
  // Converting comes first because the length limits count PC codes, one byte each: an accented
  // letter takes two bytes in UTF-8 but one of the eight places here.
  std::optional<std::string> dos = Utf8ToCp437(hostName);
  if (!dos) return std::nullopt;
  std::string& codes = *dos;
  for (char& c : codes) c = dos_files::Upper(c);  // the codes above 127 stay as they are
  if (!IsValidDosName(codes)) return std::nullopt;
  // back() needs a non-empty string, which the check above guarantees by refusing an empty base.
  if (codes.back() == '.') codes.pop_back();
  return dos;
}

namespace dos_files {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool HasDrivePrefix(std::string_view name) {
  return name.size() >= 2 && name[1] == ':';
}

std::string DosForm(std::string_view name) {
  std::string out = Upper(name);
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::string HostSpelling(std::string_view dosName) {
  std::string out;
  // Without the cast, codes from 128 up would turn negative where char is signed.
  for (char c : dosName) AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

bool MayHaveExtension(std::string_view hostName, std::string_view extension) {
  const auto outsideAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  // True here means only "perhaps": an extension beyond ASCII is in code page 437 and the host
  // name in UTF-8, so their bytes cannot be compared.
  if (extension.empty() || std::any_of(extension.begin(), extension.end(), outsideAscii)) {
    return true;
  }
  // Room for the point and at least one character before it: "LST" needs five bytes, as in
  // "A.LST".
  if (hostName.size() < extension.size() + 2) return false;
  const std::string_view tail = hostName.substr(hostName.size() - extension.size() - 1);
  if (tail[0] != '.') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (Upper(tail[i + 1]) != extension[i]) return false;
  }
  return true;
}

}  // namespace dos_files
