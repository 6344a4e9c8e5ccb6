/*
 * Carries one GET from address check to result on a single curl easy handle. StartTransfer checks
 * the address, sets the handle up and gives it to HttpClient, whose Step makes curl call OnBody
 * for each piece and then calls TransferEnded. That either starts the next redirect hop through
 * StartTransfer again or calls Finish, which settles the result, releases the handle and queues
 * the completion callback. An empty error after Finish means success.
 */
#include "engine/net/HttpRequest.h"

#include <algorithm>
#include <curl/curl.h>

#include "engine/net/HttpClient.h"
#include "engine/net/UrlPolicy.h"

namespace vestrel {
namespace {

constexpr int MaxRedirects = 5;

CURL* Easy(void* p) { return static_cast<CURL*>(p); }

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

HttpRequest::HttpRequest(std::string url, HttpOptions options)
    : url_(std::move(url)), options_(options), started_(std::chrono::steady_clock::now()),
      errorBuffer_(CURL_ERROR_SIZE, '\0') {}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url, HttpOptions options) {
    // Owned by a shared_ptr before the transfer starts, since StartTransfer calls
    // shared_from_this.
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url), options));
    request->StartTransfer(request->url_);  // a refusal queues its completion
    return request;
}

HttpRequest::~HttpRequest() { ReleaseTransfer(); }

bool HttpRequest::StartTransfer(const std::string& url) {
    UrlPolicy::Kind kind = UrlPolicy::Classify(url);
    if (kind != UrlPolicy::Kind::Https && kind != UrlPolicy::Kind::LoopbackHttp) {
        Finish(UrlPolicy::RefusalText(url));
        return false;
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    // Hops share one time budget: with 12000 ms allowed and 3000 ms spent, the next hop gets 9000.
    // The floor of 1 matters because curl takes a time-out of 0 as no limit.
    long remaining = static_cast<long>(std::max<long long>(1, (options_.timeout - elapsed).count()));

    if (!easy_) easy_ = curl_easy_init();
    if (!easy_) {
        Finish("Cannot start an HTTP transfer");
        return false;
    }
    CURL* easy = Easy(easy_);
    currentUrl_ = url;
    // Clears what the previous hop left, so a redirect's own body does not end up in the result.
    // `redirects_` and `started_` are kept, as they span the whole request.
    body_.clear();
    received_ = reported_ = 0;
    expected_ = -1;
    overCap_ = false;
    errorBuffer_[0] = '\0';

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    bool loopback = kind == UrlPolicy::Kind::LoopbackHttp;
    // The scheme is pinned per hop: redirects are followed here, one checked hop at a time.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, loopback ? "http" : "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    if (loopback) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, remaining);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, remaining);
    // Covers only a length the server announces; OnBody enforces the cap on the bytes that arrive.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vestrel");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_.data());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    HttpClient::Track(easy_, shared_from_this());
    return true;
}

std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    std::size_t n = size * count;
    // `received_` stays at or below the cap, so the subtraction cannot wrap. With a cap of 100 and
    // 90 received, 10 more bytes fit and 11 set `overCap_`.
    if (n > request->options_.maxBytes - request->received_) {
        request->overCap_ = true;
        return 0;  // aborts the transfer
    }
    // The length is looked up when the first piece arrives, and the reserve is held to the cap
    // whatever length was announced.
    if (request->body_.empty()) {
        curl_off_t length = -1;
        curl_easy_getinfo(Easy(request->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length > 0) {
            request->expected_ = length;
            request->body_.reserve(std::min<std::size_t>(static_cast<std::size_t>(length), request->options_.maxBytes));
        }
    }
    request->body_.insert(request->body_.end(), data, data + n);
    request->received_ += n;
    return n;
}

void HttpRequest::TransferEnded(int curlCode) {
    CURL* easy = Easy(easy_);
    // Taken off the multi first, so that a redirect can add the same handle again.
    HttpClient::Untrack(easy_);
    auto code = static_cast<CURLcode>(curlCode);
    // Tested before the general failure, because an abort from OnBody reaches here as a plain
    // write error that would hide the reason.
    if (overCap_ || code == CURLE_FILESIZE_EXCEEDED) {
        Finish("Response exceeds the limit of " + std::to_string(options_.maxBytes) + " bytes");
        return;
    }
    if (code != CURLE_OK) {
        Finish(errorBuffer_[0] ? std::string(errorBuffer_.data()) : std::string(curl_easy_strerror(code)));
        return;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    status_ = static_cast<int>(status);
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    // A redirect status without a target falls through and fails as "HTTP 302" or the like.
    if (IsRedirect(status_) && location) {
        // Copied because the string belongs to the handle, which the next hop reuses.
        std::string target = location;
        if (!UrlPolicy::RedirectAllowed(currentUrl_, target)) {
            Finish("Redirect refused: " + currentUrl_ + " -> " + target);
        } else if (++redirects_ > MaxRedirects) {
            Finish("Too many redirects");
        } else {
            StartTransfer(target);  // the next hop, or a refusal that finishes the request
        }
        return;
    }
    Finish(status_ == 200 ? std::string() : "HTTP " + std::to_string(status_));
}

void HttpRequest::Finish(std::string error) {
    error_ = std::move(error);
    if (!error_.empty()) body_.clear();
    done_ = true;
    ReleaseTransfer();
    // The queue holds a strong reference, so the request outlives a caller that drops it before
    // the callback runs.
    if (auto self = weak_from_this().lock()) HttpClient::QueueCompletion(self);
}

// May run more than once, as from Finish and later the destructor; the null check makes repeats do
// nothing.
void HttpRequest::ReleaseTransfer() {
    if (!easy_) return;
    HttpClient::Untrack(easy_);
    curl_easy_cleanup(Easy(easy_));
    easy_ = nullptr;
}

}  // namespace vestrel
