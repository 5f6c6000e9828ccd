#include "hosts/window_host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hosts/end_signals.h"
#include "hosts/function_key_prefix.h"
#include "hosts/live_host.h"
#include "hosts/picture_view.h"
#include "hosts/sdl_api.h"
#include "hosts/window_keys.h"
#include "hosts/x11_errors.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

// The adapter's colours: light grey text, white graphics, on black.
constexpr std::uint32_t TextColour = 0xAAAAAA;
constexpr std::uint32_t GraphicsColour = 0xFFFFFF;
constexpr std::uint32_t Background = 0x000000;

constexpr const char* NoDisplay =
    "cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
constexpr const char* Title = "ORBIPLOT";
constexpr const char* TitleScrollLock = "ORBIPLOT - Scroll Lock";

// The bell: a short square wave.
constexpr int BellRate = 22050;
constexpr int BellHertz = 880;
constexpr int BellSamples = BellRate / 5;
constexpr std::int16_t BellLevel = 4000;
constexpr int DeviceSamples = 1024;  // the sound device's own buffer
// How long a beep sounds after it is queued: its samples, then the device's buffer, which
// still plays once the queue is empty, and a little for the sound system.
constexpr int BeepMs = (BellSamples + DeviceSamples) * 1000 / BellRate + 20;

// Standard error goes nowhere while this lives. The libraries SDL tries in turn while it
// looks for a display write their own complaints there (a desktop's display library
// without its runtime folder, ...); the program's own message says what failed.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// SDL falls back on drivers that show nobody anything when there is no display; only one
// asked for by name (SDL_VIDEODRIVER) is taken then.
bool OnADisplay(const char* driver) {
  if (driver == nullptr) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked != nullptr && name == asked;
}

}  // namespace

struct WindowHost::Impl {
  const SdlApi* sdl = nullptr;
  SDL_Window* window = nullptr;
  SDL_Surface* frame = nullptr;  // the window's picture, drawn here and copied to it
  bool integerScale = false;
  std::uint64_t shownVersion = 0;
  bool stale = true;  // the window was resized or uncovered: draw it all again
  // Scroll Lock as the keyboard toggles it. SDL's own record of it is cleared whenever the
  // window gets the keyboard back on an X display that keeps no Scroll Lock modifier, so
  // the host counts the presses itself, starting from the state SDL saw at the start.
  bool scrollLock = false;
  bool scrollLockShown = false;
  SDL_AudioDeviceID audio = 0;  // open while a beep is queued or sounding
  long long beepEnds = 0;       // when the last beep queued has played out
  bool soundStarted = false;
  bool soundMissing = false;
  std::thread waker;  // turns the host's wake-ups into events that end a wait
  std::atomic<bool> wakerStops{false};

  WindowHost* owner = nullptr;  // rings the bell
  FunctionKeyPrefix prefix;
  std::string skipText;  // the text of the Alt+digit just pressed

  void Present();
  bool Drain();
  bool Handle(const SDL_Event& event);
  bool Type(const std::string& key);
  void ShowScrollLock();
  bool OpenSound();
  int BeepLeftMs();
  void StartWaker();
  void Close();
};

void WindowHost::Impl::Present() {
  ShowScrollLock();
  const ConsoleState& console = Console();
  if (!stale && console.version == shownVersion) return;
  SDL_Surface* surface = sdl->SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  if (frame == nullptr || frame->w != surface->w || frame->h != surface->h) {
    if (frame != nullptr) sdl->SDL_FreeSurface(frame);
    frame = sdl->SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32,
                                                SDL_PIXELFORMAT_XRGB8888);
    if (frame == nullptr) return;
  }
  const std::uint32_t lit = console.mode == ScreenMode::Graphics ? GraphicsColour : TextColour;
  ScalePicture(ShownPicture(console), ShownCharacters(console),
               FitPicture(frame->w, frame->h, integerScale),
               static_cast<std::uint32_t*>(frame->pixels), frame->w, frame->h, frame->pitch / 4,
               lit, Background);
  sdl->SDL_UpperBlit(frame, nullptr, surface, nullptr);
  sdl->SDL_UpdateWindowSurface(window);
  shownVersion = console.version;
  stale = false;
}

