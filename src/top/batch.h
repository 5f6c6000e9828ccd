// Runs of the program without keys, for the commands that read a data file and write what
// comes of it (orbiplot plot, orbiplot export). The PC exists in memory only: drive A is the
// data file's folder, mapped read-only, so that nothing is ever written into it, and the
// readers read through the platform's DOS files, so that lines, records, names and numbers
// come out exactly as the interactive program reads them. Wherever that program would show
// a message and wait for a key (the messages that give up a run, the error recovery's
// answers that wait, its fatal-error screen), a run without keys ends with a BatchFailure
// carrying the message's words; a missing configuration or view file still takes its
// fallback, silently, as on the form.
//
// Only the app calls these; the work a run does is the top's own (it knows the parts).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_state.h"

// Why a run without keys ended early: the interactive program's words without their
// "....press any key to continue", or the batch run's own (`no field named "X"`), as UTF-8.
struct BatchFailure {
  std::string words;
  // The host name, in the data file's folder, of another file than the data file that the
  // words are about (a header or index that cannot be read); empty for the data file.
  std::string file{};
  // A line to follow the words, or empty: for a field that chose none or several, the
  // file's fields, so that the next try can name one.
  std::string then = {};
};

// The data file of a run: the host folder that becomes drive A, and the base name and kind
// as the file chooser sets them (DataFileBase, 8 characters in capitals, blank-filled;
// DataFileKind Report for .LST, Database for .DTA).
struct BatchDataFile {
  std::string folder;
  std::string base;
  DataFileKind kind = DataFileKind::None;
};

// The data file named `hostName` (its name in its folder, UTF-8, any letter case) in the host
// folder `folder`; nothing, with the reason in `error`, when the name is no DOS name or its
// extension is neither .LST nor .DTA (a bad command line).
std::optional<BatchDataFile> BatchDataFileOf(const std::string& folder, std::string_view hostName,
                                             std::string& error);

// Builds the PC for the data file (the machine and ProgramState as at start-up, drive A the
// folder read-only, DataDrive, DataFileBase, DataFileKind and DataFileName set), arms the
// error recovery and the give-up handler, and runs `work`. A message or an error that would
// end in a key wait throws BatchFailure out of it. Afterwards the handlers are disarmed and
// every file is closed, however `work` ended.
void RunWithoutKeys(const BatchDataFile& file, const std::function<void()>& work);

// The index of the name that `field` (UTF-8) chooses among `names` (code page 437), as the
// field choosers choose by a typed entry (ChooseNameByText: a-z as capitals, an exact name
// first, else the one name it starts), blanks before a name or the field not counting.
// Throws BatchFailure `no field named "X"` or `field "X" is not unique`, followed by the
// line `the fields are: A, B, C` (the names without the blanks around them, in UTF-8; the
// empty ones left out).
std::size_t MatchFieldName(const std::vector<std::string>& names, std::string_view field);

// Ends a run without keys with `words` in code page 437 (said in UTF-8), as the program's
// own messages end it.
[[noreturn]] void GiveUpRun(std::string_view words);

// ---- orbiplot plot ----

// Where a plot's view comes from: the default view, the items of a view-file line given
// on the command line, or the data file's own view file.
enum class PlotView { Default, Line, File };

// What a plot run is given beside its data file.
struct PlotRequest {
  std::string field;  // UTF-8, matched by MatchFieldName
  // The configuration form's first seven fields (top, bottom, left and right edge, grid,
  // axes, frame) to set over what the configuration files give: a field's text as a
  // configuration file's item would give it ("3", "22", "Y", "N"; empty: a blank field).
  std::array<std::optional<std::string>, 7> config;
  PlotView view = PlotView::Default;
  std::string viewLine;  // PlotView::Line: six items, as a view file's line holds them
  bool dataLine = true;
};

// Inside RunWithoutKeys: the plot of the request's field from the data file, drawn as the
// plot command draws it, and the display memory it leaves (rows 1-24 the plot screen; row
// 25 blank; row 24 too without the data line). The field is read by the data file's
// reader; the configuration is the data file's own configuration file, else the folder's
// pmconfig.orb, else top 3, bottom 22, left 2, right 78, frame on, grid and axes off, with
// the request's items over it, laid on the configuration form and checked as the form
// checks it; the view is the default one or the request's items laid on the view form,
// filled and checked as the form does. A check that fails ends the run with its message,
// also where the form shows none (the left and right edges).
ScreenImage PlotWithoutKeys(const PlotRequest& request);
