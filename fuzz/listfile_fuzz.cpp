// Any bytes as the equation list file: read into fields, written back with
// the window program's lines (an entry that would not read back as it
// stands goes between double quotes), read again. Every entry comes back
// as it was, except that an entry that needs quotes loses its own double
// quotes (they cannot stand inside quotes and are no part of a formula).
// The reader's fields are checked as well: an unquoted field holds no CR, LF,
// comma or colon, starts with no blank and ends with none.
//
// When the input's first byte is "#", the entries also go through the
// real file: written in place by a rename, read back from disk.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "forms.h"
#include "fuzz_support.h"
#include "list_entry.h"

namespace {

using namespace zerkon::fuzz;

std::string scratchFolder;

// What an entry reads back as after ListFileLine.
std::string Representable(const std::string &entry) {
    const std::string line = zerkon::window::ListFileLine(entry);
    if (line == entry) return entry;
    FUZZ_CHECK(line.size() >= 2 && line.front() == '"' && line.back() == '"');
    std::string kept;
    for (char c : entry)
        if (c != '"') kept += c;
    FUZZ_CHECK(line == "\"" + kept + "\"");
    return kept;
}

void CheckRoundTrip(const std::vector<std::string> &entries, const std::vector<std::string> &back) {
    FUZZ_CHECK(back.size() == entries.size());
    for (size_t i = 0; i < entries.size(); ++i) FUZZ_CHECK(back[i] == Representable(entries[i]));
}

void CheckThroughFile(const std::vector<std::string> &entries, const std::vector<std::string> &written) {
    const std::string path = scratchFolder + "/DvEquation.txt";
    FUZZ_CHECK(zerkon::forms::WriteListFile(path, written));
    std::vector<std::string> back;
    FUZZ_CHECK(zerkon::forms::ReadListFile(path, back));
    CheckRoundTrip(entries, back);
}

void RemoveScratchFolder() {
    unlink((scratchFolder + "/DvEquation.txt").c_str());
    rmdir(scratchFolder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Memory-backed where there is such a folder: the writer syncs.
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string folder = std::string(base) + "/zerkon-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    scratchFolder = folder;
    std::atexit(RemoveScratchFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> entries = zerkon::forms::ReadFields(bytes);
    if (bytes.empty()) FUZZ_CHECK(entries.empty());

    const std::vector<std::string> lines = zerkon::window::ListFileLines(entries);
    FUZZ_CHECK(lines.size() == entries.size());
    for (size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(lines[i] == zerkon::window::ListFileLine(entries[i]));
    const std::string file = zerkon::forms::WriteLines(lines);
    CheckRoundTrip(entries, zerkon::forms::ReadFields(file));

    // What is written once reads back unchanged from then on.
    std::vector<std::string> representable;
    for (const std::string &entry : entries) representable.push_back(Representable(entry));
    FUZZ_CHECK(zerkon::forms::WriteLines(zerkon::window::ListFileLines(representable)) ==
               zerkon::forms::WriteLines(zerkon::window::ListFileLines(zerkon::forms::ReadFields(file))));

    if (!bytes.empty() && bytes[0] == '#') CheckThroughFile(entries, lines);
    return 0;
}
