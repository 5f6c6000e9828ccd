// The one-line editor of the keyboard: a prompt, a line typed and edited, the reply.
#pragma once

#include <string>
#include <string_view>

// Prints the prompt and "? ", lets the user edit one line, returns it after Enter:
// blanks around it dropped, a leading double quote takes the text up to the next one,
// a comma outside quotes gives "?Redo from start" and the prompt again. Trapped keys
// act only after Enter.
std::string ReadKeyboardLine(std::string_view prompt);
