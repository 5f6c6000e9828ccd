// What orbiplot --help and each subcommand's --help print: the usage lines, the options'
// lines from the option table, then what is not about one option.
#include "app/help.h"

#include <initializer_list>
#include <string_view>

#include "app/options.h"

namespace {

// Builds the help texts as strings and prints nothing itself. UsageText joins the main program's
// usage, option lines, notes and command list, while CommandHelp joins one subcommand's usage,
// options and notes; both end with the same closing line. Usage and option lines come from the
// tables in option_table.cpp, so a new row there needs no change here, but the prose is written by
// hand and must be kept true to the behaviour it describes. Paragraphs that pass through Prose are
// wrapped to this width; the raw blocks and the lines put between them keep the line breaks they
// have here.
constexpr std::size_t Width = 80;

// Paragraphs of prose, each wrapped to the width, a blank line after each.
std::string Prose(std::initializer_list<std::string_view> paragraphs) {
  std::string text;
  // The wrapped text already ends its last line, so the one line end added here makes the blank
  // line. CommandList counts on the same and adds none of its own after a summary.
  for (std::string_view paragraph : paragraphs) text += WrapText(paragraph, 0, 0, Width) + "\n";
  return text;
}

// It has no line end, so both callers add one. Being a string_view, it has to be made a
// std::string before it can be joined to the strings around it.
constexpr std::string_view Manual = "The manual, with every key and file: man orbiplot.";

std::string MainUsage() {
  // The two literals join into one before the + adds the string from Prose. The empty line that
  // ends each half keeps the usage apart from the prose, and the prose apart from the options that
  // UsageText puts next.
  return "usage: orbiplot [options]\n"
         "       orbiplot COMMAND ... (the commands below)\n\n" +
         Prose({"Plots one numeric field of a RECORDA report listing or database on an "
                "emulated 640 x 200 two-colour PC screen, driven by function keys."});
}

std::string MainNotes() {
  // In these lists a comma starts a new paragraph, and literals without one between them run
  // together, each needing its own blank at the join. The ssh line stands outside Prose to keep
  // its indent and stay one line to copy (77 columns); it completes the sentence before it, so the
  // web host's paragraph must stay last in this call. In the raw blocks every line break and
  // leading blank is printed, so their lines start at the margin and are kept within the width by
  // hand, and a closing parenthesis directly before a double quote would end the literal.
  return Prose({
             "Exit status: 0 when the program ends by Escape, Ctrl-C or the end of the key "
             "script; 1 when it ends through the fatal-error screen; 2 for a bad command line, "
             "printer spool or key script, without a terminal or display for the host, or for "
             "the web host without a place to listen; 128 + the signal for a terminal, window "
             "or web run ended by a signal (SIGINT ends it as Ctrl-C does). SIGXFSZ is ignored: "
             "a file that reaches the size limit is a full disk.",

             "Terminal host: F1-F10, cursor and editing keys, Shift+Tab, Enter, Backspace, "
             "Escape and printable characters reach the PC. Where the terminal keeps F10 (its "
             "menu bar) or other function keys to itself, Alt+1...Alt+0, or Ctrl-F followed by "
             "1...0, type F1...F10 (Ctrl-F twice types Ctrl-F, Ctrl-F Ctrl-Z types Ctrl-Z; an "
             "Escape typed alone stays Escape). F12 or Ctrl-S toggles Scroll Lock, Ctrl-C ends "
             "the program; the line below the screen shows them when the terminal has room. "
             "Ctrl-Z suspends the program (fg brings it back). The terminal needs 80 x 25 "
             "characters: a smaller one that takes the request is asked once to grow to "
             "80 x 26, and a notice stands until it is larger, the PC's keys dropped with a "
             "bell meanwhile. GNOME Terminal gives F10 and Alt+digit back to programs with "
             "Preferences > General > \"Enable the menu accelerator key\" off and its \"Switch "
             "to Tab\" shortcuts disabled; xfce4-terminal with Preferences > Advanced > "
             "\"Disable menu shortcut key\" on and its \"Go to Tab\" shortcuts cleared.",

             "Window host: the 640 x 200 picture in a window of 640 x 480 at start, with the "
             "shape it had on the PC's 4:3 monitor as the window is resized. The same keys as "
             "in the terminal (Alt+digit and Ctrl-F too); Scroll Lock is the keyboard's own "
             "key. The close button or Ctrl-C ends the program.",

             "Web host: the PC in a browser page, served by the program on 127.0.0.1 (or where "
             "--listen says); standard error names the page's address, with a token new at "
             "each run that nobody without it gets past. The keys are the window's (Alt+digit "
             "and Ctrl-F too); F12, Ctrl-S or Scroll Lock toggles Scroll Lock. One page drives "
             "the program at a time; a later one takes over. Off the loopback the connection "
             "is not encrypted: reach another machine through an SSH tunnel instead,",
         }) +
         "  ssh -L 8080:127.0.0.1:8080 HOST orbiplot --host web --listen 127.0.0.1:8080\n\n" +
         Prose({
             "Key scripts (headless host): every character other than '<', '{', tab, CR "
             "and LF is one key (a blank is the blank key; characters outside ASCII are "
             "taken as their PC code page 437 code). Tabs and line ends are ignored. "
             "Named keys, case-blind:",
         }) +
         R"(  <Enter> <Esc> <Tab> <S-Tab> <BS> <Del> <Ins> <Home> <End> <PgUp> <PgDn>
  <Up> <Down> <Left> <Right> <F1>...<F10> <Space> <lt> <lb> (types '<' and '{')
  <C-a>...<C-z> (codes 1-26)  <#N> (the key of code N, 0-255)
  <#0,N> (the extended key of scan code N)
Directives:
  {dump NAME}        write NAME.txt, NAME.png, NAME.json when the program next
                     waits for a key
  {scrolllock on}, {scrolllock off}
  {drive X notready|ready|protect|unprotect}
  {printer paperout|fault|timeout|ready}
  {ahead KEYS}       put all the KEYS into the key queue at once
  {busy N ITEMS}     the keys and directives ITEMS take effect while the
                     program works: N more check points pass, then they act at
                     the next one
  {copy FROM TO}     copy a file; both paths relative to the key script's
                     folder, which neither may leave; the destination is
                     replaced whole
)" +
         Prose({
             "Each key is delivered when the program waits for a key and none is queued. "
             "When the script is used up and the program waits again, the dumps named "
             "\"final\" are written and the run ends with status 0 (1 at the fatal-error "
             "screen). When the program ends by itself, \"final\" is written too.",
         }) +
         R"(Dumps:
  NAME.txt   the 25 rows of 80 characters, code page 437 as UTF-8 (code 0 as a
             blank); in graphics mode the characters the program put on the
             picture, while their cells show them; blanks elsewhere
  NAME.png   640 x 200, 8-bit grey, lit 255: the display memory in graphics
             mode, the text drawn with the 8 x 8 font in text mode (no cursor)
  NAME.json  {"mode": "text"|"graphics", "cursor": {"row": R, "column": C,
             "visible": true|false}, "bells": N, "ended": true|false}

)";
}

