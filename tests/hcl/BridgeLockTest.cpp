// Processes on the same board number serialize on the bridge lock, and a
// process killed while it holds the lock does not block the next one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "hcl/Timing.h"
#include "platform/BridgeLock.h"
#include "tests/hcl/FakeBridge.h"

namespace hcltest {
namespace {

// The monotonic clock is shared by all processes of the machine and does not jump with the wall
// clock, so times taken in different children can be compared and subtracted.
uint64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Waits for a child with a time limit; its exit status, or -1 (then it is killed).
int WaitChild(pid_t pid, int timeoutMs) {
    // Polls in steps of 10 ms, so a limit of 5000 means about 500 rounds. A child ended by a
    // signal gives -2, which cannot be mistaken for an exit status (0 to 255).
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // Reaps the killed child, so that no zombie is left behind for the tests that follow.
    waitpid(pid, nullptr, 0);
    return -1;
}

class BridgeLock : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* b = std::getenv("KQ9BOARD")) saved_ = b;
        // The process id and the test name keep runs side by side from meeting on one lock file.
        // The children inherit the variable through fork, so they lock the same board as long as
        // they don't set another.
        board_ = "5-locktest-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setenv("KQ9BOARD", board_.c_str(), 1);
        hcl::ResetBridgeLock();  // no lock file shared with the children
    }
    void TearDown() override {
        hcl::ResetBridgeLock();
        unlink((platform::TempDirectory() + "/" + hcl::BridgeLockName(board_.c_str())).c_str());
        // An empty saved_ stands for a variable that was not set before the test.
        if (saved_.empty()) unsetenv("KQ9BOARD");
        else setenv("KQ9BOARD", saved_.c_str(), 1);
    }
    std::string board_, saved_;
};

TEST_F(BridgeLock, TwoProcessesOnOneBoardTakeTurns) {
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t holder = fork();
    if (holder == 0) {
        seLockBridge();
        uint64_t got = NowNs();
        write(toParent[1], &got, sizeof got);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The time is taken and written before the unlock, so it is in the pipe ahead of whatever
        // the waiter writes once it has the lock. The parent relies on that order for a and b.
        uint64_t released = NowNs();
        write(toParent[1], &released, sizeof released);
        seUnlockBridge();
        _exit(0);
    }
    uint64_t firstGot = 0;
    // This read blocks until the holder has the lock, so the waiter is forked while the lock is
    // taken.
    ASSERT_EQ(read(toParent[0], &firstGot, sizeof firstGot), static_cast<ssize_t>(sizeof firstGot));
    pid_t waiter = fork();
    if (waiter == 0) {
        seLockBridge();
        uint64_t got = NowNs();
        write(toParent[1], &got, sizeof got);
        seUnlockBridge();
        _exit(0);
    }
    uint64_t a = 0, b = 0;
    ASSERT_EQ(read(toParent[0], &a, sizeof a), static_cast<ssize_t>(sizeof a));
    ASSERT_EQ(read(toParent[0], &b, sizeof b), static_cast<ssize_t>(sizeof b));
    EXPECT_EQ(WaitChild(holder, 5000), 0);
    EXPECT_EQ(WaitChild(waiter, 5000), 0);
    // The first value after the holder's start is its release, then the waiter's lock.
    EXPECT_LE(a, b);
    // The holder sleeps at least 300 ms after firstGot; the limit of 250 ms leaves some margin.
    EXPECT_GE(b - firstGot, 250000000u);  // the waiter got the lock only after the holder let go
    close(toParent[0]);
    close(toParent[1]);
}

TEST_F(BridgeLock, ProcessKilledWhileHoldingDoesNotBlockTheNext) {
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t holder = fork();
    if (holder == 0) {
        seLockBridge();
        char c = 'L';
        write(toParent[1], &c, 1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    // The byte in the pipe proves that the lock is held at this moment, and SIGKILL gives the
    // holder no chance to unlock.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    pid_t next = fork();
    if (next == 0) {
        seLockBridge();
        seUnlockBridge();
        _exit(7);
    }
    EXPECT_EQ(WaitChild(next, 5000), 7);
    close(toParent[0]);
    close(toParent[1]);
}

TEST_F(BridgeLock, OtherBoardNumbersDoNotWait) {
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    pid_t holder = fork();
    if (holder == 0) {
        seLockBridge();
        char c = 'L';
        write(toParent[1], &c, 1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    pid_t other = fork();
    if (other == 0) {
        // The variable must change before this child's first lock call. TearDown removes only the
        // file for board_, so the child removes its own.
        std::string board = "6-" + std::to_string(getpid());
        setenv("KQ9BOARD", board.c_str(), 1);
        seLockBridge();
        seUnlockBridge();
        hcl::ResetBridgeLock();
        unlink((platform::TempDirectory() + "/" + hcl::BridgeLockName(board.c_str())).c_str());
        _exit(3);
    }
    EXPECT_EQ(WaitChild(other, 5000), 3);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(toParent[0]);
    close(toParent[1]);
}

}  // namespace
}  // namespace hcltest
