// A file being replaced (FDUMP's hidden temporary file) is removed when a
// signal ends VORN before the file is complete, whichever way the signal
// ends it; the file it was to replace stays as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/EndRequest.h"
#include "platform/ReplacingFile.h"
#include "support/PtySession.h"

namespace {

struct Ending {
    const char* name;
    void (*end)();  // runs in the child with a temporary file half written
};

const Ending kEndings[] = {
    // Nothing to finish: the console's handler puts the terminal back and
    // hands the signal on to its default action.
    {"no end handler", [] {
         platform::ConsoleInit();
         ::raise(SIGINT);
     }},
    // The end waits for the main thread's next check, which ends VORN.
    {"the next check", [] {
         platform::SetEndHandler(nullptr);
         ::raise(SIGINT);
         platform::CheckEndRequest();
     }},
    // Asked twice: no more waiting.
    {"a second Ctrl-C", [] {
         platform::SetEndHandler(nullptr);
         ::raise(SIGINT);
         ::raise(SIGINT);
     }},
};

TEST(TemporaryFiles, ASignalThatEndsVornRemovesTheFileBeingReplaced) {
    for (const Ending& e : kEndings) {
        SCOPED_TRACE(e.name);
        vorntest::TempDir dir;
        const std::string target = dir.Write("dump.ppm", "old picture");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGINT, SIG_DFL);  // as a shell starts VORN
            platform::ReplacingFile file;
            std::string why;
            if (!file.Create(target, why)) ::_exit(3);
            std::fputs("half a new pic", file.stream());
            std::fflush(file.stream());
            e.end();
            ::_exit(4);  // not ended
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"dump.ppm"}) << "a temporary file was left";
        EXPECT_EQ(dir.Read("dump.ppm"), "old picture");
    }
}

}  // namespace
