// Settings cells through the real input module: the slider's two-scale mapping, taps, drags and
// the valid area; the switch's quick tap, slow press and a provider that refuses; saving once on
// hide; hidden rows; reset-all; and the value label's composite formats.
#include "input/h_input_module.h"
#include "platform/scene/rect_transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_image.h"
#include "ui/composite_format.h"
#include "ui/ui_button_actions.h"
#include "ui/ui_cell_slider.h"
#include "ui/ui_pref_btns.h"
#include "ui/ui_test_support.h"

namespace {

using namespace uitest;

// Runs slider and switch cells against Slot, an in-memory provider that serves both kinds and can
// refuse a switch value or hide a row. A touch passes through the input module to the cell, which
// converts it to a value, writes it to the provider and sets a static save mark; hiding the menu
// turns that mark into one save. The tests then compare the provider, the drawn fill or knob, the
// label, the haptic count and the mark. MakeSlider and MakeToggle build rows on the same Slot, so
// two cells in one test share its state.
class Slot : public pf::Component, public ICellSliderCtrlValue, public ICellToggleCtrlValue {
public:
    float v = 1.f;
    bool b = false, refuse = false, show = true;
    // Counts setter calls from both kinds of cell, including a switch value that is refused.
    int sets = 0;
    float GetSliderVal(int32_t) override { return v; }
    void SetSliderVal(int32_t, float x) override {
        v = x;
        ++sets;
    }
    bool SholdShowSlider(int32_t) override { return show; }
    float GetSliderDefault(int32_t) override { return 1.f; }
    bool GetToggleVal(int32_t) override { return b; }
    void SetToggleVal(int32_t, bool x) override {
        ++sets;
        // The call is counted but the value stays, so a cell that drew its own request instead of
        // reading back would show the wrong state.
        if (!refuse) b = x;
    }
    // Differs from the initial false, so a reset that reaches the switch is visible.
    bool GetToggleDefault(int32_t) override { return true; }
    bool SholdShowToggle(int32_t) override { return show; }
};

int g_haptics = 0;

class CellsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        MakeEventSystem();
        esGo->AddComponent<HInputModule>();
        g_haptics = 0;
        ButtonHaptic::s_selection = [] { ++g_haptics; };
        // These are statics that outlive a test; a mark or count left by an earlier one would
        // falsify the save checks.
        UISavePrefsOnHide::s_frag = false;
        UISavePrefsOnHide::s_saveCount = 0;
        holder = Holder();
        root = holder->AddComponent<CanvasGrpHRoot>();
        slot = holder->AddComponent<Slot>();
    }
    void TearDown() override {
        ButtonHaptic::s_selection = nullptr;
        MenuTest::TearDown();
    }
    // A slider row: the bar spans x 0..400 at y 380..420; the valid area y 250..550.
    UICellSlider* MakeSlider() {
        pf::GameObject* row = MakeImage("sliderRow", {0, 300, 400, 200}, holder);
        auto* fill = MakeRect("fill", {0, 380, 400, 40}, row)->AddComponent<pf::UIImage>();
        fill->SetType(pf::ImageType::Filled);
        fill->SetFillMethod(pf::FillMethod::Horizontal);
        // The fill lies above the row image, so it must let touches through to the row, which
        // carries the cell.
        fill->SetRaycastTarget(false);
        label = MakeRect("label", {0, 430, 400, 60}, row)->AddComponent<pf::Text>();
        auto* cell = row->AddComponent<UICellSlider>();
        cell->m_Root = row;
        cell->m_SliderImg = fill;
        // Taller than both the bar and the row, so a finger may stray 130 units above or below the
        // bar before the drag counts as left.
        cell->m_ValidArea = MakeRect("valid", {0, 250, 400, 300}, row)->rectTransform();
        cell->m_Target.Set(slot);
        cell->m_LogText = label;
        return cell;
    }
    UICellToggle* MakeToggle() {
        pf::GameObject* row = MakeImage("toggleRow", {0, 100, 400, 100}, holder);
        pf::GameObject* track = MakeRect("track", {0, 100, 400, 100}, row);
        // Made without a rectangle: the track spans 400 units, and the cell is given both so that
        // it can place the knob.
        pf::GameObject* knob = pf::GameObject::CreateUI("knob", track);
        knob->AddComponent<pf::UIImage>()->SetRaycastTarget(false);
        auto* cell = row->AddComponent<UICellToggle>();
        cell->m_Root = row;
        cell->m_ToggleThumb = knob->GetComponent<pf::UIImage>();
        cell->m_BaseRectTra = track->rectTransform();
        cell->m_ValidArea = MakeRect("valid", {0, 50, 400, 200}, row)->rectTransform();
        cell->m_Target.Set(slot);
        return cell;
    }
    void Show() {
        holder->SetActive(true);
        Frame();
    }
    void Tap(pf::Vec2 p, int holdFrames = 0) {
        Down(1, p);
        // The press lasts 1 + holdFrames frames, so the default is the shortest press the module
        // can see. The frame after the release delivers it to the cell.
        Frame(1 + holdFrames);
        Up(1);
        Frame();
    }

    pf::GameObject* holder = nullptr;
    CanvasGrpHRoot* root = nullptr;
    Slot* slot = nullptr;
    pf::Text* label = nullptr;
};

