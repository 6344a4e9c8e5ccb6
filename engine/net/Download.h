#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
};

}  // namespace vestrel
