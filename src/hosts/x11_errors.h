// Errors of the X display that the window host lets pass.
#pragma once

// SDL talks to an X display over two connections, one of them only to wake its own wait;
// a wake-up sent just before the window is destroyed can reach the display after the
// window has gone, and Xlib's own handler ends the program on the error that follows.
// From this call on, errors about windows that no longer exist are let pass; every other
// error goes to the handler it went to before. Called before SDL starts, so that SDL's
// handler passes errors on to this one and puts it back when it closes the display.
// Nothing happens where the X library is not loaded (an SDL without X).
void PassErrorsAboutGoneWindows();
