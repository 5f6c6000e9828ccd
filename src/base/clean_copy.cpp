// The clean copy of the plot that label mode erases back to, taken after a drawing and
// after a load.
#include "base/base.h"

// The copy goes through SCREEN.BAS, written and read back under the drive's lock so that
// another program's copy never comes between (both again when a key wait let the lock go).
// A drive the host will not let be written keeps the copy in memory only, silently.
void CopyToCleanImage() {
  const std::string name = std::string(1, State.DataDrive) + ":screen";
  DriveLock lock(State.DataDrive);
  do {
    if (!SaveImageWhereWritable(name, Site::CopySaveImage)) {
      State.CleanPlotImage = DisplayMemory();
      return;
    }
    LoadImage(name, State.CleanPlotImage.data(), State.CleanPlotImage.size(), 0,
              Site::CopyLoadImage);
  } while (!lock.HeldThroughout());
}
