/*
 * Turns the argument list into options, settles the folders the program uses and holds the help
 * text. Parsing is a single pass that stops at the first fault with a sentence in `error`; options
 * are compared with the chosen host only after the pass, so their order on the command line does
 * not matter. The folders and files named are kept as text and not looked up while parsing. Only
 * ChooseProgramFolder looks at the disk, and the environment's values come in as parameters.
 */
#include "hosts/command_line.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Splits the value by position: the letter, '=', then the folder with its optional suffix. `drive`
// is written only on success. For example "b=data,ro" gives letter B, folder "data",
// write-protected.
bool ParseDrive(const std::string& value, DriveOption& drive, std::string& error) {
  // Three characters are the least that can hold a letter, '=' and a folder. The length is tested
  // first so that value[1] exists.
  if (value.size() < 3 || value[1] != '=') {
    error = "bad drive mapping '" + value + "' (expected X=DIR or X=DIR,ro)";
    return false;
  }
  // Lower-case letters are accepted too. The cast is needed because toupper is undefined for
  // negative values, which bytes above 127 are where char is signed.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  if (letter < 'A' || letter > 'H') {
    error = "bad drive letter in '" + value + "' (A to H)";
    return false;
  }
  std::string folder = value.substr(2);
  bool writeProtected = false;
  // Only a lower-case ",ro" at the very end counts: "A=x,RO" maps the folder "x,RO". The size test
  // keeps the subtraction from wrapping round on a short folder.
  if (folder.size() >= 3 && folder.compare(folder.size() - 3, 3, ",ro") == 0) {
    writeProtected = true;
    folder.resize(folder.size() - 3);
  }
  // "A=,ro" passes the length test above but has nothing left once the suffix is cut.
  if (folder.empty()) {
    error = "no folder in the drive mapping '" + value + "'";
    return false;
  }
  drive = DriveOption{letter, folder, writeProtected};
  return true;
}

// Words must match exactly, case included. The result is optional so that the host check in
// ParseCommandLine can tell "--pixels auto" from no --pixels at all; it stays as it was when no
// word matches.
bool ParsePixels(const std::string& value, std::optional<PixelsMode>& pixels, std::string& error) {
  static const std::pair<const char*, PixelsMode> kModes[] = {{"auto", PixelsMode::Auto},
                                                              {"sixel", PixelsMode::Sixel},
                                                              {"kitty", PixelsMode::Kitty},
                                                              {"off", PixelsMode::Off}};
  for (const auto& [word, mode] : kModes) {
    if (value == word) {
      pixels = mode;
      return true;
    }
  }
  error = "unknown --pixels '" + value + "' (auto, sixel, kitty or off)";
  return false;
}

}  // namespace

