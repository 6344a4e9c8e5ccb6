/*
 * Runs curl's multi interface over one shared state. Track adds a transfer; Step moves the
 * transfers on, reports progress, hands ended ones to TransferEnded and last runs the queued
 * completion callbacks. TransferEnded either queues the request or starts its next redirect hop,
 * so a request that finishes during a step is called back in that same step.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/NetFrame.h"

namespace vestrel {
namespace {

struct ClientState {
    CURLM* multi = nullptr;
    // Weak, so the map does not keep a dropped request alive. `completions` holds strong
    // references instead, so a finished request lives until its callback has run.
    std::map<CURL*, std::weak_ptr<HttpRequest>> transfers;
    std::vector<std::shared_ptr<HttpRequest>> completions;

    ClientState() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        if (!multi) Log::Error("HTTP: cannot start the transfer engine");
    }
};

// Never destroyed: requests held by static game objects may be released after
// every other static is gone.
ClientState& State() {
    static ClientState* state = new ClientState;
    return *state;
}

// The strong references keep these requests alive while the caller loops, even if a callback drops
// the last one held elsewhere.
std::vector<std::shared_ptr<HttpRequest>> LiveRequests() {
    std::vector<std::shared_ptr<HttpRequest>> live;
    for (auto& [easy, weak] : State().transfers) {
        if (auto request = weak.lock()) live.push_back(std::move(request));
    }
    return live;
}

}  // namespace

// Before completions, so the last piece of a body is reported as progress
// even when it arrived in the step that finished the transfer.
void HttpClient::ReportProgress() {
    // Callbacks may start or drop requests, so walk over copies.
    auto live = LiveRequests();
    for (auto& request : live) {
        if (request->received_ == request->reported_) continue;
        request->reported_ = request->received_;
        if (request->onProgress) request->onProgress(*request);
    }
}

void HttpClient::Track(void* easy, const std::shared_ptr<HttpRequest>& request) {
    ClientState& state = State();
    state.transfers[static_cast<CURL*>(easy)] = request;
    curl_multi_add_handle(state.multi, static_cast<CURL*>(easy));
    NetFrame::Ensure();
}

// Has to come before the easy handle is cleaned up or added again for another hop.
void HttpClient::Untrack(void* easy) {
    ClientState& state = State();
    curl_multi_remove_handle(state.multi, static_cast<CURL*>(easy));
    state.transfers.erase(static_cast<CURL*>(easy));
}

void HttpClient::QueueCompletion(std::shared_ptr<HttpRequest> request) {
    State().completions.push_back(std::move(request));
    NetFrame::Ensure();
}

void HttpClient::Step() {
    ClientState& state = State();
    if (state.transfers.empty() && state.completions.empty()) return;
    if (!state.transfers.empty()) {
        int running = 0;
        curl_multi_perform(state.multi, &running);
        ReportProgress();
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(state.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto it = state.transfers.find(message->easy_handle);
            if (it == state.transfers.end()) continue;
            // Copied out first: TransferEnded takes the handle off the multi, and curl's message
            // is not valid after that.
            CURLcode code = message->data.result;
            if (auto request = it->second.lock()) request->TransferEnded(code);
        }
    }
    // Moved out before the calls, because a callback may queue a completion, for example by
    // requesting a refused address. That one waits for the next Step instead of growing the list
    // in mid-loop.
    auto completions = std::move(state.completions);
    state.completions.clear();
    for (auto& request : completions) {
        if (request->onComplete) request->onComplete(*request);
    }
}

void HttpClient::Wait(int milliseconds) {
    curl_multi_poll(State().multi, nullptr, 0, milliseconds, nullptr);
}

int HttpClient::ActiveCount() { return static_cast<int>(State().transfers.size()); }

void HttpClient::Reset() {
    ClientState& state = State();
    auto live = LiveRequests();
    // ReleaseTransfer erases from `transfers`, hence the loop over a separate list. Marking a
    // request done lets a task that waits on it go on, and the error makes ok() false.
    for (auto& request : live) {
        request->ReleaseTransfer();
        request->done_ = true;
        if (request->error_.empty()) request->error_ = "Aborted";
    }
    state.completions.clear();
}

}  // namespace vestrel
