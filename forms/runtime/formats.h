// The byte-level formats of the forms runtime, free of Qt so that they
// can be tested and fuzzed on their own: the number pattern "####.#####"
// and sequential files of fields. Part of forms.h; include that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zerkon::forms {

// ---- Sequential files ------------------------------------------------------------
// A field: blanks (0x20) at its start are skipped. A field in double quotes
// runs to the next double quote and keeps commas and colons; the byte after
// the closing quote is consumed with it (a CR together with its LF). Any
// other field ends at CR (with an LF right after it), an unquoted comma or
// colon, or the end; the ending byte is consumed and trailing blanks are
// removed. Fields are read until the end is reached, the first one before
// the end is tested; empty input gives no fields.

std::vector<std::string> ReadFields(std::string_view bytes);
// Each line followed by CR LF.
std::string WriteLines(const std::vector<std::string> &lines);

// False when the file cannot be opened or read.
bool ReadListFile(const std::string &path, std::vector<std::string> &fields);
// Writes a temporary file in the same folder and renames it over `path`, so
// a failed write leaves the old file as it was. False on failure.
bool WriteListFile(const std::string &path, const std::vector<std::string> &lines);

// ---- Number pattern ---------------------------------------------------------------

// Writes value with a pattern of the form "####.#####": the integer
// positions and the decimals given by the '#' on each side of the point.
// The exact binary value is rounded half away from zero; sign and integer
// digits are right-aligned in the integer positions ("0" for a zero integer
// part); a negative value that rounds to zero keeps its minus sign, zero
// and negative zero have none. A value that does not fit, is not finite or
// meets a pattern of another shape is written as "%" followed by its
// shortest decimal text that reads back as the same double (e.g.
// "%12345.678", "%-1e+20", "%inf").
std::string FormatNumber(double value, std::string_view pattern);

}  // namespace zerkon::forms