// After a fault the returned options still hold whatever was read before it, so `error` has to be
// tested before they are used.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineResult result;
  CommandLine& options = result.options;
  std::string& error = result.error;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // The split is at the first '=', so a value may contain another: "--drive=A=data" becomes
    // "--drive" and "A=data". Names with a single dash are not split, so "-h=x" ends as an unknown
    // option.
    if (name.rfind("--", 0) == 0) {
      const std::size_t equals = name.find('=');
      if (equals != std::string::npos) {
        // The value has to be copied out before the name is cut, since both live in the same
        // string.
        inlineValue = name.substr(equals + 1);
        name.resize(equals);
      }
    }
    // Options without a value are dealt with first and never use up the next argument. They do not
    // end the pass either: a bad argument after --help is still an error.
    if (name == "--help" || name == "-h" || name == "--version" || name == "--integer-scale") {
      // Tests that a value was given, not that it has text, so "--help=" is refused as well.
      if (inlineValue) {
        error = "option " + name + " takes no value";
        return result;
      }
      if (name == "--integer-scale") {
        options.integerScale = true;
      } else {
        (name == "--version" ? options.version : options.help) = true;
      }
      continue;
    }
    // An unknown name is refused before a value is looked for; otherwise a mistyped last option
    // would be reported as lacking its value.
    static const char* const kWithValue[] = {"--host", "--drive",    "--program-dir", "--printer",
                                             "--keys", "--dump-dir", "--pixels"};
    bool known = false;
    for (const char* option : kWithValue) known = known || name == option;
    if (!known) {
      // A lone "-" is called an unexpected argument, not an unknown option, hence the length test.
      error = name.rfind("-", 0) == 0 && name.size() > 1
                  ? "unknown option '" + name + "' (see --help)"
                  : "unexpected argument '" + name + "' (see --help)";
      return result;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, which lets "--keys -" work but also
      // makes "--printer --help" name a spool called "--help". The increment keeps the loop from
      // reading the value again as an option.
      value = args[++i];
    } else {
      error = "option " + name + " needs a value";
      return result;
    }
    // Catches both "--keys=" and a separate empty argument, so an optional string that is set is
    // never empty.
    if (value.empty()) {
      error = "option " + name + " needs a value";
      return result;
    }
    if (name == "--host") {
      if (value == "terminal") {
        options.host = HostKind::Terminal;
      } else if (value == "headless") {
        options.host = HostKind::Headless;
      } else if (value == "window") {
        options.host = HostKind::Window;
      } else {
        error = "unknown host '" + value + "' (terminal, window or headless)";
        return result;
      }
    } else if (name == "--pixels") {
      if (!ParsePixels(value, options.pixels, error)) return result;
    } else if (name == "--drive") {
      DriveOption drive;
      if (!ParseDrive(value, drive, error)) return result;
      // Drives add up, while repeating any other option that takes a value replaces the earlier
      // one.
      options.drives.push_back(drive);
    } else if (name == "--program-dir") {
      options.programDir = value;
    } else if (name == "--printer") {
      options.printer = value;
    } else if (name == "--keys") {
      options.keys = value;
    } else {
      // Only --dump-dir can arrive here, because the list above has turned away other names. An
      // option added to that list needs its own branch, or its value lands in dumpDir.
      options.dumpDir = value;
    }
  }
  // Help and version go before the checks below, so "--help --keys x" is accepted without the
  // headless host.
  if (options.help || options.version) return result;
  // Only the first clash found is reported. The host is the terminal unless named, so "--keys x"
  // alone is refused, while "--keys x --host headless" passes.
  if (options.host == HostKind::Headless && !options.keys) {
    error = "the headless host needs a key script (--keys FILE or --keys -)";
  } else if (options.host != HostKind::Headless && options.keys) {
    error = "--keys is for the headless host (add --host headless)";
  } else if (options.host != HostKind::Headless && options.dumpDir) {
    error = "--dump-dir is for the headless host (add --host headless)";
  } else if (options.host != HostKind::Terminal && options.pixels) {
    error = "--pixels is for the terminal host";
  } else if (options.host != HostKind::Window && options.integerScale) {
    error = "--integer-scale is for the window host (add --host window)";
  }
  return result;
}

std::string UserDataFolder(const char* xdgDataHome, const char* home) {
  // An empty string fails here too, as its first character is the ending zero. A relative value
  // such as "data" is passed over and HOME is tried.
  if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/orbiplot";
  if (home && *home) return std::string(home) + "/.local/share/orbiplot";
  return "";
}

// With no data folder the result is "./orbiplot/printer.prn", under the current directory. Only
// the path is built; nothing is created.
std::string DefaultPrinterPath(const char* xdgDataHome, const char* home) {
  const std::string folder = UserDataFolder(xdgDataHome, home);
  return (folder.empty() ? std::string("./orbiplot") : folder) + "/printer.prn";
}

std::string ChooseProgramFolder(const std::optional<std::string>& given,
                                const std::string& executableFolder,
                                const std::string& dataFolder) {
  // A folder that was asked for is returned without looking for ortext.bin in it, so a wrong
  // --program-dir is not quietly replaced by another folder.
  if (given) return *given;
  // With an error code the file test answers false where it would otherwise throw, so a folder
  // that cannot be examined counts as one without the file.
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::path(executableFolder) / "ortext.bin",
                                       ec)) {
    return executableFolder;
  }
  // An empty folder joined with the name would give plain "ortext.bin" and so search the current
  // directory; the first test prevents that.
  if (!dataFolder.empty() &&
      std::filesystem::is_regular_file(std::filesystem::path(dataFolder) / "ortext.bin", ec)) {
    return dataFolder;
  }
  // Reached when neither folder holds the file, so a returned folder is no proof that ortext.bin
  // is there.
  return executableFolder;
}

