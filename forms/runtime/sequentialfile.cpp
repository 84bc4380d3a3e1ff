// Sequential files: fields separated by CR LF, commas and colons, read from
// bytes; lines written with CR LF and put in place by a rename.
#include "formats.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zerkon::forms {

namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// After a CR at pos - 1: an LF right after it belongs to the same line end.
size_t SkipCr(std::string_view bytes, size_t pos) {
    if (pos < bytes.size() && bytes[pos] == kLf) ++pos;
    return pos;
}

// A blank is not in this set, so blanks inside an unquoted field stay part of it.
bool EndsField(char c) { return c == kCr || c == kLf || c == ',' || c == ':'; }

// Symbolic links followed at most, as the kernel does.
constexpr int kMaxLinks = 40;
// The temporary name's part that mkstemp fills in.
constexpr size_t kTemporarySuffix = 6;

// Reads one field from `pos`; returns the position after it.
size_t ReadField(std::string_view bytes, size_t pos, std::string &field) {
    while (pos < bytes.size() && bytes[pos] == kBlank) ++pos;
    // A quote counts only as the first character after the blanks; further in, as in a"b, it is
    // ordinary text.
    if (pos < bytes.size() && bytes[pos] == kQuote) {
        size_t close = bytes.find(kQuote, pos + 1);
        // Without a closing quote the field takes the rest of the bytes, separators and line ends
        // included.
        if (close == std::string_view::npos) {
            field.assign(bytes.substr(pos + 1));
            return bytes.size();
        }
        field.assign(bytes.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        // Steps over the separator behind the closing quote. Left in place, it would read as an
        // empty field: "a",b would give three fields instead of two.
        if (pos < bytes.size()) {
            const char after = bytes[pos++];
            if (after == kCr) pos = SkipCr(bytes, pos);
        }
        return pos;
    }
    size_t end = pos;
    while (end < bytes.size() && !EndsField(bytes[end])) ++end;
    // Only unquoted fields lose their trailing blanks, which is why ListFileLine quotes an entry
    // that ends with one.
    size_t last = end;
    while (last > pos && bytes[last - 1] == kBlank) --last;
    field.assign(bytes.substr(pos, last - pos));
    if (end == bytes.size()) return end;
    return bytes[end] == kCr ? SkipCr(bytes, end + 1) : end + 1;
}

// write() may take only part of the data, so the loop goes on from `done`. A result of 0 counts as
// failure, or the loop could spin forever.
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
    // umask() tells the old mask only by setting a new one, so the second call puts it back. A
    // mask of 022 gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::vector<std::string> ReadFields(std::string_view bytes) {
    std::vector<std::string> fields;
    size_t pos = 0;
    // ReadField moves on by at least one byte each time, so the loop ends. "a,,b" gives three
    // fields, the middle one empty; a CR LF at the very end adds none.
    while (pos < bytes.size()) {
        std::string field;
        pos = ReadField(bytes, pos, field);
        fields.push_back(std::move(field));
    }
    return fields;
}

// Adds no quotes: an entry holding a comma must come in already quoted, as from ListFileLine, or
// it reads back as two fields.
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
    // fread returns 0 at the end and on an error alike; only ferror tells them apart, and it must
    // be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    fields = ReadFields(bytes);
    return true;
}

namespace {

std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    // Keeps the slash, so that "/a" gives "/" and not an empty name.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool IsTemporaryName(std::string_view name, std::string_view base) {
    // For base "list.txt" the prefix ".list.txt." has 10 characters, so only names of 16 can
    // match. Checking the size first keeps the indexing below in range.
    const size_t prefix = 1 + base.size() + 1;
    if (name.size() != prefix + kTemporarySuffix) return false;
    if (name[0] != '.' || name.substr(1, base.size()) != base || name[prefix - 1] != '.') return false;
    for (char c : name.substr(prefix)) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) return false;
    }
    return true;
}

}  // namespace

std::string LinkTarget(const std::string &path) {
    std::string current = path;
    // Ends at the first name that is no link, even one that does not exist yet, so a write through
    // a dangling link creates its target.
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char buffer[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (length <= 0) return current;
        const std::string target(buffer, static_cast<size_t>(length));
        // A relative target is relative to the link's own folder.
        const size_t slash = current.rfind('/');
        current = target[0] == '/' || slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
    }
    return current;
}

ListFileRead ReadListFile(const std::string &path, std::size_t limit, std::vector<std::string> &fields) {
    // O_NONBLOCK keeps open() from waiting for a writer when the path is a FIFO; the S_ISREG test
    // then turns it away.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ListFileRead::Missing : ListFileRead::Failed;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return ListFileRead::Failed;
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        close(fd);
        return ListFileRead::TooLarge;
    }
    // The file may grow while it is read: never more than limit + 1 bytes.
    std::string bytes(limit + 1, '\0');
    size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return ListFileRead::Failed;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    close(fd);
    // The extra byte tells a file of exactly `limit` bytes from a longer one: with a limit of 10,
    // 10 bytes are accepted and 11 are too many.
    if (have > limit) return ListFileRead::TooLarge;
    bytes.resize(have);
    fields = ReadFields(bytes);
    return ListFileRead::Read;
}

// Removes what a WriteListFile that was cut off before its rename left behind. The temporary of a
// write still in progress matches too and no lock is taken here, so the caller has to keep writers
// out.
void RemoveLeftoverTemporaries(const std::string &path) {
    const std::string target = LinkTarget(path);
    const size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string folder = FolderOf(target);
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const int folderFd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name, base)) continue;
        struct stat info {};
        // Without following links, a link with a matching name fails the S_ISREG test and stays.
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != getuid()) continue;
        unlinkat(folderFd, entry->d_name, 0);
    }
    closedir(dir);
}

// Locks the folder rather than the list file, because each write's rename puts a different file
// under that name. The lock is advisory and waits for the current holder; WriteListFile does not
// take it itself.
ListFolderLock::ListFolderLock(const std::string &path) {
    fd_ = open(FolderOf(LinkTarget(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

ListFolderLock::~ListFolderLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
}

bool WriteListFile(const std::string &name, const std::vector<std::string> &lines) {
    // Renaming onto the link's own name would replace the link and leave its target unchanged.
    const std::string path = LinkTarget(name);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary stands in the target's folder because rename cannot cross file systems.
    // IsTemporaryName must match this pattern.
    std::string temporary = folder + "." + base + ".XXXXXX";
    const mode_t mode = ModeFor(path);
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // mkstemp creates the file for its owner alone, hence the fchmod. The fsync comes before the
    // rename so that the name never points to data not yet written out.
    bool ok = WriteAll(fd, WriteLines(lines)) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close stands first so that it runs even after a failure.
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace zerkon::forms
