#include "engine/render/Shader.h"

#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/PropertySheet.h"

namespace vestrel {
namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
    std::set<std::string, std::less<>> missing;
    std::unordered_map<std::string, int> propertyIds;
    std::vector<std::string> propertyNames{""};
    int nextShaderId = 1;
};

Registry& State() {
    static Registry r;
    return r;
}

bool ParseKind(const std::string& word, ShaderPropertyKind& kind) {
    static const std::map<std::string, ShaderPropertyKind> kinds = {
        {"float", ShaderPropertyKind::Float}, {"int", ShaderPropertyKind::Int},
        {"color", ShaderPropertyKind::Color}, {"vector", ShaderPropertyKind::Vector},
        {"texture", ShaderPropertyKind::Texture}};
    auto it = kinds.find(word);
    if (it == kinds.end()) return false;
    kind = it->second;
    return true;
}

}  // namespace

namespace {
PropertySheet& Globals() {
    static PropertySheet sheet;
    return sheet;
}
}  // namespace

void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    int id = PropertyToID(name);
    if (texture) Globals().SetTexture(id, std::move(texture));
    else Globals().Remove(id);
}

std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
    const PropertyValue* v = Globals().Find(PropertyToID(name));
    return v ? v->texture : nullptr;
}

const PropertySheet& Shader::GlobalProperties() { return Globals(); }

int Shader::PropertyToID(std::string_view name) {
    auto& s = State();
    auto it = s.propertyIds.find(std::string(name));
    if (it != s.propertyIds.end()) return it->second;
    int id = static_cast<int>(s.propertyNames.size());
    s.propertyNames.emplace_back(name);
    s.propertyIds.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::IDToProperty(int id) {
    auto& names = State().propertyNames;
    return id > 0 && id < static_cast<int>(names.size()) ? names[static_cast<size_t>(id)] : names[0];
}

std::unique_ptr<Shader> Shader::Parse(std::string_view name, std::string_view text, std::string* error) {
    auto shader = std::unique_ptr<Shader>(new Shader());
    shader->name_ = std::string(name);
    std::istringstream in{std::string(text)};
    std::ostringstream body;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string pragma, engine, what;
        words >> pragma >> engine >> what;
        if (pragma != "#pragma" || engine != "vestrel") {
            body << line << '\n';
            continue;
        }
        body << '\n';
        auto fail = [&](const std::string& why) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
            return nullptr;
        };
        if (what == "queue") {
            if (!(words >> shader->queue_)) return fail("queue needs a number");
        } else if (what == "keywords") {
            for (std::string k; words >> k;) shader->keywords_.insert(k);
        } else if (what == "pass") {
            for (std::string p; words >> p;) shader->passes_.insert(p);
        } else if (what == "tag") {
            std::string key, value;
            if (!(words >> key >> value)) return fail("tag needs a key and a value");
            shader->tags_[key] = value;
        } else if (what == "property") {
            ShaderProperty p;
            std::string kind;
            if (!(words >> p.name >> kind) || !ParseKind(kind, p.kind)) return fail("bad property line");
            p.id = PropertyToID(p.name);
            if (p.kind == ShaderPropertyKind::Texture) {
                words >> p.defaultTexture;
            } else {
                float v[4] = {0, 0, 0, 0};
                int n = 0;
                while (n < 4 && words >> v[n]) ++n;
                if (n == 0) return fail("property " + p.name + " needs a default");
                p.defaultValue = {v[0], v[1], v[2], v[3]};
            }
            shader->properties_.push_back(std::move(p));
        } else {
            return fail("unknown engine line '" + what + "'");
        }
    }
    shader->source_ = body.str();
    return shader;
}

Shader* Shader::FromSource(std::string_view name, std::string_view source) {
    std::string error;
    auto shader = Parse(name, source, &error);
    if (!shader) {
        Log::Warning("Shader '" + std::string(name) + "' not loaded: " + error);
        return nullptr;
    }
    auto& s = State();
    shader->id_ = s.nextShaderId++;
    s.missing.erase(std::string(name));
    Shader* raw = shader.get();
    // A replaced shader stays alive (materials may point at it) under a hidden key.
    if (auto it = s.shaders.find(name); it != s.shaders.end())
        s.shaders.emplace("\x01replaced" + std::to_string(raw->id_), std::move(it->second)), s.shaders.erase(it);
    s.shaders.emplace(std::string(name), std::move(shader));
    return raw;
}

Shader* Shader::Find(std::string_view name) {
    auto& s = State();
    if (auto it = s.shaders.find(name); it != s.shaders.end()) return it->second.get();
    if (s.missing.count(name)) return nullptr;
    std::string path(name);
    auto text = Resources::LoadText("Shaders/" + path + ".glsl");
    if (!text) text = Resources::LoadText(path + ".glsl");
    if (!text) {
        s.missing.insert(path);
        Log::Warning("Shader '" + path + "' not found");
        return nullptr;
    }
    Shader* shader = FromSource(name, *text);
    if (!shader) s.missing.insert(path);
    return shader;
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (const auto& p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

std::string Shader::GetTag(const std::string& tag) const {
    auto it = tags_.find(tag);
    return it == tags_.end() ? std::string() : it->second;
}

}  // namespace vestrel