std::string UsageText(const std::string& defaultPrinter) {
  // The text is two raw strings with the printer path between them: the first stops after
  // "(default: " and the second begins with the closing parenthesis. A closing parenthesis
  // directly before a double quote would end a raw string early. The options are listed here by
  // hand, so a change in ParseCommandLine needs one here too.
  return R"(Usage: orbiplot [options]

Plots one numeric field of a RECORDA report listing or database on an emulated
640 x 200 two-colour PC screen, driven by function keys.

Options:
  --host terminal|window|headless
                            who shows the PC (default: terminal)
  --drive X=DIR[,ro]        maps drive X (A-H) onto the folder DIR, ",ro" read-only
                            (plots, loads, labels and prints work; saves are refused as
                            on a write-protected disk); repeatable. An unmapped drive is
                            the current directory; a folder that does not exist (or
                            whose path is too long) is a drive that is not ready
  --program-dir DIR         where ortext.bin is read (default: beside the executable,
                            else the installed data folder)
  --printer FILE            the printer port's spool file; bytes are appended. A
                            named pipe or a device is taken as it is; a folder or a
                            file that cannot be written is refused
                            (default: )" +
         defaultPrinter + R"()
  --keys FILE|-             the key script of the headless host (required there),
                            at most 16 MB
  --dump-dir DIR            where the headless host writes its dumps (default: .)
  --pixels auto|sixel|kitty|off
                            terminal host: the graphics screen as real pixels in the
                            sixel or kitty image protocol, where the terminal answers
                            that it can show them (auto, the default) or as named;
                            off keeps braille cells
  --integer-scale           window host: whole multiples of the picture (each pixel
                            1 x 2, 2 x 4, ...) instead of the 4:3 monitor's shape
  --help, --version         this text, the version

Exit status: 0 when the program ends by Escape, Ctrl-C or the end of the key script;
1 when it ends through the fatal-error screen; 2 for a bad command line, printer spool
or key script, or without a terminal or display for the host; 128 + the signal for a
terminal or window run ended by a signal (SIGINT ends it as Ctrl-C does).

Terminal host: F1-F10, cursor and editing keys, Shift+Tab, Enter, Backspace, Escape
and printable characters reach the PC. Where the terminal keeps F10 (its menu bar) or
other function keys to itself, Alt+1...Alt+0, or Ctrl-F followed by 1...0, type
F1...F10 (Ctrl-F twice types Ctrl-F; an Escape typed alone stays Escape). F12 or
Ctrl-S toggles Scroll Lock, Ctrl-C ends the program; the line below the screen shows
them when the terminal has room. The terminal needs 80 x 25 characters: a smaller one
is asked once to grow to 80 x 26, and a notice stands until it is larger.
GNOME Terminal gives F10 and Alt+digit back to programs with Preferences > General >
"Enable the menu accelerator key" off and its "Switch to Tab" shortcuts disabled;
xfce4-terminal with Preferences > Advanced > "Disable menu shortcut key" on and its
"Go to Tab" shortcuts cleared.

Window host: the 640 x 200 picture in a window of 640 x 480 at start, with the shape
it had on the PC's 4:3 monitor as the window is resized. The same keys as in the
terminal (Alt+digit and Ctrl-F too); Scroll Lock is the keyboard's own key. The close
button or Ctrl-C ends the program.

Key scripts (headless host): every character other than '<', '{', tab, CR and LF is
one key (a blank is the blank key; characters outside ASCII are taken as their PC
code page 437 code). Tabs and line ends are ignored. Named keys, case-blind:
  <Enter> <Esc> <Tab> <S-Tab> <BS> <Del> <Ins> <Home> <End> <PgUp> <PgDn>
  <Up> <Down> <Left> <Right> <F1>...<F10> <Space> <lt> <lb> (types '<' and '{')
  <C-a>...<C-z> (codes 1-26)  <#N> (the key of code N, 0-255)
  <#0,N> (the extended key of scan code N)
Directives:
  {dump NAME}        write NAME.txt, NAME.png, NAME.json when the program next waits
                     for a key
  {scrolllock on}, {scrolllock off}
  {drive X notready|ready|protect|unprotect}
  {printer paperout|fault|timeout|ready}
  {ahead KEYS}       put all the KEYS into the key queue at once
  {busy N ITEMS}     the keys and directives ITEMS take effect while the program
                     works: N more check points pass, then they act at the next one
  {copy FROM TO}     copy a file; both paths relative to the key script's folder
Each key is delivered when the program waits for a key and none is queued. When the
script is used up and the program waits again, the dumps named "final" are written
and the run ends with status 0 (1 at the fatal-error screen). When the program ends
by itself, "final" is written too.

Dumps:
  NAME.txt   the 25 rows of 80 characters, code page 437 as UTF-8 (code 0 as a
             blank); in graphics mode the characters the program put on the
             picture, while their cells show them; blanks elsewhere
  NAME.png   640 x 200, 8-bit grey, lit 255: the display memory in graphics mode,
             the text drawn with the 8 x 8 font in text mode (no cursor)
  NAME.json  {"mode": "text"|"graphics", "cursor": {"row": R, "column": C,
             "visible": true|false}, "bells": N, "ended": true|false}
)";
}
