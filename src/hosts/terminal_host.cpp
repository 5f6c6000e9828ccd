#include "hosts/terminal_host.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "hosts/braille.h"
#include "hosts/end_signals.h"
#include "hosts/live_host.h"
#include "hosts/picture_view.h"
#include "hosts/terminal_keys.h"
#include "hosts/terminal_pixels.h"
#include "hosts/terminal_requests.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

// ---- What the signal handlers need, kept where they can reach it safely ----
namespace {

// The terminal's modes before the host took it, and the control strings that undo what
// curses set up: written straight to the terminal when the program dies on a signal.
struct termios gSavedModes;
bool gModesSaved = false;
char gRestoreText[512];
std::size_t gRestoreLength = 0;
// Curses' own handler of SIGWINCH, which the host's handler calls first.
struct sigaction gCursesResize;
bool gResizeCaught = false;
// A stop asked for from outside (SIGTSTP), and a continue after a stop the program did not
// make itself (SIGSTOP): both are answered by the program's thread, woken through the pipe.
volatile sig_atomic_t gStopAsked = 0;
volatile sig_atomic_t gContinued = 0;
constexpr int StopSignals[] = {SIGTSTP};
constexpr int ContinueSignals[] = {SIGCONT};

void EmergencyRestore() {
  if (gRestoreLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, gRestoreText, gRestoreLength);
    (void)ignored;
  }
  if (gModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
}

void OnStopSignal(int) {
  gStopAsked = 1;
  WakeHost();
}

void OnContinue(int) {
  gContinued = 1;
  WakeHost();
}

void OnCrashSignal(int signal) {
  EmergencyRestore();
  ReleaseSignal(signal);
  raise(signal);
}

// Curses learns of the new size from its own handler; the wait learns of it from the pipe,
// however close to the wait's start the signal comes.
void OnResize(int signal, siginfo_t* info, void* context) {
  if (gCursesResize.sa_flags & SA_SIGINFO) {
    if (gCursesResize.sa_sigaction != nullptr) gCursesResize.sa_sigaction(signal, info, context);
  } else if (gCursesResize.sa_handler != SIG_DFL && gCursesResize.sa_handler != SIG_IGN) {
    gCursesResize.sa_handler(signal);
  }
  WakeHost();
}

void AppendRestoreText(const char* text) {
  const std::size_t length = std::strlen(text);
  if (gRestoreLength + length >= sizeof gRestoreText) return;
  std::memcpy(gRestoreText + gRestoreLength, text, length);
  gRestoreLength += length;
}

void AppendRestore(const char* capability) {
  const char* text = tigetstr(capability);
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
  AppendRestoreText(text);
}

// What a signal handler writes to give the terminal back: `first` (a kitty image's
// removal, xterm's meta mode put back), then the controls that undo what curses set up.
void SetRestoreText(const std::string& first) {
  gRestoreLength = 0;
  AppendRestoreText(first.c_str());
  for (const char* capability : {"rmkx", "sgr0", "cnorm", "Se", "rmcup"}) {
    AppendRestore(capability);
  }
}

bool HasCapability(const char* text) {
  return text != nullptr && text != reinterpret_cast<char*>(-1);
}

// The bytes end inside an escape sequence: an ESC, or ESC "[" or ESC "O" with only the
// sequence's parameters after it so far.
bool EndsInsideSequence(std::string_view bytes) {
  const std::size_t esc = bytes.rfind('\x1b');
  if (esc == std::string_view::npos) return false;
  const std::string_view tail = bytes.substr(esc + 1);
  if (tail.empty()) return true;
  if (tail[0] != '[' && tail[0] != 'O') return false;
  return std::all_of(tail.begin() + 1, tail.end(), [](char c) { return c >= 0x20 && c <= 0x3F; });
}

}  // namespace

// ---- The host ----

