// What reaches the screen, read back from a headless device.
#include "gfx_fixture.h"

#include "platform/gfx/index_buffer.h"
#include "platform/gfx/vertex_buffer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pf;
using namespace gfxtest;

namespace {

class GfxPixels : public GfxTest {
protected:
    // Renders one frame whose scene pass draws `verts` with `mat`'s `pass` (only the listed ones
    // when there is a subset, the records when there are records).
    void DrawFrame(RenderPipeline& pipe, Material& mat, int pass, int vertexCount, Rgba bg = {0, 0, 0, 1},
                   const IndexBuffer* subset = nullptr, const VertexBuffer* records = nullptr) {
        LambdaFeature f;
        f.Add(RenderPassEvent::BeforePostProcessing, [&](RenderContext& ctx, const CameraData&) {
            CommandBuffer cmd("test");
            if (records)
                cmd.DrawProcedural(Mat4(1), &mat, pass, MeshTopology::Triangles, vertexCount, *records);
            else
                cmd.DrawProcedural(Mat4(1), &mat, pass, MeshTopology::Triangles, vertexCount, 1, subset);
            ctx.ExecuteCommandBuffer(cmd);
        });
        pipe.AddFeature(&f);
        pipe.RenderFrame(CameraWithBackground(bg));
        pipe.RemoveFeature(&f);
    }
    static std::array<int, 3> Px(const Image& img, int x, int y) {
        const uint8_t* p = img.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    static void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, int tol,
                           const std::string& what) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " channel " << i;
    }
};

TEST_F(GfxPixels, BackgroundColourFillsTheScreen) {
    RenderPipeline pipe(&device());
    pipe.RenderFrame(CameraWithBackground({0.2f, 0.4f, 0.6f, 1}));
    Image img = ReadScreen(device());
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    for (auto [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {kW / 2, kH / 2}})
        ExpectNear(Px(img, x, y), {51, 102, 153}, 2, "background");  // authored colour, not re-encoded
}

TEST_F(GfxPixels, ProceduralTriangleFromStorageBufferLandsWhereExpected) {
    RenderPipeline pipe(&device());
    auto mat = TriMaterial({1, 0, 0, 1});
    // Lower-left half of the screen (below the diagonal).
    mat->SetBuffer("_Verts", Verts({{-1, -1, 0, 1}, {1, -1, 0, 1}, {-1, 1, 0, 1}}));
    DrawFrame(pipe, *mat, mat->FindPass("opaque"), 3, {0, 0, 1, 1});
    Image img = ReadScreen(device());
    // Screenshot rows run top first: the bottom-left corner is (0, kH-1).
    ExpectNear(Px(img, 2, kH - 3), {255, 0, 0}, 1, "inside");
    ExpectNear(Px(img, kW - 3, 2), {0, 0, 255}, 1, "outside (top right)");
    ExpectNear(Px(img, 2, 2), {0, 0, 255}, 1, "top left is above the diagonal");
}

// A vertex subset submits the listed vertices of the procedural range (each sees its own id);
// a list naming a vertex past the range skips the draw rather than reading past the buffer.
TEST_F(GfxPixels, AVertexSubsetDrawsTheListedVerticesAndNothingPastTheRange) {
    auto mat = TriMaterial({1, 0, 0, 1});
    // Vertices 0-2: the lower-left half; 3-5: the upper-right half.
    mat->SetBuffer(
        "_Verts",
        Verts({{-1, -1, 0, 1}, {1, -1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}, {1, -1, 0, 1}}));
    auto subset = IndexBuffer::Create();
    ASSERT_TRUE(subset);
    struct Case {
        std::vector<uint32_t> ids;
        bool lowerLeft, upperRight, skipped;
    };
    for (const Case& c : {Case{{3, 4, 5}, false, true, false}, Case{{0, 1, 2, 3, 4, 5}, true, true, false},
                          Case{{3, 4, 6}, false, false, true}}) {
        subset->SetData(c.ids);
        RenderPipeline pipe(&device());
        pipe.SetRecordDrawList(true);
        DrawFrame(pipe, *mat, mat->FindPass("opaque"), 6, {0, 0, 1, 1}, subset.get());
        const Image img = ReadScreen(device());
        const std::string what = "ids up to " + std::to_string(c.ids.back());
        EXPECT_EQ(Px(img, 2, kH - 3)[0] > 128, c.lowerLeft) << what;
        EXPECT_EQ(Px(img, kW - 3, 2)[0] > 128, c.upperRight) << what;
        const auto draws = pipe.drawList().Procedurals();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->vertexCount, 6);
        EXPECT_EQ(draws[0]->submittedVertices, int(c.ids.size()));
        EXPECT_EQ(draws[0]->skipped, c.skipped) << what;
    }
}

