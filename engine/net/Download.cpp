#include "engine/net/Download.h"

#include "engine/net/FileUrl.h"
#include "engine/net/HttpRequest.h"

namespace vestrel {

FrameTask Download::Bytes(std::string url, DownloadOptions options, OnData onData, OnError onError) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (FileUrl::Is(url)) {
        ByteResult read = FileUrl::Read(url, options.fileRoot, options.maxBytes);
        bytes = std::move(read.bytes);
        error = std::move(read.error);
    } else {
        auto request = HttpRequest::Get(url, HttpOptions{options.timeout, options.maxBytes});
        co_yield request;
        if (request->ok()) {
            bytes = request->TakeBytes();
        } else {
            error = request->error();
        }
        request.reset();  // released before the callbacks run
    }
    if (error.empty()) {
        if (onData) onData(std::move(bytes));
    } else if (onError) {
        onError(error);
    }
}

}  // namespace vestrel
