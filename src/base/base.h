// The program's base: what every screen of every part uses. The key bar and its traps, the
// ways out of an activity, the error recovery that every failing operation raises into, the
// small screen helpers, the messages that give up a plot run, the pieces every chooser
// shares and the clean copy of the plot. The parts (data, forms, render, output) include
// this and the platform, never each other; the base includes only the platform.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/flow.h"
#include "base/key_sets.h"
#include "base/program_state.h"
#include "base/sites.h"
#include "platform/errors.h"
#include "platform/keyboard.h"

// ---- File channels ----
// A file is read or written through channel 1: a report listing, a database's header and
// then its index, a configuration or view file. A database's data file is read through
// channel 2 while its index is open on channel 1. A read that was interrupted leaves them
// open until the main menu closes both.
inline constexpr int FileChannel = 1;
inline constexpr int DataChannel = 2;

// ---- Key bar and traps ----
// One function key: the handler it runs while live, its label on row 25 and the label's
// column (an empty label is never shown).
struct KeyEntry {
  KeyHandler handler = nullptr;
  std::string_view label;
  int column = 0;
};
// F1..F10.
using KeyTable = std::array<KeyEntry, 10>;
// The table ShowKeyBar and ArmKeys bind from; the top sets it at start. Until then every
// key is refused and no label is shown.
void SetKeyTable(const KeyTable& table);
// Draws row 25 from LiveKeyMask, then ArmKeys.
void ShowKeyBar();
// Binds each live key to its handler and every other one to RefuseKey, and switches the
// traps of F1-F9 on (F10's is switched by the screens that draw and leave a plot).
void ArmKeys();
void RefuseKey();
void ToggleKeyRow();  // F7

// ---- Error recovery ----
void ErrorRecovery(ErrorCode code, OperationSite site);
[[noreturn]] void FatalErrorScreen(ErrorCode code, OperationSite site);
// Whether the recovery is handling an error at this moment (tests).
bool RecoveryActive();
// The code of the error the recovery handled last.
ErrorCode LastErrorCode();
// "Cannot read A:SALES.LST -- Permission denied....press any key to continue": the message
// for a file that cannot be read, the reason cut so that the line keeps within 79
// columns (the file's name never is).
std::string CannotReadMessage(std::string_view file, std::string_view reason);
// Whether a site is one of the print command's printer operations, whose faults end the
// printout at its clean-up.
bool IsPrintSite(OperationSite site);

// The files of the running save: its scratch file and the saved-plot file it is renamed to
// ("A:scrn.tmp", "A:SALES.plt"), so that the recovery can put the scratch file in place of
// an old plot of that name; both empty outside a save.
struct SaveFiles {
  std::string scratch;
  std::string target;
};
const SaveFiles& RunningSave();
// Names the running save's files for as long as it lives, however the save ends.
class RunningSaveScope {
 public:
  RunningSaveScope(std::string scratch, std::string target);
  ~RunningSaveScope();
  RunningSaveScope(const RunningSaveScope&) = delete;
  RunningSaveScope& operator=(const RunningSaveScope&) = delete;
};

// ---- Small screen helpers every screen uses ----
// Cursor to (row, column), then PrintText. The cursor's visibility is left as it is.
void PrintAt(int row, int column, std::string_view text, bool lineEnd = false);
// Cursor to (row, column), hidden, then PrintText.
void PrintAtHidden(int row, int column, std::string_view text, bool lineEnd = false);
// `count` blanks from (row, column 1) without a line end.
void BlankRow(int row, int count = 78);
// A "press any key" wait: one key taken and returned (the caller may ignore it).
std::string WaitAnyKey();
// Letters a to z become capitals; every other character is left alone.
std::string UpperCase(std::string_view text);

// ---- Runs without keys ----
// A run without keys (the plot and export commands) cannot answer a message: where the
// program would show one and wait for a key, each message that gives up a run below and
// each answer of the error recovery that waits, it hands the message's words to the give-up
// handler instead, which never returns (it throws). The batch run arms it for as long as it
// lasts; without one (nullptr, the default) the messages are shown and waited on.
// `file`, when not empty, is the name (in the data file's folder) of another file than the
// data file that the words are about: a header, index, configuration or view file that
// could not be read.
using GiveUpHandler = void (*)(std::string_view words, std::string_view file);
void SetGiveUpHandler(GiveUpHandler handler);
// A message's words: the text before its "press any key" (any case), without the dots and
// blanks that lead up to it ("Index file is corrupted... press any key to continue" gives
// "Index file is corrupted"); a message without one is kept whole.
std::string MessageWords(std::string_view message);
// Hands MessageWords(message) (and `file`) to the give-up handler when one is armed;
// returns when none is.
void GiveUpWithoutKeys(std::string_view message, std::string_view file = {});

// ---- Messages that give up a plot run for the main menu ----
// Each gives up a run without keys at once, with its words (GiveUpWithoutKeys).
// `text` on row 1, blanked first, with the bell; one key; then the main menu.
[[noreturn]] void MessageThenMainMenu(std::string_view text);
// `text` alone on a cleared screen with the bell; file 1 closed at `closeSite`; one key;
// then the main menu.
[[noreturn]] void ClearedMessageThenMainMenu(std::string_view text, OperationSite closeSite);
// The readers' messages, which the error recovery also gives.
// "This does not appear to be a RECORDA file", on a cleared screen, file 1 closed.
[[noreturn]] void NotARecordaFile(OperationSite closeSite);
// "Index file is corrupted", on row 1.
[[noreturn]] void IndexFileCorrupted();

// ---- What every chooser shares: the list layout and the typed entry on row 1 ----
struct ListCell {
  int row = 0;
  int column = 0;
};
// Entry i (from 0): row (i mod 16) + 3, column 16 (i div 16) + 1.
ListCell ListCellPosition(int i);
// Entry i of a chooser's list at ListCellPosition(i), cut at the screen's right edge.
void PrintListEntry(int i, std::string_view name);
// The one-line typed entry on row 1 used by every chooser. With `storeAsTyped` false the
// letters are stored as capitals (the file choosers); with true they are stored as typed
// (the field choosers, which upper-case the text after Enter).
std::string PromptLineEntry(std::string_view prompt, bool storeAsTyped = false);
// The typed entry once its prompt of `promptLength` characters stands on row 1: the text
// begins two columns after it; Backspace erases, Enter ends it, 15 characters at most.
std::string EntryAfterPrompt(int promptLength, bool storeAsTyped);

// ---- The clean copy of the plot ----
// Writes the screen to SCREEN.BAS on the data drive and reads it back into CleanPlotImage,
// which label mode erases back to.
void CopyToCleanImage();