struct TerminalHost::Impl {
  SCREEN* screen = nullptr;
  bool scrollLock = false;
  std::vector<char32_t> shown;  // what each of the 80 x 25 cells shows on the terminal
  std::uint64_t shownVersion = ~std::uint64_t{0};
  bool redrawAll = true;
  bool tooSmall = false;
  std::u32string statusShown;
  int cursorMode = -1;             // 0 hidden, 1 underline, 2 block, as last set
  const char* setShape = nullptr;  // the terminal's cursor-shape control (DECSCUSR)
  const char* resetShape = nullptr;
  TerminalKeyReader keys{ReadCurses};
  bool stoppable = false;  // SIGTSTP was not ignored when the program started
  std::string metaOn;      // xterm's meta mode, turned on where it was off; and back
  std::string metaBack;

  // The graphics screen in the terminal's own pixels, as one image over the cells.
  PixelProtocol pixels = PixelProtocol::None;
  SixelEncoder sixel;
  int cellWidth = 0;  // pixels of a cell; 0 when the terminal did not tell
  int cellHeight = 0;
  bool imageShown = false;     // an image stands over the cells
  bool imageStale = true;      // it is to be drawn again, changed or not
  ScreenImage imagePicture{};  // the display memory it shows
  long long lastImage = 0;

  // The terminal's bytes are read by the host and handed on to curses through a pipe:
  // while the last answer to the questions at start has not come, the answers are taken
  // out first, so that one coming late is not taken for keys.
  int cursesInput[2] = {-1, -1};
  FILE* cursesInputFile = nullptr;
  AnswerReader answers;
  bool answersDue = false;

  // While the program draws, the image follows at this pace; when it waits, at once.
  static constexpr int ImageIntervalMs = 100;
  // How long the start waits for the answers to each round of questions: a terminal that
  // gives none (and so is asked no further) shows the title within 300 ms of the start,
  // the program's own start included.
  static constexpr int AnswerWaitMs = 250;
  // How long the rest of a key's sequence (or of a late answer) may take to follow its ESC.
  static constexpr int EscapeWaitMs = 25;
  static constexpr int ImageId = 2910;
  static constexpr char32_t Nothing = 0xFFFFFFFF;

  bool PixelsShown(const ConsoleState& console) const {
    return pixels != PixelProtocol::None && console.mode == ScreenMode::Graphics && !tooSmall;
  }
  void DetectTerminal(PixelsMode mode);
  void AskTerminal(const std::string& queries, long long deadline);
  bool OpenInput();
  void MoveInput();
  std::string ReadTerminal(int waitMs);
  void PassTyped(const std::string& typed);
  void ReadCellSize();
  void PresentImage(bool idle);
  void RemoveImage();
  static void WriteOut(const std::string& text);

  void Present(bool idle = true);
  static bool TooSmall();
  static void AskToGrow();
  void PresentTooSmall(int height, int width);
  void PresentStatus(int height);
  void PlaceCursor();
  char32_t CellCharacter(const ConsoleState& console, int row, int column) const;
  bool DrainInput();
  void CheckStop();
  void Suspend();
  void GiveTerminalBack();
  void TakeTerminalAgain();
  std::string RestoreText() const;
  static void CheckLine();
  void Restore();
  void CloseInput();
  static void RestoreSignals();
};

namespace {

void PutCell(int y, int x, char32_t c, attr_t attributes = A_NORMAL) {
  // A character the terminal would not show in one column is shown as '?'.
  wchar_t text[2] = {static_cast<wchar_t>(c), L'\0'};
  if (wcwidth(text[0]) != 1) text[0] = L'?';
  cchar_t cell;
  setcchar(&cell, text, attributes, 0, nullptr);
  mvadd_wch(y, x, &cell);
}

}  // namespace

