#include "app/file_commands.h"

#include <cstddef>
#include <iostream>
#include <limits>
#include <string_view>
#include <vector>

#include "app/help.h"

namespace {

struct FileCommand {
  std::string_view word;  // the first argument that names it
  Command command;
  std::size_t fewestNames;  // how many positional names it takes
  std::size_t mostNames;
  const char* namesWanted;  // the refusal of a number of names outside those
  int (*run)(const ParsedArgs& parsed);
  // The form of many files (--out-dir), whose every name is a data file; none without one.
  int (*runMany)(const ParsedArgs& parsed) = nullptr;
};

constexpr FileCommand FileCommands[] = {
    {"picture", Command::Picture, 2, 2, "needs the image file and the PNG file to write",
     PictureCommand},
    {"printout", Command::Printout, 2, 2, "needs the spool file and the file to write",
     PrintoutCommand},
    {"plot", Command::Plot, 2, 2, "needs the data file and the field", PlotCommand,
     PlotManyCommand},
    {"export", Command::Export, 1, std::numeric_limits<std::size_t>::max(), "needs the data file",
     ExportCommand, ExportManyCommand},
};

// An option given that does not belong to the form the command line takes (--out-dir
// chooses the form of many files): the refusal, or empty.
std::string OutOfForm(const ParsedArgs& parsed, CommandForm form) {
  for (const GivenOption& given : parsed.given) {
    if (InForm(*given.option, form)) continue;
    if (form == CommandForm::ManyFiles) return given.typed + " and --out-dir cannot both be given";
    return given.typed + " needs --out-dir DIR (many data files, each written into DIR)";
  }
  return "";
}

int Run(const FileCommand& file, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(file.command, args);
  if (parsed.fault != ArgsFault::None) return RefuseCommand(file.command, parsed.error);
  if (parsed.Has("--help")) {
    std::cout << CommandHelp(file.command);
    return 0;
  }
  const CommandForm form = file.runMany != nullptr && parsed.Has("--out-dir")
                               ? CommandForm::ManyFiles
                               : CommandForm::OneFile;
  if (std::string refusal = OutOfForm(parsed, form); !refusal.empty()) {
    return RefuseCommand(file.command, refusal);
  }
  if (form == CommandForm::ManyFiles) return file.runMany(parsed);
  if (parsed.names.size() < file.fewestNames || parsed.names.size() > file.mostNames) {
    return RefuseCommand(file.command, file.namesWanted);
  }
  return file.run(parsed);
}

}  // namespace

std::optional<int> RunFileCommand(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  for (const FileCommand& file : FileCommands) {
    if (file.word == argv[1]) return Run(file, std::vector<std::string>(argv + 2, argv + argc));
  }
  return std::nullopt;
}
