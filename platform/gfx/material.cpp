/*
 * Stores a material's shader, its parameters by id and its enabled keywords. The setters go
 * through Slot, which finds or adds the entry for an id, and the getters read the same list
 * through Find. Both lists are searched linearly and hold each id once.
 */
#include "platform/gfx/material.h"

#include <algorithm>

namespace pf {

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : _shader(std::move(shader)), _name(std::move(name)) {
    // Reads the member, because the shader parameter has already been moved from.
    if (_name.empty() && _shader) _name = _shader->name();
}

// Setting an id again with another type changes the type but leaves the entry's other fields
// alone. The reference lasts only until the next new id, which may move the vector.
MaterialParam& Material::Slot(int id, MaterialParamType type) {
    for (auto& p : _params)
        if (p.id == id) {
            p.type = type;
            return p;
        }
    _params.push_back(MaterialParam{id, type});
    return _params.back();
}

void Material::SetFloat(int id, float v) {
    Slot(id, MaterialParamType::Float).value = Vec4(v, 0, 0, 0);
}
// Ints are kept as floats, exact up to 16777216; 16777217 is stored as 16777216.
void Material::SetInt(int id, int v) {
    Slot(id, MaterialParamType::Int).value = Vec4(float(v), 0, 0, 0);
}
void Material::SetVector(int id, Vec4 v) {
    Slot(id, MaterialParamType::Vector).value = v;
}
void Material::SetVectorArray(int id, std::span<const Vec4> v) {
    auto& s = Slot(id, MaterialParamType::VectorArray);
    s.array.assign(v.begin(), v.end());
}
void Material::SetMatrix(int id, const Mat4& m) {
    Slot(id, MaterialParamType::Matrix).matrix = m;
}
void Material::SetTexture(int id, std::shared_ptr<const Texture> t) {
    Slot(id, MaterialParamType::Texture).texture = std::move(t);
}
void Material::SetBuffer(int id, std::shared_ptr<StorageBuffer> b) {
    Slot(id, MaterialParamType::Buffer).buffer = std::move(b);
}

const MaterialParam* Material::Find(int id) const {
    for (const auto& p : _params)
        if (p.id == id) return &p;
    return nullptr;
}

// The type is not checked, so an int parameter set to 3 reads as 3.0.
float Material::GetFloat(std::string_view n, float fallback) const {
    const MaterialParam* p = Find(n);
    return p ? p->value.x : fallback;
}

Vec4 Material::GetVector(std::string_view n, Vec4 fallback) const {
    const MaterialParam* p = Find(n);
    return p ? p->value : fallback;
}

void Material::EnableKeyword(std::string_view k) {
    int id = Shader::KeywordToID(k);
    if (std::find(_keywords.begin(), _keywords.end(), id) == _keywords.end()) _keywords.push_back(id);
}

void Material::DisableKeyword(std::string_view k) {
    int id = Shader::KeywordToID(k);
    std::erase(_keywords, id);
}

bool Material::IsKeywordEnabled(std::string_view k) const {
    int id = Shader::KeywordToID(k);
    return std::find(_keywords.begin(), _keywords.end(), id) != _keywords.end();
}

// Lists the material's own keywords first, in the order they were enabled, then adds those the
// shader names for an empty VariantMask argument, skipping repeats.
std::vector<std::string> Material::ActiveKeywords() const {
    std::vector<std::string> out;
    for (int id : _keywords) out.push_back(Shader::KeywordName(id));
    if (_shader)
        for (const auto& k : _shader->KeywordNames(_shader->VariantMask({})))
            if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    return out;
}

}  // namespace pf
