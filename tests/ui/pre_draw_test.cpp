// Hidden menu pages drawn once, nearly invisible, soon after the scene starts.
#include "platform/scene/application.h"
#include "platform/scene/time.h"
#include "ui/ui_pre_draw.h"
#include "ui_test_support.h"

#include <map>

namespace {

using namespace uitest;

// Notes, in the late update (what the frame is drawn with), each page's opacity and whether the
// frame renders.
struct DrawnFrames : pf::Component {
    std::vector<CanvasGroupH*> pages;
    struct Seen {
        int frame;
        bool renders;
        std::vector<float> alpha;
    };
    std::vector<Seen> log;
    void LateUpdate() override {
        Seen s{pf::Time::frameCount(), pf::Application::WillCurrentFrameRender(), {}};
        for (CanvasGroupH* p : pages) s.alpha.push_back(p->alpha());
        log.push_back(std::move(s));
    }
};

class PreDrawTest : public MenuTest {
protected:
    void TearDown() override {
        pf::Application::SetRenderFrameInterval(1);
        MenuTest::TearDown();
    }
    // A menu root with pages of the given opacities, each with a hook probe, and a UIPreDraw
    // aimed at all of them. Returns the frame in which the pre-draw started.
    int Build(std::vector<float> alphas) {
        pf::GameObject* holder = Holder();
        pf::GameObject* root = MakeRect("root", {0, 0, kW, kH}, holder);
        root->AddComponent<CanvasGrpHRoot>();
        for (size_t i = 0; i < alphas.size(); ++i) {
            pf::GameObject* go = MakeRect("page" + std::to_string(i), {0, 0, kW, kH}, root);
            CanvasGroupH* page = Node(go);
            page->SetAlpha(alphas[i]);
            go->AddComponent<HookProbe>("p" + std::to_string(i));
            pages.push_back(page);
        }
        pre = root->AddComponent<UIPreDraw>();
        for (CanvasGroupH* p : pages) pre->m_Targets.emplace_back(p);
        seen = root->AddComponent<DrawnFrames>();
        seen->pages = pages;
        holder->SetActive(true);
        TakeHooks();
        Frame();
        return pf::Time::frameCount();
    }
    // Frames in which page i was drawn at the pre-draw opacity.
    std::vector<const DrawnFrames::Seen*> PreDrawn(size_t i) const {
        std::vector<const DrawnFrames::Seen*> out;
        for (const auto& s : seen->log)
            if (s.alpha[i] == UIPreDraw::PRE_DRAW_ALPHA) out.push_back(&s);
        return out;
    }

    std::vector<CanvasGroupH*> pages;
    UIPreDraw* pre = nullptr;
    DrawnFrames* seen = nullptr;
};

TEST_F(PreDrawTest, HiddenPagesAreDrawnOnceNearlyInvisibleTwoFramesAfterStart) {
    for (int interval : {1, 2, 3}) {
        SCOPED_TRACE("render every " + std::to_string(interval) + " frames");
        pf::Application::SetRenderFrameInterval(interval);
        const int start = Build({0.f, 1.f, 0.f});
        Frame(8);
        ASSERT_TRUE(pre->done());
        EXPECT_EQ(pre->preDrawn(), 2) << "the page already shown is no target";
        for (size_t i : {size_t(0), size_t(2)}) {
            const auto drawn = PreDrawn(i);
            ASSERT_FALSE(drawn.empty()) << "page " << i;
            EXPECT_EQ(drawn.front()->frame, start + 2) << "page " << i;
            // One unbroken run, over which exactly one frame is rendered: the last.
            EXPECT_EQ(drawn.back()->frame - drawn.front()->frame + 1, int(drawn.size()));
            int rendered = 0;
            for (const auto* s : drawn) rendered += s->renders ? 1 : 0;
            EXPECT_EQ(rendered, 1) << "page " << i;
            EXPECT_TRUE(drawn.back()->renders);
            EXPECT_EQ(pages[i]->alpha(), 0.f) << "hidden again";
        }
        for (const auto& s : seen->log) EXPECT_EQ(s.alpha[1], 1.f) << "frame " << s.frame;
        // The hidden pages' components saw them shown once and hidden again.
        std::map<std::string, int> hooks;
        for (const std::string& h : TakeHooks()) ++hooks[h];
        EXPECT_EQ(hooks["p0.OnShowed"], 1);
        EXPECT_EQ(hooks["p0.OnHided"], 1);
        EXPECT_EQ(hooks["p1.OnHided"], 0);
        EXPECT_EQ(hooks["p2.OnShowed"], 1);
        pages.clear();
    }
}

TEST_F(PreDrawTest, APageOpenedMeanwhileStaysOpenAndDestructionPutsTheOthersBack) {
    Build({0.f, 0.f});
    Frame(2);  // now both pages are at the pre-draw opacity
    ASSERT_EQ(pages[0]->alpha(), UIPreDraw::PRE_DRAW_ALPHA);
    pages[0]->SetAlpha(1.f);  // someone opens this one
    Frame(3);
    EXPECT_EQ(pages[0]->alpha(), 1.f);
    EXPECT_EQ(pages[1]->alpha(), 0.f);

    // Cut short: the component goes while its pages are still at the pre-draw opacity.
    pages.clear();
    Build({0.f});
    Frame(2);
    ASSERT_EQ(pages[0]->alpha(), UIPreDraw::PRE_DRAW_ALPHA);
    pf::Object::Destroy(pre);
    Frame();
    EXPECT_EQ(pages[0]->alpha(), 0.f);
    EXPECT_EQ(pages[0]->InheritedAlpha(), 0.f) << "and the page counts as hidden again";
}

}  // namespace
