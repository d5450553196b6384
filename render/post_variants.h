#pragma once
// The post-processing shader variants the shipped contents draw with, for the loading scene's
// warm-up: the bloom chain, the stretch to the screen, and the final pass once for every set of
// keywords a content's look picks (RenderPipeline::FinalPassKeywords), at full render scale and
// scaled up from a lower one.
#include "platform/gfx/shader.h"

#include <vector>

std::vector<pf::ShaderVariantRef> PostShaderVariantsOfContents();
