#pragma once
// Button actions, fired on a release inside the button (OnFirstTchUpInside), each after one
// selection haptic:
//   UIButtonOnClickAction   every release inside
//   UIButtonOnTapAction     only a quick tap: at most 0.2 s real time since the press
//   UIButtonOnTapsAction    m_TapsCnt taps whose presses lie within less than m_Duration seconds
//                           (a sliding window over the last m_TapsCnt taps)
//   UIButtonOnStreamAction  a code: each active object below it is a key named by its sibling
//                           index; tapping keys appends their digits, and every tap of the code's
//                           last symbol judges the attempt (fire when it matches) and starts over
#include "input/tch_handlers.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "ui/ui_action_list.h"
#include "ui/ui_child_h.h"

#include <string>
#include <vector>

// The selection tick every action plays first. The app points it at its haptic manager; unset,
// actions run without one.
struct ButtonHaptic {
    static inline void (*s_selection)() = nullptr;
    static void Selection() {
        if (s_selection) s_selection();
    }
};

class UIButtonOnClickAction : public pf::Component, public IFirstTchUpInsideHandler {
public:
    UIActionList OnClickActions;
    void OnFirstTchUpInside(PointerData& p) override;
};

class UIButtonOnTapAction : public pf::Component, public IFirstTchUpInsideHandler {
public:
    static constexpr float TAP_TIME = 0.2f;
    UIActionList OnClickActions;
    void OnFirstTchUpInside(PointerData& p) override;
};

class UIButtonOnTapsAction : public pf::Component, public IFirstTchUpInsideHandler {
public:
    bool CommentAttr = false;
    int m_TapsCnt = 5;
    float m_Duration = 1.5f;
    UIActionList OnClickActions;
    std::vector<float> tchTime;
    void OnFirstTchUpInside(PointerData& p) override;
};

class UIButtonOnStreamAction;

class UIButtonOnStreamActionChild : public pf::Component, public IFirstTchUpInsideHandler {
public:
    void Setup(UIButtonOnStreamAction* ctrler, int siblingIdx);
    int siblingIdx() const { return _siblingIdx; }
    void OnFirstTchUpInside(PointerData& p) override;

private:
    pf::Handle<UIButtonOnStreamAction> _ctrler;
    int _siblingIdx = 0;
};

class UIButtonOnStreamAction : public UIChildH {
public:
    UIActionList m_OnClickActions;
    std::string m_Stream;

    void Tapped(int idx);
    int childCount() const { return _childCnt; }
    const std::string& stream() const { return _stream; }

protected:
    void Start() override;
    void OnEnableUI() override {}
    void OnDisableUI() override {}
    void OnShowed() override { _stream.clear(); }
    void OnHided() override {}

private:
    std::string _stream;
    int _childCnt = 0;
    std::string _lastStr;
};
