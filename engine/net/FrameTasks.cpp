/*
 * Keeps started tasks in one shared map keyed by a rising id, so map order is start order. Start
 * gives a task its first step and stores it only if it is still waiting; StepAll then gives stored
 * tasks one step per call. A task is out of the map while StepAll steps it, so Stop uses
 * `stepping` and `stopStepping` to keep it from being put back.
 */
#include "engine/net/FrameTasks.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/NetFrame.h"

namespace vestrel {
namespace {

struct TaskState {
    std::map<int, FrameTask> running;
    int nextId = 1;
    // Ids start at 1, so 0 means that StepAll is not inside a task.
    int stepping = 0;
    bool stopStepping = false;
};

TaskState& State() {
    static TaskState state;
    return state;
}

// False when the task has ended (and logs its error, if any).
bool StepOne(FrameTask& task) {
    if (task.Step()) return true;
    if (task.error()) Log::Error("Task failed: " + task.ErrorText());
    return false;
}

}  // namespace

int FrameTasks::Start(FrameTask task) {
    NetFrame::Ensure();
    TaskState& state = State();
    int id = state.nextId++;
    if (StepOne(task)) state.running.emplace(id, std::move(task));
    return id;
}

bool FrameTasks::IsRunning(int id) { return State().running.count(id) > 0; }
void FrameTasks::Stop(int id) {
    TaskState& state = State();
    if (id == state.stepping) state.stopStepping = true;
    state.running.erase(id);
}
int FrameTasks::Count() { return static_cast<int>(State().running.size()); }
void FrameTasks::Reset() { State().running.clear(); }

void FrameTasks::StepAll() {
    TaskState& state = State();
    // A task may start or stop tasks while it steps: take the ids first and
    // step a task only while it is still there.
    std::vector<int> ids;
    ids.reserve(state.running.size());
    for (auto& [id, task] : state.running) ids.push_back(id);
    for (int id : ids) {
        auto it = state.running.find(id);
        if (it == state.running.end()) continue;
        // Held in a local while it steps, so a task that stops its own id does not destroy the
        // coroutine it is running in.
        FrameTask task = std::move(it->second);
        state.running.erase(it);
        state.stepping = id;
        state.stopStepping = false;
        bool more = StepOne(task);
        state.stepping = 0;
        if (more && !state.stopStepping) state.running.emplace(id, std::move(task));
    }
}

bool FrameTasks::RunToCompletion(FrameTask& task, std::chrono::milliseconds limit, std::chrono::milliseconds poll) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Transfers move first, so the task sees what has just finished. The limit is checked
        // after the step, so even a limit of zero gives one step. A task that failed also returns
        // true; its error() tells the difference.
        HttpClient::Step();
        if (!task.Step()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        HttpClient::Wait(static_cast<int>(poll.count()));
    }
}

}  // namespace vestrel
