// Temporary targets, storage buffers and screenshots.
#include "gfx_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using namespace pf;
using namespace gfxtest;

namespace {

// These tests need the fixture's device, because they check what is allocated, uploaded or read
// back instead of the recorded draw list alone.
class GfxResources : public GfxTest {};

TEST_F(GfxResources, PoolReusesReleasedTargetsOfTheSameDescription) {
    RenderTargetPool pool;
    const RenderTargetDesc a{32, 16, TextureFormat::RGBA8};
    auto first = pool.Get(a);
    auto second = pool.Get(a);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "two targets in use at once are distinct";
    pool.Release(first);
    EXPECT_EQ(pool.Get(a), first);
    EXPECT_NE(pool.Get({32, 16, TextureFormat::RGBA16F}), first) << "format is part of the match";
    // One each for `first`, `second` and the RGBA16F target; getting `first` again after its
    // release made nothing new.
    EXPECT_EQ(pool.created(), 3u);
    EXPECT_EQ(pool.Get({0, 16}), nullptr);

    // Unused targets go after a few frames; used ones stay.
    pool.Release(first);
    // The `<=` runs one EndFrame more than kKeepFrames, so the released target outlives its keep
    // period.
    for (int i = 0; i <= RenderTargetPool::kKeepFrames; ++i) pool.EndFrame();
    // Left are `second` and the RGBA16F target, which were never released.
    EXPECT_EQ(pool.size(), 2);
    EXPECT_EQ(pool.inUse(), 2);
}

TEST_F(GfxResources, FramesReuseTheirTargets) {
    RenderPipeline pipe(&device());
    pipe.SetRenderScale(0.5f);
    auto profile = std::make_shared<PostProfile>();
    profile->bloom.intensity = 1.f;
    pipe.postStack().AddProfile(profile);
    pipe.RenderFrame(CameraData{});
    const uint64_t afterFirst = pipe.pool().created();
    EXPECT_GT(afterFirst, 2u);  // scene target and the bloom chain
    for (int i = 0; i < 5; ++i) pipe.RenderFrame(CameraData{});
    // Five more frames create nothing, and none in use afterwards means each target went back to
    // the pool.
    EXPECT_EQ(pipe.pool().created(), afterFirst);
    EXPECT_EQ(pipe.pool().inUse(), 0);

    pipe.SetRenderScale(1.f);  // new sizes; the old ones are let go
    // These frames must outlast the pool's keep period, or half-size targets would still be
    // counted below.
    for (int i = 0; i < 6; ++i) pipe.RenderFrame(CameraData{});
    // A pipeline that never rendered at half scale gives the expected pool size, so no count is
    // written down here.
    RenderPipeline fresh(&device());
    fresh.postStack().AddProfile(profile);
    fresh.RenderFrame(CameraData{});
    EXPECT_EQ(pipe.pool().size(), fresh.pool().size());
}

TEST_F(GfxResources, StorageBufferCountsUploadsAndClampsWrites) {
    auto buf = StorageBuffer::Create(4, 16);
    ASSERT_TRUE(buf);
    EXPECT_EQ(buf->byteSize(), 64u);
    std::vector<float> data(32, 1.f);
    buf->SetData(data.data(), data.size() * sizeof(float));  // twice the size: clamped
    // The offset counts elements, not bytes: element 3 starts at byte 48 and its 16 bytes end
    // exactly at 64, while element 4 would start at 64.
    buf->SetData(data.data(), 16, 3);
    buf->SetData(data.data(), 16, 4);  // past the end: ignored
    buf->SetData(nullptr, 16);
    // The clamped write and the one to the last element count; the out-of-range and null ones do
    // not.
    EXPECT_EQ(buf->uploadCount(), 2u);
    EXPECT_EQ(StorageBuffer::Create(0, 16), nullptr);
}

TEST_F(GfxResources, ScreenshotIsWhatTheScreenShowsTopRowFirst) {
    RenderPipeline pipe(&device());
    auto mat = TriMaterial({1, 1, 0, 1});
    // Top half of the screen only.
    mat->SetBuffer(
        "_Verts",
        Verts({{-1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {-1, 0, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}}));
    LambdaFeature f;
    f.Add(RenderPassEvent::AfterClear, [&](RenderContext& ctx, const CameraData&) {
        CommandBuffer cmd;
        cmd.DrawProcedural(Mat4(1), mat.get(), mat->FindPass("opaque"), MeshTopology::Triangles, 6);
        ctx.ExecuteCommandBuffer(cmd);
    });
    pipe.AddFeature(&f);
    pipe.RenderFrame(CameraWithBackground({0, 0, 0, 1}));

    // The process id keeps test processes running at the same time off each other's file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("pf_gfx_shot_test_" + std::to_string(::getpid()) + ".png"))
            .string();
    ASSERT_TRUE(SaveScreenshot(device(), path));
    std::optional<Image> png = LoadImageFile(path);
    // Removed before the assertion, which would leave the test early and the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, kW);
    EXPECT_EQ(png->height, kH);
    // PNG is lossless, so every byte must match, alpha included.
    EXPECT_EQ(png->rgba, ReadScreen(device()).rgba);
    EXPECT_EQ(png->pixel(5, 5)[0], 255) << "the top of the picture is the top of the screen";
    EXPECT_EQ(png->pixel(5, kH - 5)[0], 0);

    EXPECT_FALSE(SaveScreenshot(device(), "/nonexistent-dir/shot.png"));
    EXPECT_FALSE(LoadImageFile("/nonexistent-dir/shot.png"));
    const uint8_t junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(LoadImageMemory(junk));
}

TEST_F(GfxResources, HeadlessScreenResizes) {
    device().Resize(40, 30);
    RenderPipeline pipe(&device());
    pipe.RenderFrame(CameraData{});
    Image img = ReadScreen(device());
    EXPECT_EQ(img.width, 40);
    EXPECT_EQ(img.height, 30);
    // At the default render scale the scene takes the screen's new size.
    EXPECT_EQ(pipe.sceneSize(), Vec2Int(40, 30));
}

}  // namespace
