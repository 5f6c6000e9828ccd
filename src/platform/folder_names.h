// The names of a drive's folder as the file layer sees them: listed once for a screen's
// worth of work and kept, with the program's own changes told to them, until they are
// forgotten (at every key wait, and when a host changes the folder itself); and what is
// found among them, the host name a DOS name means and the DOS listing of an extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_backing.h"

class FolderNames {
 public:
  // Lists the folder unless its names are kept. The first listing of a folder that may be
  // changed also removes the scratch files that runs killed long ago left there.
  HostError List(FileBacking& backing, const std::string& folder, bool mayChange);
  // Listed afresh when next needed.
  void Forget();
  // As Forget, and the folder's stale scratch files looked for again: a drive mapped anew.
  void Reset();
  // The program's own change of the folder: a name gone, a name there now.
  void Gone(const std::string& hostName);
  void Made(const std::string& hostName);

  // Of the listed names, the one the DOS name means, other than its spelling in capitals
  // (which the caller looked for first): of host names differing only in letter case the
  // first in byte order, so that the choice never depends on the host's directory order.
  std::optional<std::string> OtherSpelling(const std::string& dosName) const;
  // The listed plain files whose extension is `extension` (in capitals), sorted by name, at
  // most `most`: each "NAME    .EXT" (8 + "." + 3, capitals, blank-padded).
  std::vector<std::string> Listing(std::string_view extension, std::size_t most) const;

 private:
  std::vector<std::string> names_;
  bool listed_ = false;
  bool swept_ = false;  // the stale scratch files removed
};
