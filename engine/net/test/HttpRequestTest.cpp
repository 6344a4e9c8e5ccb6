/*
 * Runs HttpRequest and HttpClient over real sockets against a LoopbackServer, checks UrlPolicy's
 * table of addresses, and follows a Download task to its callbacks. Serve picks a reply by path,
 * most of them shaped to provoke one particular failure. The server answers on its own threads,
 * but the client moves on the test's thread, so a test has to keep stepping it, through Drive or
 * the end-of-frame hook.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/FrameHooks.h"
#include "engine/net/Download.h"
#include "engine/net/FrameTasks.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/UrlPolicy.h"
#include "engine/net/test/LoopbackServer.h"

using namespace vestrel;
using namespace std::chrono_literals;
using test::LoopbackServer;

namespace {

// Runs on the server's worker threads, so it builds a fresh reply per call and shares no state.
// The server pointer serves just to form an address on the same port.
LoopbackServer::Reply Serve(const std::string& path, const LoopbackServer* self) {
    LoopbackServer::Reply reply;
    if (path == "/ok") {
        reply.body = std::string(100000, 'x');
    } else if (path == "/slow") {
        // Fifty bytes at 100 ms each take about five seconds, far beyond the 300 ms limit the
        // timeout case sets.
        reply.body = std::string(50, 's');
        reply.dripMilliseconds = 100;
    } else if (path == "/short") {
        reply.body = "only ten b";
        // Ten bytes are sent where 100 are promised, and the connection then closes with 90
        // outstanding.
        reply.contentLength = 100;
    } else if (path == "/declared-huge") {
        reply.body = "tiny";
        // Declares 10 MiB but sends four bytes, so a size refusal can come from the header alone
        // and not from counting.
        reply.contentLength = 10 << 20;
    } else if (path == "/undeclared-huge") {
        reply.body = std::string(4096, 'u');
        // A length of -1 leaves the header out, so the client learns the size just by counting
        // what arrives.
        reply.contentLength = -1;
    } else if (path == "/to-http") {
        reply.status = 302;
        // The target would succeed if followed, so a wrongly followed redirect would show both as
        // success and in the server's list of requests.
        reply.headers.push_back("Location: " + self->Url("/ok"));
    } else {
        reply.status = 404;
        reply.body = "not here";
    }
    return reply;
}

class Http : public ::testing::Test {
protected:
    Http() : server([this](const std::string& path) { return Serve(path, &server); }) {}
    // Members are destroyed after this body, so the client and the tasks are reset while the
    // server is still there.
    ~Http() override {
        HttpClient::Reset();
        FrameTasks::Reset();
    }

    // Steps the client as a frame loop would, with a hard stop.
    static bool Drive(const HttpRequest& request, std::chrono::milliseconds limit = 5s) {
        // A transfer that never ends then fails the test through the returned value and does not
        // hang it.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
            HttpClient::Step();
            HttpClient::Wait(2);
        }
        HttpClient::Step();  // delivers the completion
        return request.isDone();
    }

    LoopbackServer server;
};

}  // namespace

TEST_F(Http, SuccessDeliversBodyProgressAndOneCompletionOnTheSteppingThread) {
    auto request = HttpRequest::Get(server.Url("/ok"));
    int completions = 0;
    std::size_t lastProgress = 0;
    request->onProgress = [&](HttpRequest& r) { lastProgress = r.bytesReceived(); };
    request->onComplete = [&](HttpRequest&) { ++completions; };
    ASSERT_TRUE(Drive(*request));
    EXPECT_TRUE(request->ok()) << request->error();
    EXPECT_EQ(request->status(), 200);
    EXPECT_EQ(request->bytes().size(), 100000u);
    // The expected size comes from the Content-Length header, which for /ok is the body's real
    // length.
    EXPECT_EQ(request->bytesExpected(), 100000);
    EXPECT_GT(lastProgress, 0u);
    EXPECT_EQ(completions, 1);
    // A further step must not deliver the completion a second time.
    HttpClient::Step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(HttpClient::ActiveCount(), 0);  // released once done
}

TEST_F(Http, FailuresCarryAReadableReasonAndNoBody) {
    // The options hold the time limit and then the byte limit. /slow gets a byte limit far above
    // its 50 bytes, so time alone can end it, while the two size cases get five seconds, so size
    // ends them first.
    struct Case {
        const char* path;
        HttpOptions options;
        const char* reason;
    } cases[] = {
        {"/missing", {}, "HTTP 404"},
        {"/slow", {300ms, 1 << 20}, "timed out"},
        {"/short", {}, "remaining"},  // body shorter than its Content-Length
        {"/declared-huge", {5s, 1024}, "exceeds the limit of 1024 bytes"},
        {"/undeclared-huge", {5s, 1024}, "exceeds the limit of 1024 bytes"},
        {"/to-http", {}, "Redirect refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto started = std::chrono::steady_clock::now();
        auto request = HttpRequest::Get(server.Url(c.path), c.options);
        ASSERT_TRUE(Drive(*request));
        EXPECT_FALSE(request->ok());
        EXPECT_NE(request->error().find(c.reason), std::string::npos) << request->error();
        // Some of these requests did receive bytes, such as the ten of /short, and a failed
        // request must not hand them out.
        EXPECT_TRUE(request->bytes().empty());
        // Shorter than the five seconds /slow needs in full and than the time limit of the size
        // cases, so waiting those out would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    }
    // The refused redirect was never followed.
    for (const auto& path : server.Requests()) EXPECT_NE(path, "/ok");
}

TEST_F(Http, RefusedAddressesFailAtTheNextStepWithoutTouchingTheNetwork) {
    // Plain http to a host that is not loopback, a scheme that is not allowed even to loopback, an
    // address without a scheme, and an empty one.
    for (const char* url : {"http://192.0.2.1/feed.json", "ftp://127.0.0.1/feed.json", "feed.json", ""}) {
        SCOPED_TRACE(url);
        auto request = HttpRequest::Get(url);
        bool completed = false;
        request->onComplete = [&](HttpRequest&) { completed = true; };
        // The request is done as soon as Get returns, yet its completion waits for the next step.
        // That gives the caller time to set onComplete, as the line above does after Get.
        EXPECT_TRUE(request->isDone());
        EXPECT_FALSE(completed);
        HttpClient::Step();
        EXPECT_TRUE(completed);
        EXPECT_FALSE(request->ok());
        EXPECT_FALSE(request->error().empty());
    }
    EXPECT_EQ(HttpClient::ActiveCount(), 0);
}

TEST_F(Http, DroppingTheLastReferenceAbortsTheTransfer) {
    auto request = HttpRequest::Get(server.Url("/slow"));
    HttpClient::Step();
    EXPECT_EQ(HttpClient::ActiveCount(), 1);
    request.reset();
    // The count falls without a step in between, so dropping the reference itself ends the
    // transfer. The step that follows must cope with the request being gone.
    EXPECT_EQ(HttpClient::ActiveCount(), 0);
    HttpClient::Step();
}

TEST(UrlPolicy, HttpsEverywhereAndHttpOnlyToLoopback) {
    using K = UrlPolicy::Kind;
    struct Case {
        const char* url;
        K kind;
    } cases[] = {
        {"https://cdn.example.org/feed.json", K::Https},
        {"HTTPS://cdn.example.org/feed.json", K::Https},
        {"http://127.0.0.1:8080/feed.json", K::LoopbackHttp},
        {"http://127.3.4.5/feed.json", K::LoopbackHttp},
        {"http://[::1]:9/feed.json", K::LoopbackHttp},
        {"http://localhost/feed.json", K::Refused},  // a name, which a hosts file can point anywhere
        {"http://cdn.example.org/feed.json", K::Refused},
        {"http://128.0.0.1/feed.json", K::Refused},
        {"ftp://127.0.0.1/feed.json", K::Refused},
        {"file:///data/feed.json", K::File},
        {"not a url", K::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlPolicy::Classify(c.url), c.kind) << c.url;

    EXPECT_TRUE(UrlPolicy::RedirectAllowed("https://a.example/x", "https://b.example/y"));
    EXPECT_FALSE(UrlPolicy::RedirectAllowed("https://a.example/x", "http://b.example/y"));
    // Loopback http is fine as a first address but not at either end of a redirect, so a reply
    // from the web cannot send the game to a local service.
    EXPECT_FALSE(UrlPolicy::RedirectAllowed("https://a.example/x", "http://127.0.0.1/y"));
    EXPECT_FALSE(UrlPolicy::RedirectAllowed("http://127.0.0.1/x", "https://b.example/y"));
    EXPECT_FALSE(UrlPolicy::RedirectAllowed("https://a.example/x", "file:///etc/passwd"));
}

TEST_F(Http, DownloadTaskRunsFromTheEndOfFrameHookAndCallsExactlyOneCallback) {
    // Counts calls where a flag would do for success or failure, so a callback made twice, or both
    // callbacks made, would show.
    struct Outcome {
        int data = 0;
        int errors = 0;
        std::size_t size = 0;
        std::string error;
    };
    // The callbacks keep a reference to outcome, so it has to live until the task has ended.
    auto start = [&](const std::string& path, Outcome& outcome) {
        return FrameTasks::Start(Download::Bytes(
            server.Url(path), {},
            [&outcome](std::vector<std::uint8_t> bytes) {
                ++outcome.data;
                outcome.size = bytes.size();
            },
            [&outcome](const std::string& error) {
                ++outcome.errors;
                outcome.error = error;
            }));
    };
    Outcome good, bad;
    int goodId = start("/ok", good);
    int badId = start("/missing", bad);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // Both downloads run side by side. Nothing here steps the client or the tasks directly, so
    // their progress depends on the end-of-frame hook.
    while ((FrameTasks::IsRunning(goodId) || FrameTasks::IsRunning(badId)) &&
           std::chrono::steady_clock::now() < deadline) {
        FrameHooks::RunEndOfFrame();  // what the app does at the end of each frame
        HttpClient::Wait(2);
    }
    EXPECT_EQ(good.data, 1);
    EXPECT_EQ(good.errors, 0);
    EXPECT_EQ(good.size, 100000u);
    EXPECT_EQ(bad.data, 0);
    EXPECT_EQ(bad.errors, 1);
    EXPECT_EQ(bad.error, "HTTP 404");
}
