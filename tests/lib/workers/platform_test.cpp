// The platform layer under the out-of-process entries: blocks that only
// their owner reaches, and the lookup of companion programs.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/sharedmemory.h"

namespace {

using namespace ostrel::platform;

class SharedBlockTest : public ::testing::Test {
protected:
    void SetUp() override { BlockName("/zerkon-block-test", getpid(), name_); }
    void TearDown() override { shm_unlink(name_); }

    // Puts an object under the name as another program could.
    void Plant(mode_t mode, off_t size) {
        int descriptor = shm_open(name_, O_RDWR | O_CREAT | O_EXCL, mode);
        ASSERT_GE(descriptor, 0);
        fchmod(descriptor, mode);
        ASSERT_EQ(ftruncate(descriptor, size), 0);
        close(descriptor);
    }

    char name_[kBlockNameSize];
};

TEST_F(SharedBlockTest, CreatedBlockIsZeroedOwnerOnlyAndOpensElsewhere) {
    SharedBlock created;
    ASSERT_TRUE(CreateSharedBlock(name_, 48, &created));
    EXPECT_EQ(std::memcmp(created.view, std::string(48, '\0').data(), 48), 0);
    static_cast<char *>(created.view)[5] = 42;
    SharedBlock opened;
    ASSERT_TRUE(OpenSharedBlock(name_, 48, &opened));
    EXPECT_EQ(static_cast<char *>(opened.view)[5], 42);
    struct stat status {};
    ASSERT_EQ(fstat(created.descriptor, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ReleaseSharedBlock(&opened, false);
    ReleaseSharedBlock(&created, true);
    EXPECT_FALSE(OpenSharedBlock(name_, 48, &opened));
}

// A leftover of an ended process with the same id is replaced, not reused.
TEST_F(SharedBlockTest, CreateReplacesALeftover) {
    Plant(0644, 48);
    SharedBlock created;
    ASSERT_TRUE(CreateSharedBlock(name_, 48, &created));
    struct stat status {};
    ASSERT_EQ(fstat(created.descriptor, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ReleaseSharedBlock(&created, true);
}

TEST_F(SharedBlockTest, OpenRefusesABlockOthersCanReachOrTooSmall) {
    SharedBlock opened;
    Plant(0666, 48);
    EXPECT_FALSE(OpenSharedBlock(name_, 48, &opened)) << "readable by others";
    shm_unlink(name_);
    Plant(0600, 40);
    EXPECT_FALSE(OpenSharedBlock(name_, 48, &opened)) << "smaller than the layout";
}

// Releasing with removal leaves a newer block of the same name alone.
TEST_F(SharedBlockTest, RemovalSparesANewerBlockOfTheSameName) {
    SharedBlock old;
    ASSERT_TRUE(CreateSharedBlock(name_, 48, &old));
    SharedBlock newer;
    ASSERT_TRUE(CreateSharedBlock(name_, 48, &newer));
    ReleaseSharedBlock(&old, true);
    SharedBlock opened;
    EXPECT_TRUE(OpenSharedBlock(name_, 48, &opened));
    ReleaseSharedBlock(&opened, false);
    ReleaseSharedBlock(&newer, true);
}

// A relative PATH entry would be a folder of the current directory: never
// searched.
TEST(FindProgramTest, LooksInTheFolderThenInAbsolutePathEntriesOnly) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("zerkon-find-" + std::to_string(getpid()));
    fs::create_directories(root / "own");
    fs::create_directories(root / "path");
    auto makeProgram = [](const fs::path &file) {
        std::FILE *f = std::fopen(file.c_str(), "w");
        std::fclose(f);
        fs::permissions(file, fs::perms::owner_all);
    };
    makeProgram(root / "path" / "$Worker");
    const char *savedPath = std::getenv("PATH");
    std::string restorePath = savedPath ? savedPath : "";
    fs::path savedFolder = fs::current_path();
    fs::current_path(root);
    char found[4096];

    setenv("PATH", "path", 1);
    EXPECT_FALSE(FindProgram("$Worker", (root / "own").c_str(), true, found, sizeof found));
    setenv("PATH", ("/nowhere:" + (root / "path").string()).c_str(), 1);
    ASSERT_TRUE(FindProgram("$Worker", (root / "own").c_str(), true, found, sizeof found));
    EXPECT_EQ(std::string(found), (root / "path" / "$Worker").string());
    EXPECT_FALSE(FindProgram("$Worker", (root / "own").c_str(), false, found, sizeof found));
    makeProgram(root / "own" / "$Worker");
    ASSERT_TRUE(FindProgram("$Worker", (root / "own").c_str(), true, found, sizeof found));
    EXPECT_EQ(std::string(found), (root / "own" / "$Worker").string());

    setenv("PATH", restorePath.c_str(), 1);
    fs::current_path(savedFolder);
    fs::remove_all(root);
}

}  // namespace
