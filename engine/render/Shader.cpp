#include "engine/render/Shader.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/PropertySheet.h"

namespace vestrel {
namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
    // Names Find could not load, kept so that asking again neither reads files nor logs a second
    // time.
    std::set<std::string, std::less<>> missing;
    std::unordered_map<std::string, int> propertyIds;
    // The entry at index 0 is taken from the start, so real ids begin at 1 and IDToProperty can
    // return it for an id out of range.
    std::vector<std::string> propertyNames{""};
    int nextShaderId = 1;
};

Registry& State() {
    static Registry r;
    return r;
}

// An unknown word returns false and leaves `kind` as it was.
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
    // A null texture removes the entry, so GetGlobalTexture then finds nothing and returns null.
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
    // The id is the index the name is about to take, so the size must be read before the name is
    // added. The first new name gets 1, the next 2, and entries are never removed, so an id stays
    // valid.
    int id = static_cast<int>(s.propertyNames.size());
    s.propertyNames.emplace_back(name);
    s.propertyIds.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::IDToProperty(int id) {
    auto& names = State().propertyNames;
    return id > 0 && id < static_cast<int>(names.size()) ? names[static_cast<size_t>(id)] : names[0];
}

namespace {

// Deep enough for a shared block that pulls in another; a longer chain is
// almost certainly a mistake, and the limit keeps a bad file from recursing.
constexpr int MaxIncludeDepth = 8;

// An include names a file under the shader folder, never one beside or above it.
bool IncludePathAllowed(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // Using <= lets a trailing slash show up as an empty last part: for "a/" the second round
    // starts at 2, the size, and is refused. For "a/b" the start moves 0, 2, 4 and the loop ends
    // with both parts accepted.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

struct Shader::IncludeState {
    std::vector<std::string> open;  // the chain of files being read, outermost first
    std::set<std::string> done;     // files already expanded once
    std::ostringstream body;
};

// Reads one file's lines into the shader: engine lines set its header, the
// rest goes to the body, and include lines are replaced in place by the named
// file's text (read the same way, so a shared file may declare properties).
// A file already included is not repeated, so two shared blocks may both
// include a third.
bool Shader::ParseText(std::string_view file, std::string_view text, IncludeState& inc, std::string* error) {
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string pragma, engine, what;
        words >> pragma >> engine >> what;
        if (pragma != "#pragma" || engine != "vestrel") {
            inc.body << line << '\n';
            continue;
        }
        auto fail = [&](const std::string& why) {
            // The chain holds more than one name only inside an include, so errors in the shader's
            // own text give just the line, and the others name their file too.
            if (error) *error = (inc.open.size() > 1 ? "'" + std::string(file) + "' " : std::string()) + "line " +
                                std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (what == "include") {
            std::string rest;
            std::getline(words, rest);
            size_t open = rest.find('"'), close = rest.rfind('"');
            // A lone quote makes both positions equal. Only blanks may stand before the first
            // quote, and only blanks or a carriage return after the last.
            if (open == std::string::npos || close == open || rest.find_first_not_of(" \t\r", close + 1) != std::string::npos ||
                rest.find_first_not_of(" \t", 0) != open)
                return fail("include needs a quoted path");
            std::string path = rest.substr(open + 1, close - open - 1);
            // Dropping the ending makes "fog" and "fog.glsl" one name, so the cycle and repeat
            // checks below see them as the same file.
            if (path.size() > 5 && path.compare(path.size() - 5, 5, ".glsl") == 0) path.resize(path.size() - 5);
            if (!IncludePathAllowed(path)) return fail("include \"" + path + "\" must name a file inside the shader folder");
            // This must come before the test of `done`: an included file is marked there before it
            // is read, so a cycle would otherwise pass as a harmless repeat and be skipped without
            // an error.
            if (std::find(inc.open.begin(), inc.open.end(), path) != inc.open.end()) {
                std::string chain;
                for (const auto& o : inc.open) chain += "\"" + o + "\" -> ";
                return fail("include cycle " + chain + "\"" + path + "\"");
            }
            // The chain counts the shader itself, so eight nested includes pass with sizes 1 to 8,
            // and a ninth finds size 9 and fails.
            if (static_cast<int>(inc.open.size()) > MaxIncludeDepth)
                return fail("include \"" + path + "\" nests deeper than " + std::to_string(MaxIncludeDepth));
            if (!inc.done.insert(path).second) {
                inc.body << '\n';
                continue;
            }
            auto included = Resources::LoadText("Shaders/" + path + ".glsl");
            if (!included) return fail("include \"" + path + "\" not found");
            inc.open.push_back(path);
            if (!ParseText(path, *included, inc, error)) return false;
            inc.open.pop_back();
            continue;
        }
        // Each engine line leaves an empty line behind, so with no include expanded the body keeps
        // the line numbers of the file.
        inc.body << '\n';
        if (what == "queue") {
            if (!(words >> queue_)) return fail("queue needs a number");
        } else if (what == "keywords") {
            for (std::string k; words >> k;) keywords_.insert(k);
        } else if (what == "pass") {
            for (std::string p; words >> p;) passes_.insert(p);
        } else if (what == "tag") {
            std::string key, value;
            if (!(words >> key >> value)) return fail("tag needs a key and a value");
            // A later line with the same key replaces the value, also when it comes from an
            // included file.
            tags_[key] = value;
        } else if (what == "property") {
            ShaderProperty p;
            std::string kind;
            if (!(words >> p.name >> kind) || !ParseKind(kind, p.kind)) return fail("bad property line");
            // Ids come from the table all shaders share, so one name has one id in each of them.
            p.id = PropertyToID(p.name);
            if (p.kind == ShaderPropertyKind::Texture) {
                words >> p.defaultTexture;
            } else {
                // Values left out stay 0: a default of "1 0.5" becomes {1, 0.5, 0, 0}. At least
                // one number is required, and any after the fourth are ignored.
                float v[4] = {0, 0, 0, 0};
                int n = 0;
                while (n < 4 && words >> v[n]) ++n;
                if (n == 0) return fail("property " + p.name + " needs a default");
                p.defaultValue = {v[0], v[1], v[2], v[3]};
            }
            properties_.push_back(std::move(p));
        } else {
            return fail("unknown engine line '" + what + "'");
        }
    }
    return true;
}

std::unique_ptr<Shader> Shader::Parse(std::string_view name, std::string_view text, std::string* error) {
    auto shader = std::unique_ptr<Shader>(new Shader());
    shader->name_ = std::string(name);
    IncludeState inc;
    // The shader's own name heads the chain, so a file that includes itself is caught.
    inc.open.emplace_back(name);
    // On failure the half-filled shader is dropped here, so ParseText need not undo what it has
    // already added.
    if (!shader->ParseText(name, text, inc, error)) return nullptr;
    shader->source_ = inc.body.str();
    return shader;
}

Shader* Shader::FromSource(std::string_view name, std::string_view source) {
    std::string error;
    // Parsing comes before any change to the registry, so a bad text leaves a shader already
    // loaded under this name in place.
    auto shader = Parse(name, source, &error);
    if (!shader) {
        Log::Warning("Shader '" + std::string(name) + "' not loaded: " + error);
        return nullptr;
    }
    auto& s = State();
    shader->id_ = s.nextShaderId++;
    // A name that failed earlier can be found again once source for it has been accepted.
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
    // The shader folder is tried first, then the name as a path of its own.
    auto text = Resources::LoadText("Shaders/" + path + ".glsl");
    if (!text) text = Resources::LoadText(path + ".glsl");
    if (!text) {
        s.missing.insert(path);
        Log::Warning("Shader '" + path + "' not found");
        return nullptr;
    }
    Shader* shader = FromSource(name, *text);
    // A file that was found but did not parse is recorded too, so its warning is not repeated by
    // each Find.
    if (!shader) s.missing.insert(path);
    return shader;
}

// Null when the shader declares no such property; the pointer otherwise leads into the shader's
// own list, so it must not outlive the shader.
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
