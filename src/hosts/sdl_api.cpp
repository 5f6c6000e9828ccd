/*
 * Fills one shared table of SDL function pointers on the first call that succeeds and returns its
 * address from then on. A failed call leaves Loaded false, so a later call searches again.
 */
#include "hosts/sdl_api.h"

#include "hosts/shared_library.h"

namespace {

SharedLibrary Library;
SdlApi Api;
bool Loaded = false;

}  // namespace

const SdlApi* LoadSdl(std::string& error) {
  if (Loaded) return &Api;
  if (!Library.Open({"libSDL2-2.0.so.0", "libSDL2.so"}, error)) {
    error = "cannot load the SDL2 library (Debian package libsdl2-2.0-0): " + error;
    return nullptr;
  }
  std::string missing;
  bool found = true;
// Find stands left of && so that the lookup still runs after a failure and missing collects every
// absent name.
#define ORBI_SDL_FIND(name) found = Library.Find(#name, Api.name, missing) && found;
  ORBI_SDL_FUNCTIONS(ORBI_SDL_FIND)
#undef ORBI_SDL_FIND
  if (!found) {
    error = "the SDL2 library lacks " + missing;
    return nullptr;
  }
  std::string optional;
  Library.Find("SDL_FlashWindow", Api.SDL_FlashWindow, optional);
  Loaded = true;
  return &Api;
}
