// The alert dialogs: texts from the table, the callback contract, the desktop modal's keys and
// clicks, and the back key's quit question. The shipped table and a fresh engine per test.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "core/android_backkey.h"
#include "core/ston_base.h"
#include "data/localize_m.h"
#include "platform/input/input.h"
#include "platform/input/input_hook.h"
#include "platform/native/dialog_plugin.h"
#include "platform/scene/application.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/rect_transform.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage_test_support.h"
#include "platform/ui/canvas.h"
#include "ui/dialog_m.h"

namespace {

using Answer = std::tuple<int, bool, bool>;

// Opens alert dialogs on a fresh engine for each test and checks their texts, answers, haptics and
// the quit request. A dialog is opened through DialogM and read back through DialogPlugin; its
// callback appends id, positive and closed to answers, so one list shows both the order and the
// number of callbacks. Key presses and clicks are pushed as raw input events and take effect in
// the engine step that follows.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the engine starts, so that whatever is stored during the test lands in the
        // temporary folder.
        pf::DataFolder::SetPath(dir.path());
        pf::Engine::Init();
        // Clears what an earlier test left in statics; the engine's own restart does not cover
        // these classes.
        StonBase::ResetForTests();
        AndroidBackkey::ResetForTests();
        pf::InstallInputHook();
        pf::Canvas::SetScreenSizeOverride({1080, 1920});
        pf::GameObject* go = pf::GameObject::Create("DontDestroyManager");
        lm = go->AddComponent<LocalizeM>();
        // Supplies the question that the back key asks, and so belongs before the back key
        // component that will ask it.
        DialogM::InstallBackkeyDialog();
        go->AddComponent<AndroidBackkey>();
        // The hook receives the haptic as a number. The list is static because this lambda
        // captures nothing, and so it must be emptied by hand for each test.
        DialogM::s_notification = [](int type) { s_haptics.push_back(type); };
        s_haptics.clear();
    }
    void TearDown() override {
        DialogM::s_notification = nullptr;
        pf::DialogPlugin::Reset();
        pf::Engine::Shutdown();
        pf::Input::Reset();
        pf::Canvas::SetScreenSizeOverride({0, 0});
        AndroidBackkey::ResetForTests();
        LocalizeM::ResetForTests();
        StonBase::ResetForTests();
        // The store is closed before the folder path is cleared, and while dir, a member of the
        // fixture, still exists.
        pf::KeyValueStore::CloseShared();
        pf::DataFolder::SetPath("");
    }
    DialogM::Answer recorder() {
        // Holds the fixture's address, so a dialog must not outlive the test; TearDown resets the
        // plugin while the fixture is alive.
        return [this](int id, bool positive, bool closed) { answers.emplace_back(id, positive, closed); };
    }
    static void key(pf::Key k) {
        // Press and release get a step each, so the press is seen for one full frame. A call
        // therefore advances the engine by two frames.
        pf::Input::Push(pf::InputEvent::KeyEvent(pf::InputEvent::Type::KeyDown, k));
        pf::Engine::Step();
        pf::Input::Push(pf::InputEvent::KeyEvent(pf::InputEvent::Type::KeyUp, k));
        pf::Engine::Step();
    }
    static pf::Vec2 centreOf(const char* name) {
        pf::GameObject* go = pf::GameObject::Find(name);
        // A missing button gives a point off the screen, so the click hits nothing and the test
        // fails on its answers instead of crashing.
        if (!go) return {-1, -1};
        pf::Vec3 c[4];
        go->rectTransform()->GetWorldCorners(c);
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    static void click(pf::Vec2 at) {
        using T = pf::InputEvent::Type;
        // Puts the pointer in place before the press, so that the press and the release hit the
        // same object.
        pf::Input::Push(pf::InputEvent::Mouse(T::MouseMove, 0, at));
        pf::Input::Push(pf::InputEvent::Mouse(T::MouseDown, 0, at));
        pf::Engine::Step();
        pf::Input::Push(pf::InputEvent::Mouse(T::MouseUp, 0, at));
        pf::Engine::Step();
    }

    storage_test::TempDir dir;
    LocalizeM* lm = nullptr;
    std::vector<Answer> answers;
    static inline std::vector<int> s_haptics;
};

TEST_F(DialogTest, TextsComeFromTheTableInTheCurrentLanguage) {
    lm->setLang("Japanese");
    DialogM* dm = DialogM::ST();
    // The empty braces mean no callback, and the last argument fills the version into the message.
    // A positive result is the dialog's id.
    ASSERT_GT(dm->Show2BtnFmt("PlzUpdate", DialogM::Hap::Warn, {}, {"1.3.0"}), 0);
    const pf::DialogView* v = pf::DialogPlugin::Current();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->title, lm->Get("Dlog.PlzUpdate.Ttl"));
    EXPECT_EQ(v->message, "バージョン1.3.0が公開されました。アップデートしますか？");
    EXPECT_EQ(v->positive, lm->Get("Dlog.PlzUpdate.BtnY"));
    EXPECT_EQ(v->negative, lm->Get("Dlog.PlzUpdate.BtnN"));

    // "NoNet" has no button text of its own: the spare "Dlog.OK.Btn"; no negative button.
    lm->setLang("Korean");
    DialogNoNetwork::Show();
    // Fetched again because the second dialog has replaced the first, so the old pointer must not
    // be used.
    v = pf::DialogPlugin::Current();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->positive, "확인");
    EXPECT_FALSE(v->negative);
    // One warning haptic for each of the two dialogs, although the second was opened without
    // naming one here.
    EXPECT_EQ(s_haptics, (std::vector<int>{1, 1}));
}