// A long list goes to a software GL in parts: the triangles at its start and at its very end both
// draw (a part starting at the wrong place would lose the end or draw the start twice).
TEST_F(GfxPixels, ALongVertexSubsetDrawsItsFirstAndLastTriangles) {
    auto mat = TriMaterial({1, 0, 0, 1});
    mat->SetBuffer(
        "_Verts",
        Verts({{-1, -1, 0, 1}, {1, -1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}, {1, -1, 0, 1}}));
    // Zero-area triangles in between, several parts' worth.
    std::vector<uint32_t> ids(3 * 10001, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        ids[i] = i;
        ids[ids.size() - 3 + i] = 3 + i;
    }
    auto subset = IndexBuffer::Create();
    ASSERT_TRUE(subset);
    subset->SetData(ids);
    RenderPipeline pipe(&device());
    DrawFrame(pipe, *mat, mat->FindPass("opaque"), 6, {0, 0, 1, 1}, subset.get());
    const Image img = ReadScreen(device());
    ExpectNear(Px(img, 2, kH - 3), {255, 0, 0}, 1, "first triangle (lower left)");
    ExpectNear(Px(img, kW - 3, 2), {255, 0, 0}, 1, "last triangle (upper right)");
}

// Vertex records: each submitted vertex reads its own record's attributes (a float vector and an
// integer), in parts when the list is long, and a shape reaching past the target's edges lands
// where its clip-space corners put it (a software GL draws through a larger viewport then).
TEST_F(GfxPixels, VertexRecordsDrawWhereTheirAttributesPutThem) {
    struct Rec {
        Vec4 pos;
        uint32_t colour;
        uint32_t pad[3];
    };
    static constexpr VertexAttribute kLayout[] = {{0, 4, VertexAttribType::Float32, 0},
                                                  {1, 1, VertexAttribType::UInt32, 16}};
    auto square = [](float lo, float hi, uint32_t colour) {
        return std::vector<Rec>{{{lo, lo, 0, 1}, colour}, {{hi, lo, 0, 1}, colour}, {{hi, hi, 0, 1}, colour},
                                {{lo, lo, 0, 1}, colour}, {{hi, hi, 0, 1}, colour}, {{lo, hi, 0, 1}, colour}};
    };
    // The screen's pixel at clip-space (x, y).
    auto at = [](const Image& img, float x, float y) {
        return Px(img, int((x * 0.5f + 0.5f) * kW), int((0.5f - y * 0.5f) * kH));
    };
    struct Case {
        const char* what;
        std::vector<Rec> recs;
        std::vector<std::pair<Vec2, std::array<int, 3>>> expect;  // clip-space point, colour
    };
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    std::vector<Rec> longList(3 * 10001, Rec{{0, 0, 0, 1}, 1});  // zero-area triangles between the ends
    const std::vector<Rec> first = square(-0.9f, -0.5f, 0), last = square(0.5f, 0.9f, 1);
    std::copy(first.begin(), first.begin() + 3, longList.begin());
    std::copy(last.begin(), last.begin() + 3, longList.end() - 3);
    const std::vector<Case> cases = {
        {"an off-centre square",
         square(0.5f, 0.9f, 1),
         {{{0.6f, 0.6f}, red}, {{0.95f, 0.95f}, blue}, {{0.4f, 0.6f}, blue}}},
        {"a square a little past the edges",
         square(-1.05f, -0.5f, 0),
         {{{-0.99f, -0.99f}, green}, {{-0.55f, -0.55f}, green}, {{-0.45f, -0.6f}, blue}}},
        {"a triangle far past them",
         {{{-1, -1, 0, 1}, 1}, {{3, -1, 0, 1}, 1}, {{-1, 3, 0, 1}, 1}},
         {{{-0.99f, -0.99f}, red}, {{0.99f, 0.99f}, red}}},
        {"a long list's first and last triangles",
         longList,
         {{{-0.7f, -0.8f}, green}, {{0.8f, 0.6f}, red}, {{-0.8f, -0.7f}, blue}, {{0.0f, 0.6f}, blue}}},
    };
    auto mat = std::make_shared<Material>(ShaderLibrary::Default().Find("test_records"));
    auto records = VertexBuffer::Create(sizeof(Rec), kLayout);
    ASSERT_TRUE(records);
    for (const Case& c : cases) {
        records->SetData(c.recs.data(), int(c.recs.size()));
        RenderPipeline pipe(&device());
        pipe.SetRecordDrawList(true);
        DrawFrame(pipe, *mat, mat->FindPass("opaque"), int(c.recs.size()) * 2, {0, 0, 1, 1}, nullptr,
                  records.get());
        const Image img = ReadScreen(device());
        for (const auto& [p, want] : c.expect)
            ExpectNear(at(img, p.x, p.y), want, 1,
                       std::string(c.what) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        const auto draws = pipe.drawList().Procedurals();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->vertexCount, int(c.recs.size()) * 2) << c.what;
        EXPECT_EQ(draws[0]->submittedVertices, int(c.recs.size())) << c.what;
        EXPECT_FALSE(draws[0]->skipped) << c.what;
    }
}

