// Every option of orbiplot and of its subcommands: the one place they are declared, with
// the help that --help shows and what the shell's completion offers for their values.
#include "app/options.h"

namespace {

// Holds two constant tables, one of options and one of commands, and hands them out read-only. A
// row of the first ties an option to one command and says what value it takes, in which form of
// the command it belongs and what the help says of it; a row of the second gives a command's name,
// operands and summary. OptionTable and CommandTable give the whole tables, CommandOf a single
// command's row. Nothing is built at run time, so there is no order of calls to keep, and what
// these functions return stays valid as long as the program runs.
constexpr Command Main = Command::Main;
// These short names keep the rows of the tables narrow. A row belongs to a single command, so an
// option that several commands take has a row under each: --scale stands under both Picture and
// Plot, with its own help text, and --help under all five.
constexpr Command Picture = Command::Picture;
constexpr Command Printout = Command::Printout;
// With --out-dir every positional name is a data file, so plot's FIELD has no place among them and
// comes by --field, which is required in that form. Export's --field is optional and repeatable
// instead, because without it every field is written.
constexpr Command Plot = Command::Plot;
constexpr Command Export = Command::Export;
constexpr CommandForm OneFile = CommandForm::OneFile;
// The form decides which options may stand together. Run takes the form of many files when
// --out-dir is given, and OutOfForm then refuses the options that do not belong: -o beside
// --out-dir gives "-o and --out-dir cannot both be given", and --jobs without --out-dir gives
// "--jobs needs --out-dir DIR ...". A required option is required within its form: plot wants -o
// for one file and --out-dir for many. Rows that name no form, such as --layout or export's
// --format, describe the work on each file and serve both.
constexpr CommandForm ManyFiles = CommandForm::ManyFiles;
// In a row of this kind the value text is itself the list of words to choose from, parted by bars,
// as in csv|json. A new choice therefore has to be added to that text as well as to the code that
// reads the value.
constexpr ValueKind Choice = ValueKind::Choice;
// A bar in the value text does not make a choice: OUT.png|OUT.pdf and FILE|- are of this kind,
// since what is typed there is a path (or - for a standard stream).
constexpr ValueKind File = ValueKind::File;
// For values that are a folder's path and nothing more. The value of --drive holds a folder too,
// but behind X= and perhaps before ,ro, so its row names no kind.
constexpr ValueKind Folder = ValueKind::Folder;

// The headings of the commands' --help.
constexpr std::string_view Options = "Options:";
// The heading only groups the lines of the help, while .form decides what is refused. Every row
// under this heading also has the form ManyFiles; a row moved to or from it needs both fields
// changed.
constexpr std::string_view ManyFilesOptions = "Many data files, each written into DIR:";

// The help of the options that plot and export share.
constexpr std::string_view FilesFromHelp =
    "a data file for each line of FILE (- reads standard input), after the DATAFILEs; for "
    "folders beyond the command line's length";
// The range repeats MaxJobs of many_files.h in words, so the two must change together. ReadJobs
// takes at most three digits: 16 and 016 both give 16, while 0, 257 and 0016 are refused. The
// default is held to the same limit, so 300 usable processors give 256 jobs. N changes only the
// pace, because each data file has its own output and RunAll says the messages in the order of the
// files.
constexpr std::string_view JobsHelp =
    "runs N files at once (1-256), in worker processes forked from this one (default: the "
    "processors this process may run on); the outputs do not depend on N";

// One option a row, its fields named, laid out by hand.
// clang-format off
constexpr OptionSpec Table[] = {
    // orbiplot itself: the PC, who shows it, its drives and its printer.
    {.command = Main, .name = "--host", .value = "terminal|window|web|headless",
     .heading = Options,
     .help = "who shows the PC: this terminal (the default), a window on the desktop, a "
             "page in a web browser, or the headless host, which types a key script and "
             "writes screen dumps",
     .kind = Choice},
    {.command = Main, .name = "--pixels", .value = "auto|sixel|kitty|off", .heading = Options,
     .help = "terminal host: the graphics screen as real pixels in the sixel or kitty image "
             "protocol where the terminal answers that it can show them (auto, the "
             "default) or as named; off keeps braille cells and asks nothing about images",
     .kind = Choice},
    {.command = Main, .name = "--integer-scale", .heading = Options,
     .help = "window host: whole multiples of the picture (each pixel 1 x 2, 2 x 4, ...) "
             "instead of the 4:3 monitor's shape"},
    {.command = Main, .name = "--listen", .value = "ADDRESS:PORT", .heading = Options,
     .help = "web host: where its page is served, a numeric IPv4 address, an IPv6 address "
             "in brackets or localhost; port 0 takes a free one (default: 127.0.0.1 at a "
             "free port). Off the loopback the connection is not encrypted"},
    {.command = Main, .name = "--drive", .value = "X=DIR[,ro]", .repeatable = true,
     .heading = Options,
     .help = "maps drive X (A-H) onto the folder DIR, \",ro\" read-only (plots, loads, "
             "labels and prints work; saves are refused as on a write-protected disk); "
             "repeatable, a later mapping of a letter wins. An unmapped drive is the "
             "current directory; a folder that does not exist (or whose path is too long) "
             "is a drive that is not ready"},
    {.command = Main, .name = "--examples", .heading = Options,
     .help = "maps drive A onto your own copy of the example drive, "
             "$XDG_DATA_HOME/orbiplot/drive (else ~/.local/share/orbiplot/drive), made from "
             "the installed examples the first time (and said where); the installed files "
             "themselves are never written. A --drive A=... given after it wins"},
    {.command = Main, .name = "--program-dir", .value = "DIR", .heading = Options,
     .help = "where ortext.bin is read (default: beside the executable, else the installed "
             "data folder)",
     .kind = Folder},
    {.command = Main, .name = "--printer", .value = "FILE", .heading = Options,
     .help = "the printer port's spool file; bytes are appended. A named pipe or a device "
             "is taken as it is; a folder or a file that cannot be written is refused "
             "(default: {default printer})",
     .kind = File},
    {.command = Main, .name = "--keys", .value = "FILE|-", .heading = Options,
     .help = "the key script of the headless host (required there; - reads standard "
             "input), read whole and checked before anything starts; at most 16 MB",
     .kind = File},
    {.command = Main, .name = "--dump-dir", .value = "DIR", .heading = Options,
     .help = "where the headless host writes its dumps (default: the current directory; "
             "made when missing)",
     .kind = Folder},
    {.command = Main, .name = "--help", .alias = "-h", .heading = Options,
     .help = "this text, the version"},
    {.command = Main, .name = "--version", .heading = Options},

    {.command = Picture, .name = "--scale", .value = "N", .heading = Options,
     .help = "each pixel N x N (1-16; default: 1)"},
    {.command = Picture, .name = "--aspect", .heading = Options,
     .help = "the shape the picture had on the PC's 4:3 monitor: 640 x 480 at scale 1, "
             "every row repeated 2.4 times (3, 2, 3, 2, 2 ...)"},
    {.command = Picture, .name = "--help", .alias = "-h", .heading = Options,
     .help = "this text"},

    {.command = Printout, .name = "--printer-type", .value = "I|E", .heading = Options,
     .help = "the printer the spool was made for: I an IBM graphics printer, E an Epson "
             "with Graftrax (default: what the spool's line-spacing commands tell, else "
             "Epson with a warning)",
     .kind = Choice},
    {.command = Printout, .name = "--help", .alias = "-h", .heading = Options,
     .help = "this text"},

    {.command = Plot, .name = "-o", .value = "OUT.png|OUT.pdf", .heading = Options,
     .help = "the picture to write, by its extension in any case: a PNG, 640 x 200 grey, "
             "lit 255 on 0, or a PDF of one page the size of the picture, white on black",
     .required = true, .form = OneFile, .kind = File},
    {.command = Plot, .name = "--out-dir", .value = "DIR", .heading = ManyFilesOptions,
     .help = "plot each DATAFILE into DIR/NAME.png, NAME its name without its extension as "
             "it is spelt; DIR is made when missing, and an output there is replaced",
     .required = true, .form = ManyFiles, .kind = Folder},
    {.command = Plot, .name = "--field", .value = "FIELD", .heading = ManyFilesOptions,
     .help = "the field plotted of every file, matched as FIELD is",
     .required = true, .form = ManyFiles},
    {.command = Plot, .name = "--format", .value = "png|pdf", .heading = ManyFilesOptions,
     .help = "what each file becomes (default: png)", .form = ManyFiles, .kind = Choice},
    {.command = Plot, .name = "--files-from", .value = "FILE|-", .heading = ManyFilesOptions,
     .help = FilesFromHelp,
     .form = ManyFiles, .kind = File},
    {.command = Plot, .name = "--jobs", .value = "N", .heading = ManyFilesOptions,
     .help = JobsHelp,
     .form = ManyFiles},
    {.command = Plot, .name = "--layout", .value = "TOP,BOTTOM,LEFT,RIGHT", .heading = Options,
     .help = "the plot area's edges, as the configuration form takes them: rows 3-22, "
             "columns 2-78, up to two digits each, an empty item a blank field "
             "(default: the data file's BASE.ORB, else the folder's PMCONFIG.ORB, else "
             "3,22,2,78)"},
    {.command = Plot, .name = "--grid", .heading = Options,
     .help = "the grid on or off, whatever the configuration says (its default: off)"},
    {.command = Plot, .name = "--no-grid", .heading = Options},
    {.command = Plot, .name = "--axes", .heading = Options,
     .help = "the axes on or off, never both with the grid (the configuration's default: "
             "off)"},
    {.command = Plot, .name = "--no-axes", .heading = Options},
    {.command = Plot, .name = "--frame", .heading = Options,
     .help = "the frame on or off (the configuration's default: on)"},
    {.command = Plot, .name = "--no-frame", .heading = Options},
    {.command = Plot, .name = "--view", .value = "XMIN,XMAX,XSPACING,YMIN,YMAX,YSPACING",
     .heading = Options,
     .help = "the view form's six items, each as if typed into its field: up to seven "
             "digits and blanks, a sign in the minima and maxima, an empty item a blank "
             "field, filled from the data (--view 1,37,,0,500,). Default: x from 1 to the "
             "point count, y from the floor of the lowest to that of the highest value"},
    {.command = Plot, .name = "--view-file", .heading = Options,
     .help = "the view of the data file's BASE.VUE, as the view form reads it (without "
             "one, the blank form's)"},
    {.command = Plot, .name = "--no-data-line", .heading = Options,
     .help = "leaves row 24, the data line of the axis ranges, blank"},
    {.command = Plot, .name = "--scale", .value = "N", .heading = Options,
     .help = "a PNG's pixels N x N (1-16), as orbiplot picture makes them"},
    {.command = Plot, .name = "--aspect", .heading = Options,
     .help = "a PNG in the shape of the PC's 4:3 monitor, as orbiplot picture makes it"},
    {.command = Plot, .name = "--help", .alias = "-h", .heading = Options, .help = "this text"},

    {.command = Export, .name = "-o", .value = "OUT", .heading = Options,
     .help = "the file to write, put in place only when the export succeeds (default, "
             "and -o -: standard output)",
     .form = OneFile, .kind = File},
    {.command = Export, .name = "--out-dir", .value = "DIR", .heading = ManyFilesOptions,
     .help = "export each DATAFILE into DIR/NAME.csv (.json with --format json), NAME its "
             "name without its extension as it is spelt; DIR is made when missing, and an "
             "output there is replaced",
     .required = true, .form = ManyFiles, .kind = Folder},
    {.command = Export, .name = "--field", .value = "FIELD", .repeatable = true,
     .heading = ManyFilesOptions,
     .help = "a field to write of every file, matched as FIELD is; repeatable, in the "
             "order given (default: every field)",
     .form = ManyFiles},
    {.command = Export, .name = "--format", .value = "csv|json", .heading = Options,
     .help = "CSV (the default; RFC 4180: a header row of the field names, CR LF line "
             "ends) or JSON (one array of objects, one a line, the names as keys)",
     .kind = Choice},
    {.command = Export, .name = "--numbers", .heading = Options,
     .help = "the number the plot would take from each text instead of the text (a text "
             "field gives 0), in the program's own form: 1234.5, .25, 1E+07"},
    {.command = Export, .name = "--files-from", .value = "FILE|-", .heading = ManyFilesOptions,
     .help = FilesFromHelp,
     .form = ManyFiles, .kind = File},
    {.command = Export, .name = "--jobs", .value = "N", .heading = ManyFilesOptions,
     .help = JobsHelp,
     .form = ManyFiles},
    {.command = Export, .name = "--help", .alias = "-h", .heading = Options,
     .help = "this text"},
};
// clang-format on

constexpr CommandSpec Commands[] = {
    {.command = Main, .name = "orbiplot"},
    {.command = Picture,
     .name = "orbiplot picture",
     .operands = "IMAGE OUT.png",
     .summary = "a screen image file (a saved plot, SCREEN.BAS) as a PNG picture"},
    {.command = Printout,
     .name = "orbiplot printout",
     .operands = "SPOOL OUT.pdf|OUT.png",
     .summary = "the printer's spool file as the pages it prints, in a PDF or PNG files"},
    {.command = Plot,
     .name = "orbiplot plot",
     .operands = "DATAFILE FIELD",
     .manyOperands = "DATAFILE...",
     .summary = "the plot of a field of a listing or a database as a picture, without keys"},
    {.command = Export,
     .name = "orbiplot export",
     .operands = "DATAFILE [FIELD ...]",
     .manyOperands = "DATAFILE...",
     .summary = "the records of a listing or a database as CSV or JSON"},
};

}  // namespace

std::span<const OptionSpec> OptionTable() {
  // The array turns into a span that takes its length from the array's type, so a row added to the
  // table is counted without a number to keep in step. The rows are not copied.
  return Table;
}

// The order of the rows can be seen by the user: CommandList walks this span to list the
// subcommands in --help, passing over the main program's row.
std::span<const CommandSpec> CommandTable() {
  return Commands;
}

const CommandSpec& CommandOf(Command command) {
  // The loop variable has to be a reference. A copy would end with its turn of the loop, and the
  // reference returned to it would point at nothing, whereas this one names the table's own row.
  for (const CommandSpec& spec : Commands) {
    if (spec.command == command) return spec;
  }
  // A reference must be returned whatever the argument, so a command without a row gets the first
  // one, that of orbiplot itself. Main must therefore stay first in the table. Each of the five
  // commands named above has its row, so the loop finds them all; a command added without one
  // would quietly be given the main program's name and its lack of operands.
  return Commands[0];
}
