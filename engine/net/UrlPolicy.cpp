/*
 * Sorts an address into https, loopback http, file or refused, from the scheme and host that
 * libcurl's URL parser finds in it. Classify asks FileUrl first, so file addresses never reach
 * that parser. RedirectAllowed classifies both ends, and RefusalText parses again just to tell a
 * malformed address from a forbidden one.
 */
#include "engine/net/UrlPolicy.h"

#include <arpa/inet.h>
#include <cstring>
#include <curl/curl.h>
#include <memory>

#include "engine/net/FileUrl.h"

namespace vestrel {
namespace {

struct UrlParts {
    std::string scheme;
    std::string host;
    bool valid = false;
};

UrlParts Parse(std::string_view url) {
    UrlParts parts;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle) return parts;
    std::string text(url);
    // No default scheme: an address without one is refused, not guessed.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return parts;
    // Both start as null because a failed scheme lookup skips the host lookup; curl_free accepts
    // null, so the two frees below fit either outcome.
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        parts.scheme = scheme;
        parts.host = host;
        parts.valid = true;
    }
    curl_free(scheme);
    curl_free(host);
    return parts;
}

}  // namespace

bool UrlPolicy::IsLoopbackHost(std::string_view host) {
    std::string text(host);
    // An IPv6 host comes out of a URL in brackets, which inet_pton rejects: "[::1]" becomes "::1".
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

UrlPolicy::Kind UrlPolicy::Classify(std::string_view url) {
    if (FileUrl::Is(url)) return Kind::File;
    UrlParts parts = Parse(url);
    if (!parts.valid || parts.host.empty()) return Kind::Refused;
    if (parts.scheme == "https") return Kind::Https;
    if (parts.scheme == "http" && IsLoopbackHost(parts.host)) return Kind::LoopbackHttp;
    return Kind::Refused;
}

bool UrlPolicy::RedirectAllowed(std::string_view from, std::string_view to) {
    return Classify(from) == Kind::Https && Classify(to) == Kind::Https;
}

std::string UrlPolicy::RefusalText(std::string_view url) {
    UrlParts parts = Parse(url);
    if (!parts.valid) return "Invalid address: " + std::string(url);
    return "Refused address " + std::string(url) + ": only https is allowed (http only to the loopback address)";
}

}  // namespace vestrel
