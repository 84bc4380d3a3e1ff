// How an entry of the equation list is written to the list file
// "DvEquation.txt" so that it reads back as itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zerkon::window {

// The line for one entry, without its CR LF. An entry that would not read
// back as itself when written as it stands (it holds a comma, a colon or
// a CR, or begins with a blank or a double quote, or ends with a blank) is
// written between double quotes, which the reader takes as one field. A
// double quote cannot stand inside quotes: such an entry is written
// without its own double quotes. (They are no part of the formula
// language; a double quote in the middle of an entry that needs no quotes
// is kept.)
std::string ListFileLine(std::string_view entry);

// The lines for every entry, in order.
std::vector<std::string> ListFileLines(const std::vector<std::string> &entries);

}  // namespace zerkon::window
