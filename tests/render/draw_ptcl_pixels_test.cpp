// What the particle drawing puts on a headless screen.
#include "render_fixture.h"

#include "platform/compute/compute_device.h"
#include "platform/compute/gl/gl_backend.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/render_pipeline.h"
#include "platform/gfx/screenshot.h"
#include "render/draw_ptcl_pass.h"
#include "render/normal_map_blur_pass.h"
#include "render/normal_map_blur_post_effect.h"
#include "screen/sc_size_m.h"
#include "support/test_gl.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace pf;

namespace {

constexpr int kW = 90, kH = 200;
constexpr float kHalfH = 10.f, kHalfW = kHalfH * kW / kH;

class DrawPtclPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_device =
            GfxDevice::Create({.headless = true, .width = kW, .height = kH, .es = TestWantsGles()}, &s_error);
    }
    static void TearDownTestSuite() { s_device.reset(); }
    void SetUp() override {
        if (!s_device) GTEST_SKIP() << "no headless GL: " << s_error;
    }
    void TearDown() override {
        if (s_device) {
            EXPECT_EQ(s_device->DrainErrors(), 0);
        }
    }

    // One engine frame and one rendered frame of the scene with an orthographic camera over
    // the simulation units.
    Image Render(DrawScene& scene, Rgba bg, float renderScale = 1.f, DrawList* list = nullptr) {
        (void)scene;
        Engine::Step();
        RenderPipeline pipe(s_device.get());
        pipe.SetRenderScale(renderScale);
        pipe.SetRecordDrawList(list != nullptr);
        DrawPtclRenderFeature feature;
        pipe.AddFeature(&feature);
        CameraData cam;
        cam.backgroundColor = bg;
        cam.projection = glm::ortho(-kHalfW, kHalfW, -kHalfH, kHalfH, -10.f, 10.f);
        pipe.RenderFrame(cam);
        pipe.RemoveFeature(&feature);
        if (list) *list = pipe.drawList();
        return ReadScreen(*s_device);
    }
    static std::array<int, 3> Px(const Image& img, int x, int y) {
        const uint8_t* p = img.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    static inline std::unique_ptr<GfxDevice> s_device;
    static inline std::string s_error;
};

// One large particle in the middle of the screen.
std::shared_ptr<GpuBuffer> CentreBead(Vec4 color) {
    return MakePtclBuffer({{{0.f, 0.f}, 2.5f, color}});
}

TEST_F(DrawPtclPixels, BackgroundShowsWhereNoParticleIs) {
    DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = false; });
    scene.UsePtcls(CentreBead({1.f, 0.2f, 0.1f, 1.f}));
    const Rgba bg{0.2f, 0.4f, 0.6f, 1.f};
    const Image img = Render(scene, bg);
    for (auto [x, y] : {std::pair{1, 1}, {kW - 2, 1}, {1, kH - 2}, {kW - 2, kH - 2}}) {
        const auto p = Px(img, x, y);
        EXPECT_NEAR(p[0], 51, 2);
        EXPECT_NEAR(p[1], 102, 2);
        EXPECT_NEAR(p[2], 153, 2);
    }
    const auto centre = Px(img, kW / 2, kH / 2);
    EXPECT_GT(centre[0], 150) << "the bead is drawn over the middle";
    EXPECT_LT(centre[2], 120);
}

