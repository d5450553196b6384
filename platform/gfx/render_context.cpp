/*
 * Replays recorded command buffers as GL calls and, when a draw list is attached, notes each
 * clear, draw and blit in it. ExecuteCommandBuffer runs the commands in order: setting a target
 * resolves it into _current, where later clears and draws land, while a blit resolves its own two
 * targets and then binds _current again. Draws and blits both go through UseMaterial, which picks
 * the program, sets the fixed state and loads the uniforms. Temporaries are kept by name in _temps
 * until released and can outlast one command buffer. Without a device nothing is drawn, yet the
 * draw list is still filled.
 */
#include "platform/gfx/render_context.h"

#include "platform/gfx/gl_api.h"
#include "platform/gfx/index_buffer.h"
#include "platform/gfx/material.h"
#include "platform/gfx/vertex_buffer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pf {

namespace {

// Property ids of the uniforms the renderer sets itself, looked up by name once so that a draw
// needs no string lookups.
struct BuiltinIds {
    int matrixM = Shader::PropertyToID("_MatrixM");
    int matrixV = Shader::PropertyToID("_MatrixV");
    int matrixP = Shader::PropertyToID("_MatrixP");
    int matrixVP = Shader::PropertyToID("_MatrixVP");
    int screenParams = Shader::PropertyToID("_ScreenParams");
    int mainTex = Shader::PropertyToID("_MainTex");
    int mainTexTexel = Shader::PropertyToID("_MainTex_TexelSize");
};
// Built on first use rather than at program start, so it does not depend on the order in which
// static objects are initialised.
const BuiltinIds& Ids() {
    static BuiltinIds ids;
    return ids;
}

// The sRGB decoding curve for one channel: a straight line near black, a power curve above it. For
// example 0.5 gives about 0.214.
float SrgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

GLenum Topology(MeshTopology t) {
    switch (t) {
        case MeshTopology::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case MeshTopology::Lines:
            return GL_LINES;
        case MeshTopology::Points:
            return GL_POINTS;
        default:
            return GL_TRIANGLES;
    }
}

// Sets blending, culling, depth test and depth writes anew for each pass, so a draw does not
// inherit them from the one before.
void ApplyState(const ShaderPassState& s) {
    switch (s.blend) {
        case BlendMode::Off:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up: 0.5 drawn over 0.5 gives 0.5 +
            // 0.5 * 0.5 = 0.75. With the colour factors it would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // The ZERO, ONE pair leaves the target's alpha as it was; only colour is added.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Sum:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            break;
    }
    if (s.cull == CullMode::Off)
        glDisable(GL_CULL_FACE);
    else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    if (s.zTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    // GL writes no depth while the depth test is disabled, so zWrite has an effect only together
    // with zTest.
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
}

// Loads one parameter into the program. A parameter the variant does not use has no location and
// is passed over, so a material may carry more values than its shader reads. textureUnit is the
// next free unit and advances only for textures the program samples.
void SetUniform(ShaderProgram& p, int id, const MaterialParam& v, int& textureUnit) {
    GLuint prog = p.program;
    switch (v.type) {
        case MaterialParamType::Float: {
            int loc = p.Location(id);
            if (loc >= 0) glProgramUniform1f(prog, loc, v.value.x);
            break;
        }
        case MaterialParamType::Int: {
            int loc = p.Location(id);
            // The integer travels in a float, which is exact up to 16777216; beyond that
            // neighbouring values merge.
            if (loc >= 0) glProgramUniform1i(prog, loc, int(v.value.x));
            break;
        }
        case MaterialParamType::Vector: {
            int loc = p.Location(id);
            if (loc >= 0) glProgramUniform4fv(prog, loc, 1, glm::value_ptr(v.value));
            break;
        }
        case MaterialParamType::VectorArray: {
            int loc = p.Location(id);
            // An empty array has no first element to point at, so the uniform keeps its earlier
            // value.
            if (loc >= 0 && !v.array.empty())
                glProgramUniform4fv(prog, loc, GLsizei(v.array.size()), glm::value_ptr(v.array[0]));
            break;
        }
        case MaterialParamType::Matrix: {
            int loc = p.Location(id);
            if (loc >= 0) glProgramUniformMatrix4fv(prog, loc, 1, GL_FALSE, glm::value_ptr(v.matrix));
            break;
        }
        case MaterialParamType::Texture: {
            int loc = p.Location(id);
            if (loc < 0) break;
            // An unset texture samples as the shared white one, so the shader still has something
            // bound to read.
            const Texture* t = v.texture ? v.texture.get() : Texture::White().get();
            const int unit = textureUnit++;
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, t ? t->glName() : 0);
            // Indexed by property id. New entries start at -1, which matches no unit, so the first
            // use always writes the sampler uniform; later draws write it only when the unit has
            // changed.
            if (id >= int(p.samplerUnits.size())) p.samplerUnits.resize(id + 1, -1);
            if (p.samplerUnits[id] != unit) {
                glProgramUniform1i(prog, loc, unit);
                p.samplerUnits[id] = unit;
            }
            break;
        }
        case MaterialParamType::Buffer: {
            int binding = p.BufferBinding(id);
            // A missing buffer binds 0, which clears the binding point instead of leaving an
            // earlier draw's buffer there.
            if (binding >= 0)
                glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, v.buffer ? v.buffer->glName() : 0);
            break;
        }
    }
}

}  // namespace

