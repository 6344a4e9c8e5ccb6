#pragma once
#include <memory>

namespace vestrel {

class HttpRequest;

// The transfers in flight, advanced without blocking once per frame (the frame
// hook is added with the first request). Tests and tools drive it directly.
class HttpClient {
public:
    // Moves every transfer on, then calls progress and completion callbacks.
    static void Step();
    // Sleeps until a transfer has something to do or `milliseconds` passed.
    static void Wait(int milliseconds);
    static int ActiveCount();
    // Aborts every transfer without calling back (test reset).
    static void Reset();

private:
    friend class HttpRequest;
    static void Track(void* easy, const std::shared_ptr<HttpRequest>& request);
    static void Untrack(void* easy);
    static void QueueCompletion(std::shared_ptr<HttpRequest> request);
    static void ReportProgress();
};

}  // namespace vestrel
