// The platform layer under the out-of-process entries: blocks that only
// their owner reaches under names of their own, the removal of abandoned
// ones, and the lookup of companion programs.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/sharedmemory.h"

namespace {

using namespace ostrel::platform;

// With this base, created names look like "/zerkon-block-test." plus 32 hexadecimal digits; the
// leading slash is the portable form for shm_open.
constexpr char kBase[] = "/zerkon-block-test";

class SharedBlockTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too. A name that is already gone just makes shm_unlink fail, and
    // that result is ignored.
    void TearDown() override {
        for (const std::string &name : planted_) shm_unlink(name.c_str());
    }

    // Puts an object under name as another program could.
    void Plant(const std::string &name, mode_t mode, off_t size) {
        // O_EXCL makes this fail on an existing name instead of reusing that object. A failed
        // ASSERT here leaves only Plant, not the calling test.
        int descriptor = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
        ASSERT_GE(descriptor, 0);
        // The umask trims the mode given to shm_open: with 022, 0666 would become 0644. fchmod
        // sets the exact bits.
        fchmod(descriptor, mode);
        ASSERT_EQ(ftruncate(descriptor, size), 0);
        close(descriptor);
        planted_.push_back(name);
    }

    // Names put there by the tests themselves. Blocks from CreateSharedBlock are not listed, so
    // each test has to release those with removal.
    std::vector<std::string> planted_;
};

