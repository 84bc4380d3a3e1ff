// Sequential files: fields separated by CR LF, commas and colons, read from
// bytes; lines written with CR LF and put in place by a rename.
#include "formats.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zerkon::forms {

namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Consumes a line end at `pos` when there is one: a CR and an LF right
// after it count as one end.
size_t SkipCr(std::string_view bytes, size_t pos) {
    if (pos < bytes.size() && bytes[pos] == kLf) ++pos;
    return pos;
}

// Reads one field from `pos`; returns the position after it.
size_t ReadField(std::string_view bytes, size_t pos, std::string &field) {
    while (pos < bytes.size() && bytes[pos] == kBlank) ++pos;
    if (pos < bytes.size() && bytes[pos] == kQuote) {
        size_t close = bytes.find(kQuote, pos + 1);
        if (close == std::string_view::npos) {
            field.assign(bytes.substr(pos + 1));
            return bytes.size();
        }
        field.assign(bytes.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        if (pos < bytes.size()) {
            const char after = bytes[pos++];
            if (after == kCr) pos = SkipCr(bytes, pos);
        }
        return pos;
    }
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != kCr && bytes[end] != ',' && bytes[end] != ':') ++end;
    size_t last = end;
    while (last > pos && bytes[last - 1] == kBlank) --last;
    field.assign(bytes.substr(pos, last - pos));
    if (end == bytes.size()) return end;
    return bytes[end] == kCr ? SkipCr(bytes, end + 1) : end + 1;
}

bool WriteAll(int fd, const std::string &data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The mode a new list file gets: the old file's, or what the umask allows.
mode_t ModeFor(const std::string &path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::vector<std::string> ReadFields(std::string_view bytes) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos < bytes.size()) {
        std::string field;
        pos = ReadField(bytes, pos, field);
        fields.push_back(std::move(field));
    }
    return fields;
}

std::string WriteLines(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool ReadListFile(const std::string &path, std::vector<std::string> &fields) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    fields = ReadFields(bytes);
    return true;
}

bool WriteListFile(const std::string &path, const std::vector<std::string> &lines) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "." + base + ".XXXXXX";
    const mode_t mode = ModeFor(path);
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, WriteLines(lines)) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace zerkon::forms
