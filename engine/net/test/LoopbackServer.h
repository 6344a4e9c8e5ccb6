#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vestrel::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: one thread
// accepts, one short-lived thread answers each connection, and everything
// stops and joins when the server is destroyed.
class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::string> headers;  // extra "Name: value" lines
        // Content-Length sent: the body's size by default, any other number to
        // lie about it, or -1 to send none and close after the body.
        long long contentLength = -2;
        // Pause before each body byte, for a slow drip.
        int dripMilliseconds = 0;
    };
    using Handler = std::function<Reply(const std::string& path)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();

    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    // The paths requested so far, in order.
    std::vector<std::string> Requests() const;

private:
    void AcceptLoop();
    void Answer(int socket);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<std::string> requests_;
};

}  // namespace vestrel::test
