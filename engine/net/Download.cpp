#include "engine/net/Download.h"

#include "engine/net/FileUrl.h"
#include "engine/net/HttpRequest.h"

namespace vestrel {

namespace {
struct Fake {
    Download::FakeAnswer answer;
    int frames = 1;
};
Fake& TheFake() {
    static Fake fake;
    return fake;
}
}  // namespace

void Download::UseFake(FakeAnswer answer, int frames) { TheFake() = {std::move(answer), frames}; }

// The parameters are taken by value so that they live in the coroutine frame across the yields.
FrameTask Download::Bytes(std::string url, DownloadOptions options, OnData onData, OnError onError) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (FileUrl::Is(url)) {
        ByteResult read = FileUrl::Read(url, options.fileRoot, options.maxBytes);
        bytes = std::move(read.bytes);
        error = std::move(read.error);
    } else if (Fake fake = TheFake(); fake.answer) {
        // Runs on a copy, so a UseFake call between frames does not change this download.
        for (int i = 0; i < fake.frames; ++i) co_yield NextFrame{};
        ByteResult answer = fake.answer(url);
        if (answer.ok() && answer.bytes.size() > options.maxBytes)
            answer = ByteResult::Fail("Response exceeds the limit of " + std::to_string(options.maxBytes) + " bytes");
        bytes = std::move(answer.bytes);
        error = std::move(answer.error);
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
    // The error text decides, not the byte count, so an empty file still reaches onData.
    if (error.empty()) {
        if (onData) onData(std::move(bytes));
    } else if (onError) {
        onError(error);
    }
}

}  // namespace vestrel
