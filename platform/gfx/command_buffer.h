#pragma once
// CommandBuffer: a list of render commands recorded by a pass and run by
// RenderContext::ExecuteCommandBuffer. Recording touches no GL. Materials are referenced, not
// copied: a material must outlive the execution of the list, and its values are read then.
// CommandBufferPool hands out named lists for reuse, so passes allocate nothing per frame
// once the pool is warm.
#include "platform/base/types.h"
#include "platform/gfx/render_target.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pf {

class IndexBuffer;
class Material;
class VertexBuffer;

enum class MeshTopology { Triangles, TriangleStrip, Lines, Points };

// Where a command draws or reads.
struct RenderTargetId {
    enum class Kind { CameraColor, Screen, Texture, Temporary };
    Kind kind = Kind::CameraColor;
    std::shared_ptr<RenderTexture> texture;  // Kind::Texture
    int nameId = -1;                         // Kind::Temporary: property id of the temporary's name

    static RenderTargetId CameraColor() { return {}; }
    static RenderTargetId Screen() { return {Kind::Screen}; }
    static RenderTargetId Of(std::shared_ptr<RenderTexture> rt) { return {Kind::Texture, std::move(rt)}; }
    static RenderTargetId Temporary(int nameId) { return {Kind::Temporary, nullptr, nameId}; }
};

namespace cmd {
struct SetTarget {
    RenderTargetId target;
};
struct ClearTarget {
    Rgba color;
};
struct DrawProcedural {
    Mat4 matrix;
    Material* material;
    int pass;
    MeshTopology topology;
    int vertexCount;
    int instanceCount;
    const IndexBuffer* vertexSubset = nullptr;    // null: all vertexCount vertices
    const VertexBuffer* vertexRecords = nullptr;  // set: its records are the vertices submitted
};
struct Blit {
    RenderTargetId src, dst;
    Material* material;  // nullptr: plain copy
    int pass;
};
struct SetGlobal {
    int id;
    Vec4 value;
    bool isFloat;
};
struct GetTemporary {
    int nameId;
    RenderTargetDesc desc;
};
struct ReleaseTemporary {
    int nameId;
};
}  // namespace cmd

using Command = std::variant<cmd::SetTarget, cmd::ClearTarget, cmd::DrawProcedural, cmd::Blit, cmd::SetGlobal,
                             cmd::GetTemporary, cmd::ReleaseTemporary>;

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : _name(std::move(name)) {}
    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    void Clear() { _cmds.clear(); }
    const std::vector<Command>& commands() const { return _cmds; }

    void SetRenderTarget(RenderTargetId t) { _cmds.emplace_back(cmd::SetTarget{std::move(t)}); }
    // The colour is a display colour (as authored); it is converted for linear targets.
    void ClearRenderTarget(Rgba color) { _cmds.emplace_back(cmd::ClearTarget{color}); }
    void DrawProcedural(const Mat4& matrix, Material* material, int pass, MeshTopology topology,
                        int vertexCount, int instanceCount = 1) {
        _cmds.emplace_back(cmd::DrawProcedural{matrix, material, pass, topology, vertexCount, instanceCount});
    }
    // The same draw of vertexCount procedural vertices, of which only those listed in `subset`
    // (ids below vertexCount, in the topology's order) are submitted; the others are left out
    // as if they made no pixels. Like a material, the list must outlive the execution.
    void DrawProcedural(const Mat4& matrix, Material* material, int pass, MeshTopology topology,
                        int vertexCount, int instanceCount, const IndexBuffer* subset) {
        _cmds.emplace_back(
            cmd::DrawProcedural{matrix, material, pass, topology, vertexCount, instanceCount, subset});
    }
    // The same draw of vertexCount procedural vertices (one instance), of which only the records of
    // `records` are submitted: the vertices that make pixels, each reading its record as vertex
    // attributes (gl_VertexID is the record's index). Like a material, the buffer must outlive
    // the execution.
    void DrawProcedural(const Mat4& matrix, Material* material, int pass, MeshTopology topology,
                        int vertexCount, const VertexBuffer& records) {
        _cmds.emplace_back(
            cmd::DrawProcedural{matrix, material, pass, topology, vertexCount, 1, nullptr, &records});
    }
    // Draws src over the whole of dst through the material's pass (source bound as _MainTex).
    void Blit(RenderTargetId src, RenderTargetId dst, Material* material = nullptr, int pass = 0) {
        _cmds.emplace_back(cmd::Blit{std::move(src), std::move(dst), material, pass});
    }
    void SetGlobalVector(int id, Vec4 v) { _cmds.emplace_back(cmd::SetGlobal{id, v, false}); }
    void SetGlobalFloat(int id, float v) { _cmds.emplace_back(cmd::SetGlobal{id, Vec4(v, 0, 0, 0), true}); }
    // A pooled target known by name until released (or until the camera is done).
    void GetTemporaryRT(int nameId, const RenderTargetDesc& desc) {
        _cmds.emplace_back(cmd::GetTemporary{nameId, desc});
    }
    void ReleaseTemporaryRT(int nameId) { _cmds.emplace_back(cmd::ReleaseTemporary{nameId}); }

private:
    std::string _name;
    std::vector<Command> _cmds;
};

class CommandBufferPool {
public:
    static CommandBuffer* Get(std::string_view name);
    static void Release(CommandBuffer* cmd);
};

}  // namespace pf
