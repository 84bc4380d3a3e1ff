// Conversion between the system's text (code page 932 bytes) and the
// user's encoding at the edges: terminal, desktop widgets, message boxes.
// Every edge converts through these two functions and nothing else
// converts.
#pragma once

#include <string>
#include <string_view>

namespace zerkon::text {

// The encoding of the user's locale as iconv names it. A C or POSIX locale
// counts as UTF-8. Follows whatever setlocale() the host program made.
std::string UserEncoding();

// Code page 932 bytes to the user's encoding. A byte sequence that is not
// valid code page 932 shows as "?" for each offending byte.
std::string ToUser(std::string_view cp932);

// Text in the user's encoding to code page 932 bytes. A character that has
// no code page 932 form becomes "?", which no formula accepts (code 100),
// so such text can never be taken for something else by accident.
std::string FromUser(std::string_view user);

// The same with explicit encodings, for tests and for edges whose
// encoding is fixed (Qt widgets speak UTF-8).
std::string Convert(std::string_view input, const char *from, const char *to);

}  // namespace zerkon::text
