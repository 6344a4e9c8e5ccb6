/*
 * A small HTTP server for tests, bound to the loopback address. One thread accepts connections and
 * gives each a worker thread, which reads the request head, records the path, asks the handler for
 * a reply and writes it. The mutex guards the worker list and the recorded paths; the handler runs
 * outside it, possibly on several threads at once. The stop flag is polled by the loops, so the
 * destructor can end them and join.
 */
#include "engine/net/test/LoopbackServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace vestrel::test {
namespace {

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Status";
    }
}

// send may take just part of the data, so this goes on until all of it is taken. MSG_NOSIGNAL
// turns a client that has hung up into an error return; otherwise SIGPIPE could end the test
// process.
bool SendAll(int socket, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname below writes the chosen one back
    // into address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // A constructor that throws gets no destructor call, so the socket has to be closed here.
        // The thread starts after this point, so there is none to join.
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("Cannot listen on the loopback address");
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    // The acceptor goes first, since it is what adds workers; after this join the list cannot
    // grow.
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // The workers are moved out and joined without the lock, because a worker may still need
        // the mutex to record its path and would otherwise wait forever.
        workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
    ::close(listener_);
}

std::string LoopbackServer::Url(const std::string& path) const {
    // Uses the numeric address because UrlPolicy refuses the name localhost over http. The path
    // has to bring its own leading slash.
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::Requests() const {
    // Workers may be adding paths meanwhile, so the caller gets a copy made under the lock.
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::AcceptLoop() {
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        // Waits at most 20 ms at a time, so a stop is noticed soon even if nobody connects.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0) continue;
        std::lock_guard lock(mutex_);
        workers_.emplace_back([this, socket] {
            Answer(socket);
            ::close(socket);
        });
    }
}

void LoopbackServer::Answer(int socket) {
    // Read the request head, waiting at most a second and 16 KiB for it.
    std::string head;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 && !stop_) {
        if (std::chrono::steady_clock::now() > deadline) return;
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        char buffer[2048];
        ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // The path lies between the first two spaces. In "GET /ok HTTP/1.1" they are at 3 and 7, so
    // three characters from 4 on give "/ok". Without a second space the connection closes
    // unanswered.
    std::size_t start = head.find(' ');
    std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    if (end == std::string::npos) return;
    std::string path = head.substr(start + 1, end - start - 1);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(path);
    }
    Reply reply = handler_(path);
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    for (const auto& header : reply.headers) out += header + "\r\n";
    // -2 means the body's real size, -1 sends no length so that the closing connection marks the
    // end, and other values go out as given, even when they do not match the body.
    long long length = reply.contentLength == -2 ? static_cast<long long>(reply.body.size()) : reply.contentLength;
    if (length >= 0) out += "Content-Length: " + std::to_string(length) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.dripMilliseconds <= 0) {
        out += reply.body;
        SendAll(socket, out.data(), out.size());
        return;
    }
    if (!SendAll(socket, out.data(), out.size())) return;
    for (char c : reply.body) {
        // Checked before each byte, so the destructor waits for about one pause and not for the
        // whole body.
        if (stop_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.dripMilliseconds));
        if (!SendAll(socket, &c, 1)) return;
    }
}

}  // namespace vestrel::test
