/*
 * Reads UTC seconds from an injected source when one is set and from the system clock otherwise,
 * and measures elapsed time separately.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace vestrel {
namespace {
std::function<std::int64_t()>& Source() {
    static std::function<std::int64_t()> source;
    return source;
}
}  // namespace

std::int64_t Clock::UtcNowSeconds() {
    if (Source()) return Source()();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Clock::SetUtcSource(std::function<std::int64_t()> source) { Source() = std::move(source); }
void Clock::ResetUtcSource() { Source() = nullptr; }

double Clock::MonotonicSeconds() {
    // Fixed by the first call, which therefore returns about 0. The steady clock does not jump
    // when the system time is changed.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vestrel
