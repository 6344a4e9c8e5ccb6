#pragma once
#include <coroutine>
#include <exception>
#include <thread>
#include <utility>

namespace vestrel {

// A long build written as one function that stops at its `co_yield
// NextSlice;` lines, so that a caller can spread it over frames: Step() runs
// it to its next stop. Run to the end in one go it does exactly what the
// function without the stops would. Main thread only, like everything it
// makes (what it hands to a worker it takes back before it goes on).
// Dropping a job that has not finished leaves what it made so far in the
// scene and frees the rest.
class BuildJob {
public:
    struct Slice {};
    // A stop that has nothing to do until later (another thread's work): the
    // caller should leave the rest of this frame's time to the frame.
    struct Wait {};

    struct promise_type {
        std::exception_ptr error;
        bool waiting = false;
        BuildJob get_return_object() { return BuildJob(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Slice) noexcept { return {}; }
        std::suspend_always yield_value(Wait) noexcept {
            waiting = true;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    BuildJob() = default;
    BuildJob(BuildJob&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    BuildJob& operator=(BuildJob&& other) noexcept {
        if (this != &other) {
            Drop();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }
    BuildJob(const BuildJob&) = delete;
    BuildJob& operator=(const BuildJob&) = delete;
    ~BuildJob() { Drop(); }

    // True while some of the build is left (an empty job has none).
    bool Pending() const { return handle && !handle.done(); }
    // The last stop was a Wait.
    bool Waiting() const { return Pending() && handle.promise().waiting; }
    // Runs the next slice; true while more is left. What the build throws
    // comes out here, and the job is over.
    bool Step() {
        if (!Pending()) return false;
        handle.promise().waiting = false;
        handle.resume();
        if (std::exception_ptr error = std::exchange(handle.promise().error, nullptr)) std::rethrow_exception(error);
        return !handle.done();
    }
    // The rest of the build at once; where it waits for another thread,
    // this one gives way meanwhile.
    void Finish() {
        while (Step())
            if (Waiting()) std::this_thread::yield();
    }

private:
    using Handle = std::coroutine_handle<promise_type>;
    explicit BuildJob(Handle h) : handle(h) {}
    void Drop() {
        if (handle) handle.destroy();
        handle = nullptr;
    }
    Handle handle;
};

// Where a build may stop for the frame: `co_yield NextSlice;`, or
// `co_yield NextFrame;` where it waits for something.
inline constexpr BuildJob::Slice NextSlice{};
inline constexpr BuildJob::Wait NextFrame{};

}  // namespace vestrel
