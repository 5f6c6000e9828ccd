// Every option of orbiplot and of its subcommands: the one place they are declared.
#include "app/options.h"

namespace {

constexpr bool Once = false;
constexpr bool Repeatable = true;
constexpr bool Required = true;
constexpr bool Optional = false;
constexpr CommandForm OneFile = CommandForm::OneFile;
constexpr CommandForm ManyFiles = CommandForm::ManyFiles;
constexpr std::string_view None = "";  // no alias, no value, no heading or no help lines

// Each row: the command, the name, the short alias, the value, whether it repeats, the
// heading of --help that lists it and its help lines, whether its command needs it, and the
// form of the command it belongs to (both, when not told).
constexpr OptionSpec Table[] = {
    {Command::Main, "--host", None, "terminal|window|web|headless", Once, OptionsHeading,
     "who shows the PC (default: terminal)"},
    {Command::Main, "--drive", None, "X=DIR[,ro]", Repeatable, OptionsHeading,
     "maps drive X (A-H) onto the folder DIR, \",ro\" read-only\n"
     "(plots, loads, labels and prints work; saves are refused as\n"
     "on a write-protected disk); repeatable. An unmapped drive is\n"
     "the current directory; a folder that does not exist (or\n"
     "whose path is too long) is a drive that is not ready"},
    {Command::Main, "--program-dir", None, "DIR", Once, OptionsHeading,
     "where ortext.bin is read (default: beside the executable,\n"
     "else the installed data folder)"},
    {Command::Main, "--printer", None, "FILE", Once, OptionsHeading,
     "the printer port's spool file; bytes are appended. A\n"
     "named pipe or a device is taken as it is; a folder or a\n"
     "file that cannot be written is refused\n"
     "(default: {default printer})"},
    {Command::Main, "--keys", None, "FILE|-", Once, OptionsHeading,
     "the key script of the headless host (required there),\n"
     "at most 16 MB"},
    {Command::Main, "--dump-dir", None, "DIR", Once, OptionsHeading,
     "where the headless host writes its dumps (default: .)"},
    {Command::Main, "--pixels", None, "auto|sixel|kitty|off", Once, OptionsHeading,
     "terminal host: the graphics screen as real pixels in the\n"
     "sixel or kitty image protocol, where the terminal answers\n"
     "that it can show them (auto, the default) or as named;\n"
     "off keeps braille cells and asks nothing about images"},
    {Command::Main, "--integer-scale", None, None, Once, OptionsHeading,
     "window host: whole multiples of the picture (each pixel\n"
     "1 x 2, 2 x 4, ...) instead of the 4:3 monitor's shape"},
    {Command::Main, "--listen", None, "ADDRESS:PORT", Once, OptionsHeading,
     "web host: where its page is served (default: 127.0.0.1\n"
     "at a free port); 0 as the port takes a free one"},
    {Command::Main, "--help", "-h", None, Once, OptionsHeading,
     "this text, the version"},
    {Command::Main, "--version", None, None, Once, OptionsHeading, None},
    {Command::Main, "--examples", None, None, Once, ExampleDriveHeading,
     "maps drive A onto your own copy of the example drive,\n"
     "$XDG_DATA_HOME/orbiplot/drive (else ~/.local/share/\n"
     "orbiplot/drive), made from the installed examples the first\n"
     "time (and said where); the installed files themselves are\n"
     "never written. A --drive A=... given after it wins"},
    {Command::Picture, "--scale", None, "N", Once, None, None},
    {Command::Picture, "--aspect", None, None, Once, None, None},
    {Command::Picture, "--help", "-h", None, Once, None, None},
    {Command::Printout, "--printer-type", None, "I|E", Once, None, None},
    {Command::Printout, "--help", "-h", None, Once, None, None},
    {Command::Plot, "-o", None, "OUT.png|OUT.pdf", Once, None, None, Required, OneFile},
    {Command::Plot, "--out-dir", None, "DIR", Once, None, None, Required, ManyFiles},
    {Command::Plot, "--field", None, "FIELD", Once, None, None, Required, ManyFiles},
    {Command::Plot, "--format", None, "png|pdf", Once, None, None, Optional, ManyFiles},
    {Command::Plot, "--files-from", None, "FILE|-", Once, None, None, Optional, ManyFiles},
    {Command::Plot, "--jobs", None, "N", Once, None, None, Optional, ManyFiles},
    {Command::Plot, "--layout", None, "TOP,BOTTOM,LEFT,RIGHT", Once, None, None},
    {Command::Plot, "--grid", None, None, Once, None, None},
    {Command::Plot, "--no-grid", None, None, Once, None, None},
    {Command::Plot, "--axes", None, None, Once, None, None},
    {Command::Plot, "--no-axes", None, None, Once, None, None},
    {Command::Plot, "--frame", None, None, Once, None, None},
    {Command::Plot, "--no-frame", None, None, Once, None, None},
    {Command::Plot, "--view", None, "XMIN,XMAX,XSPACING,YMIN,YMAX,YSPACING", Once, None, None},
    {Command::Plot, "--view-file", None, None, Once, None, None},
    {Command::Plot, "--no-data-line", None, None, Once, None, None},
    {Command::Plot, "--scale", None, "N", Once, None, None},
    {Command::Plot, "--aspect", None, None, Once, None, None},
    {Command::Plot, "--help", "-h", None, Once, None, None},
    {Command::Export, "-o", None, "OUT", Once, None, None, Optional, OneFile},
    {Command::Export, "--out-dir", None, "DIR", Once, None, None, Required, ManyFiles},
    {Command::Export, "--field", None, "FIELD", Repeatable, None, None, Optional, ManyFiles},
    {Command::Export, "--format", None, "csv|json", Once, None, None},
    {Command::Export, "--numbers", None, None, Once, None, None},
    {Command::Export, "--files-from", None, "FILE|-", Once, None, None, Optional, ManyFiles},
    {Command::Export, "--jobs", None, "N", Once, None, None, Optional, ManyFiles},
    {Command::Export, "--help", "-h", None, Once, None, None},
};

constexpr CommandSpec Commands[] = {
    {Command::Main, "orbiplot", None},
    {Command::Picture, "orbiplot picture", "IMAGE OUT.png"},
    {Command::Printout, "orbiplot printout", "SPOOL OUT.pdf|OUT.png"},
    {Command::Plot, "orbiplot plot", "DATAFILE FIELD", "DATAFILE..."},
    {Command::Export, "orbiplot export", "DATAFILE [FIELD ...]", "DATAFILE..."},
};

}  // namespace

std::span<const OptionSpec> OptionTable() {
  return Table;
}

const CommandSpec& CommandOf(Command command) {
  for (const CommandSpec& spec : Commands) {
    if (spec.command == command) return spec;
  }
  return Commands[0];
}
