// Any bytes as what a user types to the console programs: lines read into
// the 50-byte entry buffer or the 1000-byte equation buffer, one after the
// other as the input's first byte decides, until the input ends. Every
// read keeps the line's first bytes that fit and drops the rest of that
// line; an equation arrives as valid code page 932 of at most 999 bytes
// (never cut inside a double-byte character); a menu choice is a 16-bit
// number; the reads end exactly when the lines do.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "fuzz_support.h"

namespace {

using namespace zerkon::fuzz;
namespace console = zerkon::console;

std::FILE *discard = nullptr;

std::vector<std::string_view> LinesOf(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        lines.push_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

void CheckEntry(const char *entry, std::string_view line) {
    const size_t kept = line.size() < console::kEntryCapacity - 1 ? line.size() : console::kEntryCapacity - 1;
    FUZZ_CHECK(std::memcmp(entry, line.data(), kept) == 0);
    FUZZ_CHECK(entry[kept] == '\0');
    const std::int32_t choice = console::MenuChoice(entry);
    FUZZ_CHECK(choice >= INT16_MIN && choice <= INT16_MAX);
    console::EntryNumber(entry);
}

void CheckEquation(const char *equation) {
    const size_t length = strnlen(equation, console::kEquationCapacity);
    FUZZ_CHECK(length < console::kEquationCapacity);
    FUZZ_CHECK(IsWellFormedCp932(std::string_view(equation, length)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    console::StartConsole();
    discard = std::fopen("/dev/null", "w");
    return discard != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const uint8_t order = data[0];
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::FILE *in = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
    FUZZ_CHECK(in != nullptr);
    const console::Console streams{in, discard, false};
    const std::vector<std::string_view> lines = LinesOf(bytes);

    // Buffers of exactly their documented room: a byte past it is an
    // overrun the sanitizer reports.
    auto entry = std::make_unique<char[]>(console::kEntryCapacity);
    auto equation = std::make_unique<char[]>(console::kEquationCapacity);
    size_t read = 0;
    for (;; ++read) {
        const bool asEquation = (order >> (read % 8)) & 1;
        const bool got = asEquation ? console::ReadEquation(streams, equation.get(), console::kEquationCapacity)
                                    : console::ReadLine(streams, entry.get(), console::kEntryCapacity);
        if (!got) break;
        FUZZ_CHECK(read < lines.size());
        if (asEquation) CheckEquation(equation.get());
        else CheckEntry(entry.get(), lines[read]);
    }
    FUZZ_CHECK(read == lines.size());
    // A closed input stays closed.
    FUZZ_CHECK(!console::ReadLine(streams, entry.get(), console::kEntryCapacity));
    FUZZ_CHECK(!console::ReadCharacter(streams));
    std::fclose(in);
    return 0;
}
