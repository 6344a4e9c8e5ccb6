/*
 * Turns a JSON text asset into a VolumeProfile by laying the values it finds over a freshly
 * constructed settings record. Load fetches and parses the text, Section picks out one effect's
 * object, and the Read overload matching the destination field's type copies a value across when
 * its JSON type fits. A key that is absent or holds the wrong type is passed over without a
 * warning, so a misspelt name shows up only as an unchanged field. The load as a whole fails only
 * when there is no text or the text is not a JSON object.
 */
#include "engine/render/VolumeProfile.h"

#include <algorithm>
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace vestrel {
namespace {

// Whole and fractional JSON numbers are both accepted. The lookup uses find because operator[] on
// a const object must not be given a missing key.
void Read(const Json& j, const char* key, float& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number()) out = it->get<float>();
}
// Takes only numbers written as integers: 5 is stored, while 5.0 parses as a floating-point value
// and is ignored.
void Read(const Json& j, const char* key, int& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number_integer()) out = it->get<int>();
}
// Needs a literal true or false; 0 and 1 are numbers to the parser and leave the field as it was.
void Read(const Json& j, const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
}
// An array of three or four numbers; a missing fourth is `fourth`.
bool Read4(const Json& j, const char* key, float fourth, float (&out)[4]) {
    auto it = j.find(key);
    // The checks finish before the first write, so a false return leaves out untouched. Entries
    // past the fourth are not used, yet a non-number among them still rejects the whole array.
    if (it == j.end() || !it->is_array() || it->size() < 3) return false;
    for (const auto& v : *it)
        if (!v.is_number()) return false;
    for (int i = 0; i < 3; ++i) out[i] = (*it)[i].get<float>();
    out[3] = it->size() > 3 ? (*it)[3].get<float>() : fourth;
    return true;
}
// [0.2, 0.4, 0.6] gives a colour with alpha 1. The scratch array starts uninitialised and may be
// read only after Read4 returns true.
void Read(const Json& j, const char* key, Color& out) {
    float v[4];
    if (Read4(j, key, 1.0f, v)) out = {v[0], v[1], v[2], v[3]};
}
// A vector's fourth number is no alpha: left out, it keeps its value.
void Read(const Json& j, const char* key, Vector4& out) {
    float v[4];
    if (Read4(j, key, out.w, v)) out = {v[0], v[1], v[2], v[3]};
}
void Read(const Json& j, const char* key, Vector2& out) {
    auto it = j.find(key);
    // The length must be exactly two here, so [0.5, 0.5, 0] is ignored rather than cut short.
    if (it != j.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// The result points into j and is good only while that document lives unchanged. Null stands for
// an absent key as well as a value that is not an object.
const Json* Section(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

std::shared_ptr<VolumeProfile> VolumeProfile::Load(std::string_view path) {
    auto text = Resources::LoadText(path);
    if (!text) return nullptr;
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, which the next test catches.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("Volume profile '" + std::string(path) + "' is not a JSON object");
        return nullptr;
    }
    auto p = std::make_shared<VolumeProfile>();
    auto& s = p->settings;
    if (const Json* c = Section(j, "colorAdjustments")) {
        auto& a = s.colorAdjustments;
        Read(*c, "active", a.active); Read(*c, "postExposure", a.postExposure); Read(*c, "contrast", a.contrast);
        Read(*c, "saturation", a.saturation); Read(*c, "hueShift", a.hueShift); Read(*c, "colorFilter", a.colorFilter);
    }
    if (const Json* c = Section(j, "whiteBalance")) {
        Read(*c, "active", s.whiteBalance.active); Read(*c, "temperature", s.whiteBalance.temperature);
        Read(*c, "tint", s.whiteBalance.tint);
    }
    if (const Json* c = Section(j, "splitToning")) {
        Read(*c, "active", s.splitToning.active); Read(*c, "shadows", s.splitToning.shadows);
        Read(*c, "highlights", s.splitToning.highlights); Read(*c, "balance", s.splitToning.balance);
    }
    if (const Json* c = Section(j, "shadowsMidtonesHighlights")) {
        auto& a = s.shadowsMidtonesHighlights;
        Read(*c, "active", a.active); Read(*c, "shadows", a.shadows); Read(*c, "midtones", a.midtones);
        Read(*c, "highlights", a.highlights); Read(*c, "shadowsStart", a.shadowsStart); Read(*c, "shadowsEnd", a.shadowsEnd);
        Read(*c, "highlightsStart", a.highlightsStart); Read(*c, "highlightsEnd", a.highlightsEnd);
    }
    if (const Json* c = Section(j, "bloom")) {
        Read(*c, "active", s.bloom.active); Read(*c, "threshold", s.bloom.threshold);
        Read(*c, "intensity", s.bloom.intensity); Read(*c, "scatter", s.bloom.scatter); Read(*c, "tint", s.bloom.tint);
    }
    if (const Json* c = Section(j, "vignette")) {
        Read(*c, "active", s.vignette.active); Read(*c, "color", s.vignette.color); Read(*c, "center", s.vignette.center);
        Read(*c, "intensity", s.vignette.intensity); Read(*c, "smoothness", s.vignette.smoothness);
    }
    if (const Json* c = Section(j, "filmGrain")) {
        // The enum cannot bind to an int reference, so the value passes through an int seeded with
        // the current type, which a missing key leaves in place. Clamping before the cast turns 9
        // into 6 and -1 into 0.
        int type = static_cast<int>(s.filmGrain.type);
        Read(*c, "active", s.filmGrain.active); Read(*c, "type", type);
        Read(*c, "intensity", s.filmGrain.intensity); Read(*c, "response", s.filmGrain.response);
        s.filmGrain.type = static_cast<FilmGrainType>(std::clamp(type, 0, 6));
    }
    if (const Json* c = Section(j, "tonemapping")) Read(*c, "active", s.tonemapping.active);
    if (const Json* c = Section(j, "depthOfField")) {
        auto& a = s.depthOfField;
        // The same detour through an int, here held to 0 to 2, so a mode of 5 ends up as 2.
        int mode = static_cast<int>(a.mode);
        Read(*c, "active", a.active); Read(*c, "mode", mode);
        a.mode = static_cast<DepthOfFieldMode>(std::clamp(mode, 0, 2));
        Read(*c, "gaussianStart", a.gaussianStart); Read(*c, "gaussianEnd", a.gaussianEnd);
        Read(*c, "gaussianMaxRadius", a.gaussianMaxRadius); Read(*c, "focusDistance", a.focusDistance);
        Read(*c, "focalLength", a.focalLength); Read(*c, "aperture", a.aperture); Read(*c, "bladeCount", a.bladeCount);
        Read(*c, "bladeCurvature", a.bladeCurvature); Read(*c, "bladeRotation", a.bladeRotation);
    }
    return p;
}

}  // namespace vestrel
