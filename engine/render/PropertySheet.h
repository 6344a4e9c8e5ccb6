#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector4.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace vestrel {

struct PropertyValue {
    ShaderPropertyKind kind = ShaderPropertyKind::Float;
    Vector4 value;
    std::shared_ptr<Texture> texture;
    std::vector<Vector4> array;  // a vector array; `value` then holds its first entry
};

// Named values by property id: the storage of materials and property blocks.
class PropertySheet {
public:
    void SetFloat(int id, float v) { Set(id, ShaderPropertyKind::Float, {v, 0, 0, 0}); }
    void SetInt(int id, int v) { Set(id, ShaderPropertyKind::Int, {static_cast<float>(v), 0, 0, 0}); }
    void SetColor(int id, Color c) { Set(id, ShaderPropertyKind::Color, {c.r, c.g, c.b, c.a}); }
    void SetVector(int id, Vector4 v) { Set(id, ShaderPropertyKind::Vector, v); }
    void SetTexture(int id, std::shared_ptr<Texture> t) {
        auto& p = values_[id];
        p.kind = ShaderPropertyKind::Texture;
        p.texture = std::move(t);
        p.array.clear();
        ++version_;
    }
    // Arrays fill a uniform `vec4 name[N]` from the front; a shorter array
    // leaves the rest as the program last had them.
    void SetVectorArray(int id, std::vector<Vector4> values) {
        auto& p = values_[id];
        p.kind = ShaderPropertyKind::VectorArray;
        p.value = values.empty() ? Vector4() : values.front();
        p.texture.reset();
        p.array = std::move(values);
        ++version_;
    }
    const PropertyValue* Find(int id) const {
        auto it = values_.find(id);
        return it == values_.end() ? nullptr : &it->second;
    }
    bool Has(int id) const { return values_.count(id) > 0; }
    void Remove(int id) {
        if (values_.erase(id)) ++version_;
    }
    void Clear() { values_.clear(); ++version_; }
    bool empty() const { return values_.empty(); }
    const std::unordered_map<int, PropertyValue>& values() const { return values_; }
    int version() const { return version_; }

private:
    void Set(int id, ShaderPropertyKind kind, Vector4 v) {
        auto& p = values_[id];
        p.kind = kind;
        p.value = v;
        p.texture.reset();
        p.array.clear();
        ++version_;
    }
    std::unordered_map<int, PropertyValue> values_;
    int version_ = 0;
};

}  // namespace vestrel
