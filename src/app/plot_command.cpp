// orbiplot plot DATAFILE FIELD -o OUT.png|OUT.pdf [options]: the plot the interactive
// program draws for a field, written as a picture without a terminal or a key; and
// orbiplot plot --out-dir DIR --field FIELD [options] DATAFILE..., the same for each of
// many data files, written as DIR/NAME.png or .pdf.
#include <cctype>

#include "app/batch_output.h"
#include "app/file_commands.h"
#include "app/many_files.h"
#include "hosts/output_file.h"
#include "convert/screen_picture.h"
#include "hosts/png_writer.h"

namespace {

enum class PictureFormat { Png, Pdf };

struct FormatOfExtension {
  std::string_view extension;  // in capitals
  std::string_view word;       // --format's word, and the extension of the outputs in DIR
  PictureFormat format;
};
constexpr FormatOfExtension Formats[] = {
    {".PNG", "png", PictureFormat::Png},
    {".PDF", "pdf", PictureFormat::Pdf},
};

constexpr std::size_t LayoutItems = 4;
constexpr std::size_t ViewItems = 6;
constexpr std::size_t EdgeDigits = 2;
constexpr std::size_t RangeWidth = 7;  // the view form's range fields

// A switch of the configuration form and its two options.
struct SwitchOptions {
  std::size_t item;  // its place among the form's seven items
  std::string_view on;
  std::string_view off;
};
constexpr SwitchOptions Switches[] = {
    {4, "--grid", "--no-grid"},
    {5, "--axes", "--no-axes"},
    {6, "--frame", "--no-frame"},
};

// What the command line asks for, or why it is refused.
struct PlotLine {
  PlotRequest request;
  const FormatOfExtension* format = &Formats[0];
  int scale = 1;
  bool aspect = false;
  std::string refusal;
};

std::vector<std::string> Items(std::string_view text) {
  std::vector<std::string> items;
  for (;;) {
    const std::size_t comma = text.find(',');
    items.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return items;
    text.remove_prefix(comma + 1);
  }
}

bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

const FormatOfExtension* FormatOf(const std::string& out) {
  const std::size_t point = out.find_last_of('.');
  if (point == std::string::npos || out.find('/', point) != std::string::npos) return nullptr;
  std::string extension = out.substr(point);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const FormatOfExtension& entry : Formats) {
    if (entry.extension == extension) return &entry;
  }
  return nullptr;
}

const FormatOfExtension* FormatOfWord(const std::string& word) {
  for (const FormatOfExtension& entry : Formats) {
    if (entry.word == word) return &entry;
  }
  return nullptr;
}

// --layout TOP,BOTTOM,LEFT,RIGHT: each edge as the form's field holds it, up to two digits
// (empty: a blank field).
bool ReadLayout(const std::string& text, PlotRequest& request) {
  const std::vector<std::string> items = Items(text);
  if (items.size() != LayoutItems) return false;
  for (std::size_t i = 0; i < LayoutItems; ++i) {
    if (items[i].size() > EdgeDigits || !AllOf(items[i], "0123456789")) return false;
    request.config[i] = items[i];
  }
  return true;
}

// --view: six items as the view form's fields take them when typed: up to seven digits and
// blanks, with + and - in the minima and maxima (the spacings are unsigned).
bool ReadView(const std::string& text) {
  const std::vector<std::string> items = Items(text);
  if (items.size() != ViewItems) return false;
  for (std::size_t i = 0; i < ViewItems; ++i) {
    const bool spacing = i == 2 || i == 5;
    if (items[i].size() > RangeWidth ||
        !AllOf(items[i], spacing ? "0123456789 " : "0123456789 +-")) {
      return false;
    }
  }
  return true;
}

// The picture's format: -o's extension for one data file, --format (png without it) for
// many; the refusal, or empty.
std::string ReadFormat(const ParsedArgs& parsed, PlotLine& line) {
  if (parsed.Has("--out-dir")) {
    line.format = FormatOfWord(parsed.Value("--format").value_or("png"));
    return line.format ? "" : "--format is png or pdf";
  }
  const std::optional<std::string> out = parsed.Value("-o");
  if (!out || out->empty()) return "needs -o OUT.png or -o OUT.pdf";
  line.format = FormatOf(*out);
  return line.format ? "" : "-o names a .png or a .pdf file";
}

// The format, --scale and --aspect; the refusal, or empty.
std::string ReadPictureOptions(const ParsedArgs& parsed, PlotLine& line) {
  if (std::string refusal = ReadFormat(parsed, line); !refusal.empty()) return refusal;
  line.aspect = parsed.Has("--aspect");
  if (const std::optional<std::string> scale = parsed.Value("--scale")) {
    line.scale = ReadPictureScale(*scale);
    if (line.scale == 0) {
      return "--scale takes a whole number from 1 to " + std::to_string(MaxPictureScale);
    }
  }
  return "";
}

