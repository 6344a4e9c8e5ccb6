/*
 * Bends points of a straight street grid onto a surveyed plan. Map loads the survey on first use
 * through EnsureSurvey and ParseSurvey, pulls each point toward its street's centre line where the
 * street is narrow, then shifts it by the four profiles that Bend samples. HalfWidth reports
 * street widths from the same AcrossWidth and AlongWidth. The survey sits in one shared slot, and
 * without a usable one Map returns points unchanged.
 */
#include "rules/JongnoAlignment.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace vestrel {

namespace {

enum class SurveyState { Unloaded, Loaded, Unusable };

struct SurveySlot {
    SurveyState state = SurveyState::Unloaded;
    JongnoAlignment::Survey survey;
};

SurveySlot& Slot() {
    static SurveySlot slot;
    return slot;
}

float Clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

float Smooth(float v) {
    v = Clamp01(v);
    return v * v * (3 - 2 * v);
}

bool ReadProfile(const Json& root, const char* key, std::vector<float>& out, std::string& why) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        why = std::string("no profile \"") + key + "\"";
        return false;
    }
    // Profile values are bends as fractions of a few hundred metres; anything
    // past a kilometre of swing is no street, and large values would push the
    // fitted courses to infinity.
    constexpr double MaxBend = 4;
    out.clear();
    for (const Json& v : *it) {
        if (!v.is_number() || !(std::fabs(v.get<double>()) <= MaxBend)) {
            why = std::string("profile \"") + key + "\" holds a value that is not a number between -4 and 4";
            return false;
        }
        out.push_back(v.get<float>());
    }
    if (out.size() < 2) {
        why = std::string("profile \"") + key + "\" has fewer than two values";
        return false;
    }
    return true;
}

}  // namespace

std::optional<JongnoAlignment::Survey> JongnoAlignment::ParseSurvey(std::string_view text, std::string& why) {
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    Survey survey;
    if (!ReadProfile(root, "river", survey.river, why) || !ReadProfile(root, "ikseon", survey.ikseon, why) ||
        !ReadProfile(root, "cross", survey.cross, why) || !ReadProfile(root, "plaza", survey.plaza, why))
        return std::nullopt;
    return survey;
}

bool JongnoAlignment::EnsureSurvey() {
    SurveySlot& slot = Slot();
    if (slot.state != SurveyState::Unloaded) return slot.state == SurveyState::Loaded;
    // Set before loading, so each early return below leaves the failure in place: the file is
    // tried and the message logged once, until ResetSurvey.
    slot.state = SurveyState::Unusable;
    auto text = Resources::LoadText(SurveyPath);
    if (!text) {
        Log::Error("Jongno survey \"Jongno/Survey\" is missing: Jongno courses and streets keep their grid plan");
        return false;
    }
    std::string why;
    auto survey = ParseSurvey(*text, why);
    if (!survey) {
        Log::Warning("Jongno survey \"Jongno/Survey\" is unusable (" + why +
                     "): Jongno courses and streets keep their grid plan");
        return false;
    }
    slot.survey = std::move(*survey);
    slot.state = SurveyState::Loaded;
    return true;
}

bool JongnoAlignment::HasSurvey() { return Slot().state == SurveyState::Loaded; }

void JongnoAlignment::ResetSurvey() { Slot() = SurveySlot{}; }

// A cubic through evenly spaced values, with slopes taken from the neighbours and the end values
// repeated past the ends. For {0, 1, 0} at t = 0.25 it gives 0.5 + 0.0625 = 0.5625.
float JongnoAlignment::Bend(std::span<const float> profile, float t) {
    int n = static_cast<int>(profile.size());
    if (n == 0) return 0;
    if (n == 1) return profile[0];
    float u = Clamp01(t) * static_cast<float>(n - 1);
    // Held at n - 2 so that t = 1 ends the last span instead of reading past it.
    int i = std::min(static_cast<int>(u), n - 2);
    float f = u - static_cast<float>(i);
    float a = profile[i], b = profile[i + 1];
    float a0 = profile[std::max(i - 1, 0)], b1 = profile[std::min(i + 2, n - 1)];
    return a + Clamp01(f * f * (3 - 2 * f)) * (b - a) +
           f * (1 - f) * ((1 - f) * ((b - a0) * 0.5f) - f * ((b1 - a) * 0.5f));
}

