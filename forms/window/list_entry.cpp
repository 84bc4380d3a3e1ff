#include "list_entry.h"

#include <algorithm>

namespace zerkon::window {

namespace {

constexpr char kQuote = '"';

// Code page 932 puts no byte below 0x40 in the second byte of a character,
// so these bytes are the characters themselves wherever they stand.
bool NeedsQuotes(std::string_view entry) {
    if (entry.find_first_of(",:\r\n") != std::string_view::npos) return true;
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

namespace {

// `from` without one occurrence of each entry of `taken`, in order.
std::vector<std::string> Without(const std::vector<std::string> &from, const std::vector<std::string> &taken) {
    std::vector<std::string> rest = from;
    for (const std::string &entry : taken) {
        const auto found = std::find(rest.begin(), rest.end(), entry);
        if (found != rest.end()) rest.erase(found);
    }
    return rest;
}

}  // namespace

std::vector<std::string> MergeEntries(const std::vector<std::string> &loaded, const std::vector<std::string> &current,
                                      const std::vector<std::string> &onDisk) {
    const std::vector<std::string> added = Without(current, loaded);
    const std::vector<std::string> deleted = Without(loaded, current);
    std::vector<std::string> merged = Without(onDisk, deleted);
    for (const std::string &entry : added)
        if (std::find(merged.begin(), merged.end(), entry) == merged.end()) merged.push_back(entry);
    return merged;
}

}  // namespace zerkon::window
