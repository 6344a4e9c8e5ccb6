/*
 * Takes the start-up list through a full life: filled, run past a throwing hook, run again, then
 * added to too late.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/StartupHooks.h"

using namespace vestrel;

namespace {
std::vector<std::string> calls;
void First() { calls.push_back("first"); }
void Broken() { throw std::runtime_error("no data folder"); }
void Last() { calls.push_back("last"); }
}  // namespace

TEST(StartupHooks, RunOnceInOrderPastAFailingHookAndRefuseLateAdditions) {
    // The list is shared by the whole process, so the test resets it before and after itself.
    StartupHooks::Reset();
    calls.clear();
    StartupHooks::Add({{"First", &First}, {"Broken", &Broken}, {"Last", &Last}});
    EXPECT_FALSE(StartupHooks::HasRun());
    // Three hooks run but Broken throws, so 2 are counted.
    EXPECT_EQ(StartupHooks::RunOnce(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(StartupHooks::RunOnce(), 0);
    StartupHooks::Add({{"Late", &First}});
    StartupHooks::RunOnce();
    // The late hook would have logged a third entry.
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(StartupHooks::HasRun());
    StartupHooks::Reset();
}