// Describes the camera's colour target from the first source available: the real texture, the size
// given for recording alone, or the screen. The depth flag is dropped for a real texture, so a
// target made from this description carries colour only.
RenderTargetDesc RenderContext::cameraTargetDesc() const {
    if (_cameraTarget) {
        RenderTargetDesc d = _cameraTarget->desc();
        d.depth = false;
        return d;
    }
    if (_recordOnlyCameraDesc.width > 0) return _recordOnlyCameraDesc;
    return RenderTargetDesc{_screen.x, _screen.y, TextureFormat::RGBA8};
}

// Returns nullptr both for an unknown name and for one requested without a device, which is listed
// with an empty texture.
std::shared_ptr<RenderTexture> RenderContext::temporary(int nameId) const {
    for (const auto& [id, rt] : _temps)
        if (id == nameId) return rt;
    return nullptr;
}

// Turns a target id into a framebuffer, size, texture and label. Target::tex is a bare pointer, so
// the camera target, the id or the _temps entry must keep the texture alive while the result is
// used.
RenderContext::Target RenderContext::Resolve(const RenderTargetId& id) const {
    Target t;
    // The label is set even when there is no texture, so a record still names what was asked for.
    auto fromRt = [&](const RenderTexture* rt, std::string label) {
        if (rt) {
            t.fbo = rt->framebuffer();
            t.w = rt->width();
            t.h = rt->height();
            t.tex = rt->color().get();
        }
        t.label = std::move(label);
    };
    switch (id.kind) {
        case RenderTargetId::Kind::CameraColor:
            // Without a camera texture the camera draws straight to the screen. The last branch is
            // for recording with no device: it has a size and a label but no framebuffer.
            if (_cameraTarget)
                fromRt(_cameraTarget.get(), "camera");
            else if (_device || _recordOnlyCameraDesc.width <= 0) {
                t.fbo = _device ? _device->screenFramebuffer() : 0;
                t.w = _screen.x;
                t.h = _screen.y;
                // The screen holds display-encoded colour; this flag makes DoBlit encode on the
                // way in and DoClear skip its conversion.
                t.linear = false;
                t.label = "screen";
            } else {
                t.w = _recordOnlyCameraDesc.width;
                t.h = _recordOnlyCameraDesc.height;
                t.label = "camera";
            }
            break;
        case RenderTargetId::Kind::Screen:
            t.fbo = _device ? _device->screenFramebuffer() : 0;
            t.w = _screen.x;
            t.h = _screen.y;
            t.linear = false;
            t.label = "screen";
            break;
        case RenderTargetId::Kind::Texture:
            fromRt(id.texture.get(), "texture");
            break;
        case RenderTargetId::Kind::Temporary: {
            auto rt = temporary(id.nameId);
            fromRt(rt.get(), "temp:" + (id.nameId >= 0 ? Shader::PropertyName(id.nameId) : std::string()));
            break;
        }
    }
    return t;
}

