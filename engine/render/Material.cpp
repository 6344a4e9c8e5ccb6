/*
 * Resolves what a material asks for: property values, render queue, fixed-function state and the
 * key of its shader variant. Numeric getters look in the material's own sheet first, then at the
 * shader's defaults, then fall back to zero. The setters here bump version_ through Changed(), and
 * the derived values are rebuilt lazily when a reader finds that the version it stored no longer
 * matches.
 */
#include "engine/render/Material.h"

#include <cmath>

namespace vestrel {
namespace {
int NextMaterialId() {
    static int next = 1;
    return next++;
}
}  // namespace

Material::Material(Shader* shader) : id_(NextMaterialId()), shader_(shader) {}

// Version and caches are deliberately not in this list: the copy starts at version 0 with its
// cached versions at -1, so its first read computes everything afresh. It also draws its own id.
Material::Material(const Material& o)
    : name(o.name), id_(NextMaterialId()), shader_(o.shader_), sheet_(o.sheet_), keywords_(o.keywords_),
      disabledPasses_(o.disabledPasses_), tags_(o.tags_), renderQueue_(o.renderQueue_) {}

Material::Material(const Material& base, std::string name) : Material(base) { this->name = std::move(name); }

void Material::SetShader(Shader* shader) {
    shader_ = shader;
    Changed();
}

const PropertyValue* Material::Lookup(std::string_view name) const {
    return sheet_.Find(Shader::PropertyToID(name));
}

float Material::GetFloat(std::string_view name) const {
    if (const PropertyValue* p = Lookup(name)) return p->value.x;
    if (shader_)
        if (const ShaderProperty* sp = shader_->FindProperty(Shader::PropertyToID(name))) return sp->defaultValue.x;
    return 0.0f;
}

int Material::GetInt(std::string_view name) const { return static_cast<int>(std::lround(GetFloat(name))); }

Vector4 Material::GetVector(std::string_view name) const {
    if (const PropertyValue* p = Lookup(name)) return p->value;
    if (shader_)
        if (const ShaderProperty* sp = shader_->FindProperty(Shader::PropertyToID(name))) return sp->defaultValue;
    return Vector4();
}

Color Material::GetColor(std::string_view name) const {
    Vector4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

// Unlike the numeric getters, this does not consult the shader: a texture not set on the material
// is null.
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const PropertyValue* p = Lookup(name);
    return p ? p->texture : nullptr;
}

std::vector<Vector4> Material::GetVectorArray(std::string_view name) const {
    const PropertyValue* p = Lookup(name);
    return p && p->kind == ShaderPropertyKind::VectorArray ? p->array : std::vector<Vector4>();
}

bool Material::HasProperty(std::string_view name) const {
    int id = Shader::PropertyToID(name);
    return sheet_.Has(id) || (shader_ && shader_->FindProperty(id));
}

Vector2 Material::GetTextureScale(std::string_view name) const {
    std::string st = std::string(name) + "_ST";
    // GetVector would answer zero for an unknown name, which as a scale would squash the texture
    // to one point, so absence is turned into 1 here. GetTextureOffset needs no such check, since
    // zero is the right default offset.
    if (!HasProperty(st)) return {1, 1};
    Vector4 v = GetVector(st);
    return {v.x, v.y};
}

Vector2 Material::GetTextureOffset(std::string_view name) const {
    Vector4 v = GetVector(std::string(name) + "_ST");
    return {v.z, v.w};
}

void Material::SetTextureScale(std::string_view name, Vector2 s) {
    std::string st = std::string(name) + "_ST";
    // Scale and offset share one vector, so the other half is read first and written back. Setting
    // scale (2, 2) over offset (0.5, 0) stores (2, 2, 0.5, 0).
    Vector2 o = GetTextureOffset(name);
    SetVector(st, {s.x, s.y, o.x, o.y});
}

void Material::SetTextureOffset(std::string_view name, Vector2 o) {
    Vector2 s = GetTextureScale(name);
    SetVector(std::string(name) + "_ST", {s.x, s.y, o.x, o.y});
}

void Material::EnableKeyword(const std::string& keyword) {
    // The version moves only when the set really changed, so enabling a keyword again keeps the
    // caches valid.
    if (keywords_.insert(keyword).second) Changed();
}

void Material::DisableKeyword(const std::string& keyword) {
    if (keywords_.erase(keyword)) Changed();
}

void Material::Refresh() const {
    if (cachedVersion_ == version_) return;
    cachedVersion_ = version_;
    cachedQueue_ = ComputeQueue();
    cachedState_ = ComputeState();
}

int Material::renderQueue() const {
    Refresh();
    return cachedQueue_;
}

RenderState Material::renderState() const {
    Refresh();
    return cachedState_;
}

// The first rule that applies wins: an explicit queue of 0 or more, then a transparent surface,
// then the shader's own queue. With renderQueue_ at -1 and "_Surface" at 1 the result is 3000,
// even if the shader says 2000.
int Material::ComputeQueue() const {
    if (renderQueue_ >= 0) return renderQueue_;
    if (GetFloat("_Surface") >= 0.5f) return RenderQueue::Transparent;
    return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

void Material::SetShaderPassEnabled(const std::string& pass, bool enabled) {
    if (enabled)
        disabledPasses_.erase(pass);
    else
        disabledPasses_.insert(pass);
    Changed();
}

bool Material::GetShaderPassEnabled(const std::string& pass) const {
    if (disabledPasses_.count(pass)) return false;
    // Only "ShadowCaster" is checked against the shader's passes; another name counts as enabled
    // unless it was disabled on this material.
    return !shader_ || pass != "ShadowCaster" || shader_->HasPass(pass);
}

std::string Material::GetTag(const std::string& tag, const std::string& defaultValue) const {
    if (auto it = tags_.find(tag); it != tags_.end()) return it->second;
    if (shader_) {
        std::string v = shader_->GetTag(tag);
        // An empty tag from the shader counts as unset and gives way to the default, while an
        // override on the material is returned even when empty.
        if (!v.empty()) return v;
    }
    return defaultValue;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    sheet_ = other.sheet_;
    keywords_ = other.keywords_;
    disabledPasses_ = other.disabledPasses_;
    tags_ = other.tags_;
    renderQueue_ = other.renderQueue_;
    Changed();
}

RenderState Material::ComputeState() const {
    RenderState s;
    auto factor = [](float v, BlendFactor fallback) {
        int i = static_cast<int>(std::lround(v));
        // 0 to 10 are exactly the values BlendFactor defines; a number outside them, such as 11,
        // keeps the pair chosen by "_Blend".
        return i >= 0 && i <= 10 ? static_cast<BlendFactor>(i) : fallback;
    };
    bool transparent = GetFloat("_Surface") >= 0.5f;
    if (transparent) {
        s.blend = true;
        // "_Blend" picks the usual pair; explicit factors win when set.
        int mode = GetInt("_Blend");
        // Mode 0, or an unknown one, keeps SrcAlpha / OneMinusSrcAlpha. Mode 1 gives One /
        // OneMinusSrcAlpha, 2 gives SrcAlpha / One and 3 gives DstColor / Zero.
        BlendFactor src = BlendFactor::SrcAlpha, dst = BlendFactor::OneMinusSrcAlpha;
        if (mode == 1) src = BlendFactor::One;
        if (mode == 2) dst = BlendFactor::One;
        if (mode == 3) src = BlendFactor::DstColor, dst = BlendFactor::Zero;
        // Explicit factors count only when set on the material itself; a shader default for them
        // must not override the "_Blend" choice.
        s.src = HasProperty("_SrcBlend") && sheet_.Has(Shader::PropertyToID("_SrcBlend")) ? factor(GetFloat("_SrcBlend"), src) : src;
        s.dst = HasProperty("_DstBlend") && sheet_.Has(Shader::PropertyToID("_DstBlend")) ? factor(GetFloat("_DstBlend"), dst) : dst;
        // Transparent surfaces ignore the shader's default for "_ZWrite" and write depth only if
        // the material asks for it. The opaque branch does honour that default.
        s.zWrite = sheet_.Has(Shader::PropertyToID("_ZWrite")) ? GetFloat("_ZWrite") >= 0.5f : false;
    } else {
        s.zWrite = !HasProperty("_ZWrite") || GetFloat("_ZWrite") >= 0.5f;
    }
    if (HasProperty("_Cull")) {
        int c = GetInt("_Cull");
        s.cull = c == 0 ? CullMode::Off : (c == 1 ? CullMode::Front : CullMode::Back);
    }
    return s;
}

bool Material::IsAlphaTested() const {
    static const std::string keyword = "_ALPHATEST_ON";
    return shader_ && shader_->HasKeyword(keyword) && IsKeywordEnabled(keyword);
}

// The keyword set is ordered, so the same keywords give the same key whatever order they were
// enabled in: "_B" then "_A" yields "_A _B" if the shader knows both. The returned reference is to
// a member that a later call may rewrite.
const std::string& Material::variantKey() const {
    if (variantVersion_ != version_) {
        variantKey_.clear();
        for (const auto& k : keywords_)
            if (shader_ && shader_->HasKeyword(k)) {
                if (!variantKey_.empty()) variantKey_ += ' ';
                variantKey_ += k;
            }
        variantVersion_ = version_;
    }
    return variantKey_;
}

}  // namespace vestrel
