// The functions of SDL2 that the window host uses, looked up when the window is opened:
// the program is not linked with SDL, so that the other hosts never load it (nor the
// window system and sound libraries it brings along).
#pragma once

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <string>

#define ORBI_SDL_FUNCTIONS(X)       \
  X(SDL_Init)                       \
  X(SDL_InitSubSystem)              \
  X(SDL_Quit)                       \
  X(SDL_GetError)                   \
  X(SDL_SetHint)                    \
  X(SDL_GetVersion)                 \
  X(SDL_GetCurrentVideoDriver)      \
  X(SDL_CreateWindow)               \
  X(SDL_DestroyWindow)              \
  X(SDL_SetWindowTitle)             \
  X(SDL_SetWindowMinimumSize)       \
  X(SDL_GetWindowSurface)           \
  X(SDL_UpdateWindowSurface)        \
  X(SDL_CreateRGBSurfaceWithFormat) \
  X(SDL_FreeSurface)                \
  X(SDL_UpperBlit)                  \
  X(SDL_PollEvent)                  \
  X(SDL_PushEvent)                  \
  X(SDL_WaitEventTimeout)           \
  X(SDL_GetModState)                \
  X(SDL_StartTextInput)             \
  X(SDL_OpenAudioDevice)            \
  X(SDL_CloseAudioDevice)           \
  X(SDL_PauseAudioDevice)           \
  X(SDL_QueueAudio)                 \
  X(SDL_GetQueuedAudioSize)

struct SdlApi {
#define ORBI_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  ORBI_SDL_FUNCTIONS(ORBI_SDL_MEMBER)
#undef ORBI_SDL_MEMBER
  // Newer than the rest (SDL 2.0.16): used when the library has it.
  decltype(&::SDL_FlashWindow) SDL_FlashWindow = nullptr;
};

// The functions, loaded on the first call; nullptr, with the reason, when the library or
// one of them is missing.
const SdlApi* LoadSdl(std::string& error);
