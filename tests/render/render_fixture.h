#pragma once
// A drawing scene without the solver: the engine on a virtual clock, a content manager holding
// one content the test shapes, and a DrawPtcl reading a stand-in particle buffer.
#include "contents/content_m.h"
#include "contents/content_pack_list.h"
#include "core/ston_base.h"
#include "platform/gfx/post_profile.h"
#include "platform/gfx/shader.h"
#include "platform/scene/clock.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "ptcl_stand_in.h"
#include "render/draw_ptcl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class DrawScene {
public:
    explicit DrawScene(const std::function<void(ContSetting&)>& shape, double frameSeconds = 1.0 / 60.0) {
        pf::EngineConfig ec;
        ec.clock = std::make_shared<pf::VirtualClock>(frameSeconds);
        pf::Engine::Init(ec);
        StonBase::ResetForTests();
        pf::Shader::ResetGlobals();
        DrawPtcl::sAllowGlare = true;

        auto list = std::make_shared<ContentPackList>();
        auto cs = std::make_unique<ContSetting>();
        cs->SetID("test");
        cs->m_MatList.resize(1);
        // Flat beads of the stand-in records' colour unless a test gives the matcap a share.
        cs->m_MatList[0].m_ReflectionPw = 0.f;
        cs->m_BloomIntensity = 0.f;  // neutral post-processing unless a test asks otherwise
        cs->m_Vignette = 0.f;
        shape(*cs);
        content = list->Adopt(std::move(cs));
        list->PackList.push_back({"Test", "", {{content}}});

        root = pf::GameObject::Create("Root");
        root->SetTag(StonBase::ROOT_TAG);
        contentM = root->AddComponent<ContentM>();
        contentM->m_PostProcess = profile;
        contentM->SetContentList(list);
        drawer = root->AddComponent<DrawPtcl>();
        drawer->m_Mat = DrawPtcl::CreateMaterial();
    }
    ~DrawScene() {
        pf::Engine::Shutdown();
        StonBase::ResetForTests();
        DrawPtcl::sAllowGlare = true;
        ContentM::s_fallbackLastContID.clear();
    }

    void UsePtcls(std::shared_ptr<pf::GpuBuffer> buf) {
        ptcls = std::move(buf);
        drawer->SetPtclSource(ptcls.get());
    }

    std::shared_ptr<pf::PostProfile> profile = std::make_shared<pf::PostProfile>();
    std::shared_ptr<pf::GpuBuffer> ptcls;
    pf::GameObject* root = nullptr;
    ContentM* contentM = nullptr;
    ContSetting* content = nullptr;
    DrawPtcl* drawer = nullptr;
};
