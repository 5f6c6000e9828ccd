// The subcommands that turn the program's files into pictures, pages and records:
// `orbiplot picture IMAGE OUT.png ...`, `orbiplot printout SPOOL OUT ...`,
// `orbiplot plot DATAFILE FIELD -o OUT ...` and `orbiplot export DATAFILE ...`, and the
// last two over many data files into one folder (`--out-dir DIR`).
#pragma once

#include <optional>
#include <string>

#include "app/options.h"

// Runs the subcommand that the first argument names and gives its exit status; nothing
// when it names none.
std::optional<int> RunFileCommand(int argc, char** argv);

// The work of each subcommand, given its command line read, without --help and with as
// many names as it takes. The exit status: 0 done, 1 a file cannot be read or written
// (or, for a picture, is not a screen image file; for an export, the data file cannot be
// read as one), 2 a bad command line.
int PictureCommand(const ParsedArgs& parsed);
int PrintoutCommand(const ParsedArgs& parsed);
int PlotCommand(const ParsedArgs& parsed);
int ExportCommand(const ParsedArgs& parsed);
// The forms of many data files (--out-dir), each file's run as the one-file form's; the
// exit status 0 when every file was done, 1 when any failed (app/many_files.h).
int PlotManyCommand(const ParsedArgs& parsed);
int ExportManyCommand(const ParsedArgs& parsed);

// --scale N of the picture commands: the whole number N from 1 to MaxPictureScale, or 0
// when the text is none.
inline constexpr int MaxPictureScale = 16;
int ReadPictureScale(const std::string& text);

// Says on standard error why the command line of `command` is refused, then its usage
// line; the status 2.
int RefuseCommand(Command command, const std::string& why);
