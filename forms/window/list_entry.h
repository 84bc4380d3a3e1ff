// How an entry of the equation list is written to the list file
// "DvEquation.txt" so that it reads back as itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zerkon::window {

// The line for one entry, without its CR LF. An entry that would not read
// back as itself when written as it stands (it holds a comma, a colon or
// a CR or an LF, or begins with a blank or a double quote, or ends with a blank) is
// written between double quotes, which the reader takes as one field. A
// double quote cannot stand inside quotes: such an entry is written
// without its own double quotes. (They are no part of the formula
// language; a double quote in the middle of an entry that needs no quotes
// is kept.)
std::string ListFileLine(std::string_view entry);

// The lines for every entry, in order.
std::vector<std::string> ListFileLines(const std::vector<std::string> &entries);

// The list to write when this program closes, merged with what another
// program on the same list file wrote since this one read it: the entries
// now on disk, without those this program deleted (one each, the first
// equal one) and with those it added (the entries of `current` beyond
// `loaded`) at the end, unless such an entry is on disk already. Entries
// compare byte for byte.
std::vector<std::string> MergeEntries(const std::vector<std::string> &loaded, const std::vector<std::string> &current,
                                      const std::vector<std::string> &onDisk);

}  // namespace zerkon::window
