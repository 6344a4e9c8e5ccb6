#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vestrel {

struct HttpOptions {
    // For the whole request, redirects included.
    std::chrono::milliseconds timeout{12000};
    // Checked against Content-Length before the body and again while it arrives.
    std::size_t maxBytes = 64u << 20;
};

// One HTTP GET, advanced by HttpClient::Step on the main thread; its callbacks
// run there too. Success means status 200 within the time-out and the size
// cap; the body is kept only then. Dropping the last reference aborts the
// transfer and releases it.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    using Callback = std::function<void(HttpRequest&)>;

    // Never fails at once: a refused address completes with its reason at the
    // next step, like any other failure.
    static std::shared_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool isDone() const { return done_; }
    bool ok() const { return done_ && error_.empty(); }
    const std::string& error() const { return error_; }
    // 0 until a response arrived (and for a refused address).
    int status() const { return status_; }
    const std::string& url() const { return url_; }
    const std::vector<std::uint8_t>& bytes() const { return body_; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(body_); }
    std::size_t bytesReceived() const { return received_; }
    // From Content-Length; -1 while unknown.
    long long bytesExpected() const { return expected_; }

    // Called during a step whenever more of the body arrived.
    Callback onProgress;
    // Called once, during the step in which the request finished.
    Callback onComplete;

private:
    friend class HttpClient;
    HttpRequest(std::string url, HttpOptions options);
    bool StartTransfer(const std::string& url);
    void TransferEnded(int curlCode);
    void Finish(std::string error);
    void ReleaseTransfer();
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);

    std::string url_;
    std::string currentUrl_;
    HttpOptions options_;
    std::chrono::steady_clock::time_point started_;
    void* easy_ = nullptr;
    std::vector<std::uint8_t> body_;
    std::size_t received_ = 0;
    std::size_t reported_ = 0;
    long long expected_ = -1;
    int status_ = 0;
    int redirects_ = 0;
    bool overCap_ = false;
    bool done_ = false;
    std::string error_;
    std::vector<char> errorBuffer_;
};

}  // namespace vestrel