TEST_F(DrawPtclPixels, ABeadIsRoundWithASoftEdgeAndShowsTheMatcapHighlight) {
    // Flat white on black: along each axis the edge fades over a pixel or two, never a hard step,
    // and the four axis edges lie at the same distance (round, not a polygon).
    DrawScene flat([](ContSetting& cs) { cs.m_UseGlare = false; });
    flat.UsePtcls(CentreBead({1.f, 1.f, 1.f, 1.f}));
    const Image img = Render(flat, {0, 0, 0, 1});
    const int cx = kW / 2, cy = kH / 2;
    std::vector<int> edges;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        int soft = 0, edge = -1;
        for (int r = 0; r < 40; ++r) {
            const int v = Px(img, cx + dx * r, cy + dy * r)[0];
            if (v > 15 && v < 230) ++soft;
            if (edge < 0 && v < 128) edge = r;
        }
        EXPECT_GE(soft, 1) << "intermediate values at the edge";
        EXPECT_LE(soft, 4) << "an edge of about a pixel";
        edges.push_back(edge);
    }
    for (int e : edges) EXPECT_NEAR(e, edges[0], 1);
    // The diagonal reaches as far as the axes: a circle, where a pentagon would not.
    int diag = -1;
    for (int r = 0; r < 40 && diag < 0; ++r)
        if (Px(img, cx + r, cy + r)[0] < 128) diag = r;
    EXPECT_NEAR(diag * std::sqrt(2.f), float(edges[0]), 1.5f);

    // With the matcap's share on (the default sphere, lit from the upper left) the bead's
    // brightest spot sits in its upper left quarter and stands far above its lower right.
    DrawScene lit([](ContSetting& cs) {
        cs.m_UseGlare = false;
        cs.m_MatList[0].m_ReflectionPw = 1.f;
        cs.m_MatList[0].m_ReflectionTint = {1.f, 1.f, 1.f, 1.f};
    });
    lit.UsePtcls(CentreBead({0.6f, 0.6f, 0.6f, 1.f}));
    const Image shaded = Render(lit, {0, 0, 0, 1});
    int best = -1, bx = 0, by = 0;
    for (int y = cy - 20; y <= cy + 20; ++y)
        for (int x = cx - 20; x <= cx + 20; ++x)
            if (int v = Px(shaded, x, y)[0]; v > best) best = v, bx = x, by = y;
    EXPECT_LT(bx, cx) << "highlight on the left";
    EXPECT_LT(by, cy) << "highlight at the top (the picture runs top row first)";
    EXPECT_GT(best, Px(shaded, cx + 12, cy + 12)[0] + 60);

    // A deep blue tint colours the bead but not the key light's reflection: the highlight is
    // white, where the tint alone would leave it blue.
    DrawScene blue([](ContSetting& cs) {
        cs.m_UseGlare = false;
        cs.m_MatList[0].m_ReflectionPw = 1.f;
        cs.m_MatList[0].m_ReflectionTint = {0.1f, 0.25f, 1.f, 1.f};
    });
    blue.UsePtcls(CentreBead({0.02f, 0.05f, 0.3f, 1.f}));
    const Image tinted = Render(blue, {0, 0, 0, 1});
    std::array<int, 3> top{0, 0, 0};
    for (int y = cy - 20; y <= cy + 20; ++y)
        for (int x = cx - 20; x <= cx + 20; ++x)
            if (auto c = Px(tinted, x, y); c[0] + c[1] + c[2] > top[0] + top[1] + top[2]) top = c;
    EXPECT_GT(top[0], top[2] * 3 / 4) << "the highlight is near white";
    const auto body = Px(tinted, cx + 8, cy + 8);
    EXPECT_GT(body[2], body[0] * 2) << "the body keeps its tint";
}

TEST_F(DrawPtclPixels, AdditiveAndNormalBlendingDiffer) {
    const Rgba bg{0.f, 0.f, 0.6f, 1.f};
    std::array<int, 3> got[2];
    for (int add = 0; add < 2; ++add) {
        DrawScene scene([&](ContSetting& cs) {
            cs.m_UseGlare = false;
            cs.m_BlendAdd = add == 1;
        });
        scene.UsePtcls(CentreBead({0.8f, 0.f, 0.f, 0.5f}));
        got[add] = Px(Render(scene, bg), kW / 2, kH / 2);
    }
    // Half red over blue keeps half the blue; adding red keeps all of it.
    EXPECT_GT(got[0][0], 60);
    EXPECT_GT(got[1][0], 60);
    EXPECT_GT(got[1][2], got[0][2] + 25) << "additive keeps the background under the bead";
    EXPECT_NEAR(got[1][2], 153, 3);
}

