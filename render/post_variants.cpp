/*
 * Works out which final-pass shader variants the built-in contents need by blending each content's
 * look as a frame would and asking the pipeline for its keywords.
 */
#include "render/post_variants.h"

#include "contents/cont_setting.h"
#include "contents/content_json.h"
#include "contents/content_pack_list.h"
#include "platform/gfx/post_stack.h"
#include "platform/gfx/render_pipeline.h"

#include <memory>
#include <set>
#include <string>

std::vector<pf::ShaderVariantRef> PostShaderVariantsOfContents() {
    // A set, because many contents may share the same keywords and each combination is wanted
    // once.
    std::set<std::vector<std::string>> finals;
    if (auto list = LoadBuiltinContentPackList()) {
        for (ContSetting* cs : list->GetAllContSettings()) {
            // A fresh profile and stack for each content keep one look from leaking into the next.
            auto profile = std::make_shared<pf::PostProfile>();
            cs->Preparation(profile.get(), nullptr);
            pf::PostStack stack;
            stack.AddProfile(profile);
            const pf::BlendedPost post = stack.Blend();
            for (const bool upscale : {false, true})
                finals.insert(pf::RenderPipeline::FinalPassKeywords(post, upscale));
        }
    }
    // The copy that stretches a scaled-down picture to the screen.
    std::vector<pf::ShaderVariantRef> out{{"post_bloom", "", {}}, {"blit", "upscale", {}}};
    for (const auto& keywords : finals) out.push_back({"post_final", "", keywords});
    return out;
}