void RenderContext::Bind(const Target& t) {
    if (!_device) return;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    // The viewport is not part of a framebuffer's state, so it must be set again with each change
    // of target.
    glViewport(0, 0, t.w, t.h);
}

void RenderContext::EnsureGpuObjects() {
    if (!_device) return;
    // A core context refuses to draw without a vertex array bound, even when the shader reads no
    // attributes. A name from an older device means nothing in the new context, so it is replaced
    // without being deleted.
    if (_vao && _vaoGeneration == _device->generation()) return;
    glGenVertexArrays(1, &_vao);
    _vaoGeneration = _device->generation();
}

// Makes a pass ready to draw and returns whether it is. The record is filled before the checks, so
// a draw that is skipped for a bad pass, a missing program or a missing device still names its
// material. Uniforms are written in the order built-ins, globals, material parameters; where ids
// coincide the later write wins, so a material overrides a global.
bool RenderContext::UseMaterial(Material* m, int pass, const Target& t, const Mat4& model, DrawRecord* rec) {
    const auto& shader = m ? m->shader() : nullptr;
    if (rec && m) {
        rec->material = m->name();
        rec->shader = shader ? shader->name() : "";
        rec->pass = pass;
        rec->keywords = m->ActiveKeywords();
        if (shader && pass >= 0 && pass < shader->passCount()) rec->passName = shader->passState(pass).name;
    }
    if (!shader || pass < 0 || pass >= shader->passCount()) return false;
    if (!_device) return false;
    ShaderProgram* prog = shader->Variant(pass, shader->VariantMask(m->keywordIds()));
    if (!prog) return false;
    glUseProgram(prog->program);
    ApplyState(shader->passState(pass));
    const BuiltinIds& ids = Ids();
    auto setMat = [&](int id, const Mat4& v) {
        int loc = prog->Location(id);
        if (loc >= 0) glProgramUniformMatrix4fv(prog->program, loc, 1, GL_FALSE, glm::value_ptr(v));
    };
    // Through an overhanging viewport (Draw) the projection shrinks to match it.
    const Mat4 proj = glm::scale(Mat4(1), Vec3(_clipScale, 1.f)) * _camera.projection;
    // Both projection matrices carry the same scale, which touches only clip x and y and leaves
    // depth and w alone.
    setMat(ids.matrixM, model);
    setMat(ids.matrixV, _camera.view);
    setMat(ids.matrixP, proj);
    setMat(ids.matrixVP, proj * _camera.view);
    // Holds the width, the height and their inverses: 200 by 100 gives 200, 100, 0.005, 0.01. The
    // max keeps an empty target from dividing by zero.
    if (int loc = prog->Location(ids.screenParams); loc >= 0)
        glProgramUniform4f(prog->program, loc, float(t.w), float(t.h), 1.f / std::max(1, t.w),
                           1.f / std::max(1, t.h));
    for (const auto& g : Shader::globals()) {
        int loc = prog->Location(g.id);
        if (loc < 0) continue;
        if (g.isFloat)
            glProgramUniform1f(prog->program, loc, g.value.x);
        else
            glProgramUniform4fv(prog->program, loc, 1, glm::value_ptr(g.value));
    }
    // Units are counted from 0 for each draw, in the order of the material's parameters.
    int unit = 0;
    for (const auto& p : m->params()) SetUniform(*prog, p.id, p, unit);
    return true;
}

