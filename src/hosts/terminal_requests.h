// What the terminal host asks of a terminal beyond the first questions, and the requests
// it sends: each only to a terminal whose answers show that it knows it, since some
// terminals (st, kitty) log every request they do not know.
#pragma once

#include <string>

#include "hosts/terminal_pixels.h"

// Whether the terminal is asked further questions (FurtherQueries): it answered the
// primary attributes, as other than a VT102. A VT102 (st, alacritty, the Linux console
// call themselves that) knows neither the secondary attributes nor a mode's request, and
// st logs each of them.
bool AsksFurther(const TerminalAnswers& answers);

// The further questions: the cell size in pixels (when `cellSize`), the secondary device
// attributes, the terminal's name and version (XTVERSION), the state of mode 1036 (DECRQM),
// and the cursor position again, which ends the answers.
std::string FurtherQueries(bool cellSize);

// The controls that turn on xterm's "meta sends Escape" mode (so that Alt with a key sends
// Escape and the key, as other terminals do, instead of an 8-bit character), and those
// that put it back: only for a terminal that told the mode's state and can change it, and
// only where it is off.
std::string MetaModeOn(const TerminalAnswers& answers);
std::string MetaModeBack(const TerminalAnswers& answers);

// Whether the terminal takes the request to resize its window (CSI 8 ; rows ; columns t):
// one whose version names xterm, VTE or mlterm, or, telling no version, whose secondary
// attributes name xterm (41), mlterm (24), VTE (65) or rxvt-unicode (85). xterm honours
// it where its allowWindowOps resource lets it, the VTE terminals where the program
// around VTE does (GNOME Terminal and xfce4-terminal, not Terminator or LXTerminal),
// silently either way.
bool HonoursResize(const TerminalAnswers& answers);