TEST_F(GfxPixels, AdditiveAndNormalBlendingDiffer) {
    struct Case {
        const char* pass;
        std::array<int, 3> expect;
    } cases[] = {
        {"normal", {Encoded(0.5f), 0, Encoded(0.5f)}},  // half red over blue
        {"add", {Encoded(0.5f), 0, 255}},               // blue stays, half red added
    };
    for (const auto& c : cases) {
        RenderPipeline pipe(&device());
        auto mat = TriMaterial({1, 0, 0, 0.5f});
        mat->SetBuffer("_Verts", Verts(FullScreenQuad()));
        DrawFrame(pipe, *mat, mat->FindPass(c.pass), 6, {0, 0, 1, 1});
        ExpectNear(Px(ReadScreen(device()), kW / 2, kH / 2), c.expect, 2, c.pass);
    }
}

TEST_F(GfxPixels, HalfRenderScaleDrawsSmallAndFillsTheScreen) {
    RenderPipeline pipe(&device());
    pipe.SetRenderScale(0.5f);
    pipe.SetRecordDrawList(true);
    auto mat = TriMaterial({0, 1, 0, 1});
    mat->SetBuffer("_Verts", Verts({{-1, -1, 0, 1}, {1, -1, 0, 1}, {-1, 1, 0, 1}}));
    DrawFrame(pipe, *mat, mat->FindPass("opaque"), 3, {1, 0, 0, 1});

    auto draws = pipe.drawList().Procedurals();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->targetWidth, kW / 2);
    EXPECT_EQ(draws[0]->targetHeight, kH / 2);
    Image img = ReadScreen(device());
    ASSERT_EQ(img.width, kW);
    ASSERT_EQ(img.height, kH);
    // Scaled up over the whole screen, not stuck in a corner.
    ExpectNear(Px(img, kW - 1, 0), {255, 0, 0}, 1, "top right background");
    ExpectNear(Px(img, 1, kH - 2), {0, 255, 0}, 1, "bottom left triangle");
    ExpectNear(Px(img, kW - 4, kH - 2), {0, 255, 0}, 1, "bottom right end of the triangle");
    ExpectNear(Px(img, 1, 10), {0, 255, 0}, 1, "top left end of the triangle");
}