TEST_F(CellsTest, SliderMapsEachHalfOfTheBarOnItsOwnScale) {
    // A bare cell without a game object is enough, because the mapping uses just the range and
    // step defaults.
    UICellSlider c;  // defaults 0 / 1 / 2, steps 0.05
    struct Case {
        float value, amount;
    };
    // The left half covers 0 to 1 and the right half 1 to 2, so 0.37 gives 0.37 x 0.5 = 0.185.
    // This direction does not round to steps, and 3.5 and -1 are clamped to the ends.
    for (const Case& k : {Case{1.f, 0.5f}, Case{0.37f, 0.185f}, Case{0.f, 0.f}, Case{2.f, 1.f},
                          Case{3.5f, 1.f}, Case{-1.f, 0.f}})
        EXPECT_NEAR(c.valToAmount(k.value), k.amount, 1e-6f) << "value " << k.value;
    struct Back {
        float amount, value;
    };
    // This direction does round: 0.01 of the bar is 0.02, which is nearer to step 0 than to 0.05.
    for (const Back& k :
         {Back{0.2f, 0.4f}, Back{0.8f, 1.6f}, Back{0.5f, 1.f}, Back{0.01f, 0.f}, Back{1.f, 2.f}})
        EXPECT_NEAR(c.amountToVal(k.amount), k.value, 1e-5f) << "amount " << k.amount;
}

TEST_F(CellsTest, TapOnTheSliderGlidesToTheValueWithOneHapticAndMarksTheSave) {
    UICellSlider* cell = MakeSlider();
    Show();
    EXPECT_FLOAT_EQ(cell->fillAmount(), 0.5f);
    EXPECT_EQ(label->text(), "x1.00");
    // x 320 of 400 is amount 0.8, in the right half: 1 + (0.8 - 0.5) / 0.5 = 1.6. Value and label
    // jump there at once while the fill is still on its way.
    Tap({320, 400});  // 80 % of the bar
    EXPECT_NEAR(slot->v, 1.6f, 1e-5f);
    EXPECT_EQ(label->text(), "x1.60");
    EXPECT_GT(cell->fillAmount(), 0.5f);
    EXPECT_LT(cell->fillAmount(), 0.8f) << "the fill glides";
    Frame(5);
    EXPECT_NEAR(cell->fillAmount(), 0.8f, 1e-5f) << "over 0.2 s";
    EXPECT_EQ(g_haptics, 1);
    EXPECT_TRUE(UISavePrefsOnHide::s_frag);
    const int sets = slot->sets;
    // 0.81 maps to 1.62, which rounds to the 1.6 already stored, so no setter call may follow.
    cell->moveSlider(0.81f, false);  // a different amount with the same stepped value
    EXPECT_EQ(slot->sets, sets) << "the provider is written only when its value changes";
}

TEST_F(CellsTest, DragLeavingTheValidAreaSpringsBackAndReturningFollowsAgain) {
    UICellSlider* cell = MakeSlider();
    Show();
    Down(1, {200, 400});
    // The press needs its own frame, so that the drag starts from amount 0.5, the place it later
    // springs back to.
    Frame();
    Move(1, {300, 400});  // begins the drag and follows the finger
    Frame(6);
    EXPECT_NEAR(slot->v, 1.5f, 1e-5f);
    // y 700 is above the valid area's top edge at 550. The finger stays down, so the drag is
    // suspended, not ended.
    Move(1, {300, 700});  // out of the valid area: back to where the drag began
    Frame(6);
    EXPECT_NEAR(slot->v, 1.f, 1e-5f);
    EXPECT_NEAR(cell->fillAmount(), 0.5f, 1e-5f);
    // x 100 of 400 is amount 0.25, which is value 0.5. One frame must be enough, with no glide
    // back to the finger.
    Move(1, {100, 420});
    Frame();
    EXPECT_NEAR(slot->v, 0.5f, 1e-5f) << "back inside it follows the finger at once";
    Up(1);
    Frame();
}

