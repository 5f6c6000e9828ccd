#include "hosts/terminal_requests.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr int Vt102 = 6;
constexpr int ModeReset = 2;

// The terminals that take the resize request, by the names their versions start with and
// by the first number of their secondary attributes.
constexpr std::array<std::string_view, 3> ResizingNames = {"XTerm(", "VTE(", "mlterm"};
constexpr std::array<int, 4> ResizingKinds = {24, 41, 65, 85};

}  // namespace

bool AsksFurther(const TerminalAnswers& answers) {
  return answers.attributes && answers.conformance != Vt102;
}

std::string FurtherQueries(bool cellSize) {
  std::string queries = cellSize ? "\x1b[16t" : "";  // the cell size in pixels
  queries += "\x1b[>c";                              // the secondary device attributes
  queries += "\x1b[>0q";                             // the name and version
  queries += "\x1b[?1036$p";                         // the state of mode 1036
  queries += "\x1b[6n";                              // the cursor position
  return queries;
}

std::string MetaModeOn(const TerminalAnswers& answers) {
  return answers.metaMode == ModeReset ? "\x1b[?1036h" : "";
}

std::string MetaModeBack(const TerminalAnswers& answers) {
  return answers.metaMode == ModeReset ? "\x1b[?1036l" : "";
}

bool HonoursResize(const TerminalAnswers& answers) {
  // A terminal that tells its name is known by it; one that does not, by its attributes.
  const std::string_view version = answers.version;
  if (!version.empty()) {
    return std::any_of(ResizingNames.begin(), ResizingNames.end(),
                       [&](std::string_view name) { return version.rfind(name, 0) == 0; });
  }
  return std::find(ResizingKinds.begin(), ResizingKinds.end(), answers.secondary) !=
         ResizingKinds.end();
}