TEST_F(GfxPixels, KeywordVariantsCompileOnDemandAndDiffer) {
    RenderPipeline pipe(&device());
    auto mat = TriMaterial({1, 0, 0, 1});
    mat->SetBuffer("_Verts", Verts(FullScreenQuad()));
    const int opaque = mat->FindPass("opaque");
    DrawFrame(pipe, *mat, opaque, 6);
    ExpectNear(Px(ReadScreen(device()), 5, 5), {255, 0, 0}, 1, "keyword off");
    const int before = mat->shader()->compiledVariantCount();
    mat->EnableKeyword("TINT_GREEN");
    DrawFrame(pipe, *mat, opaque, 6);
    ExpectNear(Px(ReadScreen(device()), 5, 5), {0, 255, 0}, 1, "material keyword on");
    mat->DisableKeyword("TINT_GREEN");
    Shader::EnableKeyword("TINT_GREEN");  // a global keyword selects the same variant
    DrawFrame(pipe, *mat, opaque, 6);
    ExpectNear(Px(ReadScreen(device()), 5, 5), {0, 255, 0}, 1, "global keyword on");
    EXPECT_EQ(mat->shader()->compiledVariantCount(),
              before + 1);  // one new variant, cached for the global case

    // Warm-up compiles ahead; drawing that variant later adds nothing.
    const ShaderVariantRef list[] = {
        {"test_tri", "add", {"TINT_GREEN"}}, {"test_tri", "add", {}}, {"missing_shader", "", {}}};
    EXPECT_EQ(WarmUpShaders(list), 1);  // only the missing shader fails
    const int warmed = mat->shader()->compiledVariantCount();
    DrawFrame(pipe, *mat, mat->FindPass("add"), 6);
    EXPECT_EQ(mat->shader()->compiledVariantCount(), warmed);
}

TEST_F(GfxPixels, ShaderThatDoesNotCompileSkipsItsDrawOnly) {
    RenderPipeline pipe(&device());
    pipe.SetRecordDrawList(true);
    auto broken = ShaderLibrary::Default().Find("test_broken");
    ASSERT_NE(broken, nullptr);  // parses; fails when compiled
    Material bad(broken);
    DrawFrame(pipe, bad, 0, 3, {0, 0, 1, 1});
    EXPECT_NE(broken->lastError().find("undefined_symbol"), std::string::npos) << broken->lastError();
    ASSERT_EQ(pipe.drawList().Procedurals().size(), 1u);
    EXPECT_TRUE(pipe.drawList().Procedurals()[0]->skipped);
    ExpectNear(Px(ReadScreen(device()), kW / 2, kH / 2), {0, 0, 255}, 1, "frame still drawn");
}

// A bright square in the middle of a black screen, with post-processing from `profile`.
class GfxPost : public GfxPixels {
protected:
    Image Render(const PostProfile& profile, Rgba bg, bool square, float scale = 1.f) {
        RenderPipeline pipe(&device());
        pipe.SetRecordDrawList(true);
        pipe.SetRenderScale(scale);
        pipe.postStack().AddProfile(std::make_shared<PostProfile>(profile));
        auto mat = TriMaterial({1, 1, 1, 1});
        const float s = 0.1f;
        mat->SetBuffer(
            "_Verts",
            Verts(
                {{-s, -s, 0, 1}, {s, -s, 0, 1}, {s, s, 0, 1}, {-s, -s, 0, 1}, {s, s, 0, 1}, {-s, s, 0, 1}}));
        DrawFrame(pipe, *mat, mat->FindPass("opaque"), square ? 6 : 0, bg);
        effects = pipe.drawList();
        return ReadScreen(device());
    }
    static PostProfile Neutral() {
        PostProfile p;
        p.bloom.intensity = 0;
        return p;
    }
    DrawList effects;
};

TEST_F(GfxPost, BloomSpreadsABrightSpot) {
    PostProfile bloom = Neutral();
    bloom.bloom.intensity = 2.f;
    bloom.bloom.threshold = 0.5f;
    bloom.bloom.scatter = 0.7f;
    const int x = kW / 2, y = kH / 2 - 14;  // outside the square (which is ±3 px wide here)
    Image plain = Render(Neutral(), {0, 0, 0, 1}, true);
    EXPECT_EQ(Px(plain, x, y)[0], 0);
    Image glow = Render(bloom, {0, 0, 0, 1}, true);
    EXPECT_TRUE(effects.HasPostEffect("Bloom"));
    EXPECT_GT(Px(glow, x, y)[0], 10) << "light reaches beyond the spot";
    EXPECT_GT(Px(glow, kW / 2, kH / 2)[0], 250);
    // A dim scene below the threshold does not bloom.
    Image dim = Render(bloom, {0.3f, 0.3f, 0.3f, 1}, false);
    ExpectNear(Px(dim, x, y), {Encoded(0.073f), Encoded(0.073f), Encoded(0.073f)}, 3, "below threshold");
}