TEST_F(DrawPtclPixels, GlareAddsLightAroundTheBead) {
    std::array<int, 3> edge[2];
    for (int glare = 0; glare < 2; ++glare) {
        DrawScene scene([&](ContSetting& cs) {
            cs.m_UseGlare = glare == 1;
            cs.m_GlarePw = 0.5f;
            cs.m_GlareSz = 2.f;
        });
        scene.UsePtcls(MakePtclBuffer({{{0.f, 0.f}, 1.5f, {1.f, 1.f, 1.f, 1.f}}}));
        // Just outside the bead, inside the halo.
        edge[glare] = Px(Render(scene, {0, 0, 0, 1}), kW / 2, kH / 2 - int(2.1f * kH / (2 * kHalfH)));
    }
    EXPECT_LE(edge[0][0], 2);
    EXPECT_GT(edge[1][0], 20);
}

// The draws keep the shapes' vertex counts but submit only the corners that make pixels: a
// bead's triangle, a star's square, and glare only where a bead glints.
TEST_F(DrawPtclPixels, DrawsSubmitOnlyTheCornersThatMakePixelsAndGlareOnlyWhereABeadGlints) {
    const Vec4 turnedAway{0.7071068f, 0.f, 0.f, 0.7071068f};  // faces down: no glint
    for (const bool star : {false, true}) {
        DrawScene scene([&](ContSetting& cs) {
            cs.m_UseGlare = true;
            cs.m_GlarePw = 0.5f;
            cs.m_GlareSz = 2.f;
            cs.m_WakePw = 0.f;  // the beads' and the glare's draws alone
            cs.m_PtclShape = star ? ContSetting::PtclShape::Star : ContSetting::PtclShape::Pentagon;
        });
        scene.UsePtcls(MakePtclBuffer({{{0.f, 5.f}, 1.5f, {1.f, 1.f, 1.f, 1.f}},
                                       {{0.f, -5.f}, 1.5f, {1.f, 1.f, 1.f, 1.f}, {0.f, 0.f}, turnedAway}}));
        DrawList list;
        const Image img = Render(scene, {0, 0, 0, 1}, 1.f, &list);
        const auto draws = list.Procedurals();
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0]->vertexCount, star ? 24 : 18);
        EXPECT_EQ(draws[0]->submittedVertices, star ? 12 : 6);
        EXPECT_EQ(draws[1]->vertexCount, 18);
        EXPECT_EQ(draws[1]->submittedVertices, 9) << "the glare of the glinting bead alone";
        // Both beads show; the halo lies just outside the glinting one only.
        const float pxPerUnit = kH / (2 * kHalfH);
        const int up = kH / 2 - int(5.f * pxPerUnit), down = kH / 2 + int(5.f * pxPerUnit);
        const int halo = int(2.1f * pxPerUnit);
        EXPECT_GT(Px(img, kW / 2, up)[0], 60);
        EXPECT_GT(Px(img, kW / 2, down)[0], 60);
        EXPECT_GT(Px(img, kW / 2, up - halo)[0], 20) << (star ? "star" : "bead");
        EXPECT_LE(Px(img, kW / 2, down + halo)[0], 2) << (star ? "star" : "bead");
    }
}

// Beads cut by the screen's edges show their inside part, whether their shape reaches a little
// past the edge or far past it (a software GL clips only the second kind).
TEST_F(DrawPtclPixels, BeadsCutByTheScreensEdgesShowTheirInsidePart) {
    struct Case {
        const char* what;
        Vec2 pos;
        float size;
        int x, y;  // a pixel inside the screen and the bead
    };
    const Case cases[] = {
        {"small, centred on the left edge", {-kHalfW, 0.f}, 0.3f, 0, kH / 2},
        {"small, centred past the top edge", {0.f, kHalfH + 0.1f}, 0.3f, kW / 2, 0},
        {"large, centred past the left edge", {-kHalfW - 0.5f, 3.f}, 1.5f, 0, kH / 2 - 30},
    };
    for (const Case& c : cases) {
        DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = false; });
        scene.UsePtcls(MakePtclBuffer({{c.pos, c.size, {1.f, 1.f, 1.f, 1.f}}}));
        const Image img = Render(scene, {0, 0, 0, 1});
        EXPECT_GT(Px(img, c.x, c.y)[0], 60) << c.what;
        EXPECT_LE(Px(img, kW / 2, kH / 2)[0], 2) << c.what << ": nothing in the middle";
    }
}

