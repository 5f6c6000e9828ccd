// The clean copy of the plot that label mode erases back to, taken after a drawing and
// after a load.
#include "base/base.h"

namespace {

// Writes the screen to the copy file; false when the drive cannot take it (the host will
// not let it be changed, or it is full: the recovery then falls back here, silently).
bool SaveCopyFile(const std::string& name) {
  try {
    return SaveImageWhereWritable(name, Site::CopySaveImage);
  } catch (const Fallback& fallback) {
    if (fallback.site != OperationSite(Site::CopySaveImage)) throw;
    return false;
  }
}

}  // namespace

// The copy goes through SCREEN.BAS, written and read back under the drive's lock so that
// another program's copy never comes between (both again when a key wait let the lock go).
// A drive that will not take the file keeps the copy in memory only, silently.
void CopyToCleanImage() {
  const std::string name = std::string(1, State.DataDrive) + ":screen";
  DriveLock lock(State.DataDrive);
  do {
    if (!SaveCopyFile(name)) {
      State.CleanPlotImage = DisplayMemory();
      return;
    }
    LoadImage(name, State.CleanPlotImage.data(), State.CleanPlotImage.size(), 0,
              Site::CopyLoadImage);
  } while (!lock.HeldThroughout());
}
