// Configuration files: this data file's BASE.ORB and the default pmconfig.orb, one line of
// seven items. Written in full under a scratch name and then moved over the old file, so a
// write that fails part way leaves the old file as it was.
#include "base/base.h"
#include "parts/forms/forms.h"
#include "parts/forms/text_file.h"

namespace {

constexpr int EdgeItems = 4;

// Opens the data file's own configuration file, else the default one. Returns the site of
// the read that belongs to the file that was opened, or nothing when neither exists.
std::optional<Site> OpenConfigSource() {
  try {
    OpenInput(FileChannel, ConfigFileName(), Site::ConfigOpenFile);
    return Site::ConfigReadFile;
  } catch (const Fallback& fallback) {
    if (fallback.site != OperationSite(Site::ConfigOpenFile)) throw;
  }
  try {
    OpenInput(FileChannel, DefaultConfigFileName(), Site::ConfigOpenDefault);
    return Site::ConfigReadDefault;
  } catch (const Fallback& fallback) {
    if (fallback.site != OperationSite(Site::ConfigOpenDefault)) throw;
  }
  return std::nullopt;
}

// The seven items joined by commas.
std::string ConfigLine(const ConfigTexts& texts) {
  std::string line = texts[0];
  for (std::size_t i = 1; i < texts.size(); ++i) line += "," + texts[i];
  return line;
}

}  // namespace

std::string ConfigFileName() {
  return std::string(1, State.DataDrive) + ":" + DataFileStem() + ".ORB";
}

std::string DefaultConfigFileName() {
  return std::string(1, State.DataDrive) + ":pmconfig.orb";
}

void LoadConfig(std::vector<FormField>& fields) {
  const std::optional<Site> readSite = OpenConfigSource();
  if (!readSite) return;
  const std::string line = ReadLine(FileChannel, *readSite);
  const std::vector<std::string> items = SplitItems(line, ConfigItems);
  for (int i = 0; i < ConfigItems && i < static_cast<int>(fields.size()); ++i) {
    std::string text = items[static_cast<std::size_t>(i)];
    if (text.empty() && i < EdgeItems) text = "  ";
    fields[static_cast<std::size_t>(i)].text = text;
  }
  Close(FileChannel, Site::ConfigClose);
}

void SaveDefaultConfig(const ConfigTexts& texts) {
  WriteTextFileSafely(DefaultConfigFileName(), ConfigLine(texts),
                      {Site::SaveDefaultOpen, Site::SaveDefaultWrite, Site::SaveDefaultClose,
                       Site::SaveDefaultReplace});
}

void SaveFileConfig(const ConfigTexts& texts) {
  WriteTextFileSafely(
      ConfigFileName(), ConfigLine(texts),
      {Site::SaveFileOpen, Site::SaveFileWrite, Site::SaveFileClose, Site::SaveFileReplace});
}