TEST_F(DialogTest, EveryDialogEndsWithExactlyOneCallback) {
    DialogM* dm = DialogM::ST();
    // No message text: nothing shown, 0, the haptic still plays, the callback never runs.
    EXPECT_EQ(dm->Show2Btn("NoSuchDialog", DialogM::Hap::Fail, recorder()), 0);
    EXPECT_EQ(s_haptics, (std::vector<int>{2}));
    EXPECT_FALSE(pf::DialogPlugin::Current());

    const int a = dm->Show2Btn("Exit", DialogM::Hap::None, recorder());
    const int b = dm->Show2Btn("Review", DialogM::Hap::None, recorder());  // closes a first
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    // An answer counts if its text is exactly the id of the open dialog. Junk, the closed a and b
    // with a trailing letter are ignored; then b is submitted, and the late cancel finds nothing
    // open.
    dm->OnSubmit("junk");
    dm->OnSubmit(std::to_string(a));  // already closed
    dm->OnCancel(std::to_string(b) + "x");
    dm->OnSubmit(std::to_string(b));
    dm->OnCancel(std::to_string(b));  // already answered
    const int c = dm->Show1Btn("NoNet", DialogM::Hap::None, recorder());
    // A cancel by the user gives false, false. The closed flag is kept for dialogs that the
    // program shuts, as with a and d.
    dm->OnCancel(std::to_string(c));
    const int d = dm->Show2Btn("Exit", DialogM::Hap::None, recorder());
    pf::Application::SendPause(true);  // to the background: closed by the app
    pf::Engine::Step();
    // By now the pause has already closed d, so this second close must not add another callback.
    dm->Close(d);
    EXPECT_EQ(answers,
              (std::vector<Answer>{{a, false, true}, {b, true, false}, {c, false, false}, {d, false, true}}));
    EXPECT_EQ(dm->openCount(), 0);
    // Still the single failure haptic from the start: dialogs opened with Hap::None add nothing.
    EXPECT_EQ(s_haptics, (std::vector<int>{2}));
}

TEST_F(DialogTest, TheModalAnswersKeysAndClicksOnItsButtonsOnly) {
    DialogM* dm = DialogM::ST();
    const struct {
        const char* name;
        std::function<void()> act;
        // The real id is not known until the dialog opens, so 0 stands in its place; an empty list
        // means that the dialog must stay open.
        std::vector<Answer> want;  // with the id filled in below
    } cases[] = {
        {"Enter", [] { key(pf::Key::Return); }, {{0, true, false}}},
        {"Escape", [] { key(pf::Key::Escape); }, {{0, false, false}}},
        {"click positive", [] { click(centreOf("PositiveBtn")); }, {{0, true, false}}},
        {"click negative", [] { click(centreOf("NegativeBtn")); }, {{0, false, false}}},
        {"click the backdrop",
         [] {
             // Close to the corner of the 1080 x 1920 screen, away from both buttons.
             click({5, 5});
         },
         {}},
    };
    for (const auto& c : cases) {
        answers.clear();
        const int id = dm->Show2Btn("Review", DialogM::Hap::None, recorder());
        // Before this step the buttons have no final corners, and centreOf would return a wrong
        // place.
        pf::Engine::Step();  // laid out
        c.act();
        std::vector<Answer> want = c.want;
        // Replaces the placeholder in a copy, as the case table is constant.
        for (Answer& w : want) std::get<0>(w) = id;
        EXPECT_EQ(answers, want) << c.name;
        EXPECT_EQ(pf::DialogPlugin::Current() != nullptr, want.empty()) << c.name;
        // Ends the dialog that the backdrop click left open. Closing can itself run the callback,
        // which is why answers is cleared at the top of the loop and not here.
        dm->CloseAll();
        pf::Engine::Step();
    }
}

TEST_F(DialogTest, BackKeyAsksToQuit) {
    // No menu registered: the quit question, with the warning haptic.
    key(pf::Key::Escape);
    const pf::DialogView* v = pf::DialogPlugin::Current();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->message, lm->Get("Dlog.Exit.Msg"));
    EXPECT_EQ(s_haptics, (std::vector<int>{1}));
    // The back key on the open question cancels it and asks nothing new.
    key(pf::Key::Escape);
    EXPECT_FALSE(pf::DialogPlugin::Current());
    EXPECT_FALSE(pf::Engine::IsQuitRequested());
    // Still one warning: the second press was used up by the open dialog and did not reach the
    // quit question again.
    EXPECT_EQ(s_haptics, (std::vector<int>{1}));
    // Asked again and answered yes: the app quits one frame later.
    key(pf::Key::Escape);
    ASSERT_TRUE(pf::DialogPlugin::Current());
    // Pushed by hand because key() runs two steps and would pass over the frame in which the
    // answer is given but the quit is not yet requested.
    pf::Input::Push(pf::InputEvent::KeyEvent(pf::InputEvent::Type::KeyDown, pf::Key::Return));
    pf::Engine::Step();
    EXPECT_FALSE(pf::Engine::IsQuitRequested());
    pf::Engine::Step();
    EXPECT_TRUE(pf::Engine::IsQuitRequested());
}

}  // namespace
