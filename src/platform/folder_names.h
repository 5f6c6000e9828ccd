// The names of a drive's folder as the file layer sees them: listed once for a screen's
// worth of work and kept, with the program's own changes told to them, until they are
// forgotten (when a host changes the folder itself) or a key wait has let them stand
// while someone else may have changed the folder; and what is found among them, the host
// name a DOS name means and the DOS listing of an extension.
#pragma once

#include <memory>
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
  // A key wait: the names are kept only where the folder's stamp tells, when they are next
  // needed, that nobody else can have changed the folder meanwhile; else listed afresh.
  void KeyWait();
  // Listed afresh when next needed.
  void Forget();
  // As Forget, and the folder's stale scratch files looked for again: a drive mapped anew.
  void Reset();
  // The program is about to change the folder itself; then tells what it did: a name
  // gone, a name there now.
  void Changing();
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
  bool waited_ = false;  // a key wait since the names were listed or last found to hold
  bool swept_ = false;   // the stale scratch files removed
  std::unique_ptr<FolderStamp> stamp_;  // the folder as it was listed, where the host tells
};