char32_t TerminalHost::Impl::CellCharacter(const ConsoleState& console, int row, int column) const {
  // Under an image every cell is blank, so that no text is written over it.
  if (PixelsShown(console)) return U' ';
  const int code = console.cells[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)];
  if (console.mode == ScreenMode::Text || (code != 0 && code != ' ')) return Cp437ToUnicode(code);
  const char32_t dots = BrailleCell(console.display, row, column);
  return dots == 0x2800 ? U' ' : dots;
}

bool TerminalHost::Impl::TooSmall() {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  return height < TextRows || width < TextColumns;
}

void TerminalHost::Impl::Present(bool idle) {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  if (TooSmall()) {
    if (imageShown) RemoveImage();
    PresentTooSmall(height, width);
    return;
  }
  if (tooSmall) {
    tooSmall = false;
    redrawAll = true;
  }
  if (redrawAll) {
    erase();
    std::fill(shown.begin(), shown.end(), Nothing);
    statusShown.clear();
    shownVersion = ~std::uint64_t{0};
    redrawAll = false;
    imageStale = true;
  }
  const ConsoleState& console = Console();
  const bool image = PixelsShown(console);
  if (!image && imageShown) RemoveImage();
  if (console.version != shownVersion) {
    for (int row = 1; row <= TextRows; ++row) {
      for (int column = 1; column <= TextColumns; ++column) {
        const char32_t c = CellCharacter(console, row, column);
        char32_t& was = shown[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)];
        if (c != was) {
          PutCell(row - 1, column - 1, c);
          was = c;
        }
      }
    }
    shownVersion = console.version;
  }
  PresentStatus(height);
  PlaceCursor();
  doupdate();
  if (image) PresentImage(idle);
}

void TerminalHost::Impl::PresentImage(bool idle) {
  const ConsoleState& console = Console();
  if (imageShown && !imageStale && console.display == imagePicture) return;
  const long long now = NowMs();
  if (!idle && now - lastImage < ImageIntervalMs) return;
  const PixelArea area = CellArea(cellWidth, cellHeight);
  const std::vector<std::uint8_t> grey =
      ScaleGrey(ShownPicture(console), ShownCharacters(console), area.width, area.height);
  // Drawn from the top left cell, the cursor put back where curses left it.
  std::string out = "\0337\033[1;1H";  // save the cursor, go to the top left
  if (pixels == PixelProtocol::Sixel) {
    // The cursor stays beside the image's last row, so that a 25-row terminal does not
    // scroll.
    out += "\x1b[?8452h" + sixel.Encode(grey, area.width, area.height) + "\x1b[?8452l";
  } else {
    out += KittyImage(grey, area.width, area.height, ImageId);
  }
  out += "\0338";  // the cursor back
  WriteOut(out);
  imagePicture = console.display;
  imageShown = true;
  imageStale = false;
  lastImage = now;
}

// The cells show text again: the image goes, and the whole screen is written anew.
void TerminalHost::Impl::RemoveImage() {
  if (pixels == PixelProtocol::Kitty) WriteOut(KittyDelete(ImageId));
  clearok(curscr, TRUE);
  imageShown = false;
}

void TerminalHost::Impl::WriteOut(const std::string& text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void TerminalHost::Impl::ReadCellSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return;
  if (size.ws_col == 0 || size.ws_row == 0 || size.ws_xpixel == 0 || size.ws_ypixel == 0) return;
  cellWidth = size.ws_xpixel / size.ws_col;
  cellHeight = size.ws_ypixel / size.ws_row;
}

// Asks the terminal and waits for its answers, until `deadline` at the most: the cursor
// position, asked last, answers every terminal, so its answer ends the wait. Keys typed
// meanwhile go on to curses, to be read as if typed now.
void TerminalHost::Impl::AskTerminal(const std::string& queries, long long deadline) {
  answers.AskAgain();
  WriteOut(queries);
  while (!answers.Answers().position) {
    const long long left = deadline - NowMs();
    if (left <= 0) break;
    const std::string bytes = ReadTerminal(static_cast<int>(left));
    if (bytes.empty()) break;
    answers.Feed(bytes);
  }
  answersDue = !answers.Answers().position;
  PassTyped(answersDue ? answers.TakeTyped() : answers.TakeOther());
}

