#pragma once
#include <string>
#include <string_view>

namespace vestrel {

// Which addresses the game may fetch. The feed and its files come from a
// static host over https with the certificate checked; plain http is allowed
// only to this machine's loopback address, where tests serve their fixtures.
class UrlPolicy {
public:
    enum class Kind { Https, LoopbackHttp, File, Refused };

    static Kind Classify(std::string_view url);
    // A redirect may only lead from https to https.
    static bool RedirectAllowed(std::string_view from, std::string_view to);
    // A literal loopback address: 127.0.0.0/8 or ::1 (brackets allowed).
    static bool IsLoopbackHost(std::string_view host);
    // The reason an address is refused, for the request's error text.
    static std::string RefusalText(std::string_view url);
};

}  // namespace vestrel
