/*
 * Reads and writes the one-line text that holds all home spots, and finds the nearest distance at
 * which an idol may stand. ParseHomeSpots and FormatHomeSpots are each other's inverse for entries
 * that pass the two Saveable checks. ClearHomeSpotDistance is separate from the text: it tests a
 * short list of candidate points and keeps the closest allowed one.
 */
#include "screens/HomeSpots.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <system_error>

#include "engine/core/Log.h"

namespace vestrel {

namespace {

std::string_view TrimBlank(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Locale-free: the saved text must read the same on every device.
bool ReadDistance(std::string_view text, float& out) {
    text = TrimBlank(text);
    // std::from_chars takes no leading plus, so one is dropped: "+5" reads as 5. "+-5" keeps its
    // plus and fails.
    if (text.size() >= 2 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return false;
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The number must use up the whole text, so "3.5m" fails. The finite check is needed because
    // from_chars also accepts "inf" and "nan".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const HomeSpot& spot) {
    return out << '"' << spot.CourseId << "\"@" << spot.Distance;
}

bool HomeSpotRunnerIdSaveable(std::string_view id) {
    return !id.empty() && id.find_first_of(";=") == std::string_view::npos;
}

bool HomeSpotCourseIdSaveable(std::string_view id) {
    return !id.empty() && id.find(';') == std::string_view::npos;
}

HomeSpotTable ParseHomeSpots(std::string_view saved) {
    HomeSpotTable table;
    while (!saved.empty()) {
        std::size_t cut = saved.find(';');
        std::string_view piece = saved.substr(0, cut);
        saved = cut == std::string_view::npos ? std::string_view() : saved.substr(cut + 1);
        std::size_t eq = piece.find('=');
        std::size_t at = piece.rfind('@');
        // This also catches an '@' that comes before the '='. It must run before the substr below,
        // whose unsigned length would wrap around.
        if (eq == std::string_view::npos || eq < 1 || at == std::string_view::npos || at <= eq + 1) continue;
        // For "a=b=c@d@5" the course is "b=c@d" and the distance 5.
        std::string_view course = piece.substr(eq + 1, at - eq - 1);
        float distance = 0;
        if (!ReadDistance(piece.substr(at + 1), distance)) continue;
        // When a runner appears twice, the later entry wins.
        table.insert_or_assign(std::string(piece.substr(0, eq)), HomeSpot{std::string(course), distance});
    }
    return table;
}

std::string FormatHomeSpots(const HomeSpotTable& table) {
    std::string saved;
    for (const auto& [runner, spot] : table) {
        if (!HomeSpotRunnerIdSaveable(runner) || !HomeSpotCourseIdSaveable(spot.CourseId) || !std::isfinite(spot.Distance)) {
            Log::Warning("home spot of '" + runner + "' on '" + spot.CourseId + "' cannot be saved; left out");
            continue;
        }
        std::array<char, 32> digits{};
        auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), spot.Distance);
        if (error != std::errc()) continue;
        // The separator follows the skips above, so an entry left out leaves no stray ';' behind.
        if (!saved.empty()) saved += ';';
        saved += runner;
        saved += '=';
        saved += spot.CourseId;
        saved += '@';
        saved.append(digits.data(), end);
    }
    return saved;
}

float ClearHomeSpotDistance(float length, float parkour, float secondVault, float distance) {
    const float c = HomeSpotClearance;
    const float low = c, high = length - c;
    const float middle = std::isfinite(length) && length > 0 ? length / 2 : 0;
    // Too short to keep the clearance at both ends: a length of 5 gives high 1.8 under low 3.2,
    // and the answer is 2.5. Written with a negation so that a NaN length lands here too.
    if (!(high >= low)) return middle;
    // Positive infinity means the far end; negative infinity and NaN mean the start.
    if (!std::isfinite(distance)) distance = distance > 0 ? length : 0;
    std::array<float, 2> stations{parkour, secondVault};
    // Zones are open: standing exactly the clearance away is allowed. The
    // candidates below are these same bounds, so they test as outside.
    auto allowed = [&](float r) {
        if (!(r >= low && r <= high)) return false;
        for (float s : stations)
            if (s > 0 && r > s - c && r < s + c) return false;
        return true;
    };
    // The nearest allowed point is either the clamped distance itself or an edge of a barred zone.
    // With length 100, one station at 50 and distance 51, the edges are 46.8 and 53.2, and 53.2
    // wins by 2.2 against 4.2.
    std::array<float, 7> candidates{std::clamp(distance, low, high), low, high};
    int count = 3;
    for (float s : stations) {
        if (!(s > 0)) continue;
        candidates[count++] = s - c;
        candidates[count++] = s + c;
    }
    float best = middle;
    float bestGap = INFINITY;
    for (int i = 0; i < count; ++i) {
        float r = candidates[i];
        // An edge of one station's zone may lie inside the other's, so each candidate is tested.
        if (!allowed(r)) continue;
        float gap = std::fabs(r - distance);
        // A tie goes to the later point: an idol asked to stand on a station steps past it.
        if (gap < bestGap || (gap == bestGap && r > best)) {
            best = r;
            bestGap = gap;
        }
    }
    return best;
}

}  // namespace vestrel
