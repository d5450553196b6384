// The menu page's effects on the fluid behind it follow the page's opacity: the blur runs from the
// look's resting frost to the menu's strength, the darkening from none to -0.938; both are applied
// when a page appears without a fade, and picking a look while the menu is hidden gives the new
// look's resting frost at once.
#include "contents/content_m.h"
#include "core/ston_base.h"
#include "platform/gfx/post_profile.h"
#include "render/normal_map_blur_post_effect.h"
#include "render/ui_menu_bg_ctrlers.h"
#include "ui/ui_test_support.h"

namespace {

using namespace uitest;

class MenuBgTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        auto list = std::make_shared<ContentPackList>();
        PackClass pack;
        pack.PackID = "P";
        for (float rest : {0.3f, 0.f}) {
            auto cs = std::make_unique<ContSetting>();
            cs->SetID("rest" + std::to_string(rest));
            cs->m_MatList.resize(1);
            cs->m_NormalBlur = rest;
            pack.ContentList.push_back({list->Adopt(std::move(cs))});
        }
        list->PackList.push_back(std::move(pack));
        pf::GameObject* r = pf::GameObject::Create("Root");
        r->SetTag(StonBase::ROOT_TAG);
        cm = r->AddComponent<ContentM>();
        cm->m_PostProcess = profile;
        cm->SetContentList(list);
        holder = Holder();
        root = holder->AddComponent<CanvasGrpHRoot>();
        pf::GameObject* page = MakeRect("page", {0, 0, kW, kH}, holder);
        node = page->AddComponent<CanvasGroupH>();
        page->AddComponent<UINormalMapBlurCtrler>();
        page->AddComponent<UICtrlPostEffectBGDark>();
    }
    void TearDown() override {
        ContentM::EvtContentPicked.Reset();
        MenuTest::TearDown();
        StonBase::ResetForTests();
    }
    NormalMapBlurPostEffect Blur() {
        const pf::CustomEffectSettings* e = profile->FindCustom(NormalMapBlurPostEffect::k_Name);
        return e ? NormalMapBlurPostEffect::From(*e) : NormalMapBlurPostEffect{-1.f, -1.f};
    }
    float Gain() const { return profile->liftGammaGain.gain.w; }

    std::shared_ptr<pf::PostProfile> profile = std::make_shared<pf::PostProfile>();
    ContentM* cm = nullptr;
    pf::GameObject* holder = nullptr;
    CanvasGrpHRoot* root = nullptr;
    CanvasGroupH* node = nullptr;
};

TEST_F(MenuBgTest, BlurAndDarkeningFollowThePagesOpacity) {
    holder->SetActive(true);
    Frame();
    struct Case {
        float alpha, blur, gain;
    };
    for (const Case& c : {Case{1.f, 10.f, -0.938f}, Case{0.5f, 5.15f, -0.469f}, Case{0.f, 0.3f, 0.f}}) {
        node->SetAlpha(c.alpha);
        EXPECT_NEAR(Blur().blurAmt, c.blur, 1e-5f) << "alpha " << c.alpha;
        EXPECT_NEAR(Gain(), c.gain, 1e-5f) << "alpha " << c.alpha;
    }
    node->SetAlpha(1.f);
    EXPECT_FLOAT_EQ(Blur().NormalMapSz, 0.5f);
}

TEST_F(MenuBgTest, APageShownWithoutAFadeTakesItsEffectsAtOnce) {
    node->SetAlpha(1.f);  // fully opaque before the tree first shows
    holder->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(Blur().blurAmt, 10.f);
    EXPECT_NEAR(Gain(), -0.938f, 1e-6f);
}

TEST_F(MenuBgTest, PickingALookWhileTheMenuIsHiddenGivesItsRestingFrost) {
    node->SetAlpha(0.f);
    holder->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(Blur().blurAmt, 0.3f);
    cm->ContList()[1]->Selected();  // the "next look" button, no menu involved
    EXPECT_FLOAT_EQ(Blur().blurAmt, 0.f) << "a look without frost draws no blur";
}

}  // namespace
