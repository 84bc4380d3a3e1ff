#include "list_entry.h"

namespace zerkon::window {

namespace {

constexpr char kQuote = '"';

// Code page 932 puts no byte below 0x40 in the second byte of a character,
// so these bytes are the characters themselves wherever they stand.
bool NeedsQuotes(std::string_view entry) {
    if (entry.find_first_of(",:\r") != std::string_view::npos) return true;
    if (entry.empty()) return false;
    return entry.front() == ' ' || entry.front() == kQuote || entry.back() == ' ';
}

}  // namespace

std::string ListFileLine(std::string_view entry) {
    if (!NeedsQuotes(entry)) return std::string(entry);
    std::string line(1, kQuote);
    for (char c : entry)
        if (c != kQuote) line += c;
    line += kQuote;
    return line;
}

std::vector<std::string> ListFileLines(const std::vector<std::string> &entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const std::string &entry : entries) lines.push_back(ListFileLine(entry));
    return lines;
}

}  // namespace zerkon::window