TEST_F(SharedBlockTest, CreatedBlockIsZeroedOwnerOnlyAndOpensElsewhere) {
    SharedBlock created;
    ASSERT_TRUE(CreateSharedBlock(kBase, 48, &created));
    EXPECT_TRUE(IsBlockNameOf(created.name, kBase)) << created.name;
    EXPECT_EQ(std::memcmp(created.view, std::string(48, '\0').data(), 48), 0);
    // Written through one view and read through the other, so the value 42 shows that both map the
    // same memory.
    static_cast<char *>(created.view)[5] = 42;
    SharedBlock opened;
    ASSERT_TRUE(OpenSharedBlock(created.name, 48, &opened));
    EXPECT_EQ(static_cast<char *>(opened.view)[5], 42);
    struct stat status {};
    ASSERT_EQ(fstat(created.descriptor, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Passing false gives up this view but keeps the name; the release with true below removes it,
    // so the last open must fail.
    ReleaseSharedBlock(&opened, false);
    std::string name = created.name;
    ReleaseSharedBlock(&created, true);
    EXPECT_FALSE(OpenSharedBlock(name.c_str(), 48, &opened));
}

TEST_F(SharedBlockTest, EveryBlockGetsANameOfItsOwn) {
    SharedBlock first;
    SharedBlock second;
    ASSERT_TRUE(CreateSharedBlock(kBase, 48, &first));
    ASSERT_TRUE(CreateSharedBlock(kBase, 48, &second));
    // Both blocks are held at once under the same base, so only the part after the dot can tell
    // them apart.
    EXPECT_STRNE(first.name, second.name);
    ReleaseSharedBlock(&first, true);
    ReleaseSharedBlock(&second, true);
}

TEST(BlockNameTest, ShapeIsTheBaseADotAndThirtyTwoHexadecimalDigits) {
    const std::string digits = "0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(IsBlockNameOf(("/$$share." + digits).c_str(), "/$$share"));
    EXPECT_FALSE(IsBlockNameOf(("/$$share." + digits).c_str(), "/$$Brent"));
    EXPECT_FALSE(IsBlockNameOf("/$$share.1234", "/$$share")) << "a process id";
    EXPECT_FALSE(IsBlockNameOf(("/$$share." + digits + "0").c_str(), "/$$share")) << "too long";
    EXPECT_FALSE(IsBlockNameOf(("/$$share." + digits.substr(1)).c_str(), "/$$share")) << "too short";
    // 31 digits plus "A" give the right length of 32, so only the capital letter can cause the
    // refusal.
    EXPECT_FALSE(IsBlockNameOf(("/$$share." + digits.substr(1) + "A").c_str(), "/$$share"));
    EXPECT_FALSE(IsBlockNameOf(("/$$share-" + digits).c_str(), "/$$share"));
}

TEST_F(SharedBlockTest, OpenRefusesABlockOthersCanReachOrTooSmall) {
    SharedBlock opened;
    // The size is exactly the 48 bytes asked for, leaving the mode as the only reason to refuse.
    // The next block reverses this: mode 0600, but 40 bytes.
    Plant("/zerkon-block-test-open", 0666, 48);
    EXPECT_FALSE(OpenSharedBlock("/zerkon-block-test-open", 48, &opened)) << "readable by others";
    Plant("/zerkon-block-test-small", 0600, 40);
    EXPECT_FALSE(OpenSharedBlock("/zerkon-block-test-small", 48, &opened)) << "smaller than the layout";
}

// Releasing with removal leaves a newer block under the same name alone.
TEST_F(SharedBlockTest, RemovalSparesAnotherBlockUnderTheSameName) {
    SharedBlock old;
    ASSERT_TRUE(CreateSharedBlock(kBase, 48, &old));
    std::string name = old.name;
    // Unlinking frees only the name; the old block lives on through its descriptor and mapping.
    // Plant can then create a different object under that name despite O_EXCL.
    shm_unlink(name.c_str());
    EXPECT_FALSE(NameStandsFor(old));
    Plant(name, 0600, 48);
    ReleaseSharedBlock(&old, true);
    SharedBlock opened;
    EXPECT_TRUE(OpenSharedBlock(name.c_str(), 48, &opened));
    ReleaseSharedBlock(&opened, false);
}

// A block is abandoned once nobody holds it the way its creator does.
TEST_F(SharedBlockTest, OnlyAnAbandonedBlockIsRemoved) {
    SharedBlock held;
    ASSERT_TRUE(CreateSharedBlock(kBase, 48, &held));
    std::string name = held.name;
    EXPECT_FALSE(RemoveAbandonedBlock(name.c_str())) << "its creator holds it";
    // The sweep gets only the base and has to find the block by its name's shape, unlike the call
    // above, which is given the full name.
    const char *bases[] = {kBase};
    RemoveAbandonedBlocks(bases, 1);
    EXPECT_TRUE(NameStandsFor(held));
    // Its creator lets go without removing it, as one that ended would.
    ReleaseSharedBlock(&held, false);
    // The same sweep that spared the block while it was held now removes it, so the hold alone
    // makes the difference.
    RemoveAbandonedBlocks(bases, 1);
    SharedBlock opened;
    EXPECT_FALSE(OpenSharedBlock(name.c_str(), 48, &opened));
}

// Anyone may put a pipe under a name of the right shape: looking at it
// must neither hang nor remove it.
TEST_F(SharedBlockTest, PipeUnderABlockNameIsLeftAlone) {
    // The suffix has exactly 32 lowercase digits, so the sweep by base cannot pass over the pipe
    // merely for its name.
    std::string name = std::string(kBase) + ".0123456789abcdef0123456789abcdef";
    std::string path = "/dev/shm" + name;
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here. A
    // blocking open would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    planted_.push_back(name);
    EXPECT_FALSE(RemoveAbandonedBlock(name.c_str()));
    const char *bases[] = {kBase};
    RemoveAbandonedBlocks(bases, 1);
    // stat looks at the path without opening it, so this check cannot block on the pipe either.
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
}

// A relative PATH entry would be a folder of the current directory: never
// searched.
TEST(FindProgramTest, LooksInTheFolderThenInAbsolutePathEntriesOnly) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folders.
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
    // Copied before the first setenv, which may change or free the text that getenv points to.
    std::string restorePath = savedPath ? savedPath : "";
    fs::path savedFolder = fs::current_path();
    // From here the relative entry "path" would lead to root/path, which does hold $Worker. The
    // first lookup therefore fails because the entry is skipped, not because the program is
    // absent.
    fs::current_path(root);
    char found[4096];

    setenv("PATH", "path", 1);
    EXPECT_FALSE(FindProgram("$Worker", (root / "own").c_str(), true, found, sizeof found));
    setenv("PATH", ("/nowhere:" + (root / "path").string()).c_str(), 1);
    ASSERT_TRUE(FindProgram("$Worker", (root / "own").c_str(), true, found, sizeof found));
    EXPECT_EQ(std::string(found), (root / "path" / "$Worker").string());
    // PATH still leads to the program; only the flag changed, so false confines the search to the
    // given folder.
    EXPECT_FALSE(FindProgram("$Worker", (root / "own").c_str(), false, found, sizeof found));
    // Now both folders hold a $Worker, and the result shows that the given folder comes before
    // PATH.
    makeProgram(root / "own" / "$Worker");
    ASSERT_TRUE(FindProgram("$Worker", (root / "own").c_str(), true, found, sizeof found));
    EXPECT_EQ(std::string(found), (root / "own" / "$Worker").string());

    setenv("PATH", restorePath.c_str(), 1);
    // The process leaves root before the folder is deleted, so later tests do not start in a
    // removed directory.
    fs::current_path(savedFolder);
    fs::remove_all(root);
}

}  // namespace
