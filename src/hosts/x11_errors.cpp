/*
 * Replaces Xlib's error handler with one that drops BadWindow errors and chains the rest to the
 * handler it displaced.
 */
#include "hosts/x11_errors.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

XErrorHandler PreviousHandler = nullptr;
bool Installed = false;

int PassGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return PreviousHandler != nullptr ? PreviousHandler(display, error) : 0;
}

}  // namespace

void PassErrorsAboutGoneWindows() {
  // A second swap could store PassGoneWindows as its own predecessor, and other errors would then
  // recurse without end.
  if (Installed) return;
  // Loaded along with SDL's library; looked up, not linked, like SDL itself.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  auto setHandler =
      reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
  if (setHandler == nullptr) return;
  PreviousHandler = setHandler(PassGoneWindows);
  Installed = true;
}
