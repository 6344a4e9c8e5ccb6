/*
 * Checks the coroutine type FrameTask on its own, then the FrameTasks scheduler that steps many of
 * them. Small coroutines write to a shared trace as they run, so the tests can compare the exact
 * order of work between waits. Step returns true while a task still waits and false once it has
 * ended.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/FrameTasks.h"

using namespace vestrel;

namespace {

// With frames 2 the trace reads a0, wait, a1, wait, "a done". The name is taken by value because
// the coroutine keeps its own copy across waits; the trace is a reference and must outlive the
// task.
FrameTask Count(std::vector<std::string>& trace, std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
        trace.push_back(name + std::to_string(i));
        co_yield NextFrame{};
    }
    trace.push_back(name + " done");
}

FrameTask Fails(std::string message) {
    co_yield NextFrame{};
    throw std::runtime_error(message);
}

// Yielding a task runs it inside the parent's own steps. An exception the child lets out comes up
// again at the co_yield, which is why an ordinary try block can catch it.
FrameTask Parent(std::vector<std::string>& trace) {
    trace.push_back("parent start");
    co_yield Count(trace, "a", 2);
    trace.push_back("parent between");
    co_yield Count(trace, "b", 0);  // never waits, so it takes no step of its own
    try {
        co_yield Fails("inner broke");
    } catch (const std::exception& e) {
        trace.push_back(std::string("caught ") + e.what());
    }
    trace.push_back("parent done");
}

}  // namespace

TEST(FrameTask, NestedTasksRunInPlaceOneWaitPerStepAndTheirErrorsReachTheParent) {
    std::vector<std::string> trace;
    FrameTask task = Parent(trace);
    EXPECT_TRUE(trace.empty());  // nothing runs before the first step
    int steps = 0;
    while (task.Step()) ++steps;
    // Step one runs to a0's wait, step two to a1's, and step three finishes a, passes b and stops
    // at Fails' wait. The fourth step catches the error, ends the parent and returns false, so it
    // goes uncounted.
    EXPECT_EQ(steps, 3);  // a0, a1, the failing task's one wait
    EXPECT_TRUE(task.isDone());
    EXPECT_FALSE(task.error());
    std::vector<std::string> expected = {"parent start", "a0",     "a1",          "a done", "parent between",
                                         "b done",       "caught inner broke", "parent done"};
    EXPECT_EQ(trace, expected);
}

TEST(FrameTask, WaitUntilHoldsTheTaskAndAnUncaughtErrorEndsIt) {
    bool open = false;
    int passed = 0;
    // The two variables are passed as parameters, not captured: a coroutine keeps its parameters
    // in its own frame, while a lambda's captures stay in the lambda object.
    auto gate = [](bool& open, int& passed) -> FrameTask {
        co_yield WaitUntil{[&open] { return open; }};
        ++passed;
        throw std::runtime_error("gate fell");
    };
    FrameTask task = gate(open, passed);
    EXPECT_TRUE(task.Step());
    EXPECT_TRUE(task.Step());
    EXPECT_EQ(passed, 0);
    open = true;
    // The error does not escape from Step; it ends the task and is kept for ErrorText.
    EXPECT_FALSE(task.Step());
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(task.ErrorText(), "gate fell");
    EXPECT_FALSE(task.Step());
}

TEST(FrameTasks, StepsEachTaskOncePerFrameLogsFailuresAndHonoursStop) {
    std::vector<std::string> trace;
    std::vector<std::string> errors;
    int listener = Log::AddListener([&](LogLevel level, const std::string& message) {
        if (level == LogLevel::Error) errors.push_back(message);
    });
    int a = FrameTasks::Start(Count(trace, "a", 3));
    int failing = FrameTasks::Start(Fails("broken sync"));
    int stopped = FrameTasks::Start(Count(trace, "s", 5));
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "s0"}));  // first step taken at start
    FrameTasks::StepAll();
    EXPECT_FALSE(FrameTasks::IsRunning(failing));
    EXPECT_EQ(errors, std::vector<std::string>{"Task failed: broken sync"});
    // "s" has run s0 at the start and s1 in the first StepAll, so s2 must never show up in the
    // trace.
    FrameTasks::Stop(stopped);
    FrameTasks::StepAll();
    FrameTasks::StepAll();
    EXPECT_FALSE(FrameTasks::IsRunning(a));
    EXPECT_EQ(FrameTasks::Count(), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "s0", "a1", "s1", "a2", "a done"}));
    // The listener refers to the local errors vector, so it has to go before that vector does.
    Log::RemoveListener(listener);
}
