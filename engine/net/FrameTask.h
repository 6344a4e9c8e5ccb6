#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace vestrel {

class HttpRequest;

// Yielded by a task to wait for the next step.
struct NextFrame {};
// Yielded by a task to wait until `done` holds; checked once per step.
struct WaitUntil {
    std::function<bool()> done;
};

// A resumable task: a coroutine advanced one step per frame on the main
// thread. Inside it, `co_yield` another FrameTask to run it to its end first
// (it starts in the same step, and an error it raises comes out of that
// co_yield), `co_yield` an HttpRequest to wait for it, or `co_yield
// NextFrame{}`. Destroying a task abandons it and everything it waits on.
class FrameTask {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct ResumeNested {
        promise_type* promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const;
    };

    struct promise_type {
        Handle nested;
        std::exception_ptr nestedError;
        std::function<bool()> until;
        bool frameYield = false;
        std::exception_ptr error;

        ~promise_type();
        FrameTask get_return_object() { return FrameTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        ResumeNested yield_value(FrameTask task);
        std::suspend_always yield_value(std::shared_ptr<HttpRequest> request);
        std::suspend_always yield_value(WaitUntil wait);
        std::suspend_always yield_value(NextFrame);
    };

    FrameTask() = default;
    FrameTask(FrameTask&& other) noexcept;
    FrameTask& operator=(FrameTask&& other) noexcept;
    ~FrameTask();

    // Runs the task until it waits or ends; false once it has ended (or when
    // empty). An error the task raised ends it and is kept in error().
    bool Step();
    bool isDone() const { return !handle_ || handle_.done(); }
    std::exception_ptr error() const;
    // The error's message, empty when the task did not fail.
    std::string ErrorText() const;

private:
    explicit FrameTask(Handle handle) : handle_(handle) {}
    static bool Advance(Handle handle);

    Handle handle_;
};

}  // namespace vestrel
