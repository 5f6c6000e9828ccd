// The names of a drive's folder, listed once and kept until forgotten.
#include "platform/folder_names.h"

#include <algorithm>

#include "platform/dos_names.h"

// Keeps one listing of a folder and answers lookups from memory, so List must succeed before
// OtherSpelling or Listing is asked. A key wait only marks the names as doubtful; the next List
// puts the question to the stamp and reads the folder again if it has changed or there is no
// stamp. The program's own changes go through Changing beforehand and Gone or Made afterwards,
// which keeps names and stamp in step.
HostError FolderNames::List(FileBacking& backing, const std::string& folder, bool mayChange) {
  if (listed_ && waited_ && !(stamp_ && stamp_->Unchanged())) Forget();
  waited_ = false;
  if (listed_) return HostError::None;
  if (const HostError e = backing.ListFilesStamped(folder, names_, stamp_); e != HostError::None) {
    // Drops whatever a failed listing left behind, so the next call tries the host again.
    Forget();
    return e;
  }
  listed_ = true;
  if (!swept_ && mayChange) {
    swept_ = true;
    backing.RemoveStaleScratch(folder, names_);
  }
  return HostError::None;
}

void FolderNames::KeyWait() {
  waited_ = listed_;
}

void FolderNames::Forget() {
  listed_ = false;
  waited_ = false;
  names_.clear();
  stamp_.reset();
}

void FolderNames::Reset() {
  Forget();
  swept_ = false;
}

void FolderNames::Changing() {
  if (stamp_) stamp_->Changing();
}

void FolderNames::Gone(const std::string& hostName) {
  std::erase(names_, hostName);
  if (stamp_) stamp_->Gone(hostName);
}

void FolderNames::Made(const std::string& hostName) {
  // Without a listing the name is not added, as the next List reads it from the folder; a replaced
  // file keeps its single entry.
  if (listed_ && std::find(names_.begin(), names_.end(), hostName) == names_.end()) {
    names_.push_back(hostName);
  }
  if (stamp_) stamp_->Made(hostName);
}

std::optional<std::string> FolderNames::OtherSpelling(const std::string& dosName) const {
  const std::string spelling = dos_files::HostSpelling(dosName);
  const std::size_t point = dosName.find('.');
  const std::string_view extension =
      point == std::string::npos ? std::string_view{} : std::string_view(dosName).substr(point + 1);
  std::optional<std::string> hostName;
  for (const std::string& name : names_) {
    if (name == spelling || !dos_files::MayHaveExtension(name, extension)) continue;
    const std::optional<std::string> dos = DosFormOfHostName(name);
    if (!dos || *dos != dosName) continue;
    // For SALES.LST, "Sales.lst" wins over "sales.lst" whichever was listed first, since 'S' sorts
    // before 's'.
    if (!hostName || name < *hostName) hostName = name;
  }
  return hostName;
}

std::vector<std::string> FolderNames::Listing(std::string_view extension, std::size_t most) const {
  std::vector<std::string> listing;
  for (const std::string& name : names_) {
    if (!dos_files::MayHaveExtension(name, extension)) continue;
    const std::optional<std::string> dos = DosFormOfHostName(name);
    if (!dos) continue;
    const std::size_t point = dos->find('.');
    const std::string ext = point == std::string::npos ? std::string{} : dos->substr(point + 1);
    if (ext != extension) continue;
    std::string entry = dos->substr(0, point);
    // "SALES.C" becomes "SALES   .C  ", and a name without a point still gets one.
    entry.resize(8, ' ');
    entry += '.';
    entry += ext;
    entry.resize(12, ' ');
    listing.push_back(std::move(entry));
  }
  std::sort(listing.begin(), listing.end());
  // Host names differing only in case give equal entries; they are dropped before the cut so that
  // they take no places from others.
  listing.erase(std::unique(listing.begin(), listing.end()), listing.end());
  if (listing.size() > most) listing.resize(most);
  return listing;
}
