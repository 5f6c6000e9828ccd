// The main menu, its key wait, and the loop that returns to them.
#include "top/top.h"

namespace {

constexpr int MainMenuKeys = KeySet(F1, F3, F7);
constexpr int Escape = 27;

struct MenuLine {
  int row;
  int column;
  std::string_view text;
};

constexpr MenuLine CommandList[] = {
    {8, 15, "F1  - Plot data"},
    {8, 50, "F2  - Save plot to disk"},
    {10, 15, "F3  - Load plot from disk"},
    {10, 50, "F4  - Print screen"},
    {12, 15, "F5  - View menu"},
    {12, 50, "F6  - Label plot"},
    {14, 15, "F7  - Turn key row off/on"},
    {16, 15, "F9  - Main menu (here)"},
};

[[noreturn]] void WaitAtMenu() {
  for (;;) {
    // Function keys act meanwhile through their traps; every other key but Escape does
    // nothing here.
    if (FirstCode(WaitKey()) == Escape) ExitProgram();
  }
}

[[noreturn]] void ShowMainMenu() {
  SetTextMode();
  ClearScreen();
  State.LabelModeActive = 0;
  KeyTrapOff(F10);
  State.PlotDrawn = 0;
  // An interrupted read leaves its files open. They are closed before the key bar arms
  // the traps: a press remembered meanwhile acts as soon as its trap is on, and its
  // handler may never come back here (a loaded plot waits at the menu's key wait), so a
  // later read would find its channel still open.
  Close(FileChannel, Site::MenuCloseChannel1);
  Close(DataChannel, Site::MenuCloseChannel2);
  State.LiveKeyMask = MainMenuKeys;
  ShowKeyBar();
  PrintAtHidden(4, 35, "ORBIPLOT MENU", true);
  PrintAt(6, 35, "'ESC' to exit", true);
  for (const MenuLine& line : CommandList) PrintAt(line.row, line.column, line.text, true);
  WaitAtMenu();
}

}  // namespace

void RunMenuLoop(bool showMenuFirst) {
  bool showMenu = showMenuFirst;
  for (;;) {
    try {
      if (showMenu) ShowMainMenu();
      WaitAtMenu();
    } catch (const GoToMainMenu&) {
      showMenu = true;
    } catch (const GoToMenuWait&) {
      showMenu = false;
    } catch (const Fallback& fallback) {
      // A fallback that no activity took up has nowhere to continue.
      FatalErrorScreen(LastErrorCode(), fallback.site);
    }
  }
}
