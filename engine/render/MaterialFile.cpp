/*
 * Builds a Material from JSON text. Load finds and reads the asset, hands the text to Parse and
 * logs the reason if that fails. Parse checks the overall shape, finds the shader, then applies
 * textures, colours, vectors, floats, keywords and the queue in that order. The first bad entry
 * ends it with a null result, so a half-filled material is never handed out.
 */
#include "engine/render/MaterialFile.h"

#include <cmath>
#include <vector>

#include "engine/core/FileUtil.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/OutsideNumber.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {

// Reads up to four numbers inside the float range; false when the value is not such a list.
bool ReadNumbers(const Json& v, size_t count, float* out) {
    // The length must match exactly. `out` needs room for `count` floats and may be partly written
    // when this returns false.
    if (!v.is_array() || v.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        auto f = OutsideNumber::ToFloat(v[i]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

// An absent section is fine, but a present one must be an object: the later loops take each key as
// a property name, and items() on a JSON array would supply "0", "1" and so on.
bool ObjectOrAbsent(const Json& root, const char* key, std::string& why) {
    auto it = root.find(key);
    if (it == root.end() || it->is_object()) return true;
    why = std::string("\"") + key + "\" is not an object";
    return false;
}

// Colours and vectors: every entry of the object under `key` is four numbers.
template <class Set>
bool ReadFours(const Json& root, const char* key, const char* kind, std::string& why, Set set) {
    // The check has to come first, because operator[] on a const JSON object requires the key to
    // exist.
    if (!root.contains(key)) return true;
    for (const auto& [prop, v] : root[key].items()) {
        float c[4];
        if (!ReadNumbers(v, 4, c)) {
            why = std::string(kind) + " \"" + prop + "\" is not four numbers inside the float range";
            return false;
        }
        set(prop, c);
    }
    return true;
}

bool ReadTexture(Material& m, const std::string& prop, const Json& v, std::string& why) {
    if (!v.is_object() || !v.contains("texture") || !v["texture"].is_string()) {
        why = "texture \"" + prop + "\" names no \"texture\" path";
        return false;
    }
    std::string path = v["texture"].get<std::string>();
    auto tex = Texture2D::Load(path);
    // A missing texture is not a failure: the property is set to null below, and the scale and
    // offset are still read.
    if (!tex) Log::Warning("Material texture \"" + path + "\" is missing: \"" + prop + "\" stays empty");
    m.SetTexture(prop, tex);
    float pair[2];
    if (v.contains("scale")) {
        if (!ReadNumbers(v["scale"], 2, pair)) {
            why = "texture \"" + prop + "\" has a \"scale\" that is not two numbers";
            return false;
        }
        // Goes through the material's setter, which keeps the other half of the "_ST" vector, so a
        // file may give scale, offset or both.
        m.SetTextureScale(prop, {pair[0], pair[1]});
    }
    if (v.contains("offset")) {
        if (!ReadNumbers(v["offset"], 2, pair)) {
            why = "texture \"" + prop + "\" has an \"offset\" that is not two numbers";
            return false;
        }
        m.SetTextureOffset(prop, {pair[0], pair[1]});
    }
    return true;
}

}  // namespace

std::shared_ptr<Material> MaterialFile::Parse(std::string_view text, std::string_view name, std::string& why) {
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line tests for.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        why = "not a JSON object";
        return nullptr;
    }
    if (!root.contains("shader") || !root["shader"].is_string()) {
        why = "no \"shader\" name";
        return nullptr;
    }
    // All four sections are checked before a material is created, so the loops below can rely on
    // them being objects.
    for (const char* key : {"textures", "colors", "floats", "vectors"})
        if (!ObjectOrAbsent(root, key, why)) return nullptr;
    std::string shaderName = root["shader"].get<std::string>();
    Shader* shader = Shader::Find(shaderName);
    if (!shader) {
        why = "shader \"" + shaderName + "\" does not exist";
        return nullptr;
    }
    auto m = std::make_shared<Material>(shader);
    m->name = std::string(name);

    if (root.contains("textures"))
        for (const auto& [prop, v] : root["textures"].items())
            if (!ReadTexture(*m, prop, v, why)) return nullptr;
    if (!ReadFours(root, "colors", "colour", why, [&](const std::string& prop, const float* c) {
            m->SetColor(prop, Color(c[0], c[1], c[2], c[3]));
        }))
        return nullptr;
    // Vectors are applied after textures, so a "_BaseMap_ST" entry here replaces the scale and
    // offset given with the "_BaseMap" texture.
    if (!ReadFours(root, "vectors", "vector", why, [&](const std::string& prop, const float* c) {
            m->SetVector(prop, {c[0], c[1], c[2], c[3]});
        }))
        return nullptr;
    if (root.contains("floats"))
        for (const auto& [prop, v] : root["floats"].items()) {
            auto f = OutsideNumber::ToFloat(v);
            if (!f) {
                why = "float \"" + prop + "\" is not a number inside the float range";
                return nullptr;
            }
            m->SetFloat(prop, *f);
        }
    if (root.contains("keywords")) {
        const Json& k = root["keywords"];
        if (!k.is_array()) {
            why = "\"keywords\" is not a list";
            return nullptr;
        }
        for (const Json& word : k) {
            if (!word.is_string()) {
                why = "\"keywords\" holds something that is not a name";
                return nullptr;
            }
            // The keyword is not checked against the shader here; one it does not know is stored
            // but left out of the variant key.
            m->EnableKeyword(word.get<std::string>());
        }
    }
    if (root.contains("renderQueue")) {
        const Json& q = root["renderQueue"];
        // The range is tested as long long before narrowing to int, so 4294967296 is refused
        // instead of wrapping to 0. A value written as 2000.0 is refused too, since it is not an
        // integer in JSON; -1 leaves the queue to the material's own rules.
        if (!q.is_number_integer() || q.get<long long>() < -1 || q.get<long long>() > 5000) {
            why = "\"renderQueue\" is not a queue from -1 to 5000";
            return nullptr;
        }
        m->SetRenderQueue(q.get<int>());
    }
    return m;
}

std::shared_ptr<Material> MaterialFile::Load(std::string_view path) {
    // Only the ".json" file: a texture of the same name may sit beside it.
    auto file = Resources::Resolve(path, {"json"});
    if (!file) return nullptr;
    auto text = FileUtil::ReadText(*file);
    // A file that was found but could not be read gives null without a warning, just like a
    // missing one.
    if (!text) return nullptr;
    std::string_view name = path;
    // "Coast/Granite" gives the name "Granite"; a path without a slash is used whole.
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
    std::string why;
    auto m = Parse(*text, name, why);
    if (!m) Log::Warning("Material \"" + std::string(path) + "\" is unusable: " + why);
    return m;
}

}  // namespace vestrel