// A software GL shades a draw's vertices on this thread and rasterises nothing until the work is
// handed over, so a long list goes in parts: its threads draw one part while this thread shades
// the next. The parts follow each other in order, so blending gives the same pixels.
void RenderContext::DrawVertices(uint32_t mode, int count, int instances, bool indexed) {
    // Only plain triangle lists are cut. A strip shares vertices across a cut, and cutting
    // instances would change the order in which they are drawn.
    const bool split = _device && _device->softwareRenderer() && instances == 1 && mode == GL_TRIANGLES;
    // The part size has to be a multiple of three, or a triangle would be torn at a cut. Unsplit,
    // the part is the whole count and the loop runs once; a count of 0 never enters it.
    const int part = split ? SOFTWARE_DRAW_PART_VERTICES : count;
    for (int first = 0; first < count; first += part) {
        if (first > 0) glFlush();
        const int n = std::min(part, count - first);
        // The indexed call wants a byte offset: starting at index 300 means byte 1200. In both
        // calls gl_VertexID is the same as in one uncut draw.
        if (indexed)
            glDrawElementsInstanced(mode, n, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(uintptr_t(first) * sizeof(uint32_t)),
                                    instances);
        else
            glDrawArraysInstanced(mode, first, n, instances);
    }
}

void RenderContext::Draw(const cmd::DrawProcedural& d, const std::string& listName) {
    DrawRecord rec;
    DrawRecord* r = _drawList ? &rec : nullptr;
    if (r) {
        rec.kind = DrawKind::Procedural;
        rec.commandList = listName;
        rec.vertexCount = d.vertexCount;
        rec.instanceCount = d.instanceCount;
        rec.target = _current.label;
        rec.targetWidth = _current.w;
        rec.targetHeight = _current.h;
    }
    // What is really sent to GL: the records if given, else the subset, else the full range.
    const int submitted = d.vertexRecords  ? d.vertexRecords->count()
                          : d.vertexSubset ? d.vertexSubset->count()
                                           : d.vertexCount;
    if (r) rec.submittedVertices = submitted;
    // A subset naming vertices past the draw's range would read records that do not exist.
    bool ok = d.vertexCount > 0 && d.instanceCount > 0 &&
              (!d.vertexSubset || d.vertexSubset->idLimit() <= uint32_t(d.vertexCount));
    const Vec2Int margin = OverhangMargin();
    // The viewport grows by the margin on each side and the projection shrinks to match, so pixels
    // land where they would have, while shapes slightly over the edge stay inside the clip volume.
    // With width 1000 and margin 100 the scale is 1000 / 1200; clip x = 1 becomes 0.833, which the
    // 1200 wide viewport starting at -100 maps back to 1000.
    _clipScale = Vec2(_current.w, _current.h) / Vec2(_current.w + 2 * margin.x, _current.h + 2 * margin.y);
    // UseMaterial stands first so that it runs, and fills the record, even when ok is already
    // false.
    ok = UseMaterial(d.material, d.pass, _current, d.matrix, r) && ok;
    // Back to 1 at once, because blits call UseMaterial too and draw through an unenlarged
    // viewport.
    _clipScale = Vec2(1.f);
    if (ok && margin != Vec2Int(0))
        glViewport(-margin.x, -margin.y, _current.w + 2 * margin.x, _current.h + 2 * margin.y);
    if (ok && d.vertexRecords) {
        const uint32_t vao = d.vertexRecords->vertexArray();
        ok = vao != 0;
        if (ok && submitted > 0) {
            glBindVertexArray(vao);
            DrawVertices(Topology(d.topology), submitted, 1, false);
            glBindVertexArray(0);
        }
    } else if (ok && submitted > 0) {
        EnsureGpuObjects();
        glBindVertexArray(_vao);
        if (d.vertexSubset) {
            // The element binding belongs to the bound vertex array, so _vao must be bound before
            // this and the buffer taken off before _vao is unbound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.vertexSubset->glName());
            DrawVertices(Topology(d.topology), submitted, d.instanceCount, true);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        } else {
            glDrawArraysInstanced(Topology(d.topology), 0, d.vertexCount, d.instanceCount);
        }
    }
    if (ok && margin != Vec2Int(0)) glViewport(0, 0, _current.w, _current.h);
    if (r) {
        // A valid draw with an empty list counts as done, not skipped. Without a device
        // UseMaterial fails, so recorded draws are marked skipped.
        rec.skipped = !ok;
        _drawList->records.push_back(std::move(rec));
    }
}