// The subcommands, each in its brief usage lines and what it does.
std::string CommandList() {
  std::string text = "Commands, each with its own --help:\n";
  for (const CommandSpec& spec : CommandTable()) {
    // The main program's own usage and options stand further up in the same text, so only the
    // subcommands are listed.
    if (spec.command == Command::Main) continue;
    text += "  " + UsageLine(spec.command, CommandForm::OneFile, true) + "\n";
    // A command that also works over many files gets a second usage line, because its operands
    // differ there: plot takes DATAFILE FIELD in one form and DATAFILE... in the other.
    if (HasManyFilesForm(spec.command)) {
      text += "  " + UsageLine(spec.command, CommandForm::ManyFiles, true) + "\n";
    }
    // The first line's six blanks are written here; the sixes passed on make the wrapping count
    // them and set the following lines under the first.
    text += "      " + WrapText(spec.summary, 6, 6, Width);
  }
  return text + "\n";
}

// What each subcommand's --help says after its options.
std::string CommandNotes(Command command) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a command is added.
  switch (command) {
    case Command::Picture:
      return Prose({
          "Writes a screen image file (a saved plot .PLT, SCREEN.BAS, scrn.tmp) as a PNG "
          "of the 640 x 200 picture, 8-bit grey, lit 255 on 0, the same as a headless "
          "dump of that screen. A file that is not a screen image file gets a message "
          "and exit status 1; a bad command line exit status 2. OUT.png is written whole "
          "under a scratch name and renamed over its name.",
      });
    case Command::Printout:
      // The 360 dots and the 500 pages are plain words here, not taken from constants, so a change
      // to either in the printing code has to be repeated in this text.
      return Prose({
          "Plays a printer spool file (orbiplot's --printer file, every F4 appended to "
          "it) onto letter paper as the 9-pin printer would have printed it: OUT.pdf "
          "gets every page in one PDF, OUT.png is written as OUT-1.png, OUT-2.png, ... at "
          "360 dots an inch, ink 0 on paper 255. Bytes the printer would not understand "
          "are skipped with a warning on standard error; a printout longer than 500 "
          "pages stops there. Exit status 1 when a file cannot be read or written, 2 for "
          "a bad command line.",
      });
    case Command::Plot:
      // The paragraphs on the one-file form and the one on --out-dir are all printed together,
      // since the help is chosen by the command alone and not by the form its command line takes.
      return Prose({
          "Draws the plot the interactive program draws for FIELD of a report listing "
          "(.LST) or a database (.DTA with its .HDR and .INX beside it), without a "
          "terminal or keys: rows 1-24 of the plot screen right after drawing, row 25 "
          "blank. DATAFILE's name is a DOS name in any letter case; its folder is read "
          "as a read-only drive, and nothing is written there. FIELD is matched as the "
          "field chooser matches a typed name: a-z in any case, an exact name first, "
          "else the one name it starts. The layout and the view are checked as the forms "
          "check them, with their messages.",

          "A run that cannot plot says why on standard error as \"orbiplot: DATAFILE: "
          "words\" (a FIELD that names none of the file's fields, or several, is followed "
          "by a line that lists them); exit status 1, as when a file cannot be read or "
          "OUT cannot be written; 2 for a bad command line. OUT is written whole under a "
          "scratch file and renamed over its name (a link there is replaced; a pipe, a "
          "device or /dev/stdout is written as it is): a failed or interrupted run "
          "leaves no OUT.",

          "With --out-dir each file is its own run, as the one-file form runs it, and a "
          "file that fails says why while the others go on: exit status 1 when any "
          "failed. Two data files of one NAME in any letter case are refused (exit "
          "status 2). On a terminal, standard error shows the files done in a line that "
          "the end replaces by a summary.",
      });
    case Command::Export:
      // Several sentences lean on plot's help, so a change to plot's field matching, messages or
      // exit statuses must hold for export too, or be told apart here. Standard output differs
      // from OUT because RecordWriter hands records on in pieces: what has been handed on cannot
      // be taken back when a later read fails.
      return Prose({
          "Writes every record of a report listing or a database (not only the 1000 a "
          "plot takes) to standard output or OUT, read as orbiplot plot reads it. A "
          "listing's records are the lines the report reader takes as data lines, its "
          "fields those the field chooser lists; a database's are the records its index "
          "names, in index order, its fields the header's. Without FIELD, every field in "
          "the file's order; FIELDs (or --field) choose the fields and their order, each "
          "matched as orbiplot plot matches FIELD. A value is the field's text without "
          "the blanks around it, code page 437 as UTF-8. It streams, in little memory.",

          "Messages and exit status as for orbiplot plot. Standard output has had the "
          "records read before a failure; OUT is put in place only when the export "
          "succeeds, except for a listing without its TOTAL line, whose records are all "
          "written before the message. An OUT that is a file the export reads is "
          "refused. With --out-dir each file is its own run, as for orbiplot plot.",
      });
    case Command::Main:
      // The main program's notes come from MainNotes, through UsageText, so there is nothing to
      // add for it here.
      break;
  }
  return "";
}

}  // namespace

std::string UsageText(const std::string& defaultPrinter) {
  // The mark stands in the help of --printer in the option table, whose text is constant and
  // cannot hold a path known only at run time. The two spellings must stay the same, braces
  // included.
  const HelpMark marks[] = {{"{default printer}", defaultPrinter}};
  return MainUsage() + OptionsText(Command::Main, marks) + MainNotes() + CommandList() +
         std::string(Manual) + "\n";
}

std::string CommandHelp(Command command) {
  // No marks are passed, as no subcommand's option has one in its help. Run prints this text
  // before it counts the names, so orbiplot plot --help needs neither DATAFILE nor FIELD.
  return UsageLines(command) + "\n" + OptionsText(command) + CommandNotes(command) +
         std::string(Manual) + "\n";
}
