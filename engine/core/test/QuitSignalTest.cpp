#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/Application.h"

using namespace vestrel;

namespace {

enum class Child { LoopsUntilAsked, Stalls };

// Forks a child that installs the quit signals and then either polls
// QuitRequested as the frame loop does between passes, or stalls inside one
// pass that never looks; returns the child's pid once it is ready.
pid_t StartChild(Child kind) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t pid = ::fork();
    if (pid != 0) {
        ::close(ready[1]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) pid = -1;
        ::close(ready[0]);
        return pid;
    }
    Application::InstallQuitSignals();
    ::write(ready[1], "r", 1);
    for (;;) {
        if (kind == Child::LoopsUntilAsked && Application::QuitRequested()) ::_exit(7);
        ::usleep(1000);
    }
}

// The exit status, or -1 when the child has not ended within the wait.
int WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

TEST(QuitSignals, ASignalIsSeenByTheLoopAndAStalledPassEndsWithinTheAlarm) {
    struct Case {
        Child kind;
        int signal;
        int status;
    } cases[] = {
        {Child::LoopsUntilAsked, SIGINT, 7},
        {Child::LoopsUntilAsked, SIGTERM, 7},
        {Child::Stalls, SIGTERM, 128 + SIGTERM},
        {Child::Stalls, SIGINT, 128 + SIGINT},
    };
    for (const Case& c : cases) {
        pid_t pid = StartChild(c.kind);
        ASSERT_GT(pid, 0);
        ::kill(pid, c.signal);
        // The alarm is one second; the wait leaves room for a loaded machine.
        EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(10)), c.status) << "signal " << c.signal;
    }
}

TEST(QuitSignals, ASecondSignalEndsAStalledProcessAtOnce) {
    pid_t pid = StartChild(Child::Stalls);
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(10)), 128 + SIGTERM);
}
