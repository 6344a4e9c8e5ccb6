/*
 * Registers Run once, on the first Ensure; stepping transfers before tasks lets a task see a
 * finished request in the same frame.
 */
#include "engine/net/NetFrame.h"

#include "engine/core/FrameHooks.h"
#include "engine/net/FrameTasks.h"
#include "engine/net/HttpClient.h"

namespace vestrel {

void NetFrame::Ensure() {
    static bool added = false;
    if (added) return;
    added = true;
    FrameHooks::AddEndOfFrame(&NetFrame::Run);
}

void NetFrame::Run() {
    HttpClient::Step();
    FrameTasks::StepAll();
}

}  // namespace vestrel