Vec2Int RenderContext::OverhangMargin() const {
    if (!_device || !_device->softwareRenderer() || _current.w <= 0 || _current.h <= 0) return Vec2Int(0);
    auto margin = [](int size) {
        const int m = int(std::ceil(float(size) * SOFTWARE_OVERHANG));
        // The cap keeps size plus both margins within MAX_OVERHANG_VIEWPORT. A size already above
        // it would make the cap negative, and std::clamp is undefined when the upper bound is
        // below the lower, hence the inner max.
        return std::clamp(m, 0, std::max(0, (MAX_OVERHANG_VIEWPORT - size) / 2));
    };
    return {margin(_current.w), margin(_current.h)};
}

// Draws three vertices over dst with src bound as _MainTex. _current is left unchanged and bound
// again afterwards, so the draws that follow are not redirected.
void RenderContext::DoBlit(const cmd::Blit& b, const std::string& listName) {
    Target src = Resolve(b.src);
    Target dst = Resolve(b.dst);
    Material* mat = b.material;
    int pass = b.pass;
    if (!mat) {
        if (!_copyMat) _copyMat = std::make_unique<Material>(ShaderLibrary::Default().Find("blit"), "Copy");
        mat = _copyMat.get();
        // Copying a linear target onto the display-encoded screen encodes it.
        pass = (src.linear && !dst.linear) ? 1 : 0;
    }
    DrawRecord rec;
    DrawRecord* r = _drawList ? &rec : nullptr;
    if (r) {
        rec.kind = DrawKind::Blit;
        rec.commandList = listName;
        rec.vertexCount = 3;
        rec.instanceCount = 1;
        rec.target = dst.label;
        rec.targetWidth = dst.w;
        rec.targetHeight = dst.h;
    }
    // With a device a source without a texture skips the blit; without one the blit goes on far
    // enough to be recorded.
    bool ok = src.tex != nullptr || !_device;
    std::shared_ptr<RenderTexture> copy;
    if (ok && _device && src.tex == dst.tex) {
        // Reading and writing one texture in a draw is undefined; go through a copy.
        copy = _pool->Get(RenderTargetDesc{src.w, src.h, src.tex->format()});
        ok = copy != nullptr;
        if (ok) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, src.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy->framebuffer());
            glBlitFramebuffer(0, 0, src.w, src.h, 0, 0, src.w, src.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            // Only the texture is swapped; src keeps its size, which the copy shares.
            src.tex = copy->color().get();
        }
    }
    if (ok) {
        Bind(dst);
        ok = _device && mat->shader();
        if (ok) {
            // _MainTex is set on the material for the draw and taken off again, so the material
            // does not keep a pooled target alive.
            std::shared_ptr<const Texture> srcTex(std::shared_ptr<const Texture>{}, src.tex);
            // srcTex is a shared_ptr without an owner: it counts no reference and frees nothing,
            // so it must not stay on the material after the draw.
            mat->SetTexture(Ids().mainTex, srcTex);
            mat->SetVector(Ids().mainTexTexel, Vec4(1.f / src.w, 1.f / src.h, float(src.w), float(src.h)));
            ok = UseMaterial(mat, pass, dst, Mat4(1), r);
            mat->SetTexture(Ids().mainTex, nullptr);
            if (ok) {
                EnsureGpuObjects();
                glBindVertexArray(_vao);
                glDrawArrays(GL_TRIANGLES, 0, 3);
            }
        } else if (r) {
            UseMaterial(mat, pass, dst, Mat4(1), r);
        }
        Bind(_current);
    }
    // GL runs commands in the order issued, so the copy can go back to the pool before the GPU has
    // read it.
    if (copy) _pool->Release(copy);
    if (r) {
        // The built-in copy is recorded without a material name, which tells it apart from a
        // caller's material.
        if (!b.material) rec.material.clear();
        rec.skipped = !ok;
        _drawList->records.push_back(std::move(rec));
    }
}