// --layout and the switches, over the configuration's items; the refusal, or empty.
std::string ReadLayoutOptions(const ParsedArgs& parsed, PlotRequest& request) {
  if (const std::optional<std::string> layout = parsed.Value("--layout")) {
    if (!ReadLayout(*layout, request)) {
      return "--layout takes four edges TOP,BOTTOM,LEFT,RIGHT of up to two digits";
    }
  }
  for (const SwitchOptions& s : Switches) {
    const bool on = parsed.Has(s.on);
    if (on && parsed.Has(s.off)) return std::string(s.on) + " and " + std::string(s.off) + " contradict";
    if (on || parsed.Has(s.off)) request.config[s.item] = on ? "Y" : "N";
  }
  if (parsed.Has("--grid") && parsed.Has("--axes")) return "--grid and --axes cannot both be given";
  return "";
}

// --view, --view-file and --no-data-line; the refusal, or empty.
std::string ReadViewOptions(const ParsedArgs& parsed, PlotRequest& request) {
  const std::optional<std::string> view = parsed.Value("--view");
  if (view && parsed.Has("--view-file")) return "--view and --view-file cannot both be given";
  if (view) {
    if (!ReadView(*view)) {
      return "--view takes six items XMIN,XMAX,XSPACING,YMIN,YMAX,YSPACING, each empty or up "
             "to seven digits (a sign before those of the minima and maxima)";
    }
    request.view = PlotView::Line;
    request.viewLine = *view;
  }
  if (parsed.Has("--view-file")) request.view = PlotView::File;
  request.dataLine = !parsed.Has("--no-data-line");
  return "";
}

PlotLine ReadPlotLine(const ParsedArgs& parsed, const std::string& field) {
  PlotLine line;
  line.request.field = field;
  line.refusal = ReadPictureOptions(parsed, line);
  if (line.refusal.empty()) line.refusal = ReadLayoutOptions(parsed, line.request);
  if (line.refusal.empty()) line.refusal = ReadViewOptions(parsed, line.request);
  return line;
}

// The picture of the plot screen, as the file it is written as.
bool Encode(const ScreenImage& display, const PlotLine& line, std::vector<std::uint8_t>& bytes,
            std::string& error) {
  const GreyPicture picture = EnlargePicture(PictureOfDisplay(display), line.scale, line.aspect);
  if (line.format->format == PictureFormat::Pdf) return PicturePdf(picture, bytes, error);
  bytes = EncodeGreyPng(picture.pixels, picture.width, picture.height);
  return true;
}

// The plot of the data file at `path` written to OUT; the exit status.
int PlotFile(const PlotLine& line, const std::string& path, const BatchDataFile& file,
             const std::string& out) {
  if (std::string why = UnreadableDataFile(path); !why.empty()) return SayBatchFailure(path, why);
  ScreenImage display{};
  try {
    RunWithoutKeys(file, [&] { display = PlotWithoutKeys(line.request); });
  } catch (const BatchFailure& failure) {
    return SayBatchFailure(path, failure);
  }
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!Encode(display, line, bytes, error)) return SayBatchFailure(out, error);
  if (!WriteOutputFile(out,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       error)) {
    return SayBatchFailure(out, "cannot write: " + error);
  }
  return 0;
}

}  // namespace

int PlotCommand(const ParsedArgs& parsed) {
  const PlotLine line = ReadPlotLine(parsed, parsed.names[1]);
  if (!line.refusal.empty()) return RefuseCommand(Command::Plot, line.refusal);
  const std::string& path = parsed.names[0];
  std::string error;
  const std::optional<BatchDataFile> file = DataFileOfPath(path, error);
  if (!file) return RefuseCommand(Command::Plot, path + ": " + error);
  return PlotFile(line, path, *file, *parsed.Value("-o"));
}

int PlotManyCommand(const ParsedArgs& parsed) {
  const std::optional<std::string> field = parsed.Value("--field");
  if (!field) return RefuseCommand(Command::Plot, "needs --field FIELD");
  const PlotLine line = ReadPlotLine(parsed, *field);
  if (!line.refusal.empty()) return RefuseCommand(Command::Plot, line.refusal);
  return RunManyFiles(Command::Plot, parsed, line.format->word,
                      [&](const std::string& path, const BatchDataFile& file,
                          const std::string& out) { return PlotFile(line, path, file, out); });
}