// What the terminal has sent, waiting up to `waitMs` for it; empty when nothing came.
std::string TerminalHost::Impl::ReadTerminal(int waitMs) {
  for (;;) {
    pollfd wait = {STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&wait, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(wait.revents & POLLIN)) return {};
    char bytes[4096];
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    return count > 0 ? std::string(bytes, static_cast<std::size_t>(count)) : std::string();
  }
}

// The pipe curses reads the terminal's bytes from; false when there is none.
bool TerminalHost::Impl::OpenInput() {
  if (pipe2(cursesInput, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  cursesInputFile = fdopen(cursesInput[0], "r");
  return cursesInputFile != nullptr;
}

// Hands bytes from the terminal on to curses.
void TerminalHost::Impl::PassTyped(const std::string& typed) {
  for (std::size_t done = 0; done < typed.size();) {
    const ssize_t n = write(cursesInput[1], typed.data() + done, typed.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // curses has more unread than a pipe holds: the rest is lost
    done += static_cast<std::size_t>(n);
  }
}

// Moves what the terminal has sent on to curses, the late answers taken out while they are
// due. A key's sequence (or an answer) cut short at the end of a read gets a moment for its
// rest, so that curses sees it whole.
void TerminalHost::Impl::MoveInput() {
  std::string bytes = ReadTerminal(0);
  while (!bytes.empty() && EndsInsideSequence(bytes)) {
    const std::string rest = ReadTerminal(EscapeWaitMs);
    if (rest.empty()) break;
    bytes += rest;
  }
  if (bytes.empty()) return;
  if (!answersDue) {
    PassTyped(bytes);
    return;
  }
  answers.Feed(bytes);
  answersDue = !answers.Answers().position;
  // Whatever is still unfinished now is taken as typed: its rest did not come in time.
  PassTyped(answers.TakeOther());
}

// Asks the terminal what it is and what it can show: first what every terminal takes in
// silence, then, where its answers show that it knows them, the further questions (its
// kind, version and meta mode, and for images its cell size).
void TerminalHost::Impl::DetectTerminal(PixelsMode mode) {
  if (mode != PixelsMode::Off) ReadCellSize();
  // GNU screen takes the kitty query's kind of string for its status line, and passes no
  // images through: inside it the question is left out.
  const bool insideScreen = std::getenv("STY") != nullptr;
  AskTerminal(TerminalQueries(mode == PixelsMode::Auto && !insideScreen), NowMs() + AnswerWaitMs);
  const TerminalAnswers& told = answers.Answers();
  if (told.position && AsksFurther(told)) {
    // The cell size is asked where images may be shown: always for a protocol given, for
    // auto where the terminal has one.
    const bool images = mode == PixelsMode::Sixel || mode == PixelsMode::Kitty ||
                        (mode == PixelsMode::Auto && (told.kitty || told.sixel));
    // A terminal that answered the first questions answers these too: a slow line gets
    // the same time for them.
    AskTerminal(FurtherQueries(images), NowMs() + AnswerWaitMs);
  }
  if (mode != PixelsMode::Off && told.cellWidth > 0) {
    cellWidth = told.cellWidth;
    cellHeight = told.cellHeight;
  }
  metaOn = MetaModeOn(told);
  metaBack = MetaModeBack(told);
  pixels = ChoosePixels(mode, told);
  std::string error;
  if (pixels == PixelProtocol::Sixel && !sixel.Open(error)) pixels = PixelProtocol::None;
}

// A terminal smaller than the PC's screen that takes the request is asked once to grow to
// 80 x 26 (a row for the status line), never to shrink. The notice stands until the
// terminal has grown or the user makes the window larger.
void TerminalHost::Impl::AskToGrow() {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  if (!TooSmall()) return;
  WriteOut("\x1b[8;" + std::to_string(std::max(height, TextRows + 1)) + ";" +
           std::to_string(std::max(width, TextColumns)) + "t");
}

void TerminalHost::Impl::PresentTooSmall(int height, int width) {
  if (tooSmall) return;
  tooSmall = true;
  cursorMode = -1;
  erase();
  const std::string lines[] = {
      "ORBIPLOT needs a terminal of at least 80 x 25 characters.",
      "This one has " + std::to_string(width) + " x " + std::to_string(height) + ".",
      "Please make the window larger; the program goes on then.",
  };
  int y = 0;
  for (const std::string& line : lines) {
    for (std::size_t start = 0; start < line.size() && y < height;
         start += static_cast<std::size_t>(width)) {
      mvaddnstr(y++, 0, line.c_str() + start, width);
    }
  }
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalHost::Impl::PresentStatus(int height) {
  if (height <= TextRows) return;
  std::u32string status = scrollLock ? U" Scroll Lock ON " : U" Scroll Lock off";
  status += U" (F12, Ctrl-S)  Alt+1…0 or Ctrl-F 1…0: F1…F10  Ctrl-C: end";
  if (status == statusShown) return;
  for (std::size_t i = 0; i < status.size(); ++i) {
    PutCell(TextRows, static_cast<int>(i), status[i], A_REVERSE);
  }
  statusShown = status;
}

void TerminalHost::Impl::PlaceCursor() {
  const ConsoleState& console = Console();
  const CursorState& cursor = console.cursor;
  int mode = 0;
  if (console.mode == ScreenMode::Text && cursor.visible) {
    // A cursor that fills the upper half of the cell or more is a block.
    mode = cursor.startLine <= 3 ? 2 : 1;
  }
  if (mode != 0) move(cursor.row - 1, cursor.column - 1);
  wnoutrefresh(stdscr);
  if (mode == cursorMode) return;
  cursorMode = mode;
  if (mode == 0) {
    curs_set(0);
    return;
  }
  if (setShape) {
    curs_set(1);
    doupdate();
    std::fflush(stdout);
    putp(tiparm(setShape, mode == 2 ? 2 : 4));  // steady block, steady underline
    std::fflush(stdout);
  } else {
    curs_set(mode == 2 ? 2 : 1);
  }
}

// A terminal line that has gone (hung up, or a pipe nobody reads) ends the run as SIGHUP
// does: nothing written reaches anybody any more.
void TerminalHost::Impl::CheckLine() {
  pollfd line = {STDOUT_FILENO, 0, 0};
  if (poll(&line, 1, 0) == 1 && (line.revents & (POLLHUP | POLLERR))) NoteEndSignal(SIGHUP);
}

// A stop asked for from outside stops the program as Ctrl-Z does; after a stop it did not
// make itself it takes the terminal again, whose modes the shell may have changed.
void TerminalHost::Impl::CheckStop() {
  if (gStopAsked != 0) {
    Suspend();
  } else if (gContinued != 0) {
    gContinued = 0;
    reset_prog_mode();
    TakeTerminalAgain();
  }
}

// Ctrl-Z: the terminal given back as the shell had it, the program stopped as SIGTSTP
// stops it, and on its continuing the terminal taken again with the screen drawn anew. A
// program started with SIGTSTP ignored (by a shell without job control, which could never
// continue it) is not stopped: the key rings the bell.
void TerminalHost::Impl::Suspend() {
  gStopAsked = 0;
  if (!stoppable) {
    beep();
    return;
  }
  GiveTerminalBack();
  ReleaseSignals(StopSignals);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // The whole process group stops, as at a Ctrl-Z the terminal itself turns into SIGTSTP:
  // a script that started the program (scripts/run.sh) stops with it, so that the shell
  // sees the job stopped. The process stops here until it is continued; a group nobody
  // could continue (an orphaned one) is not stopped at all.
  kill(0, SIGTSTP);
  CatchSignals(StopSignals, OnStopSignal);
  gStopAsked = 0;
  gContinued = 0;
  // The modes the shell has now are the ones to give back at the end.
  gModesSaved = tcgetattr(STDIN_FILENO, &gSavedModes) == 0;
  TakeTerminalAgain();
}

// What curses and the host set up undone, as at the end, the screen kept for later.
void TerminalHost::Impl::GiveTerminalBack() {
  if (imageShown && pixels == PixelProtocol::Kitty) WriteOut(KittyDelete(ImageId));
  imageShown = false;
  WriteOut(metaBack);
  if (resetShape) {
    std::fflush(stdout);
    putp(resetShape);
  }
  curs_set(1);
  endwin();
  std::fflush(stdout);
  if (gModesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
}

// The terminal in the program's modes again (curses does that at its next update), the
// meta mode turned on again, and the whole screen drawn anew at its present size.
void TerminalHost::Impl::TakeTerminalAgain() {
  WriteOut(metaOn);
  cursorMode = -1;
  redrawAll = true;
  imageShown = false;
  clearok(curscr, TRUE);
  ReadCellSize();
  Present();
}

std::string TerminalHost::Impl::RestoreText() const {
  return (pixels == PixelProtocol::Kitty ? KittyDelete(ImageId) : std::string()) + metaBack;
}

// Delivers every key the terminal has ready; true when one reached the PC.
bool TerminalHost::Impl::DrainInput() {
  MoveInput();
  bool delivered = false;
  while (const std::optional<TerminalKey> next = keys.Next()) {
    const TerminalKey& key = *next;
    switch (key.action) {
      case TerminalKeyAction::Key:
        if (TooSmall()) {
          // A key the user could not see act is not given to the program.
          beep();
          break;
        }
        PressKey(key.key);
        delivered = true;
        break;
      case TerminalKeyAction::Suspend:
        Suspend();
        break;
      case TerminalKeyAction::ToggleScrollLock:
        scrollLock = !scrollLock;
        break;
      case TerminalKeyAction::Quit:
        throw ProgramEnd{EndStatus()};
      case TerminalKeyAction::Resize:
        redrawAll = true;
        tooSmall = false;
        clearok(curscr, TRUE);
        ReadCellSize();
        break;
      case TerminalKeyAction::Bell:
        beep();
        break;
      case TerminalKeyAction::None:
        break;
    }
  }
  return delivered;
}

void TerminalHost::Impl::Restore() {
  if (!screen) return;
  GiveTerminalBack();
  delscreen(screen);
  screen = nullptr;
  CloseInput();
  RestoreSignals();
}

void TerminalHost::Impl::CloseInput() {
  if (cursesInputFile != nullptr) {
    std::fclose(cursesInputFile);
  } else if (cursesInput[0] >= 0) {
    close(cursesInput[0]);
  }
  if (cursesInput[1] >= 0) close(cursesInput[1]);
  cursesInputFile = nullptr;
  cursesInput[0] = cursesInput[1] = -1;
}

void TerminalHost::Impl::RestoreSignals() {
  gRestoreLength = 0;
  ReleaseEndSignals();
  ReleaseSignals(CrashSignals());
  ReleaseSignals(StopSignals);
  ReleaseSignals(ContinueSignals);
  if (gResizeCaught) sigaction(SIGWINCH, &gCursesResize, nullptr);
  gResizeCaught = false;
}

std::unique_ptr<TerminalHost> TerminalHost::Open(PixelsMode pixels, std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "the terminal host needs a terminal (use --host headless with a key script)";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  gModesSaved = tcgetattr(STDIN_FILENO, &gSavedModes) == 0;
  // Installed before curses starts, so that curses keeps its hands off these signals. A
  // second end signal, when the program did not come round to ending itself, ends it in
  // the handler: the terminal is given back there.
  CatchEndSignals(EmergencyRestore);
  CatchSignals(CrashSignals(), OnCrashSignal);
  struct sigaction stop {};
  const bool stoppable = sigaction(SIGTSTP, nullptr, &stop) == 0 && stop.sa_handler != SIG_IGN;
  if (stoppable) CatchSignals(StopSignals, OnStopSignal);
  CatchSignals(ContinueSignals, OnContinue);

  auto impl = std::make_unique<Impl>();
  impl->stoppable = stoppable;
  if (!impl->OpenInput()) {
    error = std::string("cannot start the terminal: ") + std::strerror(errno);
    impl->CloseInput();
    Impl::RestoreSignals();
    return nullptr;
  }
  impl->screen = newterm(nullptr, stdout, impl->cursesInputFile);
  if (!impl->screen) {
    impl->CloseInput();
    const char* term = std::getenv("TERM");
    error = std::string("cannot use the terminal type '") + (term ? term : "") + "'";
    Impl::RestoreSignals();
    return nullptr;
  }
  set_term(impl->screen);
  struct sigaction resize {};
  sigemptyset(&resize.sa_mask);
  resize.sa_sigaction = OnResize;
  resize.sa_flags = SA_SIGINFO | SA_RESTART;
  gResizeCaught = sigaction(SIGWINCH, &resize, &gCursesResize) == 0;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // The host gives a key's sequence its time to come before curses reads it (MoveInput).
  set_escdelay(0);
  nodelay(stdscr, TRUE);

  const char* shape = tigetstr("Ss");
  const char* reset = tigetstr("Se");
  impl->setShape = HasCapability(shape) ? shape : nullptr;
  impl->resetShape = HasCapability(reset) ? reset : nullptr;
  SetRestoreText("");
  impl->shown.assign(static_cast<std::size_t>(TextRows * TextColumns), Impl::Nothing);
  impl->DetectTerminal(pixels);
  Impl::WriteOut(impl->metaOn);
  // A kitty image is taken away, and the meta mode put back, before the terminal leaves
  // the program's screen.
  SetRestoreText(impl->RestoreText());
  if (HonoursResize(impl->answers.Answers())) Impl::AskToGrow();
  if (pixels == PixelsMode::Sixel && impl->pixels != PixelProtocol::Sixel) {
    std::string reason;
    impl->sixel.Open(reason);
    impl->Restore();
    error = "--pixels sixel: " + reason;
    return nullptr;
  }
  impl->Present();
  return std::unique_ptr<TerminalHost>(new TerminalHost(std::move(impl)));
}

TerminalHost::TerminalHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalHost::~TerminalHost() {
  impl_->Restore();
}

void TerminalHost::PumpNow() {
  impl_->CheckStop();
  impl_->DrainInput();
  impl_->Present(/*idle=*/false);
  Impl::CheckLine();
}

// Blocks until the terminal sends something, its line goes, or a signal (an end or a
// resize) comes: no time limit.
void TerminalHost::AwaitEvent() {
  impl_->Present();
  if (impl_->DrainInput()) return;
  const int wake = WakeFd();
  pollfd waits[3] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, 0, 0}, {wake, POLLIN, 0}};
  poll(waits, wake >= 0 ? 3 : 2, -1);
  if ((waits[0].revents | waits[1].revents) & (POLLHUP | POLLERR | POLLNVAL)) {
    // The terminal has gone away: nobody is left to type, so the run ends.
    throw ProgramEnd{128 + SIGHUP};
  }
  if (waits[2].revents & POLLIN) DrainWakeUps();
}

void TerminalHost::TakeEvents() {
  impl_->CheckStop();
  impl_->DrainInput();
  impl_->Present();
}

bool TerminalHost::ScrollLock() {
  return impl_->scrollLock;
}

void TerminalHost::Bell() {
  beep();
}
