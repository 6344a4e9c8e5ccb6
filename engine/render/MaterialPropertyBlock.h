/*
 * Collects property overrides in a PropertySheet under the same ids that Material uses, so a name
 * set here matches the material property of that name. Setters write straight into the sheet and
 * getters read from it; the block itself keeps no version number to announce changes.
 */
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/PropertySheet.h"

namespace vestrel {

// Per-renderer overrides of material properties. A renderer keeps its own
// copy, so one block can be filled and handed to many renderers in turn.
class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view name, float v) { sheet.SetFloat(Shader::PropertyToID(name), v); }
    void SetInt(std::string_view name, int v) { sheet.SetInt(Shader::PropertyToID(name), v); }
    void SetColor(std::string_view name, Color c) { sheet.SetColor(Shader::PropertyToID(name), c); }
    void SetVector(std::string_view name, Vector4 v) { sheet.SetVector(Shader::PropertyToID(name), v); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        sheet.SetTexture(Shader::PropertyToID(name), std::move(t));
    }
    void SetVectorArray(std::string_view name, std::vector<Vector4> values) {
        sheet.SetVectorArray(Shader::PropertyToID(name), std::move(values));
    }
    float GetFloat(std::string_view name) const;
    std::vector<Vector4> GetVectorArray(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    // Looks at this block only: false does not mean that the material or its shader lacks the
    // property.
    bool HasProperty(std::string_view name) const { return sheet.Has(Shader::PropertyToID(name)); }
    void Clear() { sheet.Clear(); }
    bool isEmpty() const { return sheet.empty(); }

    // Public, so it can also be read or written by id without going through the name lookup.
    PropertySheet sheet;
};

}  // namespace vestrel