// A fast bead leaves a glow where it went that stays after the bead has gone and fades with game
// time; a still bead leaves none, and a look with no wake strength draws none.
TEST_F(DrawPtclPixels, AFastBeadLeavesAWakeThatLingersAndFadesAndAStillOneLeavesNone) {
    const float pxPerUnit = kH / (2 * kHalfH);
    auto at = [&](Vec2 p) { return std::pair{int(kW / 2 + p.x * pxPerUnit), int(kH / 2 - p.y * pxPerUnit)}; };
    const Vec2 still{-2.f, 5.f}, fast{2.f, -5.f};
    for (const float pw : {1.f, 0.f}) {
        DrawScene scene([pw](ContSetting& cs) {
            cs.m_UseGlare = false;
            cs.m_WakePw = pw;
            cs.m_WakeTime = 0.5f;
            cs.m_WakeColor = {1.f, 1.f, 1.f, 1.f};
        });
        scene.UsePtcls(MakePtclBuffer(
            {{still, 0.5f, {1.f, 1.f, 1.f, 1.f}}, {fast, 0.5f, {1.f, 1.f, 1.f, 1.f}, {20.f, 0.f}}}));
        for (int i = 0; i < 30; ++i) Render(scene, {0, 0, 0, 1});
        // Both beads leave the screen.
        scene.UsePtcls(MakePtclBuffer({{{0.f, 100.f}, 0.5f, {1.f, 1.f, 1.f, 1.f}}}));
        const Image after = Render(scene, {0, 0, 0, 1});
        for (int i = 0; i < 29; ++i) Render(scene, {0, 0, 0, 1});
        const Image later = Render(scene, {0, 0, 0, 1});
        const auto [fx, fy] = at(fast);
        const auto [sx, sy] = at(still);
        if (pw == 0.f) {
            EXPECT_LE(Px(after, fx, fy)[0], 2) << "no wake strength, no wake";
            continue;
        }
        EXPECT_GT(Px(after, fx, fy)[0], 60) << "the fast bead's wake";
        EXPECT_LE(Px(after, sx, sy)[0], 2) << "the still bead leaves nothing";
        EXPECT_LT(Px(later, fx, fy)[0], Px(after, fx, fy)[0] * 3 / 4) << "half a second later it has faded";
        EXPECT_GT(Px(later, fx, fy)[0], 2) << "but not at once";
    }
}

// Near beads flow together into one liquid: the gap between two of them fills with the surface,
// while empty screen stays background, and beads alone leave the gap open.
TEST_F(DrawPtclPixels, ASurfaceJoinsNearBeadsIntoOneLiquidAndLeavesEmptyScreenBare) {
    const std::vector<StandInPtcl> pair{{{-0.7f, 0.f}, 0.5f, {0.2f, 0.2f, 0.2f, 1.f}},
                                        {{0.7f, 0.f}, 0.5f, {0.2f, 0.2f, 0.2f, 1.f}}};
    const float pxPerUnit = kH / (2 * kHalfH);
    for (const auto mode : {ContSetting::DrawMode::Beads, ContSetting::DrawMode::Surface}) {
        const bool surface = mode == ContSetting::DrawMode::Surface;
        SCOPED_TRACE(surface ? "surface" : "beads");
        DrawScene scene([mode](ContSetting& cs) {
            cs.m_UseGlare = false;
            cs.m_WakePw = 0.f;
            cs.m_DrawMode = mode;
            cs.m_SurfaceAlpha = 1.f;
            cs.m_SurfaceColor = {1.f, 0.f, 0.f, 1.f};  // a red liquid, whatever the beads' colour
        });
        scene.UsePtcls(MakePtclBuffer(pair));
        const Image img = Render(scene, {0, 0, 0, 1});
        const auto gap = Px(img, kW / 2, kH / 2);
        const auto bead = Px(img, kW / 2 + int(0.7f * pxPerUnit), kH / 2);
        const auto away = Px(img, kW / 2, kH / 2 - int(6.f * pxPerUnit));
        EXPECT_LE(away[0], 2) << "empty screen stays background";
        if (surface) {
            EXPECT_GT(gap[0], 60) << "the liquid fills the gap";
            EXPECT_GT(bead[0], bead[1] + 40) << "the surface alone, no bead on it";
        } else {
            EXPECT_LE(gap[0], 2) << "beads alone leave the gap";
            EXPECT_NEAR(bead[0], bead[1], 10) << "a grey bead";
        }
    }
}