// Climbs from 0 to 1 over one transition length inside each end: 13, 77 and 14 give full strength
// from 27 to 63.
float JongnoAlignment::Zone(float station, float from, float to, float transition) {
    return Smooth((station - from) / transition) * Smooth((to - station) / transition);
}

float JongnoAlignment::AcrossWidth(float x, float z) {
    float product = Zone(x, 13, 77, 14) * Zone(z, 22, 64, 10);
    if (product < 0) return 6;
    return 6 - 4.15f * std::min(1.0f, product);
}

float JongnoAlignment::AlongWidth(float x, float z) {
    float zone, depth;
    if (x < 20) {
        zone = Zone(z, -16, 100, 20);
        depth = 4.15f;
    } else if (x < 62) {
        zone = Zone(z, 128, 204, 18);
        depth = 4.05f;
    } else if (x < 106) {
        zone = Zone(z, -20, 37, 14);
        depth = 3.45f;
    } else {
        zone = Zone(z, 60, 150, 18);
        depth = 4.1f;
    }
    // Near the crossings at 42, 108, 164 and 226 the street keeps its half width of 6: no
    // narrowing within 4, half of it at 10, full from 16.
    float m = std::fabs(z - 42);
    for (float cross : {108.0f, 164.0f, 226.0f}) m = std::min(m, std::fabs(z - cross));
    float k = Clamp01(Smooth((m - 4) / 12));
    return 6 - depth * Clamp01(zone) * k;
}

// Returns the shift, not the new offset. Offsets up to 6 are scaled so that the edge lands on
// halfWidth, and the shift fades out by 18. With halfWidth 2, an offset of 3 moves by -2 to 1, and
// 12 moves by -2 to 10.
float JongnoAlignment::Squeeze(float offset, float halfWidth) {
    float a = std::fabs(offset);
    float shift;
    if (a >= 18) {
        shift = 0;
    } else if (a <= 6) {
        shift = (halfWidth - 6) * a / 6;
    } else {
        shift = (halfWidth - 6) * (1 - Smooth((a - 6) / 12));
    }
    return offset < 0 ? -shift : shift;
}

Vector3 JongnoAlignment::Map(Vector3 p) {
    if (!EnsureSurvey()) return p;
    const Survey& s = Slot().survey;
    float x = p.x, z = p.z;
    // The cuts must match those in AlongWidth. Each lies at least 18 from both neighbouring
    // centres, where Squeeze gives 0, so points do not jump as the centre changes.
    float cx = x < 20 ? 0.0f : (x < 62 ? 40.0f : (x < 106 ? 84.0f : 128.0f));
    float zs = z + Squeeze(z - 42, AcrossWidth(x, z));
    float xs = x + Squeeze(x - cx, AlongWidth(x, z));
    float r = Bend(s.river, (zs + 16) / 260);
    float k = Bend(s.ikseon, (zs + 12) / 250);
    float q = Bend(s.plaza, (zs - 8) / 230);
    float c = Bend(s.cross, xs / 142);
    // Hands the sideways bend over from river to ikseon as xs goes from -10 to 90; at 40 it is 125
    // * r + 17.5 * k.
    float w1 = Clamp01(Smooth((xs + 10) / 100));
    float w2 = Smooth((xs - 76) / 50);
    float mx = 0.078f * zs + (xs + ((250 * r + w1 * (35 * k - 250 * r)) + 112 * q * w2));
    float mz = 0.14f * xs + (zs + 80 * c);
    return {mx, p.y, mz};
}

// Squaring treats both directions of travel alike: 0 gives the across width, 1 or -1 the along
// width, and 0.5 a quarter of the way between.
float JongnoAlignment::HalfWidth(Vector3 p, float forwardZ) {
    float across = AcrossWidth(p.x, p.z);
    float along = AlongWidth(p.x, p.z);
    return across + std::min(1.0f, forwardZ * forwardZ) * (along - across);
}

}  // namespace vestrel
