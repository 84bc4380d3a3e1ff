// The byte-level formats of the forms runtime, free of Qt so that they
// can be tested and fuzzed on their own: the number pattern "####.#####"
// and sequential files of fields. Part of forms.h; include that.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zerkon::forms {

// ---- Sequential files ------------------------------------------------------------
// A field: blanks (0x20) at its start are skipped. A field in double quotes
// runs to the next double quote and keeps commas and colons; the byte after
// the closing quote is consumed with it (a CR together with its LF). Any
// other field ends at a line end, an unquoted comma or colon, or the end;
// the ending byte is consumed and trailing blanks are removed. A line ends
// with CR LF, LF alone (files written on Linux) or CR alone. Fields are
// read until the end is reached, the first one before the end is tested;
// empty input gives no fields. Fields keep their bytes as they stand,
// whether or not they are valid code page 932.

std::vector<std::string> ReadFields(std::string_view bytes);
// Each line followed by CR LF.
std::string WriteLines(const std::vector<std::string> &lines);

// False when the file cannot be opened or read.
bool ReadListFile(const std::string &path, std::vector<std::string> &fields);
// Writes a temporary file in the folder of the file that `path` names (the
// target of a symbolic link, which stays a link) and renames it over that
// file, so a failed write leaves the old file as it was. False on failure.
bool WriteListFile(const std::string &path, const std::vector<std::string> &lines);

// How reading a list file of bounded size went.
enum class ListFileRead { Read, Missing, TooLarge, Failed };
// Reads at most `limit` bytes of the file: a larger file is not read at all
// (TooLarge), so neither time nor memory grows with what a file holds.
ListFileRead ReadListFile(const std::string &path, std::size_t limit, std::vector<std::string> &fields);

// The file `path` names: the target of a chain of symbolic links (also one
// that does not exist yet), else `path` itself.
std::string LinkTarget(const std::string &path);

// Removes what an interrupted WriteListFile of `path` left: regular files
// of the current user named "." + the target's name + "." + six letters or
// digits, in the target's folder. Take a ListFolderLock first, so that a
// write under way elsewhere is not disturbed.
void RemoveLeftoverTemporaries(const std::string &path);

// An exclusive lock (flock) on the folder of the file `path` names, held
// for the life of the object, so that the programs sharing one list file
// read, merge and write it one at a time. Without the folder nothing is
// locked (a write there fails anyway).
class ListFolderLock {
public:
    explicit ListFolderLock(const std::string &path);
    ~ListFolderLock();
    ListFolderLock(const ListFolderLock &) = delete;
    ListFolderLock &operator=(const ListFolderLock &) = delete;

private:
    int fd_ = -1;
};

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
