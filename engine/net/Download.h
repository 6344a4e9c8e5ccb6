#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/ByteResult.h"
#include "engine/net/FrameTask.h"

namespace vestrel {

struct DownloadOptions {
    std::chrono::milliseconds timeout{12000};
    std::size_t maxBytes = 64u << 20;
    // The only folder a "file://" address may read from (the folder of the
    // feed it came from); empty refuses file addresses.
    std::filesystem::path fileRoot;
};

// Fetching the bytes at an address as a frame task: "file://" addresses are
// read at once by our own code, http(s) ones wait on an HttpRequest.
class Download {
public:
    using OnData = std::function<void(std::vector<std::uint8_t>)>;
    using OnError = std::function<void(const std::string&)>;

    // Calls exactly one of the two callbacks (either may be empty).
    static FrameTask Bytes(std::string url, DownloadOptions options, OnData onData, OnError onError);

    // Stands in for the network in tests and fuzzing: every http(s) address
    // is answered by `answer` after `frames` frame steps, as a slow server
    // would, and an answer over the size limit is refused as a response would
    // be. An empty `answer` restores the network.
    using FakeAnswer = std::function<ByteResult(const std::string& url)>;
    static void UseFake(FakeAnswer answer, int frames = 1);
};

}  // namespace vestrel