TEST_F(DrawPtclPixels, HalfRenderScaleRendersSmallAndStillFillsTheScreen) {
    DrawScene scene([](ContSetting& cs) {
        cs.m_UseGlare = false;
        cs.m_WakePw = 0.f;
    });
    scene.UsePtcls(CentreBead({1.f, 1.f, 1.f, 1.f}));
    DrawList list;
    const Image img = Render(scene, {0.2f, 0.4f, 0.6f, 1.f}, 0.5f, &list);
    const auto draws = list.Procedurals();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->targetWidth, kW / 2);
    EXPECT_EQ(draws[0]->targetHeight, kH / 2);
    ASSERT_EQ(img.width, kW);
    // The bead stays in the middle and the background reaches every corner of the full screen.
    EXPECT_GT(Px(img, kW / 2, kH / 2)[0], 200);
    for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
        EXPECT_NEAR(Px(img, x, y)[2], 153, 3);
}

TEST_F(DrawPtclPixels, MotionBlurStretchesTheBeadBehindItsVelocity) {
    // Moving right: the smear reaches to the left of the bead, not to its right.
    DrawScene scene([](ContSetting& cs) {
        cs.m_UseGlare = false;
        cs.m_MotionBlur = 1.f;
    });
    scene.UsePtcls(MakePtclBuffer({{{0.f, 0.f}, 1.f, {1.f, 1.f, 1.f, 1.f}, {200.f, 0.f}}}));
    for (int i = 0; i < 3; ++i) Engine::Step();  // 4 frames of frame time: a long smear
    const Image img = Render(scene, {0, 0, 0, 1});
    const float pxPerUnit = kH / (2 * kHalfH);
    const int behind = kW / 2 - int(2.5f * pxPerUnit), ahead = kW / 2 + int(2.5f * pxPerUnit);
    EXPECT_GT(Px(img, behind, kH / 2)[0], 20);
    EXPECT_LE(Px(img, ahead, kH / 2)[0], 2);
}

TEST_F(DrawPtclPixels, ParticlesAreCopiedOncePerRenderedFrame) {
    DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = true; });
    scene.UsePtcls(MakePtclBuffer(50));
    Render(scene, {0, 0, 0, 1});
    EXPECT_EQ(scene.drawer->ptclUploads(), 1u);
    // Two cameras and a glare draw in the next frame: still one copy.
    Engine::Step();
    RenderPipeline pipe(s_device.get());
    DrawPtclRenderFeature feature;
    pipe.AddFeature(&feature);
    std::vector<CameraData> cams(2);
    pipe.RenderFrame(cams);
    pipe.RemoveFeature(&feature);
    EXPECT_EQ(scene.drawer->ptclUploads(), 2u);
}

