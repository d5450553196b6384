// The companions of Useful: rectangle overlap for culling, path trimming, the list and dictionary
// wrappers through JSON, and the engine-object helpers that tolerate objects already gone.
#include "core/extensions.h"

#include "core/quib_extensions.h"
#include "core/useful.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/canvas_group.h"

#include <gtest/gtest.h>

namespace {

class ExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override { pf::Engine::Init({}); }
    void TearDown() override { pf::Engine::Shutdown(); }
    // Anchors and pivot at the lower left make `pos` the corner where the rectangle starts: {50,
    // 50} with size 30 covers 50 to 80 on both axes.
    pf::RectTransform* Rect(const char* name, pf::Vec2 pos, pf::Vec2 size, pf::GameObject* parent = nullptr) {
        pf::GameObject* go = pf::GameObject::CreateUI(name, parent);
        pf::RectTransform* rt = go->rectTransform();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
};

TEST_F(ExtensionsTest, RectanglesOverlapOnlyWhenTheyShareArea) {
    pf::RectTransform* view = Rect("view", {0, 0}, {100, 100});
    struct Case {
        pf::Vec2 pos;
        bool overlaps;
    };
    // The item at {-20, 90} shares the 10 x 10 corner x 0..10, y 90..100. The one at {100, 0} only
    // touches the view's right edge, which does not count, and {0, -31} ends one unit below it.
    for (const Case& c : {Case{{50, 50}, true}, Case{{-20, 90}, true}, Case{{100, 0}, false},
                          Case{{0, -31}, false}, Case{{300, 300}, false}}) {
        pf::RectTransform* item = Rect("item", c.pos, {30, 30});
        EXPECT_EQ(Extensions::isRectOverlaps(item, view), c.overlaps) << c.pos.x << "," << c.pos.y;
        pf::Object::DestroyImmediate(item->gameObject());
    }
    // A missing rectangle counts as not overlapping, so culling code need not check first.
    EXPECT_FALSE(Extensions::isRectOverlaps(nullptr, view));
}

TEST_F(ExtensionsTest, PathsAndWrappers) {
    // The trailing slash is kept, so a file name can be appended directly. A path without a folder
    // gives an empty string.
    EXPECT_EQ(StringExtensions::WithoutLastFolder("a/b/c.txt"), "a/b/");
    EXPECT_EQ(StringExtensions::WithoutFileName("c.txt"), "");
    Serialization<std::string, int> dict;
    // The target is an ordered map, so the order written here has no bearing on the comparison
    // after the round trip.
    dict.target = {{"b", 2}, {"a", 1}};
    const std::string json = Useful::ToJson(dict);
    const auto back = Useful::JsonToData<Serialization<std::string, int>>(json);
    EXPECT_EQ(back.ToDictionary(), dict.target);
    // More keys than values: only the complete pairs come back.
    const auto cut =
        Useful::JsonToData<Serialization<std::string, int>>(R"({"keys":["x","y"],"values":[7]})");
    EXPECT_EQ(cut.ToDictionary(), (std::map<std::string, int>{{"x", 7}}));
    const auto list = Useful::JsonToData<Serialization<int>>(R"({"target":[1,2,3]})");
    EXPECT_EQ(list.ToList(), (std::vector<int>{1, 2, 3}));
    // A field of the wrong type leaves the list empty instead of failing the whole read.
    EXPECT_TRUE(Useful::JsonToData<Serialization<int>>(R"({"target":"nope"})").ToList().empty());
}

TEST_F(ExtensionsTest, EngineObjectHelpersTolerateObjectsAlreadyGone) {
    pf::GameObject* go = pf::GameObject::CreateUI("item");
    // No group was added to this object here, yet the helper returns one; asking again must return
    // that same group.
    pf::CanvasGroup* cg = Useful::GetCanvasGroup(go);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(Useful::GetCanvasGroup(go), cg) << "the same group, not a second one";
    EXPECT_EQ(Useful::GetCanvasGroup(static_cast<pf::GameObject*>(nullptr)), nullptr);
    // DestroyObj clears the pointer it is given, so a second pointer goes in and `go` keeps the
    // address for the checks below.
    pf::GameObject* ref = go;
    Useful::DestroyObj(ref);
    EXPECT_EQ(ref, nullptr);
    // Destruction is only marked at this point, which is why the object can still be queried
    // through `go`.
    EXPECT_TRUE(go->isPendingDestroy());
    pf::GameObject* again = go;
    Useful::DestroyObj(again);  // already on its way: nothing more happens
    EXPECT_EQ(again, nullptr);
    EXPECT_FALSE(Useful::IsMainSceneExist()) << "no scene named SceneMain is loaded";
}

}  // namespace
