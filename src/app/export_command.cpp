// orbiplot export DATAFILE [FIELD ...] [-o OUT] [--format csv|json] [--numbers]: every
// record of a report listing or a database as CSV or JSON, streamed to OUT or standard
// output as the data file is read; and orbiplot export --out-dir DIR [--field FIELD ...]
// [options] DATAFILE..., the same for each of many data files, written as DIR/NAME.csv or
// .json.
#include <algorithm>
#include <array>

#include "app/batch_output.h"
#include "app/export_writer.h"
#include "app/file_commands.h"
#include "app/many_files.h"
#include "hosts/output_file.h"
#include "top/batch.h"
#include "top/export.h"

namespace {

struct FormatWord {
  std::string_view word;  // also the extension of the outputs in DIR
  ExportFormat format;
};
constexpr std::array<FormatWord, 2> Formats = {
    {{"csv", ExportFormat::Csv}, {"json", ExportFormat::Json}}};

// --format's word (CSV without one); nullptr for another word.
const FormatWord* FormatOf(const ParsedArgs& parsed) {
  const std::string word = parsed.Value("--format").value_or("csv");
  const auto* known = std::find_if(Formats.begin(), Formats.end(),
                                   [&](const FormatWord& f) { return f.word == word; });
  return known == Formats.end() ? nullptr : known;
}

// A write that failed: the export stops at once, and the output says why.
struct OutputFailed {};

// What is exported of each data file.
struct ExportLine {
  ExportFormat format = ExportFormat::Csv;
  bool numbers = false;
  std::vector<std::string> fields;  // none: every field
};

// The export of the data file at `dataPath` to OUT ("-": standard output); the exit status.
int ExportFile(const ExportLine& line, const std::string& dataPath, const BatchDataFile& file,
               const std::string& outPath) {
  if (std::string why = UnreadableDataFile(dataPath); !why.empty()) {
    return SayBatchFailure(dataPath, why);
  }
  OutputFile out;
  const bool toStandardOutput = outPath == "-";
  // An output that cannot be written is named in its message.
  const std::string outName = toStandardOutput ? "standard output" : outPath;
  std::string error;
  if (!toStandardOutput && IsReadByTheRun(outPath, file)) {
    return SayBatchFailure(outName, "cannot write: it is a file the export reads");
  }
  if (toStandardOutput) {
    out.OpenStandardOutput();
  } else if (!out.Open(outPath, error)) {
    return SayBatchFailure(outName, "cannot write: " + error);
  }

  RecordWriter writer(line.format, line.numbers, [&](std::string_view bytes) {
    if (!out.Write(bytes)) throw OutputFailed{};
  });
  // Hands on what is gathered and puts the output in place; false with the reason.
  const auto finish = [&] {
    try {
      writer.Flush();
    } catch (const OutputFailed&) {
    }
    return out.Commit(error);
  };
  try {
    RunWithoutKeys(file, [&] { ExportRecords(line.fields, writer); });
  } catch (const BatchFailure& failure) {
    // Standard output has had the records as they were read, and has them all; so has OUT
    // when every record was written (a listing that ends without its TOTAL line). Any
    // other OUT is left as it was.
    if (writer.Ended() || toStandardOutput) {
      if (!finish()) SayBatchFailure(outName, "cannot write: " + error);
    }
    return SayBatchFailure(dataPath, failure);
  } catch (const OutputFailed&) {
    // Commit says why.
  }
  if (!finish()) return SayBatchFailure(outName, "cannot write: " + error);
  return 0;
}

}  // namespace

int ExportCommand(const ParsedArgs& parsed) {
  const FormatWord* format = FormatOf(parsed);
  if (!format) return RefuseCommand(Command::Export, "--format is csv or json");
  const std::optional<std::string> outGiven = parsed.Value("-o");
  if (outGiven && outGiven->empty()) return RefuseCommand(Command::Export, "-o names no file");
  const std::string& dataPath = parsed.names[0];
  std::string error;
  const std::optional<BatchDataFile> file = DataFileOfPath(dataPath, error);
  if (!file) return RefuseCommand(Command::Export, dataPath + ": " + error);
  const ExportLine line{format->format, parsed.Has("--numbers"),
                        std::vector<std::string>(parsed.names.begin() + 1, parsed.names.end())};
  return ExportFile(line, dataPath, *file, outGiven.value_or("-"));
}

int ExportManyCommand(const ParsedArgs& parsed) {
  const FormatWord* format = FormatOf(parsed);
  if (!format) return RefuseCommand(Command::Export, "--format is csv or json");
  const ExportLine line{format->format, parsed.Has("--numbers"), parsed.Values("--field")};
  return RunManyFiles(Command::Export, parsed, format->word,
                      [&](const std::string& path, const BatchDataFile& file,
                          const std::string& out) { return ExportFile(line, path, file, out); });
}

