// What orbiplot --help prints: the program, its options, the hosts, key scripts and dumps,
// the example drive and the subcommands. The options' lines come from the option table.
#include "app/help.h"

#include "app/options.h"

namespace {

constexpr const char* Intro = R"(Usage: orbiplot [options]

Plots one numeric field of a RECORDA report listing or database on an emulated
640 x 200 two-colour PC screen, driven by function keys.

)";

constexpr const char* HostsScriptsAndDumps = R"(
Exit status: 0 when the program ends by Escape, Ctrl-C or the end of the key script;
1 when it ends through the fatal-error screen; 2 for a bad command line, printer spool
or key script, without a terminal or display for the host, or for the web host
without a place to listen; 128 + the signal for a terminal, window or web run ended by a
signal (SIGINT ends it as Ctrl-C does). SIGXFSZ is ignored: a file that reaches the size
limit is a full disk.

Terminal host: F1-F10, cursor and editing keys, Shift+Tab, Enter, Backspace, Escape
and printable characters reach the PC. Where the terminal keeps F10 (its menu bar) or
other function keys to itself, Alt+1...Alt+0, or Ctrl-F followed by 1...0, type
F1...F10 (Ctrl-F twice types Ctrl-F, Ctrl-F Ctrl-Z types Ctrl-Z; an Escape typed
alone stays Escape). F12 or Ctrl-S toggles Scroll Lock, Ctrl-C ends the program; the
line below the screen shows them when the terminal has room. Ctrl-Z suspends the
program (fg brings it back). The terminal needs 80 x 25 characters: a smaller one that
takes the request is asked once to grow to 80 x 26, and a notice stands until it is
larger, the PC's keys dropped with a bell meanwhile.
GNOME Terminal gives F10 and Alt+digit back to programs with Preferences > General >
"Enable the menu accelerator key" off and its "Switch to Tab" shortcuts disabled;
xfce4-terminal with Preferences > Advanced > "Disable menu shortcut key" on and its
"Go to Tab" shortcuts cleared.

Window host: the 640 x 200 picture in a window of 640 x 480 at start, with the shape
it had on the PC's 4:3 monitor as the window is resized. The same keys as in the
terminal (Alt+digit and Ctrl-F too); Scroll Lock is the keyboard's own key. The close
button or Ctrl-C ends the program.

Web host: the PC in a browser page, served by the program on 127.0.0.1 (or where
--listen says); standard error names the page's address, with a token new at each
run that nobody without it gets past. The keys are the window's (Alt+digit and Ctrl-F
too); F12, Ctrl-S or Scroll Lock toggles Scroll Lock. One page drives the program at
a time; a later one takes over. Off the loopback the connection is not encrypted:
reach another machine through an SSH tunnel instead,
  ssh -L 8080:127.0.0.1:8080 HOST orbiplot --host web --listen 127.0.0.1:8080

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
  {copy FROM TO}     copy a file; both paths relative to the key script's folder,
                     which neither may leave; the destination is replaced whole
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

constexpr const char* PictureText = R"(      a screen image file (a saved plot .PLT, SCREEN.BAS, scrn.tmp) as a PNG of the
      640 x 200 picture, 8-bit grey, lit 255 on 0; --scale N (1-16) makes each pixel
      N x N, --aspect gives the shape of the PC's 4:3 monitor (640 x 480 at scale 1,
      rows repeated 2.4 times). A file that is not a screen image file: exit 1
)";

constexpr const char* PrintoutText = R"(      the printer spool file as the printed letter pages: one PDF, or OUT-1.png,
      OUT-2.png, ... (360 dots an inch, ink 0 on paper 255). I: IBM graphics printer,
      E: Epson; without --printer-type the spool's spacing commands tell (Epson, with
      a warning, where they do not). Bytes the printer would not understand are
      skipped with a warning on standard error; exit 1 when a file cannot be read or
      written
)";

