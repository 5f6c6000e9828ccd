// What the web host sends its page: the screen as it stands, in a compact binary message
// (the 80 x 25 text cells with the cursor, or the 16,000 bytes of the 640 x 200 picture),
// and small JSON messages for the rest.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

// Text mode: byte 1, the 2,000 cells' codes row by row, then the cursor's row and column
// (from 1), whether it is shown, and its start and end scan lines (0-7). Graphics mode:
// byte 2, then the picture's 200 rows of 80 bytes, the leftmost pixel in the highest bit.
inline constexpr char TextScreenMark = 1;
inline constexpr char GraphicsScreenMark = 2;
std::string ScreenMessage(const ConsoleState& console);

std::string StatusMessage(bool scrollLock);
inline constexpr std::string_view BellMessage = R"({"type":"bell"})";
inline constexpr std::string_view EndedMessage = R"({"type":"ended"})";
inline constexpr std::string_view TakenOverMessage = R"({"type":"takenOver"})";

// The page's script with the 8 x 8 font put in, as 4,096 hexadecimal digits (8 rows of
// each of the 256 characters, the top row first), for the text screen.
std::string ScriptWithFont(std::string_view script);
