#pragma once
#include <chrono>

#include "engine/net/FrameTask.h"

namespace vestrel {

// The tasks the engine steps once per frame, in the order started.
class FrameTasks {
public:
    // Takes the first step at once; returns an id for IsRunning and Stop.
    static int Start(FrameTask task);
    static bool IsRunning(int id);
    static void Stop(int id);
    static int Count();
    // One step of every running task; a task that fails is logged and dropped.
    static void StepAll();
    static void Reset();

    // Drives one task and the transfers it waits on to its end on the calling
    // thread, polling every `poll`; false when `limit` passed first. For tests
    // and tools, never for the frame loop.
    static bool RunToCompletion(FrameTask& task, std::chrono::milliseconds limit,
                                std::chrono::milliseconds poll = std::chrono::milliseconds(2));
};

}  // namespace vestrel