TEST_F(CellsTest, SwitchQuickTapFlipsSlowPressDecidesByPositionAndARefusalKeepsTheKnob) {
    UICellToggle* cell = MakeToggle();
    Show();
    EXPECT_EQ(cell->knobAmount(), 0.f);
    // x 20 is at the left end, which would mean off if position counted; the quick tap turns the
    // switch on all the same.
    Tap({20, 150});  // quick: flips wherever it lands
    EXPECT_TRUE(slot->b);
    EXPECT_EQ(cell->knobAmount(), 1.f);
    EXPECT_TRUE(UISavePrefsOnHide::s_frag);
    // 120 of 400 is 0.3, left of the middle, so the slow press chooses off.
    Tap({120, 150}, 12);  // held 0.6 s, released at 30 % of the track: the knob's left position
    EXPECT_FALSE(slot->b);
    EXPECT_EQ(g_haptics, 2);

    // The earlier taps set the mark, so it has to be cleared before the refused tap can show that
    // it leaves it alone.
    UISavePrefsOnHide::s_frag = false;
    slot->refuse = true;
    Tap({200, 150});
    EXPECT_FALSE(slot->b);
    EXPECT_EQ(cell->knobAmount(), 0.f) << "the knob shows what the provider holds";
    EXPECT_FALSE(UISavePrefsOnHide::s_frag);
}

TEST_F(CellsTest, HidingTheMenuSavesOnceAndOnlyAfterAChange) {
    MakeSlider();
    holder->AddComponent<UISavePrefsOnHide>();
    Show();
    Tap({320, 400});
    // No frame follows, so the save must run within the alpha change. It also clears the mark,
    // which is why the second hide saves nothing.
    root->SetAlpha(0.f);
    EXPECT_EQ(UISavePrefsOnHide::s_saveCount, 1);
    root->SetAlpha(1.f);
    root->SetAlpha(0.f);
    EXPECT_EQ(UISavePrefsOnHide::s_saveCount, 1) << "nothing changed since";
}

TEST_F(CellsTest, ProviderThatHidesTheRowDeactivatesItEachTimeTheCellIsEnabled) {
    slot->show = false;
    UICellSlider* cell = MakeSlider();
    Show();
    EXPECT_FALSE(cell->gameObject()->activeSelf());
    slot->show = true;
    // Activating the row enables the cell while the provider allows it, so the row stays. Changing
    // show afterwards has no effect until the cell is enabled again.
    cell->gameObject()->SetActive(true);
    slot->show = false;
    cell->SetEnabled(false);
    cell->SetEnabled(true);
    EXPECT_FALSE(cell->gameObject()->activeSelf());
}

TEST_F(CellsTest, ResetAllReachesTheItemsThatWereThereOnFirstUse) {
    UICellSlider* cell = MakeSlider();
    auto* reset = holder->AddComponent<UIPrefBtnSettingsDefault>();
    reset->m_PrefsRoot = holder;
    Show();
    Tap({320, 400});
    // Lets the glide to 1.6 finish, so that the reset starts from a settled slider.
    Frame(5);
    reset->ResetToDefaultAll();
    Frame(5);
    EXPECT_NEAR(slot->v, 1.f, 1e-5f);
    (void)cell;
    // A switch added afterwards is not in the list built on first use.
    slot->b = false;
    // Shares the Slot with the slider. Had the second reset reached this switch, b would have
    // become true.
    MakeToggle();
    Frame();
    reset->ResetToDefaultAll();
    EXPECT_FALSE(slot->b) << "its default (on) was not applied";
}

TEST(CompositeFormat, AuthoredFormatsAndBadOnesShowTheValue) {
    struct Case {
        const char* format;
        float value;
        const char* expected;
    };
    // A malformed format, an unknown specifier, an argument index other than 0 or an excessive
    // precision gives the bare value, without the literal text around it. Ties round to even: 2.5
    // gives 2 and 3.25 gives 3.2. Doubled braces print one brace, and text without a placeholder
    // comes back unchanged.
    const Case cases[] = {
        {"x{0:F2}", 1.35f, "x1.35"},   {"{0:F0}", 2.5f, "2"},    {"{0:P0}", 0.5f, "50%"},
        {"{0:0.0} s", 3.25f, "3.2 s"}, {"{0:D2}", 7.f, "07"},    {"{0}", 1.5f, "1.5"},
        {"{{{0:F1}}}", 1.f, "{1.0}"},  {"x{0:Q2}", 1.5f, "1.5"}, {"x{1:F2}", 1.5f, "1.5"},
        {"x{0:F2", 1.5f, "1.5"},       {"x}0", 1.5f, "1.5"},     {"{0:F99}", 1.5f, "1.5"},
        {"plain", 1.5f, "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatComposite(c.format, c.value), c.expected) << c.format;
}

}  // namespace