TEST_F(GfxPost, ColourEffectsChangeTheImage) {
    struct Case {
        const char* name;
        void (*set)(PostProfile&);
        void (*check)(const Image&);
    } cases[] = {
        {"vignette darkens the corners only", [](PostProfile& p) { p.vignette.intensity = 1.f; },
         [](const Image& img) {
             EXPECT_LT(Px(img, 0, 0)[0], 40);
             EXPECT_NEAR(Px(img, kW / 2, kH / 2)[0], 204, 3);
         }},
        {"saturation -100 gives grey", [](PostProfile& p) { p.colorAdjustments.saturation = -100.f; },
         [](const Image& img) {
             auto c = Px(img, kW / 2, kH / 2);
             EXPECT_NEAR(c[0], c[1], 1);
             EXPECT_NEAR(c[1], c[2], 1);
             EXPECT_GT(c[0], 60);
         }},
        {"negative gain offset darkens everything",
         [](PostProfile& p) { p.liftGammaGain.gain = Vec4(0, 0, 0, -0.938f); },
         [](const Image& img) { EXPECT_LT(Px(img, kW / 2, kH / 2)[0], Encoded(0.604f * 0.07f) + 3); }},
        {"exposure +1 doubles linear light", [](PostProfile& p) { p.colorAdjustments.postExposure = 1.f; },
         [](const Image& img) { EXPECT_NEAR(Px(img, kW / 2, kH / 2)[2], Encoded(2 * 0.0331f), 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PostProfile p = Neutral();
        c.set(p);
        c.check(Render(p, {0.8f, 0.4f, 0.2f, 1}, false));
    }
}

// A half-size scene is graded at its own size and then stretched over the whole screen: the
// picture matches the full-size one wherever it is flat (encoded once, the vignette in place).
TEST_F(GfxPost, AHalfSizeSceneIsGradedThenFillsTheScreen) {
    PostProfile look = Neutral();
    look.vignette.intensity = 0.5f;
    look.colorAdjustments.saturation = -40.f;
    look.colorAdjustments.postExposure = 0.5f;
    const Rgba bg{0.8f, 0.4f, 0.2f, 1};
    Image full = Render(look, bg, true);
    Image half = Render(look, bg, true, 0.5f);
    const auto blits = effects.Of(DrawKind::Blit);
    ASSERT_GE(blits.size(), 2u);
    EXPECT_EQ(blits[blits.size() - 2]->targetWidth, kW / 2) << "graded at the scene's size";
    EXPECT_EQ(blits.back()->target, "screen");
    EXPECT_EQ(blits.back()->targetWidth, kW);
    for (auto [x, y] : {std::pair{kW / 2, kH / 2}, {kW / 2, kH / 2 - 20}, {kW / 4, kH / 2}, {kW / 2, 6}})
        ExpectNear(Px(half, x, y), Px(full, x, y), 3, "at " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_LT(Px(half, 0, 0)[0], Px(half, kW / 2, 6)[0]) << "corners darkened";
    EXPECT_NEAR(Px(half, kW - 1, kH - 1)[0], Px(full, kW - 1, kH - 1)[0], 8) << "the far corner is filled";
}

// A flat colour that falls between two 8-bit levels comes out as a fine mix of both (in the
// share that keeps its mean), not as one level: gradients dissolve into grain instead of bands.
// Both ways to the screen: graded at full size, and graded small and stretched.
TEST_F(GfxPost, TheEncodedPictureIsDitheredBetweenNeighbouringLevels) {
    // The final pass's encoding (LinearToSrgbFast), to find a grey that lands halfway.
    auto encoded = [](float display) {
        const float lin =
            display <= 0.04045f ? display / 12.92f : std::pow((display + 0.055f) / 1.055f, 2.4f);
        const float s1 = std::sqrt(lin), s2 = std::sqrt(s1), s3 = std::sqrt(s2);
        return (0.585122381f * s1 + 0.783140355f * s2 - 0.368262736f * s3) * 255.f;
    };
    float grey = 0.3f;
    for (float g = 0.3f; g < 0.31f; g += 0.0001f)
        if (std::abs(std::fmod(encoded(g), 1.f) - 0.5f) < std::abs(std::fmod(encoded(grey), 1.f) - 0.5f))
            grey = g;
    const int low = int(std::floor(encoded(grey)));
    for (const float scale : {1.f, 0.5f}) {
        SCOPED_TRACE(scale);
        const Image img = Render(Neutral(), {grey, grey, grey, 1}, false, scale);
        int lows = 0, highs = 0, others = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const int v = img.pixel(x, y)[1];
                (v == low ? lows : v == low + 1 ? highs : others)++;
            }
        const double share = double(highs) / double(lows + highs + others);
        EXPECT_EQ(others, 0) << "never more than the two neighbouring levels";
        EXPECT_GT(share, 0.3);
        EXPECT_LT(share, 0.7);
    }
}

TEST_F(GfxPixels, CustomEffectPassRewritesTheCameraTarget) {
    // The hook a custom post effect uses: a pass before post-processing that reads its blended
    // settings and runs the camera target through its material (in place).
    RenderPipeline pipe(&device());
    pipe.SetRecordDrawList(true);
    auto profile = std::make_shared<PostProfile>();
    profile->FindOrAddCustom("Invert").Set("amount", 1.f);
    pipe.postStack().AddProfile(profile);
    Material invert(ShaderLibrary::Default().Find("test_invert"));
    LambdaFeature f;
    f.Add(RenderPassEvent::BeforePostProcessing, [&](RenderContext& ctx, const CameraData&) {
        const CustomEffectSettings* e = ctx.post().FindCustom("Invert");
        if (!e || e->Get("amount") <= 0.f) return;
        invert.SetFloat("_Amount", e->Get("amount"));
        CommandBuffer cmd("Invert");
        cmd.Blit(RenderTargetId::CameraColor(), RenderTargetId::CameraColor(), &invert, 0);
        ctx.ExecuteCommandBuffer(cmd);
    });
    pipe.AddFeature(&f);
    pipe.RenderFrame(CameraWithBackground({1, 0, 0, 1}));
    ExpectNear(Px(ReadScreen(device()), 3, 3), {0, 255, 255}, 1, "inverted red");
    auto blits = pipe.drawList().Of(DrawKind::Blit);
    ASSERT_FALSE(blits.empty());
    EXPECT_EQ(blits[0]->commandList, "Invert");
    EXPECT_FALSE(blits[0]->skipped);
}

TEST_F(GfxPixels, UiHookDrawsOnTheFullSizeScreenAfterPostProcessing) {
    RenderPipeline pipe(&device());
    pipe.SetRenderScale(0.5f);
    pipe.SetRecordDrawList(true);
    auto profile = std::make_shared<PostProfile>();
    profile->colorAdjustments.saturation = -100.f;  // must not reach the UI
    pipe.postStack().AddProfile(profile);
    auto mat = TriMaterial({1, 0, 0, 1});
    // A one-pixel-wide column at the right edge in UI pixel space.
    const float x0 = kW - 1, x1 = kW;
    mat->SetBuffer(
        "_Verts",
        Verts({{x0, 0, 0, 1}, {x1, 0, 0, 1}, {x1, kH, 0, 1}, {x0, 0, 0, 1}, {x1, kH, 0, 1}, {x0, kH, 0, 1}}));
    pipe.SetUiHook([&](RenderContext& ctx) {
        CommandBuffer cmd("UI");
        cmd.DrawProcedural(Mat4(1), mat.get(), mat->FindPass("opaque"), MeshTopology::Triangles, 6);
        ctx.ExecuteCommandBuffer(cmd);
    });
    pipe.RenderFrame(CameraWithBackground({0, 0, 1, 1}));
    Image img = ReadScreen(device());
    ExpectNear(Px(img, kW - 1, kH / 2), {255, 0, 0}, 1, "UI column, full resolution and colour");
    auto bg = Px(img, kW - 2, kH / 2);
    EXPECT_EQ(bg[0], bg[2]) << "the scene next to it is desaturated";
    auto draws = pipe.drawList().Procedurals();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->target, "screen");
    EXPECT_EQ(draws[0]->targetWidth, kW);
}

}  // namespace
