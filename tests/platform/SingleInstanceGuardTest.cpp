/*
 * Takes and gives up a named single-instance lock through several guards, first within one process
 * and then across forked ones. A successful create() leaves a 512-byte shared memory block under
 * the key, which blockSize() looks up from outside the guard. Forked children play the other
 * program: one reports through a pipe and exits on request, the other is killed while holding. In
 * both cases the parent must be able to take the key once the child has been reaped.
 */
#include "SingleInstanceGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

using zh::platform::SingleInstanceGuard;

namespace {
// Each test its own block, so that tests running side by side (or a running
// program) never meet.
std::string testKey()
{
    return "zh-guard-test-" + std::to_string(getpid()) + "-"
           + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Shared memory blocks appear as files under /dev/shm on Linux. The result is -1 when there is
// none, which keeps a missing block apart from an empty one.
off_t blockSize(const std::string& key)
{
    struct stat st {};
    return stat(("/dev/shm/" + key).c_str(), &st) == 0 ? st.st_size : -1;
}
} // namespace

TEST(SingleInstanceGuard, SecondHolderInTheSameProcessIsRefusedUntilReleased)
{
    const std::string key = testKey();
    SingleInstanceGuard first(key);
    ASSERT_TRUE(first.create()) << first.lastError();
    EXPECT_TRUE(first.create()); // holding it already
    EXPECT_EQ(blockSize(key), 512);

    SingleInstanceGuard second(key);
    EXPECT_FALSE(second.create());
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.lastError(), "held by another instance");

    SingleInstanceGuard other(key + "-other");
    EXPECT_TRUE(other.create());

    first.release();
    EXPECT_EQ(blockSize(key), -1); // gone with its holder
    EXPECT_TRUE(second.create()) << second.lastError();
}

TEST(SingleInstanceGuard, HeldByAnotherProcessIsRefused)
{
    // Made before the fork: the key contains the process id, so a child building its own would
    // lock a different block and never collide.
    const std::string key = testKey();
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceGuard held(key);
        const char ok = held.create() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        char c;
        (void)!read(done[0], &c, 1);
        _exit(0); // skips the destructor: the lock ends with the process
    }
    char ok = 0;
    // Blocks until the child has tried its create(); without this the parent might get the key
    // first.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    SingleInstanceGuard mine(key);
    EXPECT_FALSE(mine.create());
    (void)!write(done[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(mine.create()) << mine.lastError();
}

TEST(SingleInstanceGuard, BlockLeftByACrashedRunDoesNotBlock)
{
    const std::string key = testKey();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceGuard held(key);
        if (!held.create())
            _exit(1);
        // SIGKILL cannot be caught, so no destructor runs and the block stays behind.
        kill(getpid(), SIGKILL);
        _exit(2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(blockSize(key), 512); // left behind

    SingleInstanceGuard next(key);
    EXPECT_TRUE(next.create()) << next.lastError();
    EXPECT_EQ(blockSize(key), 512);
    next.release();

    // A leftover of another size (some other run's) is taken over as well.
    const int fd = shm_open(("/" + key).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
    EXPECT_TRUE(next.create()) << next.lastError();
    EXPECT_EQ(blockSize(key), 512);
}
