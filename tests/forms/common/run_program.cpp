/*
 * Starts a program with its output sent to two files in a temporary folder, waits for it by
 * polling, then reads the files back into the result. Files let the child write any amount while
 * the parent only waits, where a full pipe would block it. The folder object lives until the
 * return, so both files are read before its destructor deletes them.
 */
#include "run_program.h"

#include "forms.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zerkon::testutil {

namespace {

// A file that cannot be opened gives an empty text, not an error.
std::string ReadWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 600 polls with 100 ms between them make the minute. waitpid gives 0 while the child runs, and an
// interrupted call is simply tried again.
int WaitWithSafetyNet(pid_t pid) {
    int status = 0;
    for (int tick = 0; tick < 600; ++tick) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        usleep(100 * 1000);
    }
    kill(pid, SIGKILL);
    // Blocks until the killed child is reaped, so that no zombie stays behind.
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace

ProgramRun RunProgram(const std::string &program, const std::vector<std::string> &arguments) {
    TemporaryFolder folder;
    const std::string outPath = folder.Path() + "/out";
    const std::string errPath = folder.Path() + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // The pointers borrow from `program` and `arguments`, which must stay unchanged until the
    // spawn; the null pointer ends the array.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    ProgramRun run;
    pid_t pid = 0;
    // On a failed spawn the status keeps its initial -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        run.status = WaitWithSafetyNet(pid);
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    return run;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zerkon-forms-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's in place.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports a failure here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string BinFolder() { return forms::ProgramFolder(); }

}  // namespace zerkon::testutil