void WindowHost::Impl::ShowScrollLock() {
  if (scrollLock == scrollLockShown) return;
  scrollLockShown = scrollLock;
  sdl->SDL_SetWindowTitle(window, scrollLock ? TitleScrollLock : Title);
}

// Takes every waiting event; true when a key reached the PC.
bool WindowHost::Impl::Drain() {
  bool delivered = false;
  SDL_Event event;
  while (sdl->SDL_PollEvent(&event)) delivered = Handle(event) || delivered;
  return delivered;
}

// A key goes to the PC through the Ctrl-F prefix; true when one reached it.
bool WindowHost::Impl::Type(const std::string& key) {
  FunctionKeyPrefix::Outcome outcome = prefix.Take(key);
  if (outcome.bell) owner->Bell();
  if (outcome.key.empty()) return false;
  PressKey(outcome.key);
  return true;
}

bool WindowHost::Impl::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{EndStatus()};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw ProgramEnd{EndStatus()};
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          stale = true;
          break;
        default:
          break;
      }
      return false;
    case SDL_KEYDOWN: {
      if (event.key.keysym.scancode == SDL_SCANCODE_SCROLLLOCK && !event.key.repeat) {
        scrollLock = !scrollLock;
        return false;
      }
      const HostKey key = MapWindowKey(event.key.keysym.sym, event.key.keysym.mod);
      if (key.action == KeyAction::Quit) throw ProgramEnd{EndStatus()};
      if (key.action != KeyAction::Key) return false;
      // Alt with a digit may type the digit as text too: that text is no key.
      const SDL_Keycode symbol = event.key.keysym.sym;
      const bool altDigit =
          (event.key.keysym.mod & KMOD_ALT) != 0 && symbol >= SDLK_0 && symbol <= SDLK_9;
      skipText = altDigit ? std::string(1, static_cast<char>(symbol)) : "";
      return Type(key.key);
    }
    case SDL_TEXTINPUT: {
      const bool skip = !skipText.empty() && skipText == event.text.text;
      skipText.clear();
      if (skip) return false;
      bool typed = false;
      for (const std::string& key : MapTypedText(event.text.text)) typed = Type(key) || typed;
      return typed;
    }
    default:
      return false;
  }
}

// The sound device, opened for a beep: sound is started at the first bell only (most runs
// never ring one), and a machine without it flashes the window instead.
bool WindowHost::Impl::OpenSound() {
  if (audio != 0) return true;
  if (soundMissing) return false;
  if (!soundStarted) {
    soundStarted = sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    soundMissing = !soundStarted;
    if (soundMissing) return false;
  }
  SDL_AudioSpec want{};
  want.freq = BellRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = DeviceSamples;
  audio = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  soundMissing = audio == 0;
  return audio != 0;
}

// How long the beep being played has still to sound; 0 once it has played, when the sound
// device is closed: even paused, its thread would go on waking to feed it silence.
int WindowHost::Impl::BeepLeftMs() {
  if (audio == 0) return 0;
  const long long left = beepEnds - NowMs();
  if (left > 0) return static_cast<int>(left);
  sdl->SDL_CloseAudioDevice(audio);
  audio = 0;
  return 0;
}

// A signal's handler cannot call SDL; this thread, asleep on the host's wake-up pipe,
// pushes an event for it, which ends SDL's wait.
void WindowHost::Impl::StartWaker() {
  const int wake = WakeFd();
  if (wake < 0) return;
  const SdlApi* api = sdl;
  waker = std::thread([this, api, wake] {
    for (;;) {
      pollfd wait = {wake, POLLIN, 0};
      const int ready = poll(&wait, 1, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || wakerStops) return;
      DrainWakeUps();
      SDL_Event event{};
      event.type = SDL_USEREVENT;
      api->SDL_PushEvent(&event);
    }
  });
}