// Clears colour and depth of the current target. The colour is given display-encoded: a linear
// target needs it decoded, the screen takes it as it is, and alpha is never converted.
void RenderContext::DoClear(Rgba c, const std::string& listName) {
    if (_device) {
        Rgba v = c;
        if (_current.linear) v = Rgba(SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a);
        // glClear obeys the depth mask, so after a pass with depth writes off the depth would
        // otherwise stay uncleared.
        glDepthMask(GL_TRUE);
        glClearColor(v.r, v.g, v.b, v.a);
        glClearDepthf(1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (_drawList) {
        DrawRecord rec;
        rec.kind = DrawKind::Clear;
        rec.commandList = listName;
        rec.target = _current.label;
        rec.targetWidth = _current.w;
        rec.targetHeight = _current.h;
        _drawList->records.push_back(std::move(rec));
    }
}

void RenderContext::ExecuteCommandBuffer(const CommandBuffer& cb) {
    for (const Command& c : cb.commands()) {
        if (auto* t = std::get_if<cmd::SetTarget>(&c)) {
            // Resolved once, here: a temporary requested later under the same name is not picked
            // up until the target is set again.
            _current = Resolve(t->target);
            Bind(_current);
        } else if (auto* cl = std::get_if<cmd::ClearTarget>(&c)) {
            DoClear(cl->color, cb.name());
        } else if (auto* d = std::get_if<cmd::DrawProcedural>(&c)) {
            Draw(*d, cb.name());
        } else if (auto* b = std::get_if<cmd::Blit>(&c)) {
            DoBlit(*b, cb.name());
        } else if (auto* g = std::get_if<cmd::SetGlobal>(&c)) {
            // Globals live in Shader, not in this context, so they outlast the command buffer.
            // UseMaterial reads them at each draw, so only the draws after this command see the
            // new value.
            if (g->isFloat)
                Shader::SetGlobalFloat(g->id, g->value.x);
            else
                Shader::SetGlobalVector(g->id, g->value);
        } else if (auto* gt = std::get_if<cmd::GetTemporary>(&c)) {
            std::shared_ptr<RenderTexture> rt = _device ? _pool->Get(gt->desc) : nullptr;
            std::erase_if(_temps, [&](const auto& e) {
                if (e.first != gt->nameId) return false;
                _pool->Release(e.second);
                return true;
            });
            _temps.emplace_back(gt->nameId, rt);
        } else if (auto* rl = std::get_if<cmd::ReleaseTemporary>(&c)) {
            std::erase_if(_temps, [&](const auto& e) {
                if (e.first != rl->nameId) return false;
                if (e.second) _pool->Release(e.second);
                return true;
            });
        }
    }
    if (_device) glBindFramebuffer(GL_FRAMEBUFFER, _current.fbo);
}

// Hands back to the pool what the command buffers left unreleased and forgets the names; entries
// without a texture are just dropped.
void RenderContext::ReleaseTemporaries() {
    for (auto& [id, rt] : _temps)
        if (rt) _pool->Release(rt);
    _temps.clear();
}

}  // namespace pf
