/*
 * Checks that frame hooks run by phase, and in install order within a phase, and that a hook may
 * remove itself while running. The hooks write to a local vector by reference, so they must be
 * removed before the test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameHooks.h"

using namespace vestrel;

// Phases, not install order, decide what draws over what.
TEST(FrameHooks, PhasesRunInTheirOrderWhateverTheInstallOrder) {
    std::vector<std::string> ran;
    int ids[] = {
        FrameHooks::Add(FramePhase::EndOfFrame, [&] { ran.push_back("end"); }),
        FrameHooks::Add(FramePhase::Overlay, [&] { ran.push_back("gui"); }),
        FrameHooks::AddRender([&] { ran.push_back("scene 1"); }),
        FrameHooks::Add(FramePhase::Scene, [&] { ran.push_back("scene 2"); }),
        FrameHooks::AddEndOfFrame([&] { ran.push_back("audio"); }),
    };
    FrameHooks::RunRender();
    FrameHooks::RunEndOfFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"scene 1", "scene 2", "gui", "end", "audio"}));

    // A hook may remove itself (or another) while its phase runs.
    ran.clear();
    // The variable exists before the Add call because the hook captures it by reference and reads
    // the id only when it runs, after Add has returned it.
    int self = 0;
    self = FrameHooks::Add(FramePhase::Overlay, [&] {
        ran.push_back("once");
        FrameHooks::Remove(self);
    });
    FrameHooks::Run(FramePhase::Overlay);
    FrameHooks::Run(FramePhase::Overlay);
    EXPECT_EQ(ran, (std::vector<std::string>{"gui", "once", "gui"}));
    for (int id : ids) FrameHooks::Remove(id);
    ran.clear();
    FrameHooks::RunRender();
    FrameHooks::RunEndOfFrame();
    EXPECT_TRUE(ran.empty());
}
