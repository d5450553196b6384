#pragma once
// DrawList: what a frame drew, for tests that assert on draws without reading pixels. The
// pipeline fills it while recording is on: every clear, procedural draw and blit with its
// material, pass, counts, keywords and target, and every post effect it applied.
#include <string>
#include <string_view>
#include <vector>

namespace pf {

enum class DrawKind { Clear, Procedural, Blit, PostEffect };

struct DrawRecord {
    DrawKind kind = DrawKind::Procedural;
    std::string commandList;  // name of the command list it came from
    std::string material;     // material name (empty for plain copies and clears)
    std::string shader;
    int pass = 0;
    std::string passName;
    int vertexCount = 0;
    int instanceCount = 0;
    int submittedVertices = 0;          // of a procedural draw: vertices sent (a subset's count)
    std::vector<std::string> keywords;  // keywords of the variant drawn
    std::string target;                 // "camera", "screen", "temp:<name>" or "texture"
    int targetWidth = 0, targetHeight = 0;
    std::string effect;    // post effect name (PostEffect records)
    bool skipped = false;  // the variant did not compile, nothing reached the GPU

    bool HasKeyword(std::string_view k) const {
        for (const auto& s : keywords)
            if (s == k) return true;
        return false;
    }
};

struct DrawList {
    std::vector<DrawRecord> records;

    void Clear() { records.clear(); }
    std::vector<const DrawRecord*> Of(DrawKind kind) const {
        std::vector<const DrawRecord*> out;
        for (const auto& r : records)
            if (r.kind == kind) out.push_back(&r);
        return out;
    }
    std::vector<const DrawRecord*> Procedurals() const { return Of(DrawKind::Procedural); }
    bool HasPostEffect(std::string_view name) const {
        for (const auto& r : records)
            if (r.kind == DrawKind::PostEffect && r.effect == name) return true;
        return false;
    }
};

}  // namespace pf