// On the GL compute backend the drawer reads the particles' own buffer: no copy. A content that
// draws half of them gets the same half a copy would put first (the shader picks them by
// identity), so the picture is the same, bead for bead.
TEST_F(DrawPtclPixels, DrawsStraightFromAGpuBufferTheSameShareAsACopy) {
    constexpr int kCols = 8, kRows = 16;
    std::vector<StandInPtcl> beads;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            beads.push_back({{-kHalfW + 2.f * kHalfW * (float(c) + 0.5f) / kCols,
                              -kHalfH + 2.f * kHalfH * (float(r) + 0.5f) / kRows},
                             0.3f,
                             {1.f, 1.f, 1.f, 1.f}});
    Image shots[2];
    uint64_t uploads[2] = {};
    for (int gpu = 0; gpu < 2; ++gpu) {
        if (gpu) {
            std::string error;
            std::unique_ptr<GlBackend> gl = GlBackend::Create(&error);
            ASSERT_TRUE(gl) << error;
            ComputeDevice::Init(std::move(gl));
        } else {
            ComputeDevice::Init({ComputeBackendKind::Cpu, 1});
        }
        DrawScene scene([](ContSetting& cs) {
            cs.m_UseGlare = false;
            cs.m_Density = 0.5f;
        });
        scene.UsePtcls(MakePtclBuffer(beads));
        shots[gpu] = Render(scene, {0, 0, 0, 1});
        uploads[gpu] = scene.drawer->ptclUploads();
    }
    ComputeDevice::Shutdown();
    EXPECT_EQ(uploads[0], 1u) << "the CPU backend's particles are copied";
    EXPECT_EQ(uploads[1], 0u) << "the GPU backend's are drawn where they are";
    int lit[2] = {}, differing = 0;
    for (const StandInPtcl& b : beads) {
        const int x = int((b.pos.x / kHalfW * 0.5f + 0.5f) * kW),
                  y = int((b.pos.y / kHalfH * 0.5f + 0.5f) * kH);
        for (int k = 0; k < 2; ++k) lit[k] += Px(shots[k], x, y)[0] > 60 ? 1 : 0;
        differing += Px(shots[0], x, y) != Px(shots[1], x, y) ? 1 : 0;
    }
    EXPECT_EQ(lit[0], kCols * kRows / 2);
    EXPECT_EQ(lit[1], kCols * kRows / 2);
    EXPECT_EQ(differing, 0) << "the same beads, drawn alike";
}

// A far bead never covers a near one, whichever comes first in the buffer, on the copy and
// straight from the solver's buffer: a small near red bead over a large far green one.
TEST_F(DrawPtclPixels, NearBeadsCoverFarOnesWhateverTheBufferOrderOnEitherBackend) {
    const StandInPtcl nearRed{{0.f, 0.f}, 1.f, {1.f, 0.f, 0.f, 1.f}, {}, {0.f, 0.f, 0.f, 1.f}, 0.95f};
    const StandInPtcl farGreen{{0.f, 0.f}, 2.5f, {0.f, 1.f, 0.f, 1.f}, {}, {0.f, 0.f, 0.f, 1.f}, 0.05f};
    for (int gpu = 0; gpu < 2; ++gpu) {
        if (gpu) {
            std::string error;
            std::unique_ptr<GlBackend> gl = GlBackend::Create(&error);
            ASSERT_TRUE(gl) << error;
            ComputeDevice::Init(std::move(gl));
        } else {
            ComputeDevice::Init({ComputeBackendKind::Cpu, 1});
        }
        for (const bool nearFirst : {true, false}) {
            SCOPED_TRACE(std::string(gpu ? "solver's buffer" : "copy") +
                         (nearFirst ? ", near first" : ", far first"));
            DrawScene scene([](ContSetting& cs) {
                cs.m_UseGlare = false;
                cs.m_MatList[0].m_ReflectionPw = 0.f;  // the beads' own colours alone
            });
            scene.UsePtcls(
                MakePtclBuffer(nearFirst ? std::vector{nearRed, farGreen} : std::vector{farGreen, nearRed}));
            const Image img = Render(scene, {0, 0, 0, 1});
            EXPECT_EQ(scene.drawer->ptclUploads(), gpu ? 0u : 1u);
            const auto centre = Px(img, kW / 2, kH / 2);
            EXPECT_GT(centre[0], 150) << "the near bead on top";
            EXPECT_LT(centre[1], 30);
            EXPECT_GT(Px(img, kW / 2 + 17, kH / 2)[1], 150) << "the far bead around it";
        }
        ComputeDevice::Shutdown();
    }
}