void WindowHost::Impl::Close() {
  if (waker.joinable()) {
    wakerStops = true;
    WakeHost();
    waker.join();
  }
  ReleaseEndSignals();
  if (audio != 0) sdl->SDL_CloseAudioDevice(audio);
  audio = 0;
  if (frame != nullptr) sdl->SDL_FreeSurface(frame);
  frame = nullptr;
  if (window != nullptr) sdl->SDL_DestroyWindow(window);
  window = nullptr;
  sdl->SDL_Quit();
}

std::unique_ptr<WindowHost> WindowHost::Open(bool integerScale, std::string& error) {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    error = NoDisplay;
    return nullptr;
  }
  const SdlApi* sdl = LoadSdl(error);
  if (sdl == nullptr) return nullptr;
  const QuietStandardError quiet;
  // The host ends the run on these signals itself, as the terminal host does; the screen
  // saver may come on while the program waits.
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The picture is drawn pixel by pixel into the window's own memory: no graphics driver
  // (nor its threads) is needed for that.
  sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  PassErrorsAboutGoneWindows();
  if (sdl->SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + sdl->SDL_GetError();
    sdl->SDL_Quit();
    return nullptr;
  }
  if (!OnADisplay(sdl->SDL_GetCurrentVideoDriver())) {
    error = "cannot open a window: the display cannot be reached";
    sdl->SDL_Quit();
    return nullptr;
  }
  const int width = ScreenWidth;
  const int height = integerScale ? 2 * ScreenHeight : ScreenWidth * 3 / 4;
  SDL_Window* window =
      sdl->SDL_CreateWindow(Title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = std::string("cannot open a window: ") + sdl->SDL_GetError();
    sdl->SDL_Quit();
    return nullptr;
  }
  if (integerScale) {
    sdl->SDL_SetWindowMinimumSize(window, width, height);
  } else {
    sdl->SDL_SetWindowMinimumSize(window, width / 4, height / 4);
  }
  sdl->SDL_StartTextInput();

  auto impl = std::make_unique<Impl>();
  impl->sdl = sdl;
  impl->window = window;
  impl->integerScale = integerScale;
  CatchEndSignals();
  impl->StartWaker();
  impl->scrollLock = (sdl->SDL_GetModState() & KMOD_SCROLL) != 0;
  impl->Present();
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  impl_->owner = this;
}

WindowHost::~WindowHost() {
  impl_->Close();
}

void WindowHost::PumpNow() {
  impl_->Drain();
  impl_->Present();
  impl_->BeepLeftMs();
}

// Blocks until the window has an event or a signal comes; only a beep still sounding sets
// a time limit, at whose end its device is closed.
void WindowHost::AwaitEvent() {
  impl_->Present();
  if (impl_->Drain()) return;
  SDL_Event event;
  const int beep = impl_->BeepLeftMs();
  if (impl_->sdl->SDL_WaitEventTimeout(&event, beep > 0 ? beep : -1)) {
    impl_->Handle(event);
    impl_->Drain();
  }
}

void WindowHost::TakeEvents() {
  impl_->Present();
  impl_->BeepLeftMs();
}

bool WindowHost::ScrollLock() {
  return impl_->scrollLock;
}

void WindowHost::Bell() {
  Impl& impl = *impl_;
  const SdlApi& sdl = *impl.sdl;
  if (!impl.OpenSound()) {
    if (sdl.SDL_FlashWindow != nullptr) sdl.SDL_FlashWindow(impl.window, SDL_FLASH_BRIEFLY);
    return;
  }
  // A bell still sounding is not lengthened by the next one.
  if (sdl.SDL_GetQueuedAudioSize(impl.audio) > 0) return;
  std::vector<std::int16_t> wave(BellSamples);
  const int halfPeriod = BellRate / (2 * BellHertz);
  for (int i = 0; i < BellSamples; ++i) {
    wave[static_cast<std::size_t>(i)] = (i / halfPeriod) % 2 == 0 ? BellLevel : -BellLevel;
  }
  sdl.SDL_QueueAudio(impl.audio, wave.data(),
                     static_cast<Uint32>(wave.size() * sizeof(std::int16_t)));
  sdl.SDL_PauseAudioDevice(impl.audio, 0);
  impl.beepEnds = NowMs() + BeepMs;
}
