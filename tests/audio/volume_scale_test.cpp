// The output scale (adverts and menus) and the menu duck of UIMenuSoundVol.
#include "audio/ui_menu_sound_vol.h"
#include "platform/ui/ui_tweens.h"
#include "sound_fixture.h"
#include "ui/canvas_group_h.h"

namespace {

// A hidden menu panel whose duck goes down to 0.2 over 1 s while it shows.
CanvasGroupH* DuckedPanel(pf::GameObject* canvas) {
    pf::GameObject* panel = pf::GameObject::CreateUI("menu", canvas);
    auto* node = panel->AddComponent<CanvasGroupH>();
    node->SetAlpha(0.f);
    auto* duck = panel->AddComponent<UIMenuSoundVol>();
    duck->m_MinVol = 0.2f;
    duck->m_Dur = 1.f;
    return node;
}

TEST_F(SoundSceneTest, VolByScriptFollowsAdvertAndMenu) {
    SoundVolM* v = Build().volume;
    struct Case {
        float ad, menu, dB;
    };
    const Case cases[] = {
        {0.f, 1.f, -80.f}, {1.f, 0.5f, -40.f}, {1.f, 1.f, 0.f}, {0.5f, 0.5f, -60.f}, {1.f, 0.f, -80.f}};
    for (const Case& c : cases) {
        v->SetVolAD(c.ad);
        v->SetVolMenu(c.menu);
        EXPECT_FLOAT_EQ(Param("VolByScript"), c.dB) << c.ad << " × " << c.menu;
    }
}

TEST_F(SoundSceneTest, AdvertMutesThroughItsManager) {
    // The advertising side only knows SoundVolM by name; it must find this one.
    SoundVolM* v = Build().volume;
    EXPECT_EQ(SoundVolM::ST(), v);
    SoundVolM::ST()->SetVolAD(0.f);
    EXPECT_FLOAT_EQ(Param("VolByScript"), -80.f);
}

TEST_F(SoundSceneTest, MenuDucksWhileShownAndRestoresAsSoonAsItFadesOut) {
    SoundVolM* v = Build().volume;
    CanvasGroupH* node = DuckedPanel(canvasGo);

    node->SetAlpha(1.f);  // shown
    Frame(10);            // 0.5 s of a 1 s in-out-sine fade from 1 to 0.2
    EXPECT_NEAR(v->VolMenu(), 0.6f, 0.02f);
    Frame(12);
    EXPECT_FLOAT_EQ(v->VolMenu(), 0.2f);
    EXPECT_NEAR(Param("VolByScript"), -64.f, 1e-3f);

    node->DOFade(0.f, 0.5f).SetUpdate(true).SetEase(pf::tw::Ease::Linear);
    Frame(2);
    EXPECT_EQ(v->VolMenu(), 1.f) << "the fade-out restores the sound at once";
    Frame(12);
    EXPECT_EQ(v->VolMenu(), 1.f);

    // Shown again and closed in the middle of the duck: the duck stops, nothing drifts back down.
    node->SetAlpha(1.f);
    Frame(4);
    EXPECT_LT(v->VolMenu(), 1.f);
    node->DOFade(0.f, 0.5f).SetUpdate(true).SetEase(pf::tw::Ease::Linear);
    Frame(2);
    EXPECT_EQ(v->VolMenu(), 1.f);
    Frame(30);
    EXPECT_EQ(v->VolMenu(), 1.f);
}

// A panel shown and hidden in single steps: opened and closed without a fade, or drawn once
// nearly invisible at start so that its first real opening does not stall.
TEST_F(SoundSceneTest, MenuShownAndHiddenInOneStepLeavesTheSoundUp) {
    SoundVolM* v = Build().volume;
    CanvasGroupH* node = DuckedPanel(canvasGo);
    struct Case {
        float shown;
        int frames;  // shown for; 0: hidden again before the duck's first step
    };
    for (const Case& c : {Case{1.f, 5}, Case{0.05f, 1}, Case{0.05f, 0}}) {
        node->SetAlpha(c.shown);
        Frame(c.frames);
        node->SetAlpha(0.f);
        Frame(30);
        EXPECT_EQ(v->VolMenu(), 1.f) << "shown at " << c.shown << " for " << c.frames << " frames";
    }
}

}  // namespace
