// The loading scene's warm-up compiles every final-pass variant the shipped looks post-process
// with, at full render scale and scaled up: the first frame of a look compiles nothing there.
#include "render/post_variants.h"
#include "contents/cont_setting.h"
#include "contents/content_json.h"
#include "contents/content_pack_list.h"
#include "platform/gfx/render_pipeline.h"
#include "support/gl_compute.h"

#include <gtest/gtest.h>

using namespace pf;

namespace {

class PostVariants : public gltest::GlComputeTest {
protected:
    void TearDown() override {
        GlComputeTest::TearDown();
        ShaderLibrary::Default().Clear();
    }
};

TEST_F(PostVariants, EveryShippedLookPostProcessesWithVariantsCompiledAhead) {
    auto shipped = LoadBuiltinContentPackList();
    ASSERT_TRUE(shipped);
    ShaderLibrary::Default().Clear();  // nothing compiled but what the list asks for
    EXPECT_EQ(WarmUpShaders(PostShaderVariantsOfContents()), 0);
    auto final = ShaderLibrary::Default().Find("post_final");
    ASSERT_TRUE(final);
    const int warmed = final->compiledVariantCount();
    EXPECT_GE(warmed, 4) << "the looks differ in their colour steps";
    auto copy = ShaderLibrary::Default().Find("blit");
    ASSERT_TRUE(copy);
    const int copies = copy->compiledVariantCount();

    for (ContSetting* look : shipped->GetAllContSettings()) {
        auto profile = std::make_shared<PostProfile>();
        look->Preparation(profile.get(), nullptr);
        for (const float scale : {1.f, 0.5f}) {
            RenderPipeline pipe(&device());
            pipe.postStack().AddProfile(profile);
            pipe.SetRenderScale(scale);
            pipe.RenderFrame(CameraData{});
            EXPECT_EQ(final->compiledVariantCount(), warmed) << look->ID() << " at scale " << scale;
            EXPECT_EQ(copy->compiledVariantCount(), copies) << look->ID() << " at scale " << scale;
        }
    }
}

}  // namespace