constexpr const char* PlotText =
    R"(      the plot the program draws for FIELD of a report listing (.LST) or a database
      (.DTA with its .HDR and .INX), written as a PNG (as the picture command writes
      it) or a PDF of one page, white on black: rows 1-24 of the plot screen (the
      plot, and the data line unless --no-data-line), row 25 blank. No terminal, no
      keys; nothing is written into the data file's folder. FIELD is matched as the
      field chooser matches a typed name (any case, an exact name, else a unique
      start). The layout is BASE.ORB, else PMCONFIG.ORB, else 3,22,2,78 with the
      frame on; --layout and the switches override it item by item. The view is
      the default one; --view gives the view form's six items, each as if typed
      into its field (an empty item is a blank field: --view 1,37,,0,500,),
      --view-file the data file's BASE.VUE as the form reads it. Both are checked as
      the forms check them. Messages go to standard error as "orbiplot: DATAFILE:
      words" ("cannot read: reason" naming the file that may not be read); exit 1
      when a file cannot be read or plotted, the layout or view is refused, or OUT
      cannot be written; 2 for a bad command line. OUT is written whole and renamed
      over its name (a link there is replaced; a pipe, a device or /dev/stdout is
      written as it is): a failed or interrupted run leaves no OUT and no scratch
      file
)";

constexpr const char* ExportText = R"(      every record of a report listing or a database (not only the 1000 a plot
      takes) as CSV (RFC 4180: a header row, CR LF) or JSON (an array of objects), to
      standard output or OUT. A listing's records are the lines the report reader
      takes as data lines, its fields those the field chooser lists; a database's
      are the records its index names, in index order, its fields the header's.
      FIELDs choose the fields and their order, matched as for plot. Values are the
      field's text trimmed, code page 437 as UTF-8; --numbers gives the numbers the
      plot would take instead. It streams, in little memory. Messages and exit
      status as for plot; standard output (or -o -) has had the records read before
      a failure, OUT is kept only on success (and for a listing without its TOTAL
      line, whose records are all written before the message)
)";

constexpr const char* ManyFilesText = R"(      each DATAFILE, and each line of --files-from FILE (- for standard input), run as
      the one-file form runs it (the same bytes, the same words) to DIR/NAME.png,
      .pdf, .csv or .json, NAME the data file's name without its extension as it is
      spelt; DIR is made when missing, an output there is replaced. Two data files
      of one NAME in any letter case are refused (exit 2). --jobs N runs N files at
      once (default: the processors the process may use, at most 256) in worker
      processes of this one; the outputs do not depend on N. A file that fails says
      why as "orbiplot: DATAFILE: words", in the order of the files, and the others
      go on; exit 1 when any failed. On a terminal, standard error shows a progress
      line that the end replaces by a summary. A signal that ends the run ends its
      workers first: no scratch file and no half-written output is left
)";

// The option table's stand-in for the default printer spool, which depends on the user.
constexpr std::string_view DefaultPrinterMark = "{default printer}";

// A part of the text that lists options of orbiplot: its heading, then their lines.
std::string OptionsPart(std::string_view heading) {
  return std::string(heading) + "\n" + OptionLines(OptionTable(), Command::Main, heading);
}

}  // namespace

std::string UsageText(const std::string& defaultPrinter) {
  std::string text =
      Intro + OptionsPart(OptionsHeading) + HostsScriptsAndDumps +
      OptionsPart(ExampleDriveHeading) + "\nPicture files:\n  " + UsageLine(Command::Picture) +
      "\n" + PictureText + "  " + UsageLine(Command::Printout) + "\n" + PrintoutText +
      "\nPlots and data without keys (batch use):\n  " + UsageLine(Command::Plot) + "\n" +
      PlotText + "  " + UsageLine(Command::Export) + "\n" + ExportText +
      "\nMany data files, each written into one folder:\n  " +
      UsageLine(Command::Plot, CommandForm::ManyFiles) + "\n  " +
      UsageLine(Command::Export, CommandForm::ManyFiles) + "\n" + ManyFilesText;
  if (const std::size_t at = text.find(DefaultPrinterMark); at != std::string::npos) {
    text.replace(at, DefaultPrinterMark.size(), defaultPrinter);
  }
  return text;
}
