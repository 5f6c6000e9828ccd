// The PC character set (code page 437) and Unicode, both ways, and UTF-8 text: how cells
// are shown by the hosts and how DOS names are spelt on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The Unicode character a PC cell code is shown as. Code 0 shows as a blank; codes 1-31
// and 127 are the PC's picture characters (smiling faces, arrows, the house).
char32_t Cp437ToUnicode(int code);

// The PC code of a Unicode character, or -1 when the PC has none. ASCII (U+0000-U+007F)
// stands for itself; the picture characters of codes 1-31 and 127 are also recognised.
int UnicodeToCp437(char32_t c);

// Appends the UTF-8 form of c.
void AppendUtf8(std::string& out, char32_t c);

// Decodes one UTF-8 character at text[pos], moving pos past it. A malformed sequence
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short)
// gives -1 and moves pos past its first byte.
long DecodeUtf8(std::string_view text, std::size_t& pos);

// UTF-8 text as PC codes; nothing when a sequence is malformed or a character has no code.
std::optional<std::string> Utf8ToCp437(std::string_view text);

// A row of PC codes as UTF-8 text.
std::string Cp437ToUtf8(const std::uint8_t* codes, std::size_t count);
