/*
 * Reads overrides back from a property block's sheet by shader property id. Unset names give zero,
 * an empty list or a null texture, with no shader default consulted, so HasProperty is needed to
 * tell an unset value from a stored zero.
 */
#include "engine/render/MaterialPropertyBlock.h"

namespace vestrel {

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    const PropertyValue* p = sheet.Find(Shader::PropertyToID(name));
    return p ? p->value.x : 0.0f;
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    const PropertyValue* p = sheet.Find(Shader::PropertyToID(name));
    // An unset colour is fully transparent black, with alpha 0 as well.
    return p ? Color(p->value.x, p->value.y, p->value.z, p->value.w) : Color(0, 0, 0, 0);
}

Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    const PropertyValue* p = sheet.Find(Shader::PropertyToID(name));
    return p ? p->value : Vector4();
}

std::vector<Vector4> MaterialPropertyBlock::GetVectorArray(std::string_view name) const {
    const PropertyValue* p = sheet.Find(Shader::PropertyToID(name));
    return p && p->kind == ShaderPropertyKind::VectorArray ? p->array : std::vector<Vector4>();
}

std::shared_ptr<Texture> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    const PropertyValue* p = sheet.Find(Shader::PropertyToID(name));
    return p ? p->texture : nullptr;
}

}  // namespace vestrel
