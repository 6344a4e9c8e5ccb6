/*
 * Drives coroutines that wait by yielding. The yield_value overloads record in the promise what
 * the coroutine waits for, and Advance, called through Step, acts on that record, clears it once
 * the wait is over and resumes the coroutine. A nested task belongs to the promise of the task
 * that yielded it, so destroying the outermost handle frees the whole chain.
 */
#include "engine/net/FrameTask.h"

#include <stdexcept>

#include "engine/net/HttpRequest.h"

namespace vestrel {

FrameTask::promise_type::~promise_type() {
    if (nested) nested.destroy();
}

void FrameTask::ResumeNested::await_resume() const {
    if (promise->nestedError) {
        auto error = promise->nestedError;
        // Cleared before the throw, or a later nested task that succeeds would raise this error
        // again.
        promise->nestedError = nullptr;
        std::rethrow_exception(error);
    }
}

FrameTask::ResumeNested FrameTask::promise_type::yield_value(FrameTask task) {
    nested = task.handle_;
    // The promise owns the frame now; emptying the parameter keeps its destructor from destroying
    // it.
    task.handle_ = {};
    return ResumeNested{this};
}

std::suspend_always FrameTask::promise_type::yield_value(std::shared_ptr<HttpRequest> request) {
    // The lambda shares ownership, so the request lives as long as the wait; a null request counts
    // as done.
    until = [request = std::move(request)] { return !request || request->isDone(); };
    return {};
}

std::suspend_always FrameTask::promise_type::yield_value(WaitUntil wait) {
    until = std::move(wait.done);
    return {};
}

std::suspend_always FrameTask::promise_type::yield_value(NextFrame) {
    frameYield = true;
    return {};
}

FrameTask::FrameTask(FrameTask&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }

FrameTask& FrameTask::operator=(FrameTask&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

FrameTask::~FrameTask() {
    if (handle_) handle_.destroy();
}

bool FrameTask::Advance(Handle handle) {
    promise_type& p = handle.promise();
    while (!handle.done()) {
        if (p.nested) {
            // A wait at any depth ends the step for the whole chain.
            if (Advance(p.nested)) return true;
            // The error lives in the nested frame, so it is taken before that frame is destroyed.
            p.nestedError = p.nested.promise().error;
            p.nested.destroy();
            p.nested = {};
        } else if (p.until) {
            if (!p.until()) return true;
            p.until = nullptr;
        }
        handle.resume();
        if (p.frameYield) {
            p.frameYield = false;
            return !handle.done();
        }
    }
    return false;
}

bool FrameTask::Step() {
    if (isDone()) return false;
    return Advance(handle_);
}

std::exception_ptr FrameTask::error() const { return handle_ ? handle_.promise().error : nullptr; }

std::string FrameTask::ErrorText() const {
    auto failure = error();
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what()[0] ? e.what() : "Task failed";
    } catch (...) {
        return "Task failed";
    }
}

}  // namespace vestrel
