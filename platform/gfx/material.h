#pragma once
// Material: a shader plus named parameter values and keywords. Values are keyed by property id
// (Shader::PropertyToID); the string overloads convert once per call and are meant for setup
// code, the id overloads for per-frame code. Values are read when a draw executes, so a value
// set after recording a draw but before its command list runs is the one used.
// Textures and buffers are shared: the material keeps what it was given alive.
#include "platform/base/types.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/storage_buffer.h"
#include "platform/gfx/texture.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

enum class MaterialParamType { Float, Int, Vector, VectorArray, Matrix, Texture, Buffer };

struct MaterialParam {
    int id = -1;
    MaterialParamType type = MaterialParamType::Float;
    Vec4 value{0};  // Float (x), Int (x), Vector
    Mat4 matrix{1};
    std::vector<Vec4> array;  // VectorArray
    std::shared_ptr<const Texture> texture;
    std::shared_ptr<StorageBuffer> buffer;
};

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader, std::string name = {});

    const std::shared_ptr<Shader>& shader() const { return _shader; }
    const std::string& name() const { return _name; }
    int passCount() const { return _shader ? _shader->passCount() : 0; }
    int FindPass(std::string_view pass) const { return _shader ? _shader->FindPass(pass) : -1; }

    void SetFloat(int id, float v);
    void SetInt(int id, int v);
    void SetVector(int id, Vec4 v);
    void SetVectorArray(int id, std::span<const Vec4> v);
    void SetMatrix(int id, const Mat4& m);
    void SetTexture(int id, std::shared_ptr<const Texture> t);
    void SetBuffer(int id, std::shared_ptr<StorageBuffer> b);
    void SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
    void SetInt(std::string_view n, int v) { SetInt(Shader::PropertyToID(n), v); }
    void SetVector(std::string_view n, Vec4 v) { SetVector(Shader::PropertyToID(n), v); }
    void SetVectorArray(std::string_view n, std::span<const Vec4> v) {
        SetVectorArray(Shader::PropertyToID(n), v);
    }
    void SetMatrix(std::string_view n, const Mat4& m) { SetMatrix(Shader::PropertyToID(n), m); }
    void SetTexture(std::string_view n, std::shared_ptr<const Texture> t) {
        SetTexture(Shader::PropertyToID(n), std::move(t));
    }
    void SetBuffer(std::string_view n, std::shared_ptr<StorageBuffer> b) {
        SetBuffer(Shader::PropertyToID(n), std::move(b));
    }

    // nullptr when the parameter was never set.
    const MaterialParam* Find(int id) const;
    const MaterialParam* Find(std::string_view n) const { return Find(Shader::PropertyToID(n)); }
    float GetFloat(std::string_view n, float fallback = 0.f) const;
    Vec4 GetVector(std::string_view n, Vec4 fallback = Vec4(0)) const;
    const std::vector<MaterialParam>& params() const { return _params; }

    void EnableKeyword(std::string_view k);
    void DisableKeyword(std::string_view k);
    void SetKeyword(std::string_view k, bool on) { on ? EnableKeyword(k) : DisableKeyword(k); }
    bool IsKeywordEnabled(std::string_view k) const;
    const std::vector<int>& keywordIds() const { return _keywords; }
    // The material's own keywords, then the shader's keywords that are on globally.
    std::vector<std::string> ActiveKeywords() const;

private:
    MaterialParam& Slot(int id, MaterialParamType type);

    std::shared_ptr<Shader> _shader;
    std::string _name;
    std::vector<MaterialParam> _params;
    std::vector<int> _keywords;
};

}  // namespace pf
