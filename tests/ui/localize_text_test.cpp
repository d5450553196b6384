// Labels that show the text of their key and follow the language while they are on screen.
#include "ui/localize_text.h"

#include "data/localize_m.h"
#include "platform/device/device_info.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage_test_support.h"
#include "platform/ui/text.h"
#include "ui/localize_pref_btn_receiver.h"
#include "ui_test_support.h"

namespace uitest {
namespace {

class LocalizeTextTest : public MenuTest {
protected:
    void SetUp() override {
        // The folder and the device language are set before LocalizeM exists. The tests expect it
        // to come up in German, and the new temporary folder keeps any language saved elsewhere
        // out of the result.
        pf::DataFolder::SetPath(dir.path());
        pf::DeviceInfo::OverrideLanguage("German");
        MenuTest::SetUp();
        lm = pf::GameObject::Create("DontDestroyManager")->AddComponent<LocalizeM>();
    }
    // The scene goes first, while the language manager and the store its components may use are
    // still there; then the static state is put back for the next test.
    void TearDown() override {
        MenuTest::TearDown();
        LocalizeM::ResetForTests();
        pf::DeviceInfo::Reset();
        pf::KeyValueStore::CloseShared();
        pf::DataFolder::SetPath("");
    }
    // A visible node with a label of `key` whose authored text is "Authored".
    pf::Text* label(const char* key, CanvasGroupH** node) {
        pf::GameObject* holder = Holder();
        // Everything is built under a holder that is switched on only at the end, so the key and
        // the authored text are both in place when the label starts.
        pf::GameObject* rootGo = MakeRect("root", {0, 0, kW, kH}, holder);
        rootGo->AddComponent<CanvasGrpHRoot>();
        pf::GameObject* textGo = MakeRect("label", {0, 0, kW, 100}, rootGo);
        auto* text = textGo->AddComponent<pf::Text>();
        text->SetText("Authored");
        textGo->AddComponent<LocalizeText>()->m_LocalizationKey = key;
        *node = rootGo->GetComponent<CanvasGrpHRoot>();
        holder->SetActive(true);
        Frame();
        return text;
    }

    // A fixture member lives until after TearDown, so the folder object is still there when the
    // store is closed.
    storage_test::TempDir dir;
    LocalizeM* lm = nullptr;
};

TEST_F(LocalizeTextTest, FollowsTheLanguageWhileShownAndCatchesUpWhenShownAgain) {
    ASSERT_EQ(lm->Lang(), "German") << "the system language";
    CanvasGroupH* node = nullptr;
    pf::Text* text = label("Main.Next", &node);
    EXPECT_EQ(text->text(), "Weiter");
    lm->setLang("Japanese");
    EXPECT_EQ(text->text(), "次へ");

    node->SetAlpha(0);
    Frame();
    // No frame passes between this change and the check, so the old text shows that the hidden
    // label was not told.
    lm->setLang("Korean");
    EXPECT_EQ(text->text(), "次へ") << "a hidden label does not listen";
    node->SetAlpha(1);
    Frame();
    EXPECT_EQ(text->text(), "다음");

    // The language selector: reset follows the system language again.
    LocalizePrefBtnReceiver selector;
    selector.ResetToDefault();
    // Back to the overridden device language, German; the label follows without a frame in
    // between.
    EXPECT_EQ(text->text(), "Weiter");
    // One step from German gives Portuguese, the column after it in the shipped table's header.
    selector.PrefBtnR();
    EXPECT_EQ(lm->Lang(), "Portuguese");
    EXPECT_EQ(text->text(), "Próximo");
}

TEST_F(LocalizeTextTest, AKeyWithoutTextKeepsTheAuthoredText) {
    CanvasGroupH* node = nullptr;
    pf::Text* text = label("No.Such.Key", &node);
    EXPECT_EQ(text->text(), "Authored");
    // A language change makes a shown label look its key up again; a failed lookup must leave the
    // text alone here too, not only at the start.
    lm->setLang("French");
    EXPECT_EQ(text->text(), "Authored");
}

}  // namespace
}  // namespace uitest