// A crowd of overlapping beads of every depth, size, colour and turn looks the same drawn
// straight from the solver's buffer as through the copy: within a few levels on average (the
// two order beads of nearly the same depth differently, nothing else).
TEST_F(DrawPtclPixels, ACrowdDrawnFromTheSolversBufferLooksLikeTheCopy) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    std::vector<StandInPtcl> crowd(3000);
    for (StandInPtcl& b : crowd) {
        b.pos = {(u(rng) * 2.f - 1.f) * kHalfW, (u(rng) * 2.f - 1.f) * kHalfH};
        b.size = 0.1f + 0.4f * u(rng);
        b.color = {u(rng), u(rng), u(rng), 1.f};
        b.velocity = {u(rng) * 4.f - 2.f, u(rng) * 4.f - 2.f};
        b.quaternion = glm::normalize(Vec4(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f));
        b.zShift = u(rng);
    }
    Image shots[2];
    for (int gpu = 0; gpu < 2; ++gpu) {
        if (gpu) {
            std::string error;
            std::unique_ptr<GlBackend> gl = GlBackend::Create(&error);
            ASSERT_TRUE(gl) << error;
            ComputeDevice::Init(std::move(gl));
        } else {
            ComputeDevice::Init({ComputeBackendKind::Cpu, 1});
        }
        DrawScene scene([](ContSetting& cs) {
            cs.m_UseGlare = true;
            cs.m_GlarePw = 0.3f;
            cs.m_ZShift = 0.3f;
        });
        scene.UsePtcls(MakePtclBuffer(crowd));
        shots[gpu] = Render(scene, {0.1f, 0.1f, 0.2f, 1});
        ComputeDevice::Shutdown();
    }
    double sum = 0.0;
    for (size_t i = 0; i < shots[0].rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(shots[0].rgba[i]) - int(shots[1].rgba[i]));
    EXPECT_LE(sum / (double(kW) * kH * 3.0), 3.0);
}

TEST_F(DrawPtclPixels, FrostedGlassBlurSpreadsTheBeadIntoItsSurroundings) {
    ScSizeM::ScrnW = float(kW);
    ScSizeM::ScrnH = float(kH);
    ScSizeM::SqrtScrnPixels = std::sqrt(float(kW * kH));
    int outside[2];
    for (int on = 0; on < 2; ++on) {
        DrawScene scene([](ContSetting& cs) { cs.m_UseGlare = false; });
        scene.UsePtcls(CentreBead({1.f, 1.f, 1.f, 1.f}));
        Engine::Step();
        RenderPipeline pipe(s_device.get());
        NormalMapBlurPostEffect::RegisterDefaults(pipe.postStack());
        auto profile = std::make_shared<PostProfile>();
        NormalMapBlurPostEffect{on ? 20.f : 0.f, 1.f}.WriteTo(NormalMapBlurPostEffect::FindOrAdd(*profile));
        pipe.postStack().AddProfile(profile);
        DrawPtclRenderFeature draw;
        NormalMapBlurRenderFeature blur(
            {RenderPassEvent::BeforePostProcessing, NormalMapBlurRenderFeature::CreateMaterial()});
        pipe.AddFeature(&draw);
        pipe.AddFeature(&blur);
        CameraData cam;
        cam.backgroundColor = {0, 0, 0, 1};
        cam.projection = glm::ortho(-kHalfW, kHalfW, -kHalfH, kHalfH, -10.f, 10.f);
        pipe.RenderFrame(cam);
        pipe.RemoveFeature(&blur);
        pipe.RemoveFeature(&draw);
        // Just beside the bead's right corner.
        outside[on] = Px(ReadScreen(*s_device), kW / 2 + 27, kH / 2)[0];
    }
    ScSizeM::ResetStatics();
    EXPECT_LE(outside[0], 2);
    EXPECT_GT(outside[1], 10) << "the blur reaches past the bead's edge";
}

}  // namespace
